#include <string>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "process_tag.h"

namespace {

TEST(ProcessTagTest, ATagRunsForAsLongAsItsOwnProcess) {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    const std::string own = process_tag();
    const std::string ownId = std::to_string(getpid());
    const struct {
        std::string tag;
        bool running;
    } cases[] = {
        {own, true},
        {ownId, true},                              // an id alone, as earlier names held
        {ownId + "-1", false},                      // this id, but a process started earlier
        {std::to_string(child) + "-1", false},      // ended
        {std::to_string(child), false},
        {"1", true},                                // the system's first process
        {"", true}, {"x-1", true}, {"12-x", true},  // malformed: left alone
    };
    for (const auto& c : cases) EXPECT_EQ(process_tag_running(c.tag), c.running) << "'" << c.tag << "'";
    EXPECT_EQ(own.rfind(ownId + "-", 0), 0u) << own;
}

}  // namespace
