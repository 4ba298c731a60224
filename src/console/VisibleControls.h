// Listings for a terminal: bytes that would control it instead of being
// shown (clear the screen, retitle the window, ...) are written as visible
// text, so a data file from someone else cannot program it:
//   C0 controls but tab and line feed, and DEL: caret notation (ESC ^[, CR ^M, DEL ^?)
//   C1 controls in UTF-8 (C2 80 to C2 9F): \u0080 ... \u009f
// Every other byte passes unchanged, a C2 not followed by 80 to 9F included.
// Pipes and files get the bytes as they are stored.
#ifndef ADDRESSBOOK_CONSOLE_VISIBLECONTROLS_H
#define ADDRESSBOOK_CONSOLE_VISIBLECONTROLS_H

#include <streambuf>
#include <string>
#include <string_view>

namespace addressbook {
// The visible form of `text` as a whole, for a line about it on a terminal.
std::string visibleForm(std::string_view text);

// True when `text` holds any C0 control (tab and line feed included), DEL
// or a C1 control.
bool hasControlCharacters(std::string_view text);

// Writes the visible form of what is put into it to `target`, which must
// outlive it. A C2 ending one write waits for the next byte, so a C1 control
// split between writes is still caught; a flush sends a waiting C2 on as it
// is. A failure of `target` fails puts and flushes.
class VisibleControlsBuf : public std::streambuf {
public:
    explicit VisibleControlsBuf(std::streambuf& target) : target_(target) {}
    ~VisibleControlsBuf() override;
    VisibleControlsBuf(const VisibleControlsBuf&) = delete;
    VisibleControlsBuf& operator=(const VisibleControlsBuf&) = delete;

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;

private:
    bool put(std::string_view bytes);

    std::streambuf& target_;
    bool pendingC2_ = false;  // the last byte seen was C2, not yet written
};
}  // namespace addressbook

#endif  // ADDRESSBOOK_CONSOLE_VISIBLECONTROLS_H
