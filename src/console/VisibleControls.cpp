#include "console/VisibleControls.h"

#include <array>
#include <cstddef>

namespace addressbook {
namespace {

constexpr unsigned char kC2 = 0xC2;

bool isC1Continuation(unsigned char byte) { return byte >= 0x80 && byte <= 0x9F; }

// Appends the visible form of `byte`, which is not C2, taking a C2 before
// it into account.
void appendVisible(std::string& out, bool afterC2, unsigned char byte) {
    if (afterC2) {
        if (isC1Continuation(byte)) {
            constexpr std::string_view kHex = "0123456789abcdef";
            out += "\\u00";
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
            return;
        }
        out += static_cast<char>(kC2);
    }
    if ((byte < 0x20 && byte != '\t' && byte != '\n') || byte == 0x7F) {
        out += '^';
        out += static_cast<char>(byte ^ 0x40);
        return;
    }
    out += static_cast<char>(byte);
}

// Turns `bytes` into their visible form in `out`; `pendingC2` carries a C2
// that ended the previous piece and, on return, one that ends this piece.
void convert(std::string_view bytes, bool& pendingC2, std::string& out) {
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == kC2) {
            if (pendingC2) {
                out += static_cast<char>(kC2);  // C2 C2: the second may start a C1
            }
            pendingC2 = true;
            continue;
        }
        appendVisible(out, pendingC2, byte);
        pendingC2 = false;
    }
}

}  // namespace

std::string visibleForm(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool pendingC2 = false;
    convert(text, pendingC2, out);
    if (pendingC2) {
        out += static_cast<char>(kC2);
    }
    return out;
}

bool hasControlCharacters(std::string_view text) {
    for (std::size_t at = 0; at < text.size(); ++at) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x20 || byte == 0x7F ||
            (byte == kC2 && at + 1 < text.size() &&
             isC1Continuation(static_cast<unsigned char>(text[at + 1])))) {
            return true;
        }
    }
    return false;
}

VisibleControlsBuf::~VisibleControlsBuf() {
    // A failure here has nowhere to go; the owning stream saw earlier ones.
    if (pendingC2_) {
        target_.sputc(static_cast<char>(kC2));
    }
}

bool VisibleControlsBuf::put(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + 8);
    convert(bytes, pendingC2_, out);
    const auto size = static_cast<std::streamsize>(out.size());
    return target_.sputn(out.data(), size) == size;
}

VisibleControlsBuf::int_type VisibleControlsBuf::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) {
        return traits_type::not_eof(c);
    }
    const char byte = traits_type::to_char_type(c);
    return put(std::string_view(&byte, 1)) ? c : traits_type::eof();
}

std::streamsize VisibleControlsBuf::xsputn(const char* s, std::streamsize n) {
    return put(std::string_view(s, static_cast<std::size_t>(n))) ? n : 0;
}

int VisibleControlsBuf::sync() {
    if (pendingC2_) {
        pendingC2_ = false;
        if (target_.sputc(static_cast<char>(kC2)) == traits_type::eof()) {
            return -1;
        }
    }
    return target_.pubsync();
}
}  // namespace addressbook
