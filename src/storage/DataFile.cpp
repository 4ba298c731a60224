#include "storage/DataFile.h"

#include <new>
#include <string>

#include "platform/ReadableFile.h"
#include "records/PersonType.h"
#include "storage/AtomicFile.h"
#include "storage/BookRecords.h"
#include "storage/BookText.h"
#include "tree/TreeWalk.h"

namespace {

constexpr const char* kOutOfMemory = "Out of memory";

}  // namespace

DataFileResult loadDataFile(const std::string& path, EntryTree& tree) {
    ReadableFile file;
    if (const Status opened = file.open(path); !opened.ok()) {
        if (opened.kind() == Status::Kind::kNotFound) {
            return {};  // no book yet: an empty one
        }
        return {opened.reason()};
    }
    try {
        BookText text;
        if (const Status read = text.read(file); !read.ok()) {
            return {read.reason()};
        }
        const BookRecords records(text.text());
        if (!records.fault().empty()) {
            return {records.fault()};
        }
        tree.insertAll(records);
    } catch (const std::bad_alloc&) {
        return {kOutOfMemory};
    }
    return {};
}

DataFileResult saveDataFile(const std::string& path, const TreeNode* root) {
    try {
        AtomicFile file(path);
        if (file.open()) {
            writeRecords(root, file.stream());
            if (file.commit()) {
                return {};
            }
        }
        return {file.error()};
    } catch (const std::bad_alloc&) {
        // The AtomicFile is gone by now, and its temporary file with it.
        return {kOutOfMemory};
    }
}

void writeRecords(const TreeNode* node, std::ostream& out) {
    walkPreOrder(node, [&out](const TreeNode& each) {
        // Through the virtual call: each record writes its own form.
        const PersonType& person = each.entry;
        person.print(out);
    });
}
