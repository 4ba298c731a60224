// Loading the data file in two readings, so that the entry tree's nodes lie
// in memory in the order its walks visit them (EntryTree::PreorderBuild).
//
// The first reading takes only the name keys, the second the whole records;
// both go through RecordReader, so they split the file into the same
// records by the same rules. The second must agree with the first record
// for record; a file that changed in between is not trusted: the tree is
// left empty and the caller reads the file once more the one-pass way.
#ifndef ADDRESSBOOK_STORAGE_PREORDERLOAD_H
#define ADDRESSBOOK_STORAGE_PREORDERLOAD_H

#include <streambuf>

#include "tree/EntryTree.h"

// Fills the empty `tree` from `firstReading`, then from `secondReading`
// rewound to its start (the two may be one buffer). Returns true when the
// tree holds the book; false, with the tree empty, when the tree was not
// empty, the second source cannot be rewound, or the readings disagree.
bool loadInPreorder(EntryTree& tree, std::streambuf& firstReading, std::streambuf& secondReading);

#endif  // ADDRESSBOOK_STORAGE_PREORDERLOAD_H
