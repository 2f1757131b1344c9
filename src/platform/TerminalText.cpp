/*
 * Converts text to UTF-8 in runs between control characters and writes an escape for each control.
 * TerminalBytes cuts its input at the bytes that break UTF-8 and passes the valid pieces through
 * TerminalText, so both show controls alike. Utf8Fault makes the same search but reports the first
 * such byte only.
 */
#include "platform/TerminalText.h"

#include <cstdio>

#include "platform/Text.h"

namespace editusr {

namespace {

constexpr bool IsControl(char16_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

}  // namespace

std::string TerminalText(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t plain = 0;  // start of the units not yet written
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (!IsControl(c)) continue;
        // A run is converted whole, so a surrogate pair in it stays together; a control is one
        // unit and never splits a pair.
        out += Utf16ToUtf8(text.substr(plain, i - plain));
        plain = i + 1;
        char escape[8];
        if (c == u'\n') {
            out += "\\n";
        } else if (c == u'\r') {
            out += "\\r";
        } else if (c == u'\t') {
            out += "\\t";
        } else if (c < 0x80) {
            std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned>(c));
            out += escape;
        } else {
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
            out += escape;
        }
    }
    out += Utf16ToUtf8(text.substr(plain));
    return out;
}

std::string TerminalBytes(std::string_view bytes) {
    std::string out;
    for (;;) {
        const size_t bad = InvalidUtf8Offset(bytes);
        // When no bad byte is left, bad is npos and substr takes all the rest.
        out += TerminalText(Utf8ToUtf16(bytes.substr(0, bad)));
        if (bad == std::string_view::npos) return out;
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned char>(bytes[bad]));
        out += escape;
        // Only the bad byte is dropped and the search starts anew behind it: "a", 0xFC, "b" gives
        // a\xfcb.
        bytes.remove_prefix(bad + 1);
    }
}

std::string Utf8Fault(std::string_view bytes) {
    const size_t bad = InvalidUtf8Offset(bytes);
    if (bad == std::string_view::npos) return {};
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02x", static_cast<unsigned char>(bytes[bad]));
    return "byte " + std::to_string(bad + 1) + " (" + hex + ") starts no valid sequence";
}

}  // namespace editusr
