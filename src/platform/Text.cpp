#include "platform/Text.h"

#include <unicode/ucasemap.h>
#include <unicode/ucnv.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

namespace editusr {

namespace {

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
    u_strFromUTF8WithSub(nullptr, 0, &length, utf8.data(), static_cast<int32_t>(utf8.size()), 0xFFFD, nullptr, &status);
    out.resize(static_cast<size_t>(length));
    status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(AsUChar(out.data()), length, nullptr, utf8.data(), static_cast<int32_t>(utf8.size()), 0xFFFD,
                         nullptr, &status);
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    if (text.empty()) return out;
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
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

std::u16string FoldCase(std::u16string_view text) {
    // ASCII text folds to its lower case; only other text needs the full folding.
    if (std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x80; })) return AsciiLower(text);
    std::u16string out(text.size() + 8, u'\0');
    for (;;) {
        UErrorCode status = U_ZERO_ERROR;
        int32_t length = u_strFoldCase(AsUChar(out.data()), static_cast<int32_t>(out.size()), AsUChar(text.data()),
                                       static_cast<int32_t>(text.size()), U_FOLD_CASE_DEFAULT, &status);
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
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + (u'a' - u'A'));
    }
    return out;
}

int32_t ParseDecimalInt(std::u16string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\r' || text[i] == u'\n')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    int64_t value = 0;
    constexpr int64_t limit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i] - u'0');
        if (value > limit) value = limit;
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<int32_t>::max()) value = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}

std::u16string ToU16(std::string_view ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

std::u16string DecimalText(int64_t value) {
    return ToU16(std::to_string(value));
}

}  // namespace editusr
