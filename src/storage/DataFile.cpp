#include "storage/DataFile.h"

#include <fstream>
#include <optional>
#include <utility>

#include "records/ExtPersonType.h"
#include "records/PersonType.h"
#include "storage/AtomicFile.h"
#include "storage/RecordReader.h"
#include "tree/BulkInsert.h"
#include "tree/TreeWalk.h"

DataFileResult loadDataFile(const std::string& path, EntryTree& tree) {
    std::filebuf file;
    // Nothing is read from a buffer that failed to open: an empty book.
    // Binary: LineReader handles the line ends itself, and a text-mode
    // read would end the book at the first Ctrl-Z byte on some platforms.
    file.open(path, std::ios::in | std::ios::binary);
    RecordReader records(file);
    EntryTree::BulkInsert entries(tree);
    while (std::optional<ExtPersonType> entry = records.next()) {
        entries.add(std::move(*entry));
    }
    return {};
}

DataFileResult saveDataFile(const std::string& path, const TreeNode* root) {
    AtomicFile file(path);
    if (file.open()) {
        writeRecords(root, file.stream());
        if (file.commit()) {
            return {};
        }
    }
    return {file.error()};
}

void writeRecords(const TreeNode* node, std::ostream& out) {
    walkPreOrder(node, [&out](const TreeNode& each) {
        // Through the virtual call: each record writes its own form.
        const PersonType& person = each.entry;
        person.print(out);
    });
}
