// The data file as the byte source LineReader reads: each sgetn() is one
// read of the file, straight into the reader's block, so the load costs no
// copy and no system call beyond those reads. A read that fails ends the
// source; error() keeps why, for the load to report instead of taking the
// failure for the end of the book.
#ifndef ADDRESSBOOK_STORAGE_FILESOURCE_H
#define ADDRESSBOOK_STORAGE_FILESOURCE_H

#include <streambuf>

#include "platform/ReadableFile.h"
#include "platform/Status.h"

class FileSource : public std::streambuf {
public:
    // Reads `file`, which must be open and outlive the source.
    explicit FileSource(ReadableFile& file) : file_(file) {}

    // The failed read that ended the source; success while none has failed.
    const Status& error() const { return error_; }

protected:
    std::streamsize xsgetn(char* out, std::streamsize wanted) override;

private:
    ReadableFile& file_;
    Status error_;
};

#endif  // ADDRESSBOOK_STORAGE_FILESOURCE_H
