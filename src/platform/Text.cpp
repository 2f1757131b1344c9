/*
 * Converts between UTF-8, Windows-1252 and UTF-16, and compares, folds and parses UTF-16 text. The
 * plain conversions and the case functions go through ICU and replace what they cannot convert.
 * Decoding that must keep or reinterpret bad bytes uses a decoder written here, DecodeUtf8, whose
 * callers choose what such a byte becomes. PathFromNative and NativePath are a pair: the first
 * hides bad bytes in lone low surrogates, the second turns them back, so a file name survives the
 * round trip byte for byte.
 */
#include "platform/Text.h"

#include <unicode/ucasemap.h>
#include <unicode/ucnv.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

namespace editusr {

namespace {

// ICU's UChar may be a type other than char16_t, depending on how ICU is configured; both are 16
// bits wide.
const UChar* AsUChar(const char16_t* p) {
    return reinterpret_cast<const UChar*>(p);
}
UChar* AsUChar(char16_t* p) {
    return reinterpret_cast<UChar*>(p);
}

struct ConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

ConverterPtr OpenAnsiConverter() {
    UErrorCode status = U_ZERO_ERROR;
    ConverterPtr converter(ucnv_open("windows-1252", &status));
    // The callers take a null converter as a failure and return empty text.
    if (U_FAILURE(status)) return nullptr;
    // Characters the code page cannot hold are written as '?'.
    ucnv_setSubstChars(converter.get(), "?", 1, &status);
    return converter;
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    if (utf8.empty()) return out;
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    // A first pass without a buffer only measures: it sets length and reports a buffer overflow,
    // which is expected here.
    u_strFromUTF8WithSub(nullptr, 0, &length, utf8.data(), static_cast<int32_t>(utf8.size()), 0xFFFD, nullptr, &status);
    out.resize(static_cast<size_t>(length));
    // ICU functions do nothing when they are handed a failed status, so the overflow of the
    // measuring pass must be cleared before the second one.
    status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(AsUChar(out.data()), length, nullptr, utf8.data(), static_cast<int32_t>(utf8.size()), 0xFFFD,
                         nullptr, &status);
    return out;
}

size_t InvalidUtf8Offset(std::string_view text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const size_t length = text.size();
    for (size_t i = 0; i < length;) {
        if (bytes[i] < 0x80) {
            ++i;
            continue;
        }
        // U8_NEXT moves i on even over a bad sequence, so the place where the sequence began is
        // kept for the result.
        const size_t start = i;
        UChar32 code;
        U8_NEXT(bytes, i, length, code);
        if (code < 0) return start;
    }
    return std::string_view::npos;
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    if (text.empty()) return out;
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    // Measured first and then written, as in Utf8ToUtf16; an unpaired surrogate becomes U+FFFD.
    u_strToUTF8WithSub(nullptr, 0, &length, AsUChar(text.data()), static_cast<int32_t>(text.size()), 0xFFFD, nullptr,
                       &status);
    out.resize(static_cast<size_t>(length));
    status = U_ZERO_ERROR;
    u_strToUTF8WithSub(out.data(), length, nullptr, AsUChar(text.data()), static_cast<int32_t>(text.size()), 0xFFFD,
                       nullptr, &status);
    return out;
}

std::u16string AnsiToUtf16(std::string_view bytes) {
    std::u16string out;
    if (bytes.empty()) return out;
    ConverterPtr converter = OpenAnsiConverter();
    if (!converter) return out;
    // More than enough for a code page of single bytes, with a unit to spare for the terminator;
    // the resize after the conversion cuts it to the real length.
    out.resize(bytes.size() * 2 + 1);
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = ucnv_toUChars(converter.get(), AsUChar(out.data()), static_cast<int32_t>(out.size()), bytes.data(),
                                   static_cast<int32_t>(bytes.size()), &status);
    out.resize(U_FAILURE(status) ? 0 : static_cast<size_t>(length));
    return out;
}

std::string Utf16ToAnsi(std::u16string_view text) {
    std::string out;
    if (text.empty()) return out;
    ConverterPtr converter = OpenAnsiConverter();
    if (!converter) return out;
    // One byte per code unit at the most: a surrogate pair becomes a single '?'.
    out.resize(text.size() + 1);
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = ucnv_fromUChars(converter.get(), out.data(), static_cast<int32_t>(out.size()),
                                     AsUChar(text.data()), static_cast<int32_t>(text.size()), &status);
    out.resize(U_FAILURE(status) ? 0 : static_cast<size_t>(length));
    return out;
}

namespace {

// The length of the valid UTF-8 sequence at bytes[i] and its code point; 0 when none starts there.
size_t Utf8Sequence(std::string_view bytes, size_t i, char32_t& code) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    size_t length;
    char32_t minimum;
    // 0xC0 and 0xC1 could only begin overlong forms of ASCII, and leads above 0xF4 only code
    // points past U+10FFFF, so neither is accepted as a lead.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, code = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code = lead & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    // Written as a subtraction because i is within bytes, so nothing can wrap; a sequence cut off
    // by the end counts as invalid.
    if (bytes.size() - i < length) return 0;
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    // Catches what the lead byte alone does not show: E0 80 AF decodes to 0x2F, below the minimum
    // 0x800 for three bytes, and ED A0 80 to the surrogate 0xD800. PathFromNative relies on the
    // refusal of surrogates, as it gives lone ones a meaning of its own.
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

void AppendCodePoint(std::u16string& out, char32_t code) {
    if (code < 0x10000) {
        out += static_cast<char16_t>(code);
    } else {
        // For U+1F600 the rest is 0xF600: its upper ten bits 0x3D give 0xD83D, its lower ten 0x200
        // give 0xDE00.
        code -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (code >> 10));
        out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
    }
}

// The Windows-1252 character of every byte.
const std::u16string& AnsiCharacters() {
    static const std::u16string characters = [] {
        std::string all(256, '\0');
        for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<char>(i);
        std::u16string converted = AnsiToUtf16(all);
        // Utf8OrAnsiToUtf16 indexes the table by byte without a check, so it must have 256 entries
        // even when the conversion fails.
        if (converted.size() != all.size()) converted = std::u16string(all.begin(), all.end());
        return converted;
    }();
    return characters;
}

// Decodes UTF-8; each byte that starts no valid sequence becomes invalid(byte).
template <class Invalid>
std::u16string DecodeUtf8(std::string_view bytes, Invalid invalid) {
    std::u16string out;
    // Enough for any input: no sequence yields more UTF-16 units than it has bytes.
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        char32_t code = 0;
        const size_t length = Utf8Sequence(bytes, i, code);
        if (length == 0) {
            out += invalid(static_cast<unsigned char>(bytes[i]));
            // Only one byte is skipped, so a valid character right behind a broken sequence is
            // still decoded.
            ++i;
        } else {
            AppendCodePoint(out, code);
            i += length;
        }
    }
    return out;
}

}  // namespace

std::u16string Utf8OrAnsiToUtf16(std::string_view bytes) {
    const std::u16string& ansi = AnsiCharacters();
    return DecodeUtf8(bytes, [&](unsigned char byte) { return ansi[byte]; });
}

std::u16string PathFromNative(std::string_view native) {
    // A byte below 0x80 is valid by itself and never gets here, so the units lie in 0xDC80 to
    // 0xDCFF, the range NativePath looks for. The byte 0xFC becomes 0xDCFC and is written back as
    // 0xFC.
    return DecodeUtf8(native, [](unsigned char byte) { return static_cast<char16_t>(0xDC00 + byte); });
}

std::string NativePath(std::u16string_view path) {
    std::string out;
    out.reserve(path.size());
    for (size_t i = 0; i < path.size(); ++i) {
        char32_t code = path[i];
        // Pairs are tested before kept bytes: the low half of a real pair can also lie in 0xDC80
        // to 0xDCFF and must not be taken for one.
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < path.size() && path[i + 1] >= 0xDC00 && path[i + 1] <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (path[i + 1] - 0xDC00);
            ++i;
        } else if (code >= 0xDC80 && code <= 0xDCFF) {
            out += static_cast<char>(code - 0xDC00);  // a byte kept from a name that was no valid UTF-8
            continue;
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            // Any other lone surrogate has no UTF-8 form and stands for no byte, so it is written
            // as U+FFFD.
            code = 0xFFFD;
        }
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            // U+00E4, for example, gives 0xC3 0xA4.
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return out;
}

std::u16string FoldCase(std::u16string_view text) {
    // ASCII text folds to its lower case; only other text needs the full folding.
    if (std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x80; })) return AsciiLower(text);
    // Folding can lengthen text ("ß" becomes "ss"), so there is some room to spare.
    std::u16string out(text.size() + 8, u'\0');
    for (;;) {
        UErrorCode status = U_ZERO_ERROR;
        int32_t length = u_strFoldCase(AsUChar(out.data()), static_cast<int32_t>(out.size()), AsUChar(text.data()),
                                       static_cast<int32_t>(text.size()), U_FOLD_CASE_DEFAULT, &status);
        // ICU returns the length it needs on overflow, so the second round fits.
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            out.resize(static_cast<size_t>(length));
            continue;
        }
        out.resize(U_FAILURE(status) ? 0 : static_cast<size_t>(length));
        return out;
    }
}

int CompareNoCase(std::u16string_view a, std::u16string_view b) {
    UErrorCode status = U_ZERO_ERROR;
    // Both sides are folded in full while they are compared, so "Straße" equals "STRASSE". The
    // lengths are passed, so a zero unit does not end the text.
    int result = u_strCaseCompare(AsUChar(a.data()), static_cast<int32_t>(a.size()), AsUChar(b.data()),
                                  static_cast<int32_t>(b.size()), U_FOLD_CASE_DEFAULT, &status);
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

bool EqualsNoCase(std::u16string_view a, std::u16string_view b) {
    return CompareNoCase(a, b) == 0;
}

std::u16string AsciiLower(std::u16string_view text) {
    std::u16string out(text);
    for (char16_t& c : out) {
        // Letters outside A to Z stay as they are, and no locale has a say.
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + (u'a' - u'A'));
    }
    return out;
}

// Parsing stops at the first unit that is no digit: "12abc" gives 12, and text without a leading
// number gives 0.
int32_t ParseDecimalInt(std::u16string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\r' || text[i] == u'\n')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    int64_t value = 0;
    // One more than the largest int32_t, so that -2147483648 can still be reached once the sign is
    // applied.
    constexpr int64_t limit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i] - u'0');
        // Held at the limit after each digit, value cannot overflow however many digits follow:
        // "99999999999" ends as 2147483647, and with a minus sign as -2147483648.
        if (value > limit) value = limit;
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<int32_t>::max()) value = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}

std::u16string ToU16(std::string_view ascii) {
    // Each char is widened as it is, without decoding, which is right for ASCII only.
    return std::u16string(ascii.begin(), ascii.end());
}

std::u16string DecimalText(int64_t value) {
    return ToU16(std::to_string(value));
}

}  // namespace editusr
