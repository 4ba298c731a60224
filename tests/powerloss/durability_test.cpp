// The durability model on a journal written by hand: a save's operations
// one by one, and after each the states a power cut may leave.
#include "durability.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "journal.h"

namespace powerloss {

namespace {

// The two numbers must differ: the model tells the old book from its replacement by inode alone
// once both have gone by the name "book".
constexpr std::uint64_t kOld = 7;
constexpr std::uint64_t kNew = 8;

// `file` may stay 0 for renames, removals and directory operations, where the model looks only at
// paths.
Operation named(Operation::Kind kind, const std::string& path, std::uint64_t file = 0) {
    Operation operation;
    operation.kind = kind;
    operation.path = path;
    operation.file = file;
    return operation;
}

// The path stays "/d/new" even for the write made after the rename. The model finds the file by
// its inode and asks of the path only that it is not outside the directory.
Operation written(std::uint64_t offset, const std::string& bytes) {
    Operation operation = named(Operation::Kind::kWrite, "/d/new", kNew);
    operation.offset = offset;
    operation.bytes = bytes;
    return operation;
}

// Each state as "name=bytes" pairs, zeros shown as '0'.
std::set<std::string> shown(const std::vector<Survivor>& states) {
    // A set, so neither the order of the states nor repeats matter. Modes are left out, so states
    // that differ only in mode show as one, and an empty directory shows as an empty text.
    std::set<std::string> texts;
    for (const Survivor& state : states) {
        std::string text;
        for (const auto& [name, file] : state.files) {
            std::string bytes = file.bytes;
            for (char& c : bytes) {
                // The test data holds no digit 0, so a '0' in the text can only be a zero byte.
                c = c == '\0' ? '0' : c;
            }
            text.append(text.empty() ? "" : " ").append(name).append("=").append(bytes);
        }
        texts.insert(text);
    }
    return texts;
}

// The steps build on one another in a single model, so their order matters. The torn states follow
// from halving the pending bytes: after "abcd" 2 of 4 remain, after "efgh" 4 of 8, and after the
// sync "ij" alone counts, leaving "i".
TEST(PowerLossModel, EachStepOfASaveLeavesWhatTheModelAllows) {
    Operation created = named(Operation::Kind::kCreate, "/d/new", kNew);
    created.mode = 0600;
    Operation renamed = named(Operation::Kind::kRename, "/d/new");
    renamed.target = "/d/book";
    const struct {
        Operation operation;
        std::set<std::string> states;
    } steps[] = {
        // Elsewhere: none of the model's business.
        {named(Operation::Kind::kSyncFile, "/other", kOld), {"book=old"}},
        {created, {"book=old", "book=old new="}},
        {written(0, "abcd"),
         {"book=old", "book=old new=", "book=old new=abcd", "book=old new=ab",
          "book=old new=0000"}},
        {written(4, "efgh"),
         {"book=old", "book=old new=", "book=old new=abcdefgh", "book=old new=abcd",
          "book=old new=00000000"}},
        // Syncing the file makes its data durable, not its name.
        {named(Operation::Kind::kSyncFile, "/d/new", kNew), {"book=old", "book=old new=abcdefgh"}},
        {renamed, {"book=old", "book=old new=abcdefgh", "book=abcdefgh"}},
        {written(8, "ij"),
         {"book=old", "book=old new=abcdefgh", "book=old new=abcdefghij", "book=old new=abcdefghi",
          "book=old new=abcdefgh00", "book=abcdefgh", "book=abcdefghij", "book=abcdefghi",
          "book=abcdefgh00"}},
        // Syncing another directory makes nothing here durable.
        {named(Operation::Kind::kSyncDirectory, "/e"),
         {"book=old", "book=old new=abcdefgh", "book=old new=abcdefghij", "book=old new=abcdefghi",
          "book=old new=abcdefgh00", "book=abcdefgh", "book=abcdefghij", "book=abcdefghi",
          "book=abcdefgh00"}},
        {named(Operation::Kind::kSyncDirectory, "/d"),
         {"book=abcdefgh", "book=abcdefghij", "book=abcdefghi", "book=abcdefgh00"}},
        {named(Operation::Kind::kSyncFile, "/d/book", kNew), {"book=abcdefghij"}},
        {named(Operation::Kind::kRemove, "/d/book"), {"book=abcdefghij", ""}},
    };
    Durability model("/d", {{kOld, {"book", File{"old", 0644}}}});
    EXPECT_EQ(shown(model.survivors()), std::set<std::string>{"book=old"});
    for (const auto& step : steps) {
        model.apply(step.operation);
        EXPECT_EQ(shown(model.survivors()), step.states) << "after " << describe(step.operation);
    }
    // Each path in the steps is either directly in "/d" or outside it, so nothing should have been
    // set aside.
    EXPECT_TRUE(model.unfollowed().empty());
}

// Two of the three operations touch the directory: making "/d/sub" and moving "/d/x" out. "/e/sub"
// lies wholly elsewhere and must not be counted. The rename counts although the model holds no
// file x, since only its paths are checked.
TEST(PowerLossModel, ASubdirectoryOrARenameAcrossTheBorderIsNotFollowed) {
    Durability model("/d", {});
    model.apply(named(Operation::Kind::kMakeDirectory, "/d/sub"));
    Operation renamed = named(Operation::Kind::kRename, "/d/x");
    renamed.target = "/elsewhere/x";
    model.apply(renamed);
    model.apply(named(Operation::Kind::kMakeDirectory, "/e/sub"));
    EXPECT_EQ(model.unfollowed().size(), 2U);
}

}  // namespace

}  // namespace powerloss
