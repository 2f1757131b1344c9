/*
 * Splits markup into tokens without keeping state between calls: NextToken looks at the first
 * units at pos, picks the kind, and a scan finds where the token ends. The end of one token is the
 * pos of the next. The scans stop at a zero unit, which inside markup turns the token into an
 * error that ends there, so the following call reports the end of the document. Errors carry a
 * fixed text and an offset, from which TokenMessage builds the message.
 */
#include "xml/XmlTokenizer.h"

#include "platform/Text.h"
#include "xml/XmlScan.h"

namespace editusr::xml {

namespace {

Token Unterminated(Token k, const char* what, uint32_t offset, uint32_t end) {
    k.kind = kXmlError;
    k.unterminated = what;
    k.errorOffset = offset;
    k.end = end;
    return k;
}

// Incorrect markup: the token goes on to the next '>' outside quotes, or stops before a '<'.
Token Incorrect(const char16_t* t, Token k, const char* what, uint32_t offset, uint32_t from,
                const char* unterminatedWhat, uint32_t unterminatedOffset) {
    // Callers pass a `from` just after the '<' of the bad markup, otherwise the loop would stop on
    // that same '<'. With "<<a>" the error token is the first '<' alone, and the next token is the
    // start tag <a>.
    uint32_t i = from;
    for (;;) {
        const char16_t c = t[i];
        if (c == 0) return Unterminated(k, unterminatedWhat, unterminatedOffset, i);
        if (c == u'<') break;
        ++i;
        if (c == u'>') break;
        // A '>' inside quotes doesn't end the token, but a '<' does: the skip stops there and the
        // test at the top of the loop then leaves it for the next token.
        if (c == u'"' || c == u'\'') {
            while (t[i] != c && t[i] != 0 && t[i] != u'<') ++i;
            if (t[i] == c) ++i;
        }
    }
    k.kind = kXmlError;
    k.incorrect = what;
    k.errorOffset = offset;
    k.end = i;
    return k;
}

// Index of the '>' that ends a delimiter such as "?>", "-->" or "]]>", searched from `i`; the text's
// end when there is none.
uint32_t FindDelimiter(const char16_t* t, uint32_t i, char16_t before, bool twice) {
    for (;;) {
        const char16_t c = t[i];
        if (c == 0) return i;
        // Callers start at least two units after their '<', so looking back at t[i - 1] and t[i -
        // 2] stays inside the text.
        if (c == u'>' && t[i - 1] == before && (!twice || t[i - 2] == before)) return i;
        ++i;
    }
}

Token ScanStartTag(const char16_t* t, uint32_t pos, uint32_t end) {
    Token k;
    k.start = pos;
    uint32_t i = pos + 1;
    while (!IsTokenNameEnd(t[i])) ++i;
    k.nameEnd = i;
    // Starts at the end of the name, outside any quoted value, which is the state the scan
    // assumes.
    i = CXmlScan::FindTagEnd(t, i, end);
    if (t[i] == 0) return Unterminated(k, "Element tag", pos, i);
    k.kind = kXmlStartTag;
    k.end = i + 1;
    // The '/' counts only right after the name, white space or a closing quote: <a/>, <a /> and <a
    // b="1"/> are empty, while in <a b=x/> it follows an unquoted x and the flag stays false.
    if (t[i - 1] == u'/') {
        const char16_t before = t[i - 2];
        k.empty = i - 1 == k.nameEnd || IsWhite(before) || before == u'"' || before == u'\'';
    }
    return k;
}

// A document type declaration; nested declarations and comments are passed over.
Token ScanDoctype(const char16_t* t, uint32_t pos, uint32_t end) {
    Token k;
    k.start = pos;
    // Where an incorrect nested declaration is reported: the '>' of the last nested one passed
    // over, or the start of the doctype when there was none.
    uint32_t lastGreater = pos;
    uint32_t i = pos + 3;
    for (;;) {
        const char16_t c = t[i];
        if (c == 0) return Unterminated(k, "Doctype", pos, i);
        if (c == u'>') {
            k.kind = kXmlDoctype;
            k.end = i + 1;
            return k;
        }
        // Nested declarations are skipped whole so that their '>' doesn't end the doctype: in
        // <!DOCTYPE a [<!ENTITY b "c">]> only the '>' after ']' does.
        if (c == u'<' && t[i + 1] == u'!') {
            const char16_t kind = t[i + 2];
            uint32_t j;
            if (kind == u'-' && t[i + 3] == u'-') {
                j = FindDelimiter(t, i + 4, u'-', true);
            } else if (kind == u'E' || kind == u'A' || kind == u'N') {
                // Entity values and the like may hold a '>' in quotes, so this needs the scan that
                // knows quotes.
                j = CXmlScan::FindTagEnd(t, i + 3, end);
            } else {
                return Incorrect(t, k, kind == u'-' ? "comment tag" : "! tag", lastGreater, i + 1, "Doctype", pos);
            }
            if (t[j] == 0) return Unterminated(k, "Doctype", pos, j);
            lastGreater = j;
            i = j + 1;
            continue;
        }
        ++i;
    }
}

}  // namespace

Token NextToken(const char16_t* t, uint32_t pos, uint32_t end) {
    Token k;
    k.start = pos;
    char16_t c = t[pos];
    // The kind keeps its default, end of document, and the token is empty: start and end are both
    // pos.
    if (c == 0) {
        k.end = pos;
        return k;
    }
    if (c != u'<') {
        uint32_t i = pos;
        while (IsWhite(t[i])) ++i;
        // White space is a token of its own only when markup or the end follows. Before other
        // characters it stays part of the text token, whose start is still pos: "  x<" gives one
        // text of three units.
        if (t[i] == u'<' || t[i] == 0) {
            k.kind = kXmlWhitespace;
        } else {
            i = CXmlScan::FindMarkup(t, i, end);
            k.kind = kXmlText;
        }
        k.end = i;
        return k;
    }
    c = t[pos + 1];
    if (IsNameStart(c)) return ScanStartTag(t, pos, end);
    uint32_t i;
    switch (c) {
        case u'/':
            i = pos + 2;
            while (!IsTokenNameEnd(t[i])) ++i;
            k.nameEnd = i;
            while (t[i] != u'>' && t[i] != 0) ++i;
            if (t[i] == 0) return Unterminated(k, "Element end tag", pos, i);
            k.kind = kXmlEndTag;
            k.end = i + 1;
            return k;
        case u'?':
            i = FindDelimiter(t, pos + 2, u'?', false);
            if (t[i] == 0) return Unterminated(k, "Processing instruction", pos, i);
            k.kind = kXmlProcessingInstruction;
            k.end = i + 1;
            return k;
        case u'!':
            c = t[pos + 2];
            if (c == u'-') {
                if (t[pos + 3] != u'-') return Incorrect(t, k, "comment tag", pos, pos + 1, "tag", pos);
                i = FindDelimiter(t, pos + 4, u'-', true);
                if (t[i] == 0) return Unterminated(k, "Comment", pos, i);
                k.kind = kXmlComment;
                k.end = i + 1;
                return k;
            }
            if (c == u'[') {
                if (t[pos + 3] != u'C') return Incorrect(t, k, "tag", pos, pos + 1, "tag", pos);
                i = FindDelimiter(t, pos + 4, u']', true);
                if (t[i] == 0) return Unterminated(k, "CDATA Section", pos, i);
                k.kind = kXmlCData;
                k.end = i + 1;
                return k;
            }
            if (c == u'D') return ScanDoctype(t, pos, end);
            // These declarations, met outside a doctype, get the doctype kind too.
            if (c == u'E' || c == u'A' || c == u'N') {
                i = pos + 3;
                while (t[i] != u'>' && t[i] != 0) ++i;
                if (t[i] == 0) return Unterminated(k, "Doctype", pos, i);
                k.kind = kXmlDoctype;
                k.end = i + 1;
                return k;
            }
            return Incorrect(t, k, "! tag", pos, pos + 1, "tag", pos);
        default:
            return Incorrect(t, k, "tag name character", pos, pos + 1, "tag", pos);
    }
}

std::u16string TokenMessage(const Token& k) {
    // An error token has just one of the two texts set, and this test picks the form of the
    // message. On other tokens both are null, so the caller checks the kind first.
    if (k.unterminated != nullptr) {
        return ToU16(k.unterminated) + u" at offset " + DecimalText(k.errorOffset) + u" unterminated";
    }
    return u"Incorrect " + ToU16(k.incorrect) + u" at offset " + DecimalText(k.errorOffset);
}

}  // namespace editusr::xml
