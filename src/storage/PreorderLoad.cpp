#include "storage/PreorderLoad.h"

#include <ios>
#include <optional>
#include <string>
#include <utility>

#include "records/ExtPersonType.h"
#include "storage/RecordReader.h"
#include "tree/PreorderBuild.h"

bool loadInPreorder(EntryTree& tree, std::streambuf& firstReading, std::streambuf& secondReading) {
    // The build's destructor undoes whatever it has placed on every early
    // return, so a false result always leaves the tree empty.
    EntryTree::PreorderBuild build(tree);
    {
        RecordReader keys(firstReading);
        std::string key;
        while (keys.nextKey(key)) {
            build.addKey(key);
        }
    }
    build.plan();
    const std::streampos start = secondReading.pubseekpos(0, std::ios::in);
    if (start != std::streampos(0)) {
        return false;  // cannot be read again from the start
    }
    RecordReader records(secondReading);
    while (std::optional<ExtPersonType> entry = records.next()) {
        if (!build.place(std::move(*entry))) {
            return false;
        }
    }
    return build.finish();
}
