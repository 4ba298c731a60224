#include <string>
#include <utility>

#include "records/PersonType.h"
#include "tree/EntryTree.h"
#include "tree/TreeWalk.h"

namespace addressbook {
namespace {

// Gathers entry blocks in memory and hands them to the stream in large
// pieces: a listing of a million entries is a few hundred writes, not
// millions of flushed lines.
class EntryBlocks {
public:
    explicit EntryBlocks(std::ostream& out) : out_(out) { buffer_.reserve(kBlockSize); }
    EntryBlocks(const EntryBlocks&) = delete;
    EntryBlocks& operator=(const EntryBlocks&) = delete;
    ~EntryBlocks() {
        drain();
        out_.flush();
    }

    void add(const TreeNode& node) {
        // Through the virtual call: the block shows whatever listing form
        // the stored record has.
        const PersonType& person = node.entry;
        buffer_ += person.toString();
        buffer_ += "\n\n";
        if (buffer_.size() >= kBlockSize) {
            drain();
        }
    }

private:
    static constexpr std::size_t kBlockSize = 1 << 16;

    void drain() {
        out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
        buffer_.clear();
    }

    std::ostream& out_;
    std::string buffer_;
};

// The entry blocks of the entries under `node` that `match` accepts, in
// name-key order.
template <typename Match>
void printMatching(const TreeNode* node, std::ostream& out, Match&& match) {
    EntryBlocks blocks(out);
    walkInOrder(node, [&](const TreeNode& each) {
        if (match(each.entry)) {
            blocks.add(each);
        }
    });
}

}  // namespace

void EntryTree::printDepthFirst(std::ostream& out) const { printDepthFirst(root, out); }

void EntryTree::printBreadthFirst(std::ostream& out) const {
    EntryBlocks blocks(out);
    walkLevelOrder(root, [&blocks](const TreeNode& node, int) { blocks.add(node); });
}

void EntryTree::printByLastName(std::string lastName, std::ostream& out) const {
    printByLastName(root, lastName, out);
}

void EntryTree::printByMonth(std::int32_t month, std::ostream& out) const {
    printByMonth(root, month, out);
}

void EntryTree::printByStatus(std::string status, std::ostream& out) const {
    printByStatus(root, status, out);
}

void EntryTree::printDepthFirst(const TreeNode* node, std::ostream& out) const {
    printMatching(node, out, [](const ExtPersonType&) { return true; });
}

void EntryTree::printByLastName(const TreeNode* node, const std::string& lastName,
                                std::ostream& out) const {
    printMatching(node, out, [&](const ExtPersonType& e) { return e.hasLastName(lastName); });
}

void EntryTree::printByMonth(const TreeNode* node, std::int32_t month, std::ostream& out) const {
    printMatching(node, out, [&](const ExtPersonType& e) { return e.hasBirthMonth(month); });
}

void EntryTree::printByStatus(const TreeNode* node, const std::string& status,
                              std::ostream& out) const {
    printMatching(node, out, [&](const ExtPersonType& e) { return e.hasStatus(status); });
}

void EntryTree::printLevel(const TreeNode* node, int level, std::ostream& out) const {
    EntryBlocks blocks(out);
    walkLevelOrder(node, [&](const TreeNode& each, int depth) {
        if (depth == level) {
            blocks.add(each);
        }
    });
}
}  // namespace addressbook
