#pragma once
// UTF-16 text helpers of the core: conversions, comparison ignoring case, decimal numbers.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace editusr {

// Invalid sequences become U+FFFD: text taken from outside is checked with InvalidUtf8Offset first.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view text);

// The offset of the first byte of text that starts no valid UTF-8 sequence (stray trail bytes, cut
// sequences, overlong forms, surrogates, code points beyond U+10FFFF), or npos when all of it is valid.
size_t InvalidUtf8Offset(std::string_view text);

// The 8-bit "ANSI" code page of the program: Windows-1252. Unmappable characters become '?'.
std::u16string AnsiToUtf16(std::string_view bytes);
std::string Utf16ToAnsi(std::u16string_view text);
// UTF-8 text in which a byte that starts no valid sequence stands for its Windows-1252 character, so
// that a file declared UTF-8 but holding a stray 8-bit character loses nothing.
std::u16string Utf8OrAnsiToUtf16(std::string_view bytes);

// File names: the system takes any bytes, so a name that is no valid UTF-8 keeps each byte of an
// invalid sequence as the lone unit U+DC00 + byte, and NativePath gives those bytes back unchanged.
// Messages that name a file are written out through NativePath too.
std::u16string PathFromNative(std::string_view native);
std::string NativePath(std::u16string_view path);

// Full Unicode case folding, so "ÄRGER" equals "ärger" and "ΣΊΣΥΦΟΣ" equals "σίσυφος".
std::u16string FoldCase(std::u16string_view text);
bool EqualsNoCase(std::u16string_view a, std::u16string_view b);
int CompareNoCase(std::u16string_view a, std::u16string_view b);  // <0, 0, >0

// Lower case of ASCII letters only; other units stay.
std::u16string AsciiLower(std::u16string_view text);

// Leading blanks, an optional sign and the leading decimal digits; no digits gives 0.
// Values beyond the 32-bit range are clamped.
int32_t ParseDecimalInt(std::u16string_view text);

// Index of the first unit `c` in text[from, end), or end; four units a step (little-endian lanes).
inline size_t FindUnit(const char16_t* text, size_t from, size_t end, char16_t c) {
    constexpr uint64_t kLow = 0x0001000100010001u;
    constexpr uint64_t kHigh = 0x8000800080008000u;
    const uint64_t pattern = kLow * c;
    size_t i = from;
    for (; i + 4 <= end; i += 4) {
        uint64_t units;
        std::memcpy(&units, text + i, sizeof units);
        units ^= pattern;
        // The lowest flagged lane is the first that matched (lanes above it may be flagged wrongly).
        const uint64_t hit = (units - kLow) & ~units & kHigh;
        if (hit != 0) return i + static_cast<size_t>(std::countr_zero(hit) >> 4);
    }
    while (i < end && text[i] != c) ++i;
    return i;
}

// Whether a[0, n) and b[0, n) hold the same units; four a step, which beats a call to memcmp for
// short texts such as names. From four units on, the last step takes the last four units, overlapping
// the step before, so that no unit-by-unit tail follows.
inline bool SameUnits(const char16_t* a, const char16_t* b, size_t n) {
    const auto four = [&](size_t i) {
        uint64_t x, y;
        std::memcpy(&x, a + i, sizeof x);
        std::memcpy(&y, b + i, sizeof y);
        return x == y;
    };
    if (n < 4) {
        for (size_t i = 0; i < n; ++i)
            if (a[i] != b[i]) return false;
        return true;
    }
    for (size_t i = 0; i + 4 < n; i += 4)
        if (!four(i)) return false;
    return four(n - 4);
}

std::u16string ToU16(std::string_view ascii);
std::u16string DecimalText(int64_t value);

}  // namespace editusr
