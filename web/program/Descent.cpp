/*
 * Follows a date down from the root by the tree's own comparisons, recording one turn for each
 * date compared; an empty tree leaves every list empty.
 */
#include "web/program/Descent.h"

namespace web {

Descent descentOf(const BST& tree, const Date& date) {
    Descent descent{date, {}, {}, false, {}};
    const TreeNode* node = tree.root();
    while (node != nullptr) {
        descent.compared.push_back(node->date);
        if (date < node->date) {
            descent.turns.push_back(Descent::Turn::Left);
            node = node->left.get();
        } else if (node->date < date) {
            descent.turns.push_back(Descent::Turn::Right);
            node = node->right.get();
        } else {
            descent.turns.push_back(Descent::Turn::Here);
            descent.found = true;
            break;
        }
    }
    // Testing found first matters: after a failed search node is null. With either child missing,
    // toPredecessor stays empty.
    if (descent.found && node->left && node->right) {
        for (const TreeNode* at = node->left.get(); at != nullptr; at = at->right.get()) {
            descent.toPredecessor.push_back(at->date);
        }
    }
    return descent;
}

}  // namespace web
