/*
 * Makes one file read per bulk request and passes on a short count.
 */
#include "storage/FileSource.h"

#include <cstddef>

std::streamsize FileSource::xsgetn(char* out, std::streamsize wanted) {
    // A negative count would become huge in the cast to size_t below.
    if (!error_.ok() || wanted <= 0) {
        return 0;
    }
    std::size_t got = 0;
    error_ = file_.read(out, static_cast<std::size_t>(wanted), got);
    return static_cast<std::streamsize>(got);
}
