// Escaping text for markup and reading escaped text back.

#include "xml/XmlEscape.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "xml/XmlDoc.h"

namespace editusr {

namespace {

bool IsAsciiLetter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// An entity or character reference starting at text[i] == '&'.
bool IsReferenceAt(std::u16string_view text, size_t i) {
    size_t j = i + 1;
    if (j >= text.size()) return false;
    const char16_t first = text[j];
    if (!(IsAsciiLetter(first) || first == u'#' || first == u'_' || first == u':' || first > 0x7F)) return false;
    // Only the shape is tested, not whether the entity is known: "&foo;" passes, while "& b" and
    // an "&lt" cut off by the end of the text do not.
    for (++j; j < text.size(); ++j) {
        const char16_t c = text[j];
        if (c == u';') return true;
        if (!(IsAsciiLetter(c) || IsDigit(c) || c == u'_' || c == u':' || c == u'-' || c == u'.' || c > 0x7F)) {
            return false;
        }
    }
    return false;
}

}  // namespace

namespace xml {

// Units that need no change are copied in runs: continue leaves a unit in the run that starts at
// plain, and an entity first writes out that run. For "a<b", i = 1 appends "a" and "&lt;", plain
// becomes 2, and the append after the loop adds "b".
void AppendEscaped(std::u16string& out, std::u16string_view text, uint32_t options) {
    const bool quotes = (options & CXmlDoc::kEscapeQuotes) != 0;
    size_t plain = 0;  // start of the characters not yet copied
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        std::u16string_view entity;
        switch (c) {
            case u'<':
                entity = u"&lt;";
                break;
            case u'>':
                entity = u"&gt;";
                break;
            case u'&':
                // Leaving the '&' alone keeps the whole reference, as none of the other units
                // IsReferenceAt accepts is escaped here.
                if ((options & CXmlDoc::kEscapeKeepReferences) != 0 && IsReferenceAt(text, i)) continue;
                entity = u"&amp;";
                break;
            case u'\'':
                if (!quotes) continue;
                entity = u"&apos;";
                break;
            case u'"':
                if (!quotes) continue;
                entity = u"&quot;";
                break;
            default:
                continue;
        }
        out.append(text.substr(plain, i - plain));
        out.append(entity);
        plain = i + 1;
    }
    out.append(text.substr(plain));
}

void AppendCData(std::u16string& out, std::u16string_view text) {
    out += u"<![CDATA[";
    for (;;) {
        const size_t split = text.find(u"]]>");
        if (split == std::u16string_view::npos) break;
        out.append(text.substr(0, split));
        // Ends the section after "]]" and starts the next one with ">", so neither holds the whole
        // end mark: "a]]>b" becomes "<![CDATA[a]]]]><![CDATA[>b]]>".
        out += u"]]]]><![CDATA[>";
        text.remove_prefix(split + 3);
    }
    out.append(text);
    out += u"]]>";
}

}  // namespace xml

std::u16string CXmlDoc::UnescapeText(const char16_t* text, size_t length) {
    std::u16string out;
    if (text == nullptr) return out;
    // Enough for any input, since a decoded reference gives one unit and the rest is copied
    // unchanged.
    out.reserve(length);
    AppendUnescaped(out, std::u16string_view(text, length));
    return out;
}

void CXmlDoc::UnescapeInto(std::u16string& out, std::u16string_view text) {
    // The text must not be a view of out, whose content is dropped before the text is read.
    out.clear();
    AppendUnescaped(out, text);
}

// Decodes in one pass and never rereads what it has written, so "&amp;lt;" becomes "&lt;" and not
// "<".
void CXmlDoc::AppendUnescaped(std::u16string& out, std::u16string_view in) {
    static constexpr struct {
        std::u16string_view entity;
        char16_t character;
    } kEntities[] = {{u"&lt;", u'<'}, {u"&amp;", u'&'}, {u"&gt;", u'>'}, {u"&apos;", u'\''}, {u"&quot;", u'"'}};
    size_t i = 0;
    for (;;) {
        const size_t amp = in.find(u'&', i);
        if (amp == std::u16string_view::npos) {
            out.append(in.substr(i));
            return;
        }
        out.append(in.substr(i, amp - i));
        i = amp;
        const std::u16string_view rest = in.substr(i);
        bool decoded = false;
        for (const auto& e : kEntities) {
            if (rest.starts_with(e.entity)) {
                out += e.character;
                i += e.entity.size();
                decoded = true;
                break;
            }
        }
        if (decoded) continue;
        if (rest.size() > 2 && rest[1] == u'#') {
            // "&#digits;" or "&#xhex;" with the ';' at most 7 characters after the '&'.
            const size_t reach = std::min<size_t>(rest.size(), 8);
            size_t j = 2;
            const bool hex = rest[j] == u'x';
            if (hex) ++j;
            const size_t digits = j;
            uint32_t value = 0;
            // For "&#65;" the loop stops with value = 65 and j = 4, the index of the ';'. The
            // reach leaves room for six digits at most, so value cannot overflow.
            for (; j < reach; ++j) {
                const char16_t c = rest[j];
                uint32_t digit;
                if (IsDigit(c)) {
                    digit = c - u'0';
                } else if (hex && c >= u'a' && c <= u'f') {
                    digit = c - u'a' + 10;
                } else if (hex && c >= u'A' && c <= u'F') {
                    digit = c - u'A' + 10;
                } else {
                    break;
                }
                value = value * (hex ? 16 : 10) + digit;
            }
            const char16_t character = static_cast<char16_t>(value & 0xFFFF);
            // At least one digit and a ';' within reach are needed, so "&#;" and "&#x;" stay as
            // written, and so does "&#0;".
            if (j > digits && j < reach && rest[j] == u';' && character != 0) {
                out += character;
                i += j + 1;
                continue;
            }
        }
        // An '&' that starts nothing decodable is copied as it is. Stepping over it alone still
        // finds a reference right behind it: "&&lt;" becomes "&<".
        out += u'&';
        ++i;
    }
}

std::u16string CXmlDoc::EscapeText(std::u16string_view text, uint32_t options) {
    std::u16string out;
    out.reserve(text.size());
    xml::AppendEscaped(out, text, options);
    return out;
}

std::u16string CXmlDoc::EncodeCData(std::u16string_view text) {
    std::u16string out;
    // The opening mark takes nine units and the closing one three; only a text with a "]]>" to
    // split needs more.
    out.reserve(text.size() + 12);
    xml::AppendCData(out, text);
    return out;
}

}  // namespace editusr
