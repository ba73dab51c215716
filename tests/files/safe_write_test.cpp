/*
 * Exercises write_file_safely and save_project_file, which must either put the whole new content
 * under the name or leave the old file and the folder as they were, returning a WriteResult with
 * the path, a system reason and a GBK message. Each save goes through a SaveSteps object whose
 * virtual create, write, sync, close, link, rename and sync_folder calls the tests override:
 * AfterWriting changes the folder at link time, and FailingSteps fails one chosen step while
 * taking short writes. The immutable attribute forces real refusals where the system allows it,
 * and a fork-and-kill loop checks that an interrupted save leaves one whole version.
 */
#include "files/safe_write.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <random>
#include <system_error>

#include "file_test_util.h"
#include "files/file_messages.h"
#include "files/project_file.h"
#include "printing/udisk_file.h"
#include "text/gbk.h"

namespace qvprt::files {
namespace {

using namespace testing;

// Root ignores permission bits, but not the immutable attribute: an immutable folder refuses new
// files and an immutable file cannot be replaced. Needs CAP_LINUX_IMMUTABLE and a file system
// that has the attribute.
bool SetImmutable(const fs::path& p, bool on) {
    // O_NONBLOCK keeps the open from waiting; the flags are read first and only the immutable bit
    // is changed, so other attributes stay. Any failure returns false, letting the test skip.
    const int fd = ::open(p.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

// Clears the attribute again whatever the test does.
struct Immutable {
    // set records whether the attribute was applied; the destructor clears it only then, so
    // nothing it did not lock is touched.
    explicit Immutable(fs::path p) : path(std::move(p)), set(SetImmutable(path, true)) {}
    ~Immutable() {
        if (set) {
            SetImmutable(path, false);
        }
    }
    fs::path path;
    bool set;
};

std::vector<std::string> Entries(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) {
        names.push_back(e.path().filename().string());
    }
    // Sorted so the listing compares equal whatever order the directory yields.
    std::sort(names.begin(), names.end());
    return names;
}

// The two contents differ in length and bytes, so reading the file tells which one it holds.
const Bytes kOld = {'o', 'l', 'd'};
const Bytes kNew = {'n', 'e', 'w', '!'};

TEST(SafeWrite, ReplacesTheFileWholeAndLeavesNothingElse) {
    ScratchDir dir;
    write_bytes(dir / "job.qvk", kOld);
    const WriteResult w = write_file_safely(dir / "job.qvk", kNew);
    ASSERT_TRUE(w.ok) << w.reason;
    EXPECT_TRUE(w.message.empty());
    EXPECT_EQ(read_bytes(dir / "job.qvk"), kNew);
    // Only the target name remains, so no temporary file was left behind.
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"job.qvk"});
}

TEST(SafeWrite, FailuresKeepTheOldFileAndReportPathAndReason) {
    ScratchDir dir;
    fs::create_directory(dir.path() / "folder.qvk");
    write_bytes(dir / "job.qvk", kOld);
    ASSERT_EQ(0, ::mkfifo((dir / "fifo.qvk").c_str(), 0600));
    // Each link is refused for what its target is, not for being a link; loop.qvk points at
    // itself.
    fs::create_symlink("fifo.qvk", dir.path() / "to-fifo.qvk");
    fs::create_symlink("/dev/null", dir.path() / "to-device.qvk");
    fs::create_symlink("loop.qvk", dir.path() / "loop.qvk");
    struct Case {
        const char* name;
        std::string path;
        const char* reason;  // in Chinese, as the user reads it
    };
    const Case cases[] = {
        {"missing folder", dir / "no-such-folder/job.qvk", "不存在"},
        {"target is a folder", dir / "folder.qvk", "文件夹"},
        {"target is a FIFO", dir / "fifo.qvk", "不是一个普通文件"},
        {"link to a FIFO", dir / "to-fifo.qvk", "不是一个普通文件"},
        {"link to a device", dir / "to-device.qvk", "不是一个普通文件"},
        {"link to itself", dir / "loop.qvk", "符号链接"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WriteResult w = write_file_safely(c.path, kNew);
        EXPECT_FALSE(w.ok);
        EXPECT_EQ(w.path, c.path);
        // Reasons are matched as substrings of the texts system_reason gives, e.g. the ELOOP text
        // contains 符号链接.
        EXPECT_NE(w.reason.find(c.reason), std::string::npos) << w.reason;
        EXPECT_NE(text::gbk_to_utf8(w.message).find(c.path), std::string::npos);
        EXPECT_NE(text::gbk_to_utf8(w.message).find(w.reason), std::string::npos);
    }
    // After all refusals the FIFO and the link are unchanged and no new names appeared, so no case
    // replaced or created anything.
    EXPECT_EQ(read_bytes(dir / "job.qvk"), kOld);
    EXPECT_TRUE(fs::is_fifo(dir.path() / "fifo.qvk"));
    EXPECT_TRUE(fs::is_symlink(dir.path() / "to-device.qvk"));
    EXPECT_EQ(Entries(dir.path()),
              (std::vector<std::string>{"fifo.qvk", "folder.qvk", "job.qvk", "loop.qvk",
                                        "to-device.qvk", "to-fifo.qvk"}));
}

TEST(SafeWrite, AFolderThatRefusesWritesKeepsTheOldFile) {
    ScratchDir dir;
    fs::create_directory(dir.path() / "locked");
    write_bytes(dir / "locked/job.qvk", kOld);
    // An immutable folder refuses any new name, such as a temporary file, even for root.
    Immutable lock(dir.path() / "locked");
    if (!lock.set) {
        GTEST_SKIP() << "the immutable attribute is not available here";
    }
    const WriteResult w = write_file_safely(dir / "locked/job.qvk", kNew);
    EXPECT_FALSE(w.ok);
    EXPECT_FALSE(w.reason.empty());
    EXPECT_EQ(read_bytes(dir / "locked/job.qvk"), kOld);
    EXPECT_EQ(Entries(dir.path() / "locked"), std::vector<std::string>{"job.qvk"});
}

// Runs a hook once the bytes are written, to change the folder under the writer.
struct AfterWriting : SaveSteps {
    std::function<void()> hook;
    int link(const std::string& from, const std::string& to) override {
        hook();
        return SaveSteps::link(from, to);
    }
};

TEST(SafeWrite, AFailedRenameKeepsTheOldFileAndRemovesTheTemporaryFile) {
    ScratchDir dir;
    write_bytes(dir / "job.qvk", kOld);
    std::unique_ptr<Immutable> lock;
    AfterWriting steps;
    // The lock is taken once the new bytes are written, so the immutable target cannot be replaced
    // and the save fails after writing.
    steps.hook = [&] { lock = std::make_unique<Immutable>(dir.path() / "job.qvk"); };
    const WriteResult w = write_file_safely(dir / "job.qvk", kNew, steps);
    if (!lock->set) {
        GTEST_SKIP() << "the immutable attribute is not available here";
    }
    EXPECT_FALSE(w.ok);
    EXPECT_NE(text::gbk_to_utf8(w.message).find(dir / "job.qvk"), std::string::npos);
    EXPECT_FALSE(w.reason.empty());
    // Clears the attribute before the checks; the listing then shows the temporary file was
    // removed.
    lock.reset();
    EXPECT_EQ(read_bytes(dir / "job.qvk"), kOld);
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"job.qvk"});
}

TEST(SafeWrite, WritesThroughALinkAndKeepsTheFilesPermissions) {
    ScratchDir dir;
    write_bytes(dir / "real.qvk", kOld);
    ::chmod((dir / "real.qvk").c_str(), 0640);
    fs::create_symlink("real.qvk", dir.path() / "link.qvk");
    const WriteResult w = write_file_safely(dir / "link.qvk", kNew);
    ASSERT_TRUE(w.ok) << w.reason;
    // The link stays a link while its target gets the new bytes and keeps its mode.
    EXPECT_TRUE(fs::is_symlink(dir.path() / "link.qvk"));
    EXPECT_EQ(read_bytes(dir / "real.qvk"), kNew);
    EXPECT_EQ(fs::status(dir.path() / "real.qvk").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"link.qvk", "real.qvk"}));
}

// The system's calls, with one of them failing. The disk takes short writes (at most 8 KiB a
// call), as it may, and the syncs are skipped: the disk itself is not the subject here.
struct FailingSteps : SaveSteps {
    enum class Step { None, Create, Write, Sync, Close, Link, Rename, SyncFolder };
    Step fail = Step::None;
    int error = EIO;
    // A call fails once written plus its share reaches write_limit, after taking just the bytes up
    // to that limit.
    std::size_t write_limit = 0;  // Step::Write: the write reaching this many bytes fails
    std::size_t written = 0;

    int create(const std::string& path, unsigned mode, int& fd) override {
        return fail == Step::Create ? error : SaveSteps::create(path, mode, fd);
    }
    int write(int fd, const std::uint8_t* data, std::size_t n, std::size_t& w) override {
        // With write_limit 10000 the first call takes 8192 and succeeds; the second would reach
        // 16384, so it takes 1808 and fails, leaving written at 10000. With write_limit 0 the
        // first call takes nothing and fails.
        std::size_t take = std::min<std::size_t>(n, 8192);
        const bool fails = fail == Step::Write && written + take >= write_limit;
        if (fails) {
            take = write_limit - written;
        }
        int rc = 0;
        if (fail == Step::Write) {
            // The file grows by what was taken, without the bytes: the sweep over every length
            // would otherwise write gigabytes. The writer sees the same counts either way.
            rc = ::ftruncate(fd, static_cast<off_t>(written + take)) == 0 ? 0 : errno;
            ::lseek(fd, 0, SEEK_END);
            w = rc == 0 ? take : 0;
        } else {
            // A zero-byte take returns at once without a system call.
            rc = take == 0 ? (w = 0, 0) : SaveSteps::write(fd, data, take, w);
        }
        written += w;
        // A failing call still reports in w the bytes it took.
        return fails ? error : rc;
    }
    // No real sync is done; only the chosen failure is returned.
    int sync(int) override { return fail == Step::Sync ? error : 0; }
    int close(int fd) override {
        const int rc = SaveSteps::close(fd);  // the descriptor is gone either way
        return fail == Step::Close ? error : rc;
    }
    int link(const std::string& from, const std::string& to) override {
        return fail == Step::Link ? error : SaveSteps::link(from, to);
    }
    int rename(const std::string& from, const std::string& to) override {
        return fail == Step::Rename ? error : SaveSteps::rename(from, to);
    }
    int sync_folder(const std::string&) override {
        // A Link failure also fails the folder sync, so the writer cannot confirm the result after
        // link is refused.
        return fail == Step::SyncFolder || fail == Step::Link ? error : 0;
    }
};

// A project file and a two-block U-disk print file, each written over an older file of its kind.
struct Replacement {
    const char* name;
    Bytes old_bytes, new_bytes;
};

// new_job's 700 rows of 50 bytes give the two-block U-disk file whose size is checked below; each
// new content is longer than its old one.
std::vector<Replacement> Replacements() {
    model::JobSettings s;
    RecordList old_rows(s, {3, 7});
    RecordList new_rows(s, {1, 50, 12});
    RecordList old_job(s, {10, 10, 10});
    RecordList new_job(s, std::vector<int>(700, 50));
    Replacement project{"job.qvk", encode_project_file(layout::stored_job(s, old_rows.head())),
                        encode_project_file(layout::stored_job(s, new_rows.head()))};
    Replacement udisk{"job.qvu", printing::encode_udisk_file(layout::stored_job(s, old_job.head())),
                      printing::encode_udisk_file(layout::stored_job(s, new_job.head()))};
    EXPECT_EQ(udisk.new_bytes.size(), 61435u + 12085u);  // two blocks
    return {project, udisk};
}

TEST(SafeWrite, ASaveInterruptedAtAnyPointKeepsTheOldFileWhole) {
    using Step = FailingSteps::Step;
    // In memory where the machine allows: the sweep below writes some gigabytes in all.
    ScratchDir dir(fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path());
    // Each replacement starts from its own old file and is removed at the end, so the next kind
    // begins with only its own name in the folder.
    for (const Replacement& r : Replacements()) {
        SCOPED_TRACE(r.name);
        const std::string path = dir / r.name;
        write_bytes(path, r.old_bytes);
        // An ASSERT here returns only from the lambda, which is why the sweep checks
        // HasFatalFailure and stops.
        auto check = [&](FailingSteps& steps, const std::string& what) {
            SCOPED_TRACE(what);
            const WriteResult w = write_file_safely(path, r.new_bytes, steps);
            ASSERT_FALSE(w.ok);
            EXPECT_EQ(w.path, path);
            EXPECT_EQ(w.reason, system_reason(steps.error));
            const std::string message = text::gbk_to_utf8(w.message);
            EXPECT_NE(message.find(path), std::string::npos) << message;
            EXPECT_NE(message.find(w.reason), std::string::npos) << message;
            ASSERT_EQ(read_bytes(path), r.old_bytes);
            ASSERT_EQ(Entries(dir.path()), std::vector<std::string>{r.name});
        };
        // n runs from 0 to the full size, so the write fails with nothing taken, at every partial
        // length and after the last byte; the project file's 280 new bytes give 281 cases.
        for (std::size_t n = 0; n <= r.new_bytes.size(); ++n) {
            FailingSteps steps;
            steps.fail = Step::Write;
            steps.write_limit = n;
            steps.error = ENOSPC;
            check(steps, "write fails after " + std::to_string(n) + " bytes");
            // written equal to n shows the writer kept calling write through short writes until
            // the failing call.
            ASSERT_EQ(steps.written, n);
            if (::testing::Test::HasFatalFailure()) {
                return;
            }
        }
        struct Case {
            Step step;
            int error;
            const char* what;
        };
        // Each remaining step fails alone with an error typical for it; EXDEV is what rename gives
        // across file systems.
        for (const Case& c :
             {Case{Step::Create, EACCES, "create"}, Case{Step::Sync, EIO, "sync"},
              Case{Step::Close, EIO, "close (the flush of delayed writes)"},
              Case{Step::Rename, EXDEV, "rename"}, Case{Step::SyncFolder, EIO, "folder sync"}}) {
            FailingSteps steps;
            steps.fail = c.step;
            steps.error = c.error;
            check(steps, c.what);
        }
        // With no failing step FailingSteps still takes short writes, so this success shows the
        // writer loops over partial writes.
        FailingSteps works;
        ASSERT_TRUE(write_file_safely(path, r.new_bytes, works).ok);
        EXPECT_EQ(read_bytes(path), r.new_bytes);
        EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{r.name});
        fs::remove(path);
    }
}

TEST(SafeWrite, AFailedFolderSyncWithoutAWayBackSaysTheFileIsUnconfirmed) {
    ScratchDir dir;
    struct Case {
        const char* what;
        bool had_old;
        Bytes left;  // what the folder holds afterwards under the name
        bool unconfirmed;
    };
    // A new file goes again; an old file on a file system without hard links cannot come back.
    for (const Case& c :
         {Case{"new file", false, {}, false}, Case{"no hard links", true, kNew, true}}) {
        SCOPED_TRACE(c.what);
        // Each case begins without the name; only the second writes an old file first.
        fs::remove(dir.path() / "job.qvk");
        if (c.had_old) {
            write_bytes(dir / "job.qvk", kOld);
        }
        FailingSteps steps;
        steps.fail = FailingSteps::Step::Link;  // EPERM from link, then the folder sync fails
        steps.error = EPERM;
        const WriteResult w = write_file_safely(dir / "job.qvk", kNew, steps);
        EXPECT_FALSE(w.ok);
        const std::string message = text::gbk_to_utf8(w.message);
        EXPECT_NE(message.find(dir / "job.qvk"), std::string::npos);
        // Only with an old file is the save reported as written but unconfirmed; a new file is
        // removed again, leaving the folder empty.
        EXPECT_EQ(message.find("已经写入，但无法确认") != std::string::npos, c.unconfirmed)
            << message;
        if (c.had_old) {
            EXPECT_EQ(read_bytes(dir / "job.qvk"), c.left);
            EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"job.qvk"});
        } else {
            EXPECT_TRUE(Entries(dir.path()).empty());
        }
    }
}

TEST(SafeWrite, AProcessKilledWhileSavingLeavesOneWholeVersion) {
    ScratchDir dir;  // on the disk: the syncs are real here
    model::JobSettings s;
    RecordList first(s, std::vector<int>(1000, 20));
    RecordList second(s, std::vector<int>(1000, 35));
    const Bytes versions[] = {encode_project_file(layout::stored_job(s, first.head())),
                              encode_project_file(layout::stored_job(s, second.head()))};
    const std::string path = dir / "job.qvk";
    // The file starts as the first version and the child's first save writes the second, so both
    // can be seen.
    ASSERT_TRUE(save_project_file(path, layout::stored_job(s, first.head())).ok);

    // The seed goes into the trace so a failing run can be repeated.
    const unsigned random_start = std::random_device{}();
    SCOPED_TRACE("random start " + std::to_string(random_start));
    std::mt19937 random(random_start);
    std::uniform_int_distribution<int> delay_us(0, 40000);
    const auto start = std::chrono::steady_clock::now();
    int kills = 0;
    int seen[2] = {0, 0};
    // Stops at 200 kills or after 60 seconds, whichever comes first.
    while (kills < 200 && std::chrono::steady_clock::now() - start < std::chrono::seconds(60)) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child saves forever, alternating versions, and never returns; only the parent's
        // SIGKILL ends it.
        if (child == 0) {
            for (bool second_next = true;; second_next = !second_next) {
                (void)save_project_file(
                    path, layout::stored_job(s, second_next ? second.head() : first.head()));
            }
        }
        ::usleep(static_cast<useconds_t>(delay_us(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A child that ended by itself left the saving loop, which counts as a failure.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving process ended by itself: " << status;
        ++kills;
        const Bytes now = read_bytes(path);
        if (now == versions[0] || now == versions[1]) {
            // The comparison gives 0 or 1, indexing the count for the first or second version.
            ++seen[now == versions[1]];
        } else {
            FAIL() << "after kill " << kills << " the file holds " << now.size()
                   << " bytes, neither version";
        }
        // A killed save may leave its temporary file or the old file's second name; nothing else.
        for (const std::string& name : Entries(dir.path())) {
            if (name != "job.qvk") {
                // Allowed leftovers are job.qvk. followed by exactly six characters; each is
                // removed so the next kill starts from a clean folder.
                ASSERT_EQ(name.rfind("job.qvk.", 0), 0u) << name;
                ASSERT_EQ(name.size(), std::string("job.qvk.").size() + 6) << name;
                fs::remove(dir.path() / name);
            }
        }
    }
    std::printf("%d kills: %d times the first version, %d times the second\n", kills, seen[0],
                seen[1]);
}

}  // namespace
}  // namespace qvprt::files
