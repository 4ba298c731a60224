#include "console/LineSource.h"

#include "records/Text.h"

namespace addressbook {
StreamLineSource::StreamLineSource(std::istream& in, std::ostream& out) : in_(in), out_(out) {
    in_.exceptions(std::ios::badbit);
}

std::string StreamLineSource::readLine(const std::string& prompt, const Completer& /*complete*/) {
    writeText(out_, prompt);
    out_.flush();
    std::string line;
    if (!std::getline(in_, line)) {
        throw InputEnded();
    }
    line.resize(withoutEndingCarriageReturns(line).size());
    return line;
}
}  // namespace addressbook
