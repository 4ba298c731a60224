// What a session does not own stays as it was: another program's change to
// data.txt, a book the session only looked at, the file's owner, group, ACL
// and attributes, and the books a moved directory or a planted link would
// lead a save to. A save whose rename is done but not confirmed on disk says
// so. POSIX throughout: users, ACLs, links and a shim.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dialogue.h"
#include "harness.h"

namespace e2e {

using namespace dialogue;

namespace {

constexpr uid_t kNobody = 65534;
constexpr uid_t kOtherUser = 4321;
constexpr gid_t kSharedGroup = 4242;

const std::string kChanged = "Error: data.txt was changed by another program since it was loaded; ";
const std::string kAskAgain = kChanged + "choose 8 again to replace it\n";

// Standard output once Bob has been added and the menu shown again.
const std::string kAfterBob = kLoaded + menu() + kAddPrompts + menu();

struct stat statOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info;
}

// The ACL as getfacl prints it, without the file's name.
std::string aclOf(const std::string& path) {
    std::string text;
    const std::string command = "getfacl --omit-header --absolute-names '" + path + "' 2>&1";
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
            text += buffer;
        }
        ::pclose(pipe);
    }
    return text;
}

void run(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

std::string quoted(const std::string& path) { return "'" + path + "'"; }

// The one "data.txt.unsaved-..." name in `files`, or empty.
std::string unsavedName(const std::vector<std::string>& files) {
    std::string found;
    for (const std::string& name : files) {
        if (name.starts_with("data.txt.unsaved-")) {
            EXPECT_TRUE(found.empty()) << "a second one: " << name;
            found = name;
        }
    }
    return found;
}

// --- Another program's change ----------------------------------------------

struct Change {
    std::string name;
    bool hadFile;                         // data.txt held Ann before the session
    std::function<void(Sandbox&)> make;   // what the other program does
    std::optional<std::string> leftData;  // data.txt after it; none: missing or a link
};

void writeInPlace(const std::string& path, const std::string& bytes) {
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(file.good()) << path;
}

std::vector<Change> changes() {
    const std::string rewritten = record(kCarl);
    return {
        {"append", true,
         [](Sandbox& s) {
             std::ofstream(s.dataPath(), std::ios::app | std::ios::binary) << record(kCarl);
         },
         record(kAnn) + record(kCarl)},
        // The same size, written over the old bytes: only the time tells.
        {"rewrite_in_place", true,
         [](Sandbox& s) {
             std::string same = record(kAnn);
             same[0] = 'E';
             writeInPlace(s.dataPath(), same);
         },
         "Enn Lee" + record(kAnn).substr(7)},
        {"sed_in_place", true,
         [](Sandbox& s) { run("sed -i 's/555-Ann/555-7777/' " + quoted(s.dataPath())); },
         "Ann Lee\n1 2 1990\n1 Ann Road\nLeeville\nST-Lee\nZAnn\n555-7777\nfriend\n"},
        {"truncate", true, [](Sandbox& s) { std::ofstream(s.dataPath(), std::ios::trunc); }, ""},
        {"remove", true, [](Sandbox& s) { std::filesystem::remove(s.dataPath()); }, std::nullopt},
        {"link_swapped_in", true,
         [](Sandbox& s) {
             writeFile(s.outside() + "/other.txt", record(kCarl));
             std::filesystem::remove(s.dataPath());
             std::filesystem::create_symlink(s.outside() + "/other.txt", s.dataPath());
         },
         std::nullopt},
        {"created", false, [](Sandbox& s) { writeFile(s.dataPath(), record(kCarl)); },
         record(kCarl)},
        // A bare touch changes only the modification time: counted as a change.
        {"touch", true, [](Sandbox& s) { run("touch " + quoted(s.dataPath())); }, record(kAnn)},
    };
}

class ForeignChange : public testing::TestWithParam<Change> {};

// A modification time well in the past, so that any later write shows in it
// even where the clock moves in coarse steps.
void dateBack(const std::string& path) {
    const timespec past[2] = {{1000000000, 123456789}, {1000000000, 123456789}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), past, 0), 0) << path;
}

// A session that has added Bob, its book changed meanwhile by `change`;
// null when it did not come so far.
std::unique_ptr<Running> changedDuringASession(Sandbox& sandbox, const Change& change) {
    if (change.hadFile) {
        sandbox.writeData(record(kAnn));
        dateBack(sandbox.dataPath());
    }
    if (testing::Test::HasFatalFailure()) {
        return nullptr;
    }
    auto session = sandbox.start(add(kBob));
    if (const testing::AssertionResult shown = session->awaitOutput(kAfterBob); !shown) {
        ADD_FAILURE() << shown.message();
        return nullptr;
    }
    change.make(sandbox);
    return session;
}

TEST_P(ForeignChange, AtEightIsSaidAndASecondEightReplacesIt) {
    const Change& change = GetParam();
    Sandbox sandbox;
    auto session = changedDuringASession(sandbox, change);
    ASSERT_TRUE(session);
    session->type("8\n");
    ASSERT_TRUE(session->awaitOutput(kAfterBob + menu()));
    session->type("8\n");
    const RunResult run = session->finish();
    EXPECT_EQ(run.exitCode(), 0) << run.howItEnded();
    EXPECT_EQ(run.out, kAfterBob + menu() + kSaved);
    EXPECT_EQ(run.err, kAskAgain);
    EXPECT_EQ(run.data, change.hadFile ? records({kAnn, kBob}) : record(kBob));
    if (change.name == "link_swapped_in") {
        EXPECT_EQ(readFile(sandbox.outside() + "/other.txt"), record(kCarl));
    }
}

TEST_P(ForeignChange, AtTheEndOfTheInputStaysAndTheSessionsBookGoesBesideIt) {
    const Change& change = GetParam();
    Sandbox sandbox;
    auto session = changedDuringASession(sandbox, change);
    ASSERT_TRUE(session);
    const RunResult run = session->finish();
    EXPECT_EQ(run.exitCode(), 1) << run.howItEnded();
    EXPECT_EQ(run.out, kAfterBob);
    const std::string unsaved = unsavedName(run.files);
    ASSERT_FALSE(unsaved.empty()) << "files: " << testing::PrintToString(run.files);
    EXPECT_EQ(unsaved.size(), std::string("data.txt.unsaved-YYYYMMDD-HHMMSS").size()) << unsaved;
    EXPECT_EQ(run.err, kChanged + "this session's book is in " + unsaved + "\n");
    EXPECT_EQ(readFile(sandbox.work() + "/" + unsaved),
              change.hadFile ? records({kAnn, kBob}) : record(kBob));
    EXPECT_EQ(run.data, change.leftData);
    if (change.name == "link_swapped_in") {
        EXPECT_EQ(std::filesystem::read_symlink(sandbox.dataPath()),
                  sandbox.outside() + "/other.txt");
        EXPECT_EQ(readFile(sandbox.outside() + "/other.txt"), record(kCarl));
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, ForeignChange, testing::ValuesIn(changes()),
                         [](const auto& info) { return info.param.name; });

// --- A session that changed nothing writes nothing -------------------------

struct Untouched {
    std::string name;
    std::optional<std::string> data;  // none: no data.txt
    mode_t mode;
    std::string err;
};

class NothingChanged : public testing::TestWithParam<Untouched> {};

TEST_P(NothingChanged, LeavesTheFileAsItWasAndSucceeds) {
    const Untouched& each = GetParam();
    // Option 8, the end of the input, a hang-up; an add refused and a delete
    // that found nothing change nothing either.
    for (const std::string_view ending : {"8", "end", "hangup", "refused"}) {
        SCOPED_TRACE(ending);
        Sandbox sandbox;
        struct stat before {};
        if (each.data) {
            sandbox.writeRawData(*each.data, each.mode);
            dateBack(sandbox.dataPath());
            before = statOf(sandbox.dataPath());
        }
        RunResult run;
        if (ending == "hangup") {
            auto session = sandbox.start("1\n2\n");
            ASSERT_TRUE(session->awaitInputRead());
            session->signal(SIGHUP);
            run = session->finish();
        } else {
            std::string refused;
            if (ending == "refused") {
                const bool holdsAnn = each.data && each.data->find("Ann Lee") != std::string::npos;
                refused = (holdsAnn ? add(kAnn) : "") + lines({"7", "Nobody", "Here"});
            }
            run = sandbox.run(lines({"1", "2"}) + refused + (ending == "end" ? "" : "8\n"));
        }
        EXPECT_EQ(run.exitCode(), 0) << run.howItEnded();
        EXPECT_TRUE(run.out.ends_with(kSaved)) << escaped(run.out);
        if (ending != "refused") {
            EXPECT_EQ(run.err, each.err);
        }
        if (!each.data) {
            EXPECT_EQ(run.files, std::vector<std::string>{});
            continue;
        }
        EXPECT_EQ(run.files, std::vector<std::string>{"data.txt"});
        EXPECT_TRUE(sameBytes(run.rawData.value_or(""), *each.data));
        const struct stat after = statOf(sandbox.dataPath());
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
        EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    }
}

std::string seqTo(int last) {
    std::string text;
    for (int i = 1; i <= last; ++i) {
        text += std::to_string(i) + "\n";
    }
    return text;
}

INSTANTIATE_TEST_SUITE_P(
    Books, NothingChanged,
    testing::Values(
        // Not a book at all, yet it loads as three entries.
        Untouched{"a_file_that_is_no_book", seqTo(24), 0644, ""},
        // Not the order a save would write (B first would be its root).
        Untouched{"a_hand_arranged_book", records({kCarl, kAnn, kBob}) + "\n\n", 0644, ""},
        Untouched{"a_read_only_book", records({kAnn, kBob}), 0444,
                  "Warning: data.txt cannot be saved: Permission denied; changes made now "
                  "would be lost until that is mended\n"},
        Untouched{"no_book_at_all", std::nullopt, 0, ""}),
    [](const auto& info) { return info.param.name; });

// --- What the file carries --------------------------------------------------

bool haveAclTools() { return std::system("command -v setfacl getfacl >/dev/null 2>&1") == 0; }

TEST(FileCarries, OwnerGroupModeAclAndAttributesThroughTheSuperusersSave) {
    if (::geteuid() != 0 || !haveAclTools()) {
        GTEST_SKIP() << "needs root and the acl tools (setfacl, getfacl)";
    }
    Sandbox sandbox;
    sandbox.writeData(record(kAnn), 0640);
    const std::string data = sandbox.dataPath();
    ASSERT_EQ(::chown(data.c_str(), kNobody, kNobody), 0);
    if (::setxattr(data.c_str(), "user.note", "kept", 4, 0) != 0) {
        GTEST_SKIP() << "this file system takes no user attributes";
    }
    // The group's own entry stays r--, its mask becomes rw- (the group bits).
    run("setfacl -m u:daemon:rw " + quoted(data));
    const std::string acl = aclOf(data);
    ASSERT_NE(acl.find("user:daemon:rw-"), std::string::npos) << acl;
    const struct stat before = statOf(data);

    const RunResult run = sandbox.run(add(kBob) + "8\n");
    EXPECT_TRUE(cleanRun(run));
    EXPECT_EQ(run.data, records({kAnn, kBob}));
    const struct stat after = statOf(data);
    EXPECT_NE(after.st_ino, before.st_ino) << "replaced, not rewritten";
    EXPECT_EQ(after.st_uid, kNobody);
    EXPECT_EQ(after.st_gid, kNobody);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(aclOf(data), acl);
    char value[16] = {};
    EXPECT_EQ(::getxattr(data.c_str(), "user.note", value, sizeof value), 4);
    EXPECT_STREQ(value, "kept");

    // Its owner's next start reads it.
    RunOptions owner;
    owner.user = kNobody;
    const RunResult next = sandbox.run("1\n8\n", owner);
    EXPECT_TRUE(cleanRun(next));
    EXPECT_EQ(next.out, session(menu() + blocks({kAnn, kBob}) + menu()));
}

TEST(FileCarries, TheGroupThroughAGroupMembersSaveAndItsOwnerSavesAgain) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to make the users and groups";
    }
    Sandbox sandbox;
    sandbox.writeData(record(kAnn), 0664);
    const std::string data = sandbox.dataPath();
    ASSERT_EQ(::chown(data.c_str(), kOtherUser, kSharedGroup), 0);
    RunOptions member;
    member.user = kNobody;
    member.groups = {kSharedGroup};
    const RunResult run = sandbox.run(add(kBob) + "8\n", member);
    EXPECT_TRUE(cleanRun(run));
    const struct stat after = statOf(data);
    EXPECT_EQ(after.st_uid, kNobody) << "only the superuser gives a file away";
    EXPECT_EQ(after.st_gid, kSharedGroup);
    EXPECT_EQ(after.st_mode & 07777, 0664U);

    RunOptions owner;
    owner.user = kOtherUser;
    owner.groups = {kSharedGroup};
    const RunResult again = sandbox.run(add(kCarl) + "8\n", owner);
    EXPECT_TRUE(cleanRun(again));
    EXPECT_EQ(again.data, records({kAnn, kCarl, kBob}));
}

TEST(FileCarries, AGroupThatCannotBeKeptGetsNoMoreThanOthersHad) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to make the users and groups";
    }
    // Writable by others, so that a user of no group of its own may save it.
    Sandbox sandbox;
    sandbox.writeData(record(kAnn), 0676);
    const std::string data = sandbox.dataPath();
    ASSERT_EQ(::chown(data.c_str(), kOtherUser, kSharedGroup), 0);
    ASSERT_EQ(::chmod(data.c_str(), 0676), 0);
    RunOptions stranger;
    stranger.user = kNobody;
    const RunResult run = sandbox.run(add(kBob) + "8\n", stranger);
    EXPECT_TRUE(cleanRun(run));
    const struct stat after = statOf(data);
    EXPECT_EQ(after.st_gid, kNobody);
    EXPECT_EQ(after.st_mode & 07777, 0666U) << "the group's x is not given to the new group";
}

// --- A save cannot be sent elsewhere ----------------------------------------

TEST(Redirection, AMovedWorkingDirectorySavesToTheBookItLoaded) {
    // data.txt -> ../shared/book.txt; the working directory moves under
    // another parent that has a shared/book.txt of its own.
    Sandbox sandbox;
    const std::string root = sandbox.outside();
    std::filesystem::create_directories(root + "/shared");
    writeFile(root + "/shared/book.txt", record(kAnn));
    std::filesystem::create_symlink("../shared/book.txt", sandbox.dataPath());
    std::filesystem::create_directories(root + "/elsewhere/shared");
    writeFile(root + "/elsewhere/shared/book.txt", record(kCarl));

    auto session = sandbox.start(add(kBob));
    ASSERT_TRUE(session->awaitOutput(kAfterBob));
    std::filesystem::rename(sandbox.work(), root + "/elsewhere/work");
    session->type("8\n");
    // Its output files are beside the working directory, not in it.
    const bool saved = session->awaitOutput(kAfterBob + kSaved);
    std::filesystem::rename(root + "/elsewhere/work", sandbox.work());
    ASSERT_TRUE(saved);
    const RunResult run = session->finish();
    EXPECT_EQ(run.exitCode(), 0) << run.howItEnded();
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(readFile(root + "/shared/book.txt"), records({kAnn, kBob}));
    EXPECT_EQ(readFile(root + "/elsewhere/shared/book.txt"), record(kCarl));
}

// fs.protected_symlinks set for the test's length, then as it was.
class ProtectedLinks {
public:
    ProtectedLinks() {
        std::ifstream in(kPath);
        std::getline(in, before_);
        if (before_ != "1") {
            std::ofstream(kPath) << "1\n";
        }
        std::ifstream now(kPath);
        std::string value;
        std::getline(now, value);
        on_ = value == "1";
    }
    ~ProtectedLinks() {
        if (!before_.empty() && before_ != "1") {
            std::ofstream(kPath) << before_ << "\n";
        }
    }
    ProtectedLinks(const ProtectedLinks&) = delete;
    ProtectedLinks& operator=(const ProtectedLinks&) = delete;
    bool on() const { return on_; }

private:
    static constexpr const char* kPath = "/proc/sys/fs/protected_symlinks";
    std::string before_;
    bool on_ = false;
};

TEST(Redirection, ALinkTheSystemRefusesToFollowIsRefused) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root, to be a follower the link's owner is not";
    }
    const ProtectedLinks links;
    if (!links.on()) {
        GTEST_SKIP() << "fs.protected_symlinks is off and cannot be set here";
    }
    // Another user's link in a sticky world-writable directory, to a book
    // in the superuser's private directory, there or not yet.
    for (const bool exists : {true, false}) {
        SCOPED_TRACE(exists ? "the target exists" : "no target yet");
        Sandbox sandbox;
        const std::string private_ = sandbox.outside() + "/private";
        ASSERT_EQ(::mkdir(private_.c_str(), 0700), 0);
        if (exists) {
            writeFile(private_ + "/book.txt", record(kAnn));
        }
        ASSERT_EQ(::chmod(sandbox.work().c_str(), 01777), 0);
        std::filesystem::create_symlink(private_ + "/book.txt", sandbox.dataPath());
        ASSERT_EQ(::lchown(sandbox.dataPath().c_str(), kNobody, kNobody), 0);
        const RunResult run = sandbox.run(add(kBob) + "8\n");
        EXPECT_EQ(run.exitCode(), 1) << run.howItEnded();
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "Error: Could not load data.txt: Permission denied\n");
        if (exists) {
            EXPECT_EQ(readFile(private_ + "/book.txt"), record(kAnn));
        }
        EXPECT_EQ(
            std::filesystem::directory_iterator(private_) == std::filesystem::directory_iterator(),
            !exists);
    }
}

// --- A rename done but not confirmed ----------------------------------------

TEST(UnconfirmedSave, SaysTheBookIsInPlaceButNotConfirmedOnDisk) {
    if (underLauncher() || underSanitizer()) {
        GTEST_SKIP() << "the LD_PRELOAD shim cannot come before valgrind's or the sanitizers' "
                        "own libraries";
    }
    RunOptions options;
    options.environment = {std::string("LD_PRELOAD=") + ADDRESSBOOK_SYNC_SHIM};
    for (const std::string_view ending : {"8\n", ""}) {
        SCOPED_TRACE(ending.empty() ? "end of input" : "option 8");
        Sandbox sandbox;
        sandbox.writeData(record(kAnn));
        const RunResult run = sandbox.run(add(kBob) + std::string(ending), options);
        EXPECT_EQ(run.exitCode(), 1) << run.howItEnded();
        EXPECT_EQ(run.out, kAfterBob) << "neither saved nor the menu again";
        EXPECT_EQ(run.err,
                  "Error: data.txt holds the new book, but the system could not confirm that it "
                  "is on disk: Input/output error\n");
        EXPECT_EQ(run.data, records({kAnn, kBob}));
        EXPECT_EQ(run.files, std::vector<std::string>{"data.txt"});
    }
}

}  // namespace
}  // namespace e2e
