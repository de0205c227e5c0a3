#include <cerrno>
#include <filesystem>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "atomic_file.h"
#include "test_support.h"

namespace {

// Writes `bytes` to `path` from begin to commit; the errno of the first step that fails, or 0.
int write_whole(const std::string& path, bool replace, const Bytes& bytes) {
    errno = 0;
    AtomicFile file;
    if (!atomic_file_begin(path.c_str(), replace, &file)) return errno;
    if (!atomic_file_write(file, bytes.data(), bytes.size())) {
        int reason = errno;
        atomic_file_abandon(&file);
        return reason;
    }
    return atomic_file_commit(&file) ? 0 : errno;
}

TEST(AtomicFileTest, FailuresTellTheirReasonAndLeaveNothingBehind) {
    ScratchDir dir;
    WriteFile(dir.File("taken.mid"), Hex("01"));
    ASSERT_EQ(mkdir(dir.File("folder").c_str(), 0755), 0);
    struct Case {
        std::string path;
        bool replace;
        int reason;
    };
    const Case cases[] = {
        {dir.File("taken.mid"), false, EEXIST},
        {dir.File("folder"), true, EISDIR},
        {dir.File("no/such/folder.mid"), true, ENOENT},
        {"", true, ENOENT},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(write_whole(c.path, c.replace, Hex("02 03")), c.reason) << c.path;
    }
    EXPECT_EQ(ReadFile(dir.File("taken.mid")), Hex("01"));
    EXPECT_EQ(dir.EntryCount(), 2u);
}

TEST(AtomicFileTest, TheTargetChangesOnlyAtCommit) {
    ScratchDir dir;
    std::string path = dir.File("song.mid");
    WriteFile(path, Hex("01"));

    AtomicFile abandoned;
    ASSERT_TRUE(atomic_file_begin(path.c_str(), true, &abandoned));
    ASSERT_TRUE(atomic_file_write(abandoned, "new", 3));
    errno = EDQUOT;  // the reason a caller is about to report survives the clean-up
    atomic_file_abandon(&abandoned);
    EXPECT_EQ(errno, EDQUOT);
    EXPECT_EQ(ReadFile(path), Hex("01"));
    EXPECT_EQ(dir.EntryCount(), 1u);

    AtomicFile committed;
    ASSERT_TRUE(atomic_file_begin(path.c_str(), true, &committed));
    ASSERT_TRUE(atomic_file_write(committed, "new", 3));
    EXPECT_EQ(ReadFile(path), Hex("01"));
    ASSERT_TRUE(atomic_file_commit(&committed));
    EXPECT_EQ(ReadFile(path), Hex(R"("new")"));
    EXPECT_EQ(dir.EntryCount(), 1u);
}

TEST(AtomicFileTest, ReplacingKeepsPermissionsAndLinks) {
    ScratchDir dir;
    WriteFile(dir.File("real.mid"), Hex("01"));
    ASSERT_EQ(chmod(dir.File("real.mid").c_str(), 0440), 0);  // read-only: still replaced
    ASSERT_EQ(symlink("real.mid", dir.File("link.mid").c_str()), 0);
    EXPECT_EQ(write_whole(dir.File("link.mid"), true, Hex("02")), 0);
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("link.mid")));
    EXPECT_EQ(ReadFile(dir.File("real.mid")), Hex("02"));
    struct stat info;
    ASSERT_EQ(stat(dir.File("real.mid").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0440u);
}

TEST(AtomicFileTest, CreatingWithoutReplaceTakesAFreeName) {
    ScratchDir dir;
    EXPECT_EQ(write_whole(dir.File("new.mid"), false, Hex("04 05")), 0);
    EXPECT_EQ(ReadFile(dir.File("new.mid")), Hex("04 05"));
    EXPECT_EQ(dir.EntryCount(), 1u);
}

}  // namespace
