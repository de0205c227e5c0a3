#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "process_tag.h"

namespace {

// The fields of /proc/PID/stat after the program's name, read the plain way: fields[0] is
// field 3, so the start time, field 22, is fields[19].
std::vector<std::string> FieldsAfterName(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::istringstream rest(text.substr(text.rfind(')') + 1));
    std::vector<std::string> fields;
    for (std::string field; rest >> field;) fields.push_back(field);
    return fields;
}

std::string StartTimeOf(pid_t pid) {
    const std::vector<std::string> fields = FieldsAfterName(pid);
    return fields.size() > 19 ? fields[19] : "";
}

std::vector<std::string> PartsOf(const std::string& tag) {
    std::vector<std::string> parts;
    std::istringstream text(tag);
    for (std::string part; std::getline(text, part, '-');) parts.push_back(part);
    return parts;
}

TEST(ProcessTagTest, ATagRunsForAsLongAsItsOwnProcess) {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    const std::string own = process_tag();
    const std::string ownId = std::to_string(getpid());
    const std::vector<std::string> parts = PartsOf(own);
    ASSERT_EQ(parts.size(), 3u) << own;
    const std::string start = parts[1], boot = parts[2];
    const std::string otherBoot = std::to_string(std::stoul(boot) + 1);
    const struct {
        std::string tag;
        bool running;
    } cases[] = {
        {own, true},
        {ownId + "-" + start, true},                      // as tags were before they held the boot
        {ownId, true},                                    // an id alone, as earlier names held
        {ownId + "-1", false},                            // this id, but a process started earlier
        {ownId + "-1-" + boot, false},
        {ownId + "-" + start + "-" + otherBoot, false},   // this id and start time in another boot
        {std::to_string(child) + "-1-" + boot, false},    // ended
        {std::to_string(child) + "-1", false},
        {std::to_string(child), false},
        {"1", true},                                      // the system's first process
        {"", true}, {"x-1", true}, {"12-x", true}, {"12-1-2-3", true},  // malformed: left alone
    };
    for (const auto& c : cases) EXPECT_EQ(process_tag_running(c.tag), c.running) << "'" << c.tag << "'";
    EXPECT_EQ(parts[0], ownId);
}

// The start time is the system's own: the one field of the process's statistics that tells
// it apart from an earlier process of the same id, also when its name holds blanks and
// parentheses. The boot is the same for every process of this boot.
TEST(ProcessTagTest, TheTagHoldsTheStartTimeAndTheBoot) {
    int toParent[2], toChild[2];
    ASSERT_EQ(pipe(toParent), 0);
    ASSERT_EQ(pipe(toChild), 0);
    const pid_t child = fork();
    if (child == 0) {
        prctl(PR_SET_NAME, "a) 1 2 (b c)", 0, 0, 0);
        const std::string tag = process_tag() + "\n";
        const bool written = write(toParent[1], tag.data(), tag.size()) == static_cast<ssize_t>(tag.size());
        // Stays until the parent has looked at it.
        char done;
        const bool told = read(toChild[0], &done, 1) == 1;
        _exit(written && told ? 0 : 1);
    }
    char text[128] = {};
    ssize_t got = 0;
    while (got < static_cast<ssize_t>(sizeof text - 1) && (got == 0 || text[got - 1] != '\n')) {
        const ssize_t more = read(toParent[0], text + got, sizeof text - 1 - static_cast<size_t>(got));
        if (more <= 0) break;
        got += more;
    }
    std::string childTag(text);
    if (!childTag.empty()) childTag.pop_back();
    // What the system says of the child while it runs, and what the tags say of it.
    const std::vector<std::string> fields = FieldsAfterName(child);
    const std::vector<std::string> childParts = PartsOf(childTag), ownParts = PartsOf(process_tag());
    const bool running = process_tag_running(childTag);
    const bool laterRunning =
        childParts.size() == 3 &&
        process_tag_running(childParts[0] + "-" + std::to_string(std::stoull(childParts[1]) + 1) + "-" + childParts[2]);
    EXPECT_EQ(write(toChild[1], "x", 1), 1);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    ASSERT_EQ(childParts.size(), 3u) << childTag;
    ASSERT_GT(fields.size(), 19u);
    EXPECT_EQ(fields[0].size(), 1u);  // the state: the name's blanks did not shift the fields
    EXPECT_EQ(childParts[1], fields[19]);
    EXPECT_NE(childParts[1], "0");
    EXPECT_TRUE(running);
    EXPECT_FALSE(laterRunning);
    EXPECT_EQ(ownParts[1], StartTimeOf(getpid()));
    EXPECT_EQ(childParts[2], ownParts[2]);
    std::ifstream bootFile("/proc/sys/kernel/random/boot_id");
    std::string bootId;
    ASSERT_TRUE(std::getline(bootFile, bootId));
    EXPECT_EQ(ownParts[2], std::to_string(std::stoul(bootId.substr(0, 8), nullptr, 16)));
    for (int fd : {toParent[0], toParent[1], toChild[0], toChild[1]}) close(fd);
}

}  // namespace
