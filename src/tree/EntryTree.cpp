#include "tree/EntryTree.h"

#include <utility>

#include "records/PersonType.h"
#include "tree/TreeWalk.h"

namespace addressbook {
void EntryTree::insert(ExtPersonType entry) { root = insert(root, std::move(entry)); }

TreeNode* EntryTree::insert(TreeNode* node, ExtPersonType entry) {
    // Walk down by links rather than by recursion; only the link the new
    // node hangs from changes.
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

void EntryTree::remove(std::string firstName, std::string lastName) {
    lastName.append(1, ' ').append(firstName);
    root = remove(root, std::move(lastName));
}

TreeNode* EntryTree::remove(TreeNode* node, std::string key) {
    TreeNode** link = &node;
    while (*link != nullptr) {
        const int order = (*link)->entry.compareNameKey(key);
        if (order == 0) {
            break;
        }
        // The stored key is greater than the one sought: go left.
        link = order > 0 ? &(*link)->left : &(*link)->right;
    }
    TreeNode* target = *link;
    if (target == nullptr) {
        return node;
    }
    if (target->left != nullptr && target->right != nullptr) {
        // The successor's entry moves up; its old node has no left child,
        // so removing it below takes the single-child path.
        const TreeNode* successor = findMin(target->right);
        target->entry = successor->entry;
        target->right = remove(target->right, target->entry.getNameKey());
        return node;
    }
    *link = target->left == nullptr ? target->right : target->left;
    freeNode(target);
    return node;
}

void EntryTree::writeSubtree(const TreeNode* node, std::ostream& out) {
    walkPreOrder(node, [&out](const TreeNode& each) {
        // Through the virtual call: each record writes its own form.
        const PersonType& person = each.entry;
        person.print(out);
    });
}
}  // namespace addressbook
