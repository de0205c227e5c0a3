/*
 * Checks what the file queries say about a path: whether it is a regular file, whether it exists,
 * and which errno reading it would give. One table runs the three queries over the same paths, so
 * that their answers can be compared.
 */
#include <cerrno>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "file_facts.h"
#include "test_support.h"

namespace {

TEST(FileFactsTest, RegularFilesFoldersAndMissingPaths) {
    ScratchDir dir;
    WriteFile(dir.File("song.mid"), Hex("01"));
    ASSERT_EQ(mkdir(dir.File("folder").c_str(), 0755), 0);
    ASSERT_EQ(symlink(dir.File("song.mid").c_str(), dir.File("link.mid").c_str()), 0);
    // A plain blocking open of a pipe for reading waits for a writer, and none ever comes here.
    ASSERT_EQ(mkfifo(dir.File("pipe").c_str(), 0600), 0);
    const struct {
        std::string path;
        bool regular, exists;
        int readError;
    } cases[] = {
        {dir.File("song.mid"), true, true, 0},
        {dir.File("link.mid"), true, true, 0},  // a link counts as what it names
        {dir.File("folder"), false, true, EISDIR},
        {dir.File("pipe"), false, true, 0},  // readable, and told without waiting for a writer
        {"/dev/zero", false, true, 0},
        {dir.File("missing.mid"), false, false, ENOENT},
        {"", false, false, ENOENT},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(file_is_regular(c.path), c.regular) << c.path;
        EXPECT_EQ(file_exists(c.path), c.exists) << c.path;
        EXPECT_EQ(file_read_error(c.path), c.readError) << c.path;
    }
}

TEST(FileFactsTest, TheExecutableIsThisTestProgram) {
    const std::string program = executable_path();
    // Without a slash, npos + 1 wraps to 0 and the whole string is compared.
    EXPECT_EQ(program.substr(program.rfind('/') + 1), "platform_tests");
    EXPECT_TRUE(file_is_regular(program));
}

}  // namespace
