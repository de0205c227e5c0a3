#include <cerrno>
#include <csignal>
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "atomic_file.h"
#include "process_tag.h"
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
    ASSERT_EQ(chmod(dir.File("real.mid").c_str(), 0604), 0);
    ASSERT_EQ(symlink("real.mid", dir.File("link.mid").c_str()), 0);
    EXPECT_EQ(write_whole(dir.File("link.mid"), true, Hex("02")), 0);
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("link.mid")));
    EXPECT_EQ(ReadFile(dir.File("real.mid")), Hex("02"));
    struct stat info;
    ASSERT_EQ(stat(dir.File("real.mid").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0604u);
}

// Saving through a link writes where the link points, through a chain of links too, and makes
// the file there when it is missing; the links stay links.
TEST(AtomicFileTest, SavingThroughALinkWritesWhereItPoints) {
    ScratchDir dir;
    ASSERT_EQ(mkdir(dir.File("other").c_str(), 0755), 0);
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> links;  // name -> what it names
        std::string written;                                     // the file that gets the bytes
    };
    const Case cases[] = {
        {"a link to a missing file beside it", {{"link.mid", "missing.mid"}}, "missing.mid"},
        {"a link into another folder", {{"link.mid", "other/song.mid"}}, "other/song.mid"},
        {"an absolute link", {{"link.mid", dir.File("other/absolute.mid")}}, "other/absolute.mid"},
        {"a link to a link to a missing file", {{"link.mid", "other/next.mid"}, {"other/next.mid", "last.mid"}},
         "other/last.mid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& [name, target] : c.links) ASSERT_EQ(symlink(target.c_str(), dir.File(name).c_str()), 0);
        EXPECT_EQ(write_whole(dir.File("link.mid"), true, Hex("07")), 0);
        for (const auto& [name, target] : c.links) EXPECT_TRUE(std::filesystem::is_symlink(dir.File(name))) << name;
        EXPECT_EQ(ReadFile(dir.File(c.written)), Hex("07"));
        for (const auto& [name, target] : c.links) std::filesystem::remove(dir.File(name));
        std::filesystem::remove(dir.File(c.written));
        // No temporary file is left in either folder.
        EXPECT_EQ(dir.EntryCount(), 1u);
        EXPECT_TRUE(std::filesystem::is_empty(dir.File("other")));
    }
    // Links that lead round in a circle name no file: nothing is written.
    ASSERT_EQ(symlink("b.mid", dir.File("a.mid").c_str()), 0);
    ASSERT_EQ(symlink("a.mid", dir.File("b.mid").c_str()), 0);
    EXPECT_EQ(write_whole(dir.File("a.mid"), true, Hex("07")), ELOOP);
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("a.mid")));
    EXPECT_EQ(dir.EntryCount(), 3u);
}

TEST(AtomicFileTest, CreatingWithoutReplaceTakesAFreeName) {
    ScratchDir dir;
    EXPECT_EQ(write_whole(dir.File("new.mid"), false, Hex("04 05")), 0);
    EXPECT_EQ(ReadFile(dir.File("new.mid")), Hex("04 05"));
    EXPECT_EQ(dir.EntryCount(), 1u);
}

TEST(AtomicFileTest, ALongNameStillFindsRoomForItsTemporaryFile) {
    ScratchDir dir;
    const std::string path = dir.File(std::string(250, 'n') + ".mid");
    WriteFile(path, Hex("01"));
    EXPECT_EQ(write_whole(path, true, Hex("02")), 0);
    EXPECT_EQ(ReadFile(path), Hex("02"));
    EXPECT_EQ(dir.EntryCount(), 1u);
}

// The id of a process that has ended.
pid_t EndedProcess() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

// What `work` returns, run in a child process that then ends at once, as a killed one would:
// no clean-up of any kind runs after it.
int InChild(const std::function<int()>& work) {
    const pid_t child = fork();
    if (child == 0) _exit(work());
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(AtomicFileTest, AWriterThatWasKilledLeavesNothingTheNextWriterKeeps) {
    ScratchDir dir;
    const std::string path = dir.File("song.mid");
    WriteFile(path, Hex("01"));
    // Killed between writing and moving the file into place: its temporary file stays...
    const int begun = InChild([&] {
        AtomicFile file;
        return atomic_file_begin(path.c_str(), true, &file) && atomic_file_write(file, "new", 3) ? 0 : 1;
    });
    ASSERT_EQ(begun, 0);
    EXPECT_EQ(dir.EntryCount(), 2u);
    EXPECT_EQ(ReadFile(path), Hex("01"));
    // ...until the next write into the folder, whatever file that is.
    EXPECT_EQ(write_whole(dir.File("other.mid"), true, Hex("02")), 0);
    EXPECT_EQ(dir.EntryCount(), 2u);
    EXPECT_EQ(ReadFile(path), Hex("01"));
}

TEST(AtomicFileTest, OnlyLeftOversOfEndedWritersAreRemoved) {
    ScratchDir dir;
    const std::string ended = std::to_string(EndedProcess());
    const std::string own = process_tag();
    const std::string ownId = std::to_string(getpid());
    ASSERT_EQ(mkdir(dir.File(".a.mid.tonewerk-" + ended + "-5-0").c_str(), 0755), 0);
    ASSERT_EQ(symlink("song.mid", dir.File(".b.mid.tonewerk-" + ended + "-5-0").c_str()), 0);
    const struct {
        std::string name;
        bool removed;
    } cases[] = {
        {".song.mid.tonewerk-" + ended + "-12345-67-0", true},
        {".song.mid.tonewerk-" + ended + "-12345-0", true},  // as earlier versions named them
        {".song.mid.tonewerk-" + ended + "-7", true},
        {".song.mid.tonewerk-" + ownId + "-1-3", true},    // this process's id, another's start
        {".song.mid.tonewerk-" + own + "-0", false},        // this process's own
        {".song.mid.tonewerk-" + ended, false},
        {".song.mid.tonewerk-" + ended + "-1-2-3-4", false},
        {".song.mid.tonewerk-" + ended + "-1x", false},
        {".song.mid.tonewerk-" + ended + "-", false},
        {"song.mid.tonewerk-" + ended + "-1", false},      // not hidden: a user's own name
        {".tonewerk-" + ended + "-1", false},
        {".song.mid.tonewerk-" + ended + "-1.mid", false},
        {"song.mid", false},
    };
    for (const auto& c : cases) WriteFile(dir.File(c.name), Hex("01"));
    atomic_file_remove_left_over(dir.path().c_str());
    for (const auto& c : cases) EXPECT_EQ(FileExists(dir.File(c.name)), !c.removed) << c.name;
    EXPECT_TRUE(std::filesystem::is_directory(dir.File(".a.mid.tonewerk-" + ended + "-5-0")));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File(".b.mid.tonewerk-" + ended + "-5-0")));
}

TEST(AtomicFileTest, AScratchFileHasNoName) {
    ScratchDir dir;
    const int fd = atomic_file_scratch(dir.File("out.wav").c_str());
    ASSERT_GE(fd, 0);
    EXPECT_EQ(write(fd, "abc", 3), 3);
    EXPECT_EQ(dir.EntryCount(), 0u);
    close(fd);
    EXPECT_EQ(atomic_file_scratch(dir.File("no/such/out.wav").c_str()), -1);
}

// Files of other users. A root process may write any file and give it to anyone, so the cases
// of an ordinary user run in a child process that has become the user "nobody".
class OtherUsersFilesTest : public testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "needs root, to make files of another user and to become one";
        const passwd* user = getpwnam("nobody");
        if (user == nullptr) GTEST_SKIP() << "no user nobody";
        nobody_ = user->pw_uid;
        nogroup_ = user->pw_gid;
        // A shared folder: anyone may make files in it.
        ASSERT_EQ(chmod(dir_.path().c_str(), 0777), 0);
    }

    // Writes `path` as the user nobody; the errno of the first step that failed, or 0.
    int WriteAsNobody(const std::string& path, const Bytes& bytes) {
        return InChild([&] {
            if (setgroups(0, nullptr) != 0 || setgid(nogroup_) != 0 || setuid(nobody_) != 0) return 255;
            return write_whole(path, true, bytes);
        });
    }

    // A file with this owner and mode.
    void Make(const std::string& name, uid_t owner, gid_t group, mode_t mode) {
        WriteFile(dir_.File(name), Hex("01"));
        ASSERT_EQ(chown(dir_.File(name).c_str(), owner, group), 0);
        ASSERT_EQ(chmod(dir_.File(name).c_str(), mode), 0);
    }

    struct stat Info(const std::string& name) {
        struct stat info {};
        EXPECT_EQ(stat(dir_.File(name).c_str(), &info), 0);
        return info;
    }

    ScratchDir dir_;
    uid_t nobody_ = 0;
    gid_t nogroup_ = 0;
};

TEST_F(OtherUsersFilesTest, AFileTheUserMayNotWriteIsRefusedAndKept) {
    const struct {
        const char* name;
        bool rootsOwn;
        mode_t mode;
    } cases[] = {
        {"read-only.mid", false, 0444},   // the user's own, read-only
        {"roots.mid", true, 0644},        // another user's, in the shared folder
    };
    for (const auto& c : cases) {
        Make(c.name, c.rootsOwn ? 0 : nobody_, c.rootsOwn ? 0 : nogroup_, c.mode);
        EXPECT_EQ(WriteAsNobody(dir_.File(c.name), Hex("02")), EACCES) << c.name;
        EXPECT_EQ(ReadFile(dir_.File(c.name)), Hex("01")) << c.name;
        EXPECT_EQ(Info(c.name).st_uid, c.rootsOwn ? 0u : nobody_) << c.name;
    }
    EXPECT_EQ(dir_.EntryCount(), 2u);
}

TEST_F(OtherUsersFilesTest, AReplacedFileKeepsItsModeAndItsOwnerWhereTheSystemLets) {
    const struct {
        const char* name;
        bool byRoot;        // written by root, else by nobody
        uid_t owner;        // before
        mode_t mode;
        uid_t ownerAfter;
    } cases[] = {
        {"nobodys.mid", true, nobody_, 0604, nobody_},  // root gives it back to its owner
        {"nobodys-read-only.mid", true, nobody_, 0444, nobody_},  // root may write it
        {"shared.mid", false, 0, 0666, nobody_},        // nobody may write it, not give it to root
        {"own.mid", false, nobody_, 0640, nobody_},
    };
    for (const auto& c : cases) {
        Make(c.name, c.owner, c.owner == 0 ? 0 : nogroup_, c.mode);
        EXPECT_EQ(c.byRoot ? write_whole(dir_.File(c.name), true, Hex("02")) : WriteAsNobody(dir_.File(c.name), Hex("02")), 0)
            << c.name;
        EXPECT_EQ(ReadFile(dir_.File(c.name)), Hex("02")) << c.name;
        const struct stat info = Info(c.name);
        EXPECT_EQ(info.st_mode & 07777, c.mode) << c.name;
        EXPECT_EQ(info.st_uid, c.ownerAfter) << c.name;
    }
    EXPECT_EQ(dir_.EntryCount(), 4u);
}

}  // namespace
