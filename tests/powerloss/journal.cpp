/*
 * Turns journaled operations into text for messages, and carries a whole journal over a descriptor
 * as raw bytes. The stream is a count followed by the fields of each operation, with no tags or
 * version, so send() and receive() must agree on the order and type of every field. Numbers travel
 * in their in-memory form, which requires both ends to share byte order and type sizes. The first
 * failed transfer makes either function return false.
 */
#include "journal.h"

#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "transfer_all.h"

namespace powerloss {

namespace {

const char* nameOf(Operation::Kind kind) {
    // With no default case, a compiler can warn when a new kind has no name here.
    switch (kind) {
        case Operation::Kind::kCreate:
            return "create";
        case Operation::Kind::kWrite:
            return "write";
        case Operation::Kind::kTruncate:
            return "truncate";
        case Operation::Kind::kChangeMode:
            return "chmod";
        case Operation::Kind::kSyncFile:
            return "fsync";
        case Operation::Kind::kRename:
            return "rename";
        case Operation::Kind::kRemove:
            return "unlink";
        case Operation::Kind::kMakeDirectory:
            return "mkdir";
        case Operation::Kind::kRemoveDirectory:
            return "rmdir";
        case Operation::Kind::kSyncDirectory:
            return "fsync of the directory";
    }
    return "?";
}

using testing_support::transferAll;

template <typename Number>
bool sendNumber(int fd, Number value) {
    return transferAll(fd, reinterpret_cast<const char*>(&value), sizeof value, ::write);
}

template <typename Number>
bool receiveNumber(int fd, Number& value) {
    return transferAll(fd, reinterpret_cast<char*>(&value), sizeof value, ::read);
}

bool sendString(int fd, const std::string& text) {
    // The fixed 64-bit length lets the reader size its buffer first: "abc" travels as eight bytes
    // holding 3, then three characters.
    return sendNumber<std::uint64_t>(fd, text.size()) &&
           transferAll(fd, text.data(), text.size(), ::write);
}

bool receiveString(int fd, std::string& text) {
    std::uint64_t size = 0;
    if (!receiveNumber(fd, size)) {
        return false;
    }
    text.resize(size);
    return transferAll(fd, text.data(), size, ::read);
}

}  // namespace

std::string describe(const Operation& operation) {
    std::string text = nameOf(operation.kind);
    text += " " + operation.path;
    switch (operation.kind) {
        case Operation::Kind::kRename:
            text += " -> " + operation.target;
            break;
        case Operation::Kind::kWrite:
            // Five bytes written at offset 10 of /work/a read as "write /work/a, 5 bytes at 10".
            text += ", " + std::to_string(operation.bytes.size()) + " bytes at " +
                    std::to_string(operation.offset);
            break;
        case Operation::Kind::kTruncate:
            text += " to " + std::to_string(operation.offset) + " bytes";
            break;
        default:
            break;
    }
    return text;
}

bool send(int fd, const Journal& journal) {
    bool ok = sendNumber<std::uint64_t>(fd, journal.size());
    for (const Operation& operation : journal) {
        // Every kind sends all seven fields, unused ones included, so an operation with empty
        // strings takes 45 bytes. After a failure, ok short-circuits the remaining sends.
        ok = ok && sendNumber(fd, operation.kind) && sendString(fd, operation.path) &&
             sendString(fd, operation.target) && sendNumber(fd, operation.file) &&
             sendNumber(fd, operation.offset) && sendNumber(fd, operation.mode) &&
             sendString(fd, operation.bytes);
    }
    return ok;
}

bool receive(int fd, Journal& journal) {
    std::uint64_t size = 0;
    if (!receiveNumber(fd, size)) {
        return false;
    }
    // Replaces whatever the journal held. If a later read fails, the journal keeps this full size
    // with its tail still default operations, so its contents count only when true is returned.
    journal.assign(size, Operation{});
    for (Operation& operation : journal) {
        if (!(receiveNumber(fd, operation.kind) && receiveString(fd, operation.path) &&
              receiveString(fd, operation.target) && receiveNumber(fd, operation.file) &&
              receiveNumber(fd, operation.offset) && receiveNumber(fd, operation.mode) &&
              receiveString(fd, operation.bytes))) {
            return false;
        }
    }
    return true;
}

}  // namespace powerloss
