/*
 * Turns users and groups into JSON or CSV text, and such text back into source records that hold
 * what was given for each field. For an export, ExportedUsers puts the users in group order, and
 * ExportJson or ExportCsv writes them through a buffer that hands the text to a sink in chunks.
 * For an import, DecodeSourceText must come first, as both readers expect UTF-8 without a
 * byte-order mark; LooksLikeJson then tells the formats apart, and ReadJsonSource or ReadCsvSource
 * fills the records. Both directions take their names from the same field tables. A hidden secret
 * travels as a "Set" flag, which ReadSourceSecret weighs against the text beside it.
 */
#include "usersfile/UsersTable.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <unordered_map>
#include <unordered_set>

#include "platform/TerminalText.h"
#include "platform/Text.h"
#include "usersfile/Csv.h"

namespace editusr {

namespace {

bool IsHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// The index of the first unit of text that is a surrogate without its other half, or npos.
size_t LoneSurrogateAt(std::u16string_view text) {
    // The test for a whole pair comes first and steps over its low half; without that step the low
    // half would be looked at alone and reported. A high half at the very end has no next unit and
    // is returned.
    for (size_t i = 0; i < text.size(); ++i) {
        if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            ++i;
        } else if (IsHighSurrogate(text[i]) || IsLowSurrogate(text[i])) {
            return i;
        }
    }
    return std::u16string_view::npos;
}

// A JSON string of UTF-16 text, written straight from its units: UTF-8, with the escapes JSON needs and a
// lone surrogate as its \uXXXX escape, which UTF-8 cannot hold (nlohmann-json takes UTF-8 only, so it
// would lose such a unit).
void AppendJsonString(std::string& out, std::u16string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    auto escape = [&](char16_t c) {
        out += "\\u";
        // Takes the four hex digits from the top down: 0xD83D gives D, 8, 3, D.
        for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(c >> shift) & 0xF];
    };
    out += '"';
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c < 0x80) {
            switch (c) {
                case u'"':
                    out += "\\\"";
                    break;
                case u'\\':
                    out += "\\\\";
                    break;
                case u'\b':
                    out += "\\b";
                    break;
                case u'\f':
                    out += "\\f";
                    break;
                case u'\n':
                    out += "\\n";
                    break;
                case u'\r':
                    out += "\\r";
                    break;
                case u'\t':
                    out += "\\t";
                    break;
                default:
                    if (c < 0x20)
                        escape(c);
                    else
                        out += static_cast<char>(c);
            }
        } else if (c < 0x800) {
            // Two bytes hold 11 bits: U+00E9 becomes C3 A9.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            // The ++i inside the expression uses up the low half, so the loop does not meet it
            // again. D83D DE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written as F0 9F 98 80.
            const char32_t code = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(text[++i]) - 0xDC00);
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
            escape(c);
        } else {
            // Surrogates have been dealt with above, so what is left is a whole character of three
            // bytes: U+20AC becomes E2 82 AC.
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    out += '"';
}

// Collects the text of an export and hands it to the sink a megabyte at a time.
class CSinkBuffer {
public:
    // The spare quarter leaves room for the record that takes the text past a chunk, so the string
    // seldom has to grow. The sink is kept by reference and must outlive the buffer.
    explicit CSinkBuffer(const TextSink& sink) : m_sink(sink) { m_text.reserve(kChunk + kChunk / 4); }
    // The exporters hold this reference for the whole export; it stays good because Pass empties
    // the string and never replaces it.
    std::string& Text() { return m_text; }
    // Passes the text on once there is a chunk of it (at the end, whatever there is).
    bool Pass(bool end = false) {
        // A refusal by the sink sticks: it is not called again and later calls return false. That
        // is why the exporters can ignore the result inside their loops and return that of the
        // final Pass.
        if (!m_ok || (!end && m_text.size() < kChunk)) return m_ok;
        // An empty text counts as passed without calling the sink.
        m_ok = m_text.empty() || m_sink(m_text);
        m_text.clear();
        return m_ok;
    }

private:
    static constexpr size_t kChunk = size_t{1} << 20;
    const TextSink& m_sink;
    std::string m_text;
    bool m_ok = true;
};

bool IsSecret(const CUser::FieldInfo& info) {
    return info.kind == FieldKind::Secret;
}

// "PasswordSet" for "Password".
std::string SetFlagName(std::u16string_view field) {
    // The one place that forms a flag's name, so the JSON export, the CSV columns and the lookup
    // in SecretOfFlag agree on it.
    return Utf16ToUtf8(field) + "Set";
}

// Leaves the object open: the caller writes the closing brace, which lets ExportJson add a Reason
// after the fields. Field names go out without escaping, so they must need none.
void AppendUserJson(std::string& out, const CUser& user, bool showSecrets) {
    out += '{';
    bool first = true;
    auto member = [&](const std::string& name) {
        if (!first) out += ',';
        first = false;
        out += '"';
        out += name;
        out += "\":";
    };
    for (const auto& info : CUser::Fields()) {
        const std::u16string_view value = user.Get(info.field);
        const std::string name = Utf16ToUtf8(info.name);
        // The flag is written in both cases, the text only when it may be shown or is empty. With
        // secrets hidden, a set Password gives just "PasswordSet":true, while an empty one gives
        // "Password":"","PasswordSet":false. ReadSourceSecret reads the first as masked and the
        // second as an empty value.
        if (IsSecret(info)) {
            if (showSecrets || value.empty()) {
                member(name);
                AppendJsonString(out, value);
            }
            member(name + "Set");
            out += value.empty() ? "false" : "true";
            continue;
        }
        member(name);
        AppendJsonString(out, value);
    }
}

// Closes its own object, unlike AppendUserJson.
void AppendGroupJson(std::string& out, const CUserGroup& group) {
    out += '{';
    bool first = true;
    for (const auto& info : CUserGroup::Fields()) {
        if (!first) out += ',';
        first = false;
        out += '"';
        out += Utf16ToUtf8(info.name);
        out += "\":";
        AppendJsonString(out, group.Get(info.field));
    }
    out += '}';
}

// The CSV columns: Kind, the user's fields, the fields only a group has, then the flags of the secrets.
struct CsvColumn {
    std::string name;
    // A column whose name is both a user field and a group field has user and group set, and a row
    // takes the one for its kind. The Kind column has none of the three optionals set.
    std::optional<CUser::Field> user;
    std::optional<CUserGroup::Field> group;
    std::optional<CUser::Field> secretFlag;  // the PasswordSet column of Password...
};

// Kind must stay first: ExportCsv writes it at index 0 and ReadCsvSource knows it as the first
// entry. The list is built once and never changed after, so pointers to its columns stay good.
const std::vector<CsvColumn>& CsvColumns() {
    static const std::vector<CsvColumn> columns = [] {
        std::vector<CsvColumn> list{{"Kind", {}, {}, {}}};
        for (const auto& info : CUser::Fields()) {
            CsvColumn column{Utf16ToUtf8(info.name), info.field, {}, {}};
            for (const auto& group : CUserGroup::Fields())
                if (group.name == info.name) column.group = group.field;
            list.push_back(column);
        }
        for (const auto& info : CUserGroup::Fields()) {
            // A group field already joined to a user column gets no column of its own; a second
            // one of the same name would make ReadCsvSource refuse the header as a repeat. An
            // unset group compares unequal to any field, so Kind and the columns of users alone do
            // not count as shared.
            const bool shared =
                std::any_of(list.begin(), list.end(), [&](const CsvColumn& c) { return c.group == info.field; });
            if (!shared) list.push_back({Utf16ToUtf8(info.name), {}, info.field, {}});
        }
        for (const auto& info : CUser::Fields())
            if (IsSecret(info)) list.push_back({SetFlagName(info.name), {}, {}, info.field});
        return list;
    }();
    return columns;
}

// A text for a CSV cell; false with the field named when it holds a lone surrogate.
template <class Record>
bool CsvCellText(const Record& record, typename Record::Field field, std::u16string_view value, std::string& cell,
                 std::string& error, const char* kind) {
    if (const size_t at = LoneSurrogateAt(value); at != std::u16string_view::npos) {
        // Room for "U+D83D", six characters, and the closing zero.
        char unit[8];
        std::snprintf(unit, sizeof unit, "U+%04X", static_cast<unsigned>(value[at]));
        // Fields() is indexed by the field's own value, so its entries must stand in the order of
        // the enum.
        error = std::string(kind) + " '" + TerminalText(record.Get(Record::Name)) +
                "': " + Utf16ToUtf8(Record::Fields()[field].name) + " holds " + unit +
                ", half of a surrogate pair, which CSV (UTF-8) cannot hold; export it as JSON";
        return false;
    }
    // ReadCsvSource passes the cells it gives to a record through UnguardedCell, so the two
    // functions must stay a matching pair.
    cell = GuardedCell(Utf16ToUtf8(value));
    return true;
}

// UTF-8 text as the core's text; plain ASCII, the usual value, without a call into the converter.
std::u16string Text16(std::string_view text) {
    // The cast matters where char is signed: a byte such as 0xC3 would be negative there and pass
    // for ASCII. Below 0x80 a byte and its UTF-16 unit have the same value, so widening them one
    // by one is enough.
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return Utf8ToUtf16(text);
    return std::u16string(text.begin(), text.end());
}

// The field of a record named by UTF-8 text.
template <class Record>
std::optional<size_t> FieldIndexOfUtf8(const std::string& name) {
    // There is one map for each record type, built on first use. Names match exactly, case
    // included, unlike the CSV header. The index comes back as a plain number so that the JSON
    // reader can keep a group's or a user's field in the same member.
    static const std::unordered_map<std::string, size_t> index = [] {
        std::unordered_map<std::string, size_t> fields;
        for (const auto& info : Record::Fields()) fields.emplace(Utf16ToUtf8(info.name), info.field);
        return fields;
    }();
    auto found = index.find(name);
    return found == index.end() ? std::nullopt : std::optional<size_t>(found->second);
}

// The secret field whose flag a key names ("PasswordSet"), if any.
std::optional<CUser::Field> SecretOfFlag(const std::string& name) {
    // Holds only names with the suffix: "PasswordSet" is found here, while "Password" is not and
    // is looked up as a field.
    static const std::unordered_map<std::string, CUser::Field> flags = [] {
        std::unordered_map<std::string, CUser::Field> secrets;
        for (const auto& info : CUser::Fields())
            if (IsSecret(info)) secrets.emplace(SetFlagName(info.name), info.field);
        return secrets;
    }();
    auto found = flags.find(name);
    return found == flags.end() ? std::nullopt : std::optional<CUser::Field>(found->second);
}

// The lone surrogates of a JSON text, written as \uXXXX escapes: nlohmann-json refuses them, so they
// are handed to it as U+FFFD (an escape of the same length) and put back into their strings after. Each
// is known by the string it is in (every string of the text, keys too, counted in order) and by which
// U+FFFD of that string it became.
struct CLoneSurrogate {
    // The JSON reader counts strings by itself in m_strings, so both counts must take in the same
    // strings or the units go back into the wrong ones.
    size_t string;
    size_t replacement;
    char16_t unit;
};

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The unit of a \uXXXX escape at text[at] (the backslash), or -1.
long EscapedUnit(std::string_view text, size_t at) {
    // The length test comes first, so a position past the end is allowed and gives -1; the caller
    // relies on this when it looks behind an escape. The result is a long so that -1 differs from
    // all 16-bit units.
    if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return -1;
    long unit = 0;
    for (size_t k = at + 2; k < at + 6; ++k) {
        const int digit = HexValue(text[k]);
        if (digit < 0) return -1;
        unit = unit * 16 + digit;
    }
    return unit;
}

// Finds the lone surrogates of text; when there are any, copy holds the text with each one's escape
// made \uFFFD.
std::vector<CLoneSurrogate> TakeOutLoneSurrogates(std::string_view text, std::string& copy) {
    std::vector<CLoneSurrogate> found;
    size_t string = 0;
    // Looks just for strings and the escapes in them and checks no other syntax; malformed JSON is
    // left for the parser to report. The entries come out in text order, which
    // PutBackLoneSurrogates needs for its search.
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '"') continue;
        // A string from here to its closing quote.
        size_t replacements = 0;
        for (++i; i < text.size() && text[i] != '"'; ++i) {
            // A U+FFFD written as plain UTF-8 reaches the reader as the same unit as an escaped
            // one, so it has to be counted too. The loop's own step passes the third byte.
            if (text[i] == '\xEF' && text.compare(i, 3, "\xEF\xBF\xBD") == 0) {
                ++replacements;
                i += 2;
                continue;
            }
            if (text[i] != '\\') continue;
            const long unit = EscapedUnit(text, i);
            if (unit < 0) {
                ++i;  // the escaped character
                continue;
            }
            if (IsHighSurrogate(static_cast<char16_t>(unit))) {
                const long next = EscapedUnit(text, i + 6);
                if (next >= 0 && IsLowSurrogate(static_cast<char16_t>(next))) {
                    i += 11;
                    continue;
                }
            }
            if (IsHighSurrogate(static_cast<char16_t>(unit)) || IsLowSurrogate(static_cast<char16_t>(unit))) {
                // The text is copied at the first find only, so a source without lone surrogates
                // costs no copy. Four digits replace four, so i means the same place in text and
                // copy.
                if (found.empty()) copy.assign(text);
                copy.replace(i + 2, 4, "FFFD");
                // Stored before replacements goes up, so the number is that of the U+FFFD ahead of
                // it, counted from 0.
                found.push_back({string, replacements, static_cast<char16_t>(unit)});
            }
            if (unit == 0xFFFD || IsHighSurrogate(static_cast<char16_t>(unit)) ||
                IsLowSurrogate(static_cast<char16_t>(unit)))
                ++replacements;
            i += 5;
        }
        ++string;
    }
    return found;
}

// Reads a source straight into the records, without building the document first: a source of a
// hundred thousand users costs no more than its records.
class CJsonSourceReader : public nlohmann::json_sax<nlohmann::json> {
public:
    // Both arguments are kept by reference and must live until the parse is over.
    CJsonSourceReader(CSourceRecords& records, const std::vector<CLoneSurrogate>& lone)
        : m_records(records), m_lone(lone) {}
    const std::string& Error() const { return m_error; }

    bool null() override { return Skipped() || Value("null"); }
    bool boolean(bool value) override {
        // Skipped has an effect: it ends the passing over when the value is that of the member
        // itself. It must therefore run once for each plain value, before any other test.
        if (Skipped()) return true;
        // m_flag is cleared at the next key inside a record and not when a record ends, so the
        // depth must be tested too: a stray true in the list after a user would otherwise count as
        // that user's flag.
        if (m_depth == 3 && m_flag) {
            if (!m_groups) m_records.users.back().GiveSecretSet(*m_flag, value);
            return true;
        }
        return Value("a truth value");
    }
    bool number_integer(number_integer_t) override { return Skipped() || Value("a number"); }
    bool number_unsigned(number_unsigned_t) override { return Skipped() || Value("a number"); }
    bool number_float(number_float_t, const string_t&) override { return Skipped() || Value("a number"); }
    bool binary(binary_t&) override { return Skipped() || Value("binary"); }
    bool string(string_t& value) override {
        // Counted before the test for skipping, since TakeOutLoneSurrogates counts the strings of
        // passed-over members as well; otherwise all later numbers would be off.
        const size_t string = m_strings++;
        if (Skipped()) return true;
        // A flag takes true or false only, so "PasswordSet":"true" is refused.
        if (m_depth != 3 || m_flag) return Value("a string");
        std::u16string text = Text16(value);
        PutBackLoneSurrogates(string, text);
        if (m_groups)
            m_records.groups.back().Give(static_cast<CUserGroup::Field>(m_field), text);
        else
            m_records.users.back().Give(static_cast<CUser::Field>(m_field), text);
        return true;
    }
    bool start_object(std::size_t) override {
        if (m_skipping) return ++m_skipping;
        // An object may open as the document or as a record in a list. The new record is added
        // here, so the keys and values that follow can reach it with back(). Its where, such as
        // Users[0], counts from 0.
        if (m_depth == 0 || m_depth == 2) {
            if (m_depth == 2) {
                const std::string where = Where();
                if (m_groups)
                    m_records.groups.emplace_back().where = where;
                else
                    m_records.users.emplace_back().where = where;
            }
            ++m_depth;
            return true;
        }
        return Value("an object");
    }
    bool end_object() override {
        if (m_skipping) return Leave();
        // Coming back to depth 2 means a record has ended, so the next one gets the next index;
        // the end of the document brings the depth to 0 and counts nothing.
        if (--m_depth == 2) ++m_index;
        return true;
    }
    bool start_array(std::size_t) override {
        if (m_skipping) return ++m_skipping;
        // The one place for a list is as the value of Groups or Users. A source that starts with a
        // list fails here with the message for depth 0.
        if (m_depth != 1) return Value("a list");
        m_index = 0;
        ++m_depth;
        return true;
    }
    bool end_array() override {
        if (m_skipping) return Leave();
        --m_depth;
        return true;
    }
    bool key(string_t& name) override {
        // Keys are strings of the text too, and those inside passed-over members count as in
        // string().
        ++m_strings;
        if (m_skipping) return true;
        if (m_depth == 1) {
            // What show adds to an export's members is passed over.
            if (name == "UsersOfNoGroup" || name == "UsersNotRead") {
                // 1 means that the member's value comes next, whatever its kind.
                m_skipping = 1;
                return true;
            }
            if (name != "Groups" && name != "Users")
                return Fail("unknown key \"" + TerminalBytes(name) + "\" (only \"Groups\" and \"Users\")");
            m_groups = name == "Groups";
            m_key = name;
            return true;
        }
        // Cleared for each key of a record, so that a flag named by the key before cannot claim
        // this value. Flags are looked up first, and for a flag m_field keeps its old value, so it
        // may be used only while m_flag is empty.
        m_flag.reset();
        m_key = name;
        if (!m_groups)
            if ((m_flag = SecretOfFlag(name))) return true;
        const std::optional<size_t> index =
            m_groups ? FieldIndexOfUtf8<CUserGroup>(name) : FieldIndexOfUtf8<CUser>(name);
        if (!index) return Fail(Where() + " has an unknown field \"" + TerminalBytes(name) + "\"");
        m_field = *index;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& failure) override {
        // The first error is kept; it names the place in the source.
        if (!m_error.empty()) return false;
        // "parse error at line 1, column 21: ... ill-formed UTF-8 byte; last read: ..." without the id in
        // front; what was last read may hold the bytes that are no UTF-8.
        std::string_view what = failure.what();
        if (const size_t id = what.find("] "); id != std::string_view::npos) what.remove_prefix(id + 2);
        m_error = "it is no valid JSON";
        if (m_depth >= 3) m_error += " (" + Where() + ")";
        m_error += ": " + TerminalBytes(what);
        return false;
    }

private:
    // Inside a member passed over: a value there is taken as it comes. The value of the member itself
    // ends the passing over when it is no list or object.
    bool Skipped() {
        // For "UsersNotRead": 5 the key sets 1 and the number sets 0 again. For a list,
        // start_array makes it 2, plain values in it leave it at 2, and Leave takes it through 1
        // to 0.
        if (!m_skipping) return false;
        if (m_skipping == 1) m_skipping = 0;
        return true;
    }
    bool Leave() {
        if (--m_skipping == 1) m_skipping = 0;
        return true;
    }
    void PutBackLoneSurrogates(size_t string, std::u16string& text) {
        // The entries stand in text order, so their string numbers ascend as the search needs.
        // Most strings of a usual source have no entry and return at once.
        auto it = std::lower_bound(m_lone.begin(), m_lone.end(), string,
                                   [](const CLoneSurrogate& lone, size_t s) { return lone.string < s; });
        if (it == m_lone.end() || it->string != string) return;
        size_t replacement = 0;
        for (char16_t& c : text) {
            if (c != 0xFFFD) continue;
            // Entries of one string are in order of replacement, so a single pass is enough. A
            // U+FFFD that matches no entry was in the source itself and stays, but is still
            // counted.
            if (it != m_lone.end() && it->string == string && it->replacement == replacement) {
                c = it->unit;
                ++it;
            }
            ++replacement;
        }
    }
    std::string Where() const { return (m_groups ? "Groups[" : "Users[") + std::to_string(m_index) + "]"; }
    // A value where it does not belong.
    bool Value(const char* what) {
        // The depth tells what was expected at this place. A number for a user's Name gives:
        // Users[2]: "Name" is a number, not a string.
        switch (m_depth) {
            case 0:
                return Fail("it is no JSON object with \"Groups\" and \"Users\"");
            case 1:
                return Fail("\"" + m_key + "\" is not a list");
            case 2:
                return Fail(Where() + " is not an object");
            default:
                return Fail(Where() + ": \"" + TerminalBytes(m_key) + "\" is " + what + ", not " +
                            (m_flag ? "true or false" : "a string"));
        }
    }
    // The false goes back through the callback to the parser, which stops there.
    bool Fail(std::string error) {
        m_error = std::move(error);
        return false;
    }

    CSourceRecords& m_records;
    const std::vector<CLoneSurrogate>& m_lone;
    std::string m_error;
    int m_depth = 0;  // 1 in the document, 2 in a list, 3 in a record
    // Tells which list the open record belongs to, and so which enum m_field is cast to.
    bool m_groups = false;
    size_t m_index = 0;
    size_t m_field = 0;
    std::optional<CUser::Field> m_flag;  // the value is the flag of this secret
    std::string m_key;
    size_t m_strings = 0;   // the strings of the text so far, keys too
    size_t m_skipping = 0;  // 1 + the lists and objects open inside a member passed over; 0: none
};

// Decodes UTF-16 text (after its byte-order mark) into UTF-8; false at a lone surrogate or an odd byte.
bool DecodeUtf16(std::string_view bytes, bool bigEndian, std::string& out, std::string& error) {
    if (bytes.size() % 2 != 0) {
        error = "it is UTF-16 (by its byte-order mark) but has an odd number of bytes";
        return false;
    }
    std::u16string text(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < text.size(); ++i) {
        const auto first = static_cast<unsigned char>(bytes[2 * i]),
                   second = static_cast<unsigned char>(bytes[2 * i + 1]);
        // After FF FE the bytes 41 00 make the letter A; after FE FF it takes 00 41.
        text[i] = static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
    }
    // Checked before the conversion, as UTF-8 has no form for half a pair. The line counts from 1:
    // the newlines before the unit, plus one.
    if (const size_t at = LoneSurrogateAt(text); at != std::u16string::npos) {
        const size_t line =
            1 + static_cast<size_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), u'\n'));
        error = "line " + std::to_string(line) + " holds half of a UTF-16 surrogate pair";
        return false;
    }
    out = Utf16ToUtf8(text);
    return true;
}

}  // namespace

// Writes value only when it returns Value; for Absent and Masked the caller's text is untouched.
// Masked means that a secret is known to exist but its text was not given.
SourceSecret ReadSourceSecret(const CSourceRecord<CUser>& record, CUser::Field field, std::u16string& value) {
    const std::optional<std::u16string_view> given = record.Given(field);
    const std::optional<bool> flag = record.SecretSet(field);
    if (!flag) {
        // An export of earlier versions: *** is a masked secret.
        if (!given) return SourceSecret::Absent;
        if (*given == kMaskedSecret) return SourceSecret::Masked;
        value = *given;
        return SourceSecret::Value;
    }
    // With a flag beside it, a text that is not empty is the secret itself, even when the flag is
    // false, and *** has no special meaning then.
    if (given && !given->empty()) {
        value = *given;
        return SourceSecret::Value;
    }
    // Flag true without a text is a hidden secret. Flag false without one states that the secret
    // is empty, so an empty value is given and not Absent.
    if (*flag) return SourceSecret::Masked;
    value.clear();
    return SourceSecret::Value;
}

// The result points into users, so it may be used only while that collection lives and stays
// unchanged. Users come in the order of the groups, and within a group in the order of the
// collection; those whose group is not found are counted in leftOut.
std::vector<const CUser*> ExportedUsers(const CUserGroupList& groups, const CUserList& users, size_t& leftOut) {
    std::unordered_map<std::u16string, size_t> groupIndex;
    std::vector<std::vector<const CUser*>> byGroup;
    groups.ForEach([&](std::u16string_view, const CUserGroup& group) {
        // The index is the size of byGroup before the new list is added, and a list is added only
        // when the name is new, so the two stay in step. Groups whose names differ in case alone
        // share the first one's list.
        if (groupIndex.emplace(FoldCase(group.Get(CUserGroup::Name)), byGroup.size()).second) byGroup.emplace_back();
    });
    leftOut = 0;
    std::unordered_map<std::u16string_view, size_t> indexOfText;  // each group text is folded once
    constexpr size_t kNone = SIZE_MAX;
    users.ForEach([&](std::u16string_view, const CUser& user) {
        const std::u16string_view group = user.Get(CUser::GroupName);
        auto known = indexOfText.find(group);
        if (known == indexOfText.end()) {
            auto found = groupIndex.find(FoldCase(group));
            // A miss is stored too, as kNone, so that a group text that matches nothing is not
            // folded and searched again for each of its users.
            known = indexOfText.emplace(group, found == groupIndex.end() ? kNone : found->second).first;
        }
        if (known->second == kNone)
            ++leftOut;
        else
            byGroup[known->second].push_back(&user);
    });
    std::vector<const CUser*> listed;
    listed.reserve(users.GetCount());
    for (const auto& members : byGroup) listed.insert(listed.end(), members.begin(), members.end());
    return listed;
}

// Returns false once the sink has refused a chunk; what was passed before that stays with the
// sink.
bool ExportJson(const CUserGroupList& groups, const std::vector<const CUser*>& users, bool showSecrets,
                const TextSink& sink, const CShownExtras* extras) {
    // One record a line: short, and easy to read, search and compare line by line.
    CSinkBuffer buffer(sink);
    std::string& out = buffer.Text();
    out = "{\n\"Groups\": [";
    // The first record of a list follows a bare line break, later ones a comma as well, so no
    // comma is left at the end. An empty list comes out as the two brackets with a line break
    // between them.
    const char* separator = "\n";
    groups.ForEach([&](std::u16string_view, const CUserGroup& group) {
        out += separator;
        separator = ",\n";
        AppendGroupJson(out, group);
        buffer.Pass();
    });
    // Begins by closing the list before it, so the Groups list must be open when it is first
    // called, and the last list is closed after all calls. It also writes the brace that
    // AppendUserJson leaves out.
    auto list = [&](const char* name, size_t count, auto&& appendOne) {
        out += "\n],\n\"";
        out += name;
        out += "\": [";
        separator = "\n";
        for (size_t i = 0; i < count; ++i) {
            out += separator;
            separator = ",\n";
            appendOne(i);
            out += '}';
            buffer.Pass();
        }
    };
    list("Users", users.size(), [&](size_t i) { AppendUserJson(out, *users[i], showSecrets); });
    // These lists are for the person reading; CJsonSourceReader passes over both names, so an
    // export that has them can still be read back.
    if (extras) {
        list("UsersOfNoGroup", extras->usersOfNoGroup.size(),
             [&](size_t i) { AppendUserJson(out, *extras->usersOfNoGroup[i], showSecrets); });
        list("UsersNotRead", extras->usersNotRead.size(), [&](size_t i) {
            AppendUserJson(out, *extras->usersNotRead[i].first, showSecrets);
            out += ",\"Reason\":";
            AppendJsonString(out, ToU16(extras->usersNotRead[i].second));
        });
    }
    out += "\n]\n}\n";
    return buffer.Pass(/*end=*/true);
}

bool ExportCsv(const CUserGroupList& groups, const std::vector<const CUser*>& users, bool showSecrets,
               const CCsvStyle& style, const TextSink& sink, std::string& error) {
    error.clear();
    const std::vector<CsvColumn>& columns = CsvColumns();
    // Every text is checked before anything is written: a refused export writes nothing.
    std::vector<CsvRecord> groupRows;
    CsvRecord row;
    bool ok = true;
    groups.ForEach([&](std::u16string_view, const CUserGroup& group) {
        // ForEach runs on to the last group, so after a failure the rest do nothing and the first
        // error stands.
        if (!ok) return;
        row.assign(columns.size(), std::string());
        row[0] = "Group";
        for (size_t c = 1; c < columns.size() && ok; ++c)
            if (columns[c].group)
                ok = CsvCellText(group, *columns[c].group, group.Get(*columns[c].group), row[c], error, "group");
        groupRows.push_back(row);
    });
    if (!ok) return false;
    // The cells made here are dropped and made again below, which avoids holding all user rows in
    // memory. Because each text has passed here, the second call's result needs no test.
    for (const CUser* user : users)
        for (const auto& info : CUser::Fields())
            if (std::string cell; !CsvCellText(*user, info.field, user->Get(info.field), cell, error, "user"))
                return false;

    CSinkBuffer buffer(sink);
    std::string& out = buffer.Text();
    if (style.byteOrderMark) out += "\xEF\xBB\xBF";
    row.clear();
    for (const CsvColumn& column : columns) row.push_back(column.name);
    AppendCsvRecord(out, row, style.delimiter);
    for (const CsvRecord& groupRow : groupRows) {
        AppendCsvRecord(out, groupRow, style.delimiter);
        buffer.Pass();
    }
    for (const CUser* user : users) {
        row.assign(columns.size(), std::string());
        row[0] = "User";
        for (size_t c = 1; c < columns.size(); ++c) {
            // The flag is written whether or not secrets are shown.
            if (columns[c].secretFlag) {
                row[c] = user->Get(*columns[c].secretFlag).empty() ? "false" : "true";
            } else if (columns[c].user) {
                const std::u16string_view value = user->Get(*columns[c].user);
                // A hidden secret leaves its cell empty. Read back, an empty Password with
                // PasswordSet true counts as masked, and with false as an empty secret.
                if (KindOf(*columns[c].user) != FieldKind::Secret || showSecrets)
                    CsvCellText(*user, *columns[c].user, value, row[c], error, "user");
            }
        }
        AppendCsvRecord(out, row, style.delimiter);
        buffer.Pass();
    }
    return buffer.Pass(/*end=*/true);
}

// On failure text is left as it was. UTF-16 is known by its byte-order mark alone; a text without
// a mark passes through unchanged.
bool DecodeSourceText(std::string& text, std::string& error) {
    const std::string_view start(text.data(), std::min<size_t>(text.size(), 3));
    if (start.substr(0, 2) == "\xFF\xFE" || start.substr(0, 2) == "\xFE\xFF") {
        std::string decoded;
        // Decoded into a second string because the input is a view into text itself.
        if (!DecodeUtf16(std::string_view(text).substr(2), start[0] == '\xFE', decoded, error)) return false;
        text = std::move(decoded);
        return true;
    }
    if (start == "\xEF\xBB\xBF") text.erase(0, 3);
    return true;
}

// Looks at the first character that is no blank. An empty text gives false, and so does one that
// starts with a list. A byte-order mark is not skipped, so it has to be gone by now.
bool LooksLikeJson(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    return first != std::string_view::npos && text[first] == '{';
}

// Clears records first. On false they may hold what was read before the error, so they should be
// used only after true.
bool ReadJsonSource(std::string_view text, CSourceRecords& records, std::string& error) {
    records = CSourceRecords();
    std::string copy;
    const std::vector<CLoneSurrogate> lone = TakeOutLoneSurrogates(text, copy);
    CJsonSourceReader reader(records, lone);
    // The copy is filled only when lone surrogates were found; otherwise the text is parsed where
    // it is.
    if (nlohmann::json::sax_parse(lone.empty() ? text : std::string_view(copy), &reader)) return true;
    error = reader.Error().empty() ? std::string("it is no valid JSON") : reader.Error();
    return false;
}

// Clears records first. On false they can hold the rows before the error and the unfinished record
// of the failing row.
bool ReadCsvSource(std::string_view text, CSourceRecords& records, std::string& error) {
    records = CSourceRecords();
    if (const size_t bad = InvalidUtf8Offset(text); bad != std::string_view::npos) {
        const size_t newline = text.rfind('\n', bad);
        const size_t lineStart = newline == std::string_view::npos ? 0 : newline + 1;
        const size_t line = 1 + static_cast<size_t>(std::count(text.begin(), text.begin() + lineStart, '\n'));
        error = "line " + std::to_string(line) + " is no valid UTF-8: " + Utf8Fault(text.substr(lineStart));
        return false;
    }
    std::vector<CsvRecord> rows;
    if (!ReadCsv(text, rows, error, DetectCsvDelimiter(text))) return false;
    if (rows.empty()) {
        error = "it has no header line";
        return false;
    }
    // Each column of the source: the column of an export it is (names matched ignoring case).
    const std::vector<CsvColumn>& known = CsvColumns();
    // Runs parallel to the header: columns[c] describes cell c of each row. The pointers lead into
    // the static list of CsvColumns.
    std::vector<const CsvColumn*> columns;
    std::optional<size_t> kindColumn;
    std::unordered_set<std::u16string> seen;
    auto columnText = [](size_t c) { return "column " + std::to_string(c + 1); };
    for (size_t c = 0; c < rows[0].size(); ++c) {
        const std::string& name = rows[0][c];
        const std::u16string folded = AsciiLower(Text16(name));
        // Names are compared in lower case, so "Name" and "name" count as the same column.
        if (!seen.insert(folded).second) {
            error = "line 1, " + columnText(c) + ": the column \"" + TerminalBytes(name) + "\" is there twice";
            return false;
        }
        const auto found = std::find_if(known.begin(), known.end(),
                                        [&](const CsvColumn& k) { return AsciiLower(Text16(k.name)) == folded; });
        if (found == known.end()) {
            error = "line 1, " + columnText(c) + ": unknown column \"" + TerminalBytes(name) + "\"";
            return false;
        }
        // Without a Kind column the rows are all read as users.
        if (found == known.begin()) kindColumn = c;
        columns.push_back(&*found);
    }
    // Records can span lines: count them to say where each starts.
    size_t line = 2;
    for (size_t r = 1; r < rows.size(); ++r) {
        const CsvRecord& row = rows[r];
        const std::string where = "line " + std::to_string(line);
        for (const std::string& cell : row) line += static_cast<size_t>(std::count(cell.begin(), cell.end(), '\n'));
        ++line;
        if (row.size() != columns.size()) {
            error = where + ": " + std::to_string(row.size()) + " fields where the header has " +
                    std::to_string(columns.size());
            return false;
        }
        bool group = false;
        if (kindColumn) {
            const std::u16string kind = AsciiLower(Text16(row[*kindColumn]));
            if (kind != u"user" && kind != u"group") {
                error = where + ", " + columnText(*kindColumn) + ": Kind is \"" + TerminalBytes(row[*kindColumn]) +
                        "\", not User or Group";
                return false;
            }
            group = kind == u"group";
        }
        // Used for both record types, so isGroup must agree with the record passed: it decides
        // which enum the field number is taken from.
        auto fill = [&](auto& record, bool isGroup) {
            record.where = where;
            for (size_t c = 0; c < columns.size(); ++c) {
                if (kindColumn && c == *kindColumn) continue;
                const CsvColumn& column = *columns[c];
                const std::string& cell = row[c];
                if (column.secretFlag && !isGroup) {
                    // An empty flag cell says nothing, so the record gets no flag and the secret's
                    // own cell decides alone.
                    if (cell.empty()) continue;
                    const std::u16string flag = AsciiLower(Text16(cell));
                    if (flag != u"true" && flag != u"false") {
                        error = where + ", " + columnText(c) + ": " + column.name + " is \"" + TerminalBytes(cell) +
                                "\", not true or false";
                        return false;
                    }
                    // The lambda is compiled for group records as well, and this keeps the call
                    // out of that version. A group row does not come here, since isGroup is true
                    // for it.
                    if constexpr (std::is_same_v<std::remove_cvref_t<decltype(record)>, CSourceRecord<CUser>>)
                        record.GiveSecretSet(*column.secretFlag, flag == u"true");
                    continue;
                }
                const std::optional<size_t> field =
                    isGroup ? (column.group ? std::optional<size_t>(*column.group) : std::nullopt)
                            : (column.user ? std::optional<size_t>(*column.user) : std::nullopt);
                // The column belongs to the other kind of record. An export leaves such cells
                // empty, so empty is accepted and a text is refused rather than dropped. The flag
                // columns of a group row end here too.
                if (!field) {
                    if (!cell.empty()) {
                        error = where + ", " + columnText(c) + ": a " +
                                (isGroup ? std::string("group") : std::string("user")) + " has no field " + column.name;
                        return false;
                    }
                    continue;
                }
                // A user's group cell left empty keeps the group it has (no user is of an empty group).
                if (!isGroup && *field == CUser::GroupName && cell.empty()) continue;
                // An empty cell is given as an empty text, which differs from a column the source
                // does not have: then the field is not given at all.
                record.Give(static_cast<typename std::remove_cvref_t<decltype(record)>::Field>(*field),
                            Text16(UnguardedCell(cell)));
            }
            return true;
        };
        if (!(group ? fill(records.groups.emplace_back(), true) : fill(records.users.emplace_back(), false)))
            return false;
    }
    return true;
}

}  // namespace editusr
