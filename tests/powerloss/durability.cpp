/*
 * Replays journal operations into a model of one directory and works out what a power cut could
 * leave. apply() queues data changes per inode and name changes in one list for the directory; a
 * file sync folds an inode's queue into its durable copy, a directory sync folds the name queue
 * into the durable names. survivors() changes none of this: it walks the prefixes of the name
 * queue and, for each, the fates of the files named at that point. Data hangs on inode numbers,
 * not names, so unsynced writes follow a file through a rename. Operations have to arrive in
 * journal order.
 */
#include "durability.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace powerloss {

namespace {

// What becomes of a file's unsynced changes.
enum class Fate { kLost, kKept, kTorn, kZeroed };
// survivors() reads a combination number as base-4 digits that index this table, so a fate missing
// here is never tried. A fate added here also needs a case in fateName(), and afterFate() treats
// one it does not know as kept.
constexpr Fate kFates[] = {Fate::kLost, Fate::kKept, Fate::kTorn, Fate::kZeroed};

const char* fateName(Fate fate) {
    switch (fate) {
        case Fate::kLost:
            return "lost";
        case Fate::kKept:
            return "kept";
        case Fate::kTorn:
            return "torn halfway";
        case Fate::kZeroed:
            return "zeros";
    }
    return "?";
}

// Applies one operation with only the first `writeBytes` bytes of a write real and the rest zeros:
// "abcd" at offset 0 of an empty file with writeBytes 2 gives "ab" and two zero bytes. Truncations
// and mode changes ignore `writeBytes` and happen in full.
void changePart(File& file, const Operation& operation, std::size_t writeBytes) {
    switch (operation.kind) {
        case Operation::Kind::kWrite: {
            const auto offset = static_cast<std::size_t>(operation.offset);
            const std::size_t size = operation.bytes.size();
            // A write beyond the end grows the file first, and resize() fills any gap before the
            // offset with zeros. A write inside the file leaves its length alone.
            if (file.bytes.size() < offset + size) {
                file.bytes.resize(offset + size);
            }
            // The length stands even for the bytes that did not make it:
            // those are zeros (the file's size got out, its data did not).
            std::copy_n(operation.bytes.begin(), std::min(size, writeBytes),
                        file.bytes.begin() + static_cast<std::ptrdiff_t>(offset));
            // The zeros are written out because resize() clears only newly added bytes; where the
            // write overlaps old data, that data would otherwise show through.
            if (writeBytes < size) {
                std::fill_n(file.bytes.begin() + static_cast<std::ptrdiff_t>(offset + writeBytes),
                            size - writeBytes, '\0');
            }
            break;
        }
        case Operation::Kind::kTruncate:
            // The offset is the new length here, so this can also lengthen the file, with zeros.
            file.bytes.resize(static_cast<std::size_t>(operation.offset));
            break;
        case Operation::Kind::kChangeMode:
            file.mode = operation.mode;
            break;
        default:
            break;
    }
}

// `file` is a copy, so the caller's durable state stays as it was. The pending operations are
// applied in order, since a later write may overlap an earlier one or follow a truncation.
File afterFate(File file, const std::vector<Operation>& pending, Fate fate) {
    if (fate == Fate::kLost) {
        return file;
    }
    std::size_t total = 0;
    for (const Operation& operation : pending) {
        total += operation.bytes.size();
    }
    // Only a torn fate spends the budget down to a tear. With "abcd" and "efgh" pending the total
    // is 8 and the budget 4: the first write fits exactly, the second finds 0 left, and the file
    // ends as "abcd". An odd total rounds down.
    std::size_t budget = fate == Fate::kTorn ? total / 2 : total;
    for (const Operation& operation : pending) {
        const std::size_t size = operation.bytes.size();
        if (fate == Fate::kZeroed) {
            changePart(file, operation, 0);
            continue;
        }
        // Truncations and mode changes carry no bytes, so they never trigger the tear: they apply
        // if they come before it and are dropped after it.
        if (fate == Fate::kTorn && budget < size) {
            // The tear: the first part of this write, nothing after it.
            if (budget > 0) {
                // The write is cut short rather than passed whole with a smaller `writeBytes`,
                // which would pad it with zeros to full length as the zeroed fate does.
                Operation part = operation;
                part.bytes.resize(budget);
                changePart(file, part, budget);
            }
            break;
        }
        changePart(file, operation, size);
        budget -= size;
    }
    return file;
}

}  // namespace

void change(File& file, const Operation& operation) {
    changePart(file, operation, operation.bytes.size());
}

Durability::Durability(std::string directory,
                       const std::map<std::uint64_t, Contents::value_type>& initial)
    : directory_(std::move(directory)) {
    for (const auto& [inode, named] : initial) {
        // Only `durable` is set; the pending queue starts empty, so before the first operation
        // survivors() gives exactly one state.
        inodes_[inode].durable = named.second;
        durableNames_[named.first] = inode;
    }
}

// Works on whichever map it is given: the durable names on a directory sync, a scratch copy in
// survivors(). The paths must have passed nameOf() first, because substr() here relies on the
// directory prefix and its slash being present.
void Durability::rename(std::map<std::string, std::uint64_t>& names, const Operation& named) const {
    const std::string from = named.path.substr(directory_.size() + 1);
    if (named.kind == Operation::Kind::kCreate) {
        names[from] = named.file;
    } else if (named.kind == Operation::Kind::kRemove) {
        names.erase(from);
    } else if (const auto found = names.find(from); found != names.end()) {
        // The number is read before erase() invalidates the iterator. Assigning to the target then
        // replaces any file of that name: with book at 7 and new at 8, renaming new to book leaves
        // only book at 8.
        const std::uint64_t inode = found->second;
        names.erase(found);
        names[named.target.substr(directory_.size() + 1)] = inode;
    }
}

bool Durability::elsewhere(const std::string& path) const {
    // The added slash keeps a sibling apart: "/data/x" does not lie in "/d".
    return !path.empty() && !path.starts_with(directory_ + "/");
}

std::string Durability::nameOf(const std::string& path, const Operation& operation) {
    if (!path.starts_with(directory_ + "/")) {
        return {};
    }
    std::string name = path.substr(directory_.size() + 1);
    if (name.find('/') != std::string::npos) {
        unfollowed_.push_back(describe(operation));
        return {};
    }
    return name;
}

void Durability::apply(const Operation& operation) {
    using Kind = Operation::Kind;
    switch (operation.kind) {
        case Kind::kCreate:
            if (!nameOf(operation.path, operation).empty()) {
                // The durable file starts empty with the creation's mode, so a cut that keeps the
                // name before any file sync shows an empty file.
                inodes_[operation.file] = Inode{File{"", operation.mode}, {}};
                pendingNames_.push_back(operation);
            }
            break;
        case Kind::kWrite:
        case Kind::kTruncate:
        case Kind::kChangeMode:
            if (const auto found = inodes_.find(operation.file);
                found != inodes_.end() && !elsewhere(operation.path)) {
                found->second.pending.push_back(operation);
            }
            break;
        case Kind::kSyncFile:
            if (const auto found = inodes_.find(operation.file);
                found != inodes_.end() && !elsewhere(operation.path)) {
                Inode& inode = found->second;
                // Folds the queue into the durable copy, then empties it so that nothing is
                // applied twice. The file's name may still be lost.
                inode.durable = afterFate(inode.durable, inode.pending, Fate::kKept);
                inode.pending.clear();
            }
            break;
        case Kind::kRename: {
            const bool from = !nameOf(operation.path, operation).empty();
            const bool to = !nameOf(operation.target, operation).empty();
            if (from && to) {
                pendingNames_.push_back(operation);
            } else if (from || to) {
                unfollowed_.push_back(describe(operation));
            }
            break;
        }
        case Kind::kRemove:
            if (!nameOf(operation.path, operation).empty()) {
                pendingNames_.push_back(operation);
            }
            break;
        case Kind::kMakeDirectory:
        case Kind::kRemoveDirectory:
            if (!nameOf(operation.path, operation).empty()) {
                unfollowed_.push_back(describe(operation));
            }
            break;
        case Kind::kSyncDirectory:
            if (operation.path == directory_) {
                for (const Operation& named : pendingNames_) {
                    rename(durableNames_, named);
                }
                pendingNames_.clear();
            }
            break;
    }
}

// Tries each prefix of the pending name changes, from none to all. With a creation and a rename
// pending and one unsynced write to the new file, the prefixes give 1, 4 and 4 combinations.
std::vector<Survivor> Durability::survivors() const {
    std::vector<Survivor> states;
    std::map<std::string, std::uint64_t> names = durableNames_;
    for (std::size_t kept = 0;; ++kept) {
        // The inodes named now whose data is not all durable; every
        // combination of their fates.
        std::vector<std::uint64_t> unsynced;
        for (const auto& [name, inode] : names) {
            // An inode found under two names is listed once, so both names share one fate.
            if (!inodes_.at(inode).pending.empty() &&
                std::find(unsynced.begin(), unsynced.end(), inode) == unsynced.end()) {
                unsynced.push_back(inode);
            }
        }
        // Four to the power of the unsynced files: three of them make 64. With none it stays 1, so
        // the prefix still yields its one state.
        std::size_t combinations = 1;
        for (std::size_t i = 0; i < unsynced.size(); ++i) {
            combinations *= std::size(kFates);
        }
        for (std::size_t combination = 0; combination < combinations; ++combination) {
            std::map<std::uint64_t, Fate> fates;
            Survivor state;
            state.how = "directory: " + std::to_string(kept) + " of " +
                        std::to_string(pendingNames_.size()) + " unsynced changes kept";
            std::size_t rest = combination;
            for (const std::uint64_t inode : unsynced) {
                // Takes one base-4 digit per inode: combination 6 with two inodes gives 6 % 4 = 2,
                // torn, for the first and 6 / 4 = 1, kept, for the second.
                fates[inode] = kFates[rest % std::size(kFates)];
                rest /= std::size(kFates);
            }
            for (const auto& [name, inode] : names) {
                const Inode& file = inodes_.at(inode);
                const auto fate = fates.find(inode);
                if (fate == fates.end()) {
                    state.files[name] = file.durable;
                    continue;
                }
                state.files[name] = afterFate(file.durable, file.pending, fate->second);
                state.how += std::string("; ") + name + ": " + std::to_string(file.pending.size()) +
                             " unsynced changes " + fateName(fate->second);
            }
            // Compares files only, so `how` tells of the first choice that led to a state. A lone
            // pending mode change, for one, comes out the same kept, torn or zeroed.
            const bool seen = std::any_of(states.begin(), states.end(), [&](const Survivor& s) {
                return s.files == state.files;
            });
            if (!seen) {
                states.push_back(std::move(state));
            }
        }
        // Tested after the states are built, so the pass with every change kept also runs and the
        // index below stays in range.
        if (kept == pendingNames_.size()) {
            break;
        }
        rename(names, pendingNames_[kept]);
    }
    return states;
}

}  // namespace powerloss
