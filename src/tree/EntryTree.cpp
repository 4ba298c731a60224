/*
 * Lookups and changes descend by name key from the top, with no recursion down the tree's height.
 * The two changing methods hold a pointer to the link they came down, so filling or bypassing a
 * node is one assignment, and they return the top, which the caller must store back. Listings pair
 * a walk with a filter and send the chosen nodes through one buffered writer, while completions
 * walk in the same way but collect strings, then sort them and drop repeats.
 */
#include "tree/EntryTree.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "platform/OutputBuffer.h"
#include "records/PersonType.h"
#include "tree/TreeWalk.h"

namespace addressbook {
namespace {
// Entry blocks gathered in pieces as large as OutputBuffer's block, which it
// passes on without a copy: a listing of a large book is a few writes a
// megabyte, not one flushed write a line.
class EntryBlocks {
public:
    explicit EntryBlocks(std::ostream& out) : out_(out) { buffer_.reserve(kOutputBlockSize); }
    // A copy would hold the same undrained text and write it a second time when destroyed.
    EntryBlocks(const EntryBlocks&) = delete;
    EntryBlocks& operator=(const EntryBlocks&) = delete;
    ~EntryBlocks() {
        drain();
        out_.flush();
    }

    void add(const TreeNode& node) {
        node.entry.appendListing(buffer_);
        buffer_ += "\n\n";
        // Checked after the whole entry is appended, so a piece is at least one block long and
        // ends between entries. The shorter remainder waits for the destructor.
        if (buffer_.size() >= kOutputBlockSize) {
            drain();
        }
    }

private:
    void drain() {
        out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
        // Emptied here so that the next drain doesn't write the same entries again.
        buffer_.clear();
    }

    std::ostream& out_;
    std::string buffer_;
};

template <typename Match>
void printMatching(const TreeNode* node, std::ostream& out, Match&& match) {
    // Its destructor runs after the walk, so the last piece and the flush come even when nothing
    // matched.
    EntryBlocks blocks(out);
    walkInOrder(node, [&](const TreeNode& each) {
        if (match(each.entry)) {
            blocks.add(each);
        }
    });
}

constexpr auto any = [](const ExtPersonType& /*entry*/) { return true; };

// Match needs its own default because a template parameter can't be deduced from a default
// argument.
template <typename Field, typename Match = decltype(any)>
std::vector<std::string> distinctStartingWith(const TreeNode* top, std::string_view prefix,
                                              Field field, Match match = any) {
    std::vector<std::string> values;
    walkInOrder(top, [&](const TreeNode& node) {
        if (match(node.entry)) {
            // std::invoke lets `field` be either a pointer to a member function or a lambda.
            std::string value = std::invoke(field, node.entry);
            if (value.starts_with(prefix)) {
                values.push_back(std::move(value));
            }
        }
    });
    // Key order is not that of the last names alone: "Lee\x1b" sorts before "Lee".
    std::sort(values.begin(), values.end());
    // std::unique drops only adjacent repeats, hence the sort first: "Li", "Lee", "Li" becomes
    // "Lee", "Li", "Li", then "Lee", "Li".
    values.erase(std::unique(values.begin(), values.end()), values.end());
    return values;
}
}  // namespace

TreeNode* EntryTree::insert(TreeNode* node, ExtPersonType entry) {
    // Starts at the parameter itself, so in an empty tree the new node lands in `node` and is
    // returned as the top.
    TreeNode** link = &node;
    while (*link != nullptr) {
        const int order = entry.compareNameKey((*link)->entry);
        if (order == 0) {
            return node;
        }
        link = order < 0 ? &(*link)->left : &(*link)->right;
    }
    *link = newNode(std::move(entry));
    return node;
}

bool EntryTree::contains(const std::string& firstName, const std::string& lastName) const {
    const std::string key = lastName + ' ' + firstName;
    const TreeNode* node = root;
    while (node != nullptr) {
        // The stored entry is on the left of this comparison, so a positive result means the
        // wanted key is smaller and lies to the left, the reverse of insert().
        const int order = node->entry.compareNameKey(key);
        if (order == 0) {
            return true;
        }
        node = order > 0 ? node->left : node->right;
    }
    return false;
}

TreeNode* EntryTree::remove(TreeNode* node, std::string key) {
    TreeNode** link = &node;
    while (*link != nullptr) {
        const int order = (*link)->entry.compareNameKey(key);
        if (order == 0) {
            break;
        }
        link = order > 0 ? &(*link)->left : &(*link)->right;
    }
    TreeNode* target = *link;
    if (target == nullptr) {
        return node;
    }
    if (target->left != nullptr && target->right != nullptr) {
        // The successor has no left child: its removal takes the path below.
        const TreeNode* successor = findMin(target->right);
        // Copied, not moved, because the next line finds the successor by its key. With 5 over 3
        // and 8, and 6 left of 8, removing 5 puts 6 in its node, then removes the old 6 from the
        // subtree at 8.
        target->entry = successor->entry;
        target->right = remove(target->right, target->entry.getNameKey());
        return node;
    }
    *link = target->left == nullptr ? target->right : target->left;
    // Freed only after its parent's link has taken the one child, or null for a leaf.
    freeNode(target);
    return node;
}

void EntryTree::writeSubtree(const TreeNode* node, std::ostream& out) {
    walkPreOrder(node, [&out](const TreeNode& each) {
        const PersonType& person = each.entry;  // the virtual call: each its own form
        person.print(out);
    });
}

void EntryTree::printBreadthFirst(std::ostream& out) const {
    EntryBlocks blocks(out);
    walkLevelOrder(root, [&blocks](const TreeNode& node, int) { blocks.add(node); });
}

void EntryTree::printDepthFirst(const TreeNode* node, std::ostream& out) const {
    printMatching(node, out, any);
}

// Tests every entry, since one last name's entries need not be adjacent: "Lee" "A", "Lee A" "B"
// and "Lee" "C" have keys in that order.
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
    // The walk goes on below the wanted level, and those nodes are just skipped. A level deeper
    // than the tree writes nothing.
    walkLevelOrder(node, [&](const TreeNode& each, int depth) {
        if (depth == level) {
            blocks.add(each);
        }
    });
}

std::vector<std::string> EntryTree::lastNamesStartingWith(std::string_view prefix) const {
    return distinctStartingWith(root, prefix, &ExtPersonType::getLastName);
}

std::vector<std::string> EntryTree::statusesStartingWith(std::string_view prefix) const {
    return distinctStartingWith(root, prefix, &ExtPersonType::getStatus);
}

std::vector<std::string> EntryTree::citiesStartingWith(std::string_view prefix) const {
    return distinctStartingWith(root, prefix,
                                [](const ExtPersonType& e) { return e.getAddress().getCity(); });
}

std::vector<std::string> EntryTree::statesStartingWith(std::string_view prefix) const {
    return distinctStartingWith(root, prefix,
                                [](const ExtPersonType& e) { return e.getAddress().getState(); });
}

std::vector<std::string> EntryTree::firstNamesStartingWith(const std::string& lastName,
                                                           std::string_view prefix) const {
    return distinctStartingWith(
        root, prefix, &ExtPersonType::getFirstName,
        [&lastName](const ExtPersonType& e) { return e.hasLastName(lastName); });
}
}  // namespace addressbook
