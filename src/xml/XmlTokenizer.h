#pragma once
// The tokenizer of the XML engine: splits markup into tokens one at a time, from an offset of a text
// that ends with a zero unit. Internal to the xml library.

#include <cstdint>
#include <string>

#include "xml/XmlDoc.h"

namespace editusr::xml {

constexpr bool IsWhite(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// First character of a start tag's name.
constexpr bool IsNameStart(char16_t c) {
    return (c >= u'A' && c <= u'Z') || c == u'_' || c == u':' || c >= u'a';
}

// End of a tag name as the tokenizer reads it.
constexpr bool IsTokenNameEnd(char16_t c) {
    return IsWhite(c) || c == u'/' || c == u'>' || c == 0;
}

struct Token {
    int kind = kXmlEndOfDocument;
    uint32_t start = 0;
    uint32_t end = 0;                    // one past the last character
    uint32_t nameEnd = 0;                // start and end tags: end of the name (it starts after '<' or "</")
    bool empty = false;                  // start tag written <name/>
    const char* incorrect = nullptr;     // error: "Incorrect <this> at offset"
    const char* unterminated = nullptr;  // error: "<this> at offset ... unterminated"
    uint32_t errorOffset = 0;
};

// Reads one token from `pos`; t[end] is the zero unit that ends the text.
Token NextToken(const char16_t* t, uint32_t pos, uint32_t end);

// The parse error of an error token.
std::u16string TokenMessage(const Token& k);

}  // namespace editusr::xml
