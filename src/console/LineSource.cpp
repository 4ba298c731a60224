#include "console/LineSource.h"

#include "records/Text.h"

namespace addressbook {
StreamLineSource::StreamLineSource(std::istream& in, std::ostream& out) : in_(in), out_(out) {
    in_.exceptions(std::ios::badbit);
}

Answer StreamLineSource::readLine(const std::string& prompt, const Completer& /*complete*/) {
    writeText(out_, prompt);
    out_.flush();
    Answer answer;
    try {
        if (!std::getline(in_, answer.line)) {
            return {.event = InputEvent::kEnd};
        }
    } catch (const Stopped& stopped) {
        // Only an exception cuts std::getline short, so that the half-read
        // line is dropped; the stream it left bad reads the next answer.
        in_.clear();
        return {.event = stopped.event()};
    }
    answer.line.resize(withoutEndingCarriageReturns(answer.line).size());
    return answer;
}
}  // namespace addressbook
