#include "tree/TreeBase.h"

#include <cassert>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "tree/TreeWalk.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

// Only a block of at least a huge page is aligned to one: a small book's
// block keeps the ordinary alignment and costs no more than its nodes.
std::align_val_t blockAlignment(std::size_t bytes) {
    return std::align_val_t{bytes >= kHugePage ? kHugePage : alignof(TreeNode)};
}

}  // namespace

TreeBase::~TreeBase() {
    destroy(root);
    releaseUnusedBlock();
}

int TreeBase::height(const TreeNode* node) const {
    int levels = 0;
    walkLevelOrder(node, [&levels](const TreeNode&, int level) { levels = level; });
    return levels;
}

TreeNode* TreeBase::findMin(TreeNode* node) const {
    if (node == nullptr) {
        return nullptr;
    }
    while (node->left != nullptr) {
        node = node->left;
    }
    return node;
}

void TreeBase::destroy(TreeNode* node) {
    // Each node is detached from its parent when the walk goes down to it,
    // so a node whose links are both null has had its subtrees freed and
    // can go: post-order, left before right, without a recursion.
    std::vector<TreeNode*> pending;
    if (node != nullptr) {
        pending.push_back(node);
    }
    while (!pending.empty()) {
        TreeNode* top = pending.back();
        if (top->left != nullptr) {
            pending.push_back(std::exchange(top->left, nullptr));
        } else if (top->right != nullptr) {
            pending.push_back(std::exchange(top->right, nullptr));
        } else {
            pending.pop_back();
            freeNode(top);
        }
    }
}

TreeNode* TreeBase::newNode(ExtPersonType entry) { return new TreeNode(std::move(entry)); }

void TreeBase::freeNode(TreeNode* node) {
    if (!inBlock(node)) {
        delete node;
        return;
    }
    std::destroy_at(node);
    if (--blockLive_ == 0) {
        releaseUnusedBlock();  // its slots are never reused
    }
}

void TreeBase::reserveBlock(std::size_t count) {
    assert(block_ == nullptr && count > 0);
    // Aligned to a huge page and marked for huge pages where the system has
    // them: a block of a million nodes then needs a few hundred TLB entries
    // instead of tens of thousands, which random-order filling and the
    // walks would otherwise miss on at almost every node.
    if (count > SIZE_MAX / sizeof(TreeNode)) {
        throw std::bad_array_new_length();
    }
    const std::size_t bytes = count * sizeof(TreeNode);
    block_ = static_cast<TreeNode*>(::operator new(bytes, blockAlignment(bytes)));
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (bytes >= kHugePage) {
        madvise(block_, bytes, MADV_HUGEPAGE);  // only a hint: failure changes nothing
    }
#endif
    blockSize_ = count;
    blockLive_ = 0;
}

TreeNode* TreeBase::placeNode(std::size_t index, ExtPersonType entry) {
    assert(index < blockSize_);
    TreeNode* node = std::construct_at(block_ + index, std::move(entry));
    ++blockLive_;
    return node;
}

void TreeBase::prefetchSlot(std::size_t index) const {
#if defined(__GNUC__)
    const char* slot = reinterpret_cast<const char*>(block_ + index);
    for (std::size_t offset = 0; offset < sizeof(TreeNode); offset += 64) {
        __builtin_prefetch(slot + offset, 1);
    }
#else
    (void)index;
#endif
}

void TreeBase::releaseUnusedBlock() {
    if (block_ == nullptr || blockLive_ != 0) {
        return;
    }
    ::operator delete(block_, blockAlignment(blockSize_ * sizeof(TreeNode)));
    block_ = nullptr;
    blockSize_ = 0;
}

bool TreeBase::inBlock(const TreeNode* node) const {
    // std::less: a total order even on pointers into different allocations.
    const std::less<const TreeNode*> before;
    return block_ != nullptr && !before(node, block_) && before(node, block_ + blockSize_);
}
