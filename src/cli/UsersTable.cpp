/*
 * Turns groups and users into JSON or CSV text, and reads such text back into source records whose
 * fields stay unset where the source names none. An export first orders the users by group, then
 * writes the groups before the users, with secrets masked on the way out. The JSON reader is
 * driven by parser events and keeps its place as a nesting depth, while the CSV reader splits the
 * whole text into rows and maps each column to a field through the header. Both readers clear the
 * records first and stop at the first fault with a message that says where it is. After a failure
 * the records may hold what was read up to then, so a caller must go by the result.
 */
#include "cli/UsersTable.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <unordered_map>
#include <unordered_set>

#include "cli/Csv.h"
#include "cli/TerminalText.h"
#include "platform/Text.h"

namespace editusr {

namespace {

// An empty secret stays empty even when masked, so an export still shows which users have no
// password set.
std::u16string_view Shown(const CUser& user, CUser::Field field, bool showSecrets) {
    const std::u16string_view value = user.Get(field);
    if (KindOf(field) == FieldKind::Secret && !showSecrets && !value.empty()) return kMaskedSecret;
    return value;
}

// The CSV columns: Kind, the user's fields, then the fields only a group has.
std::vector<std::u16string_view> CsvColumns() {
    std::vector<std::u16string_view> columns{u"Kind"};
    for (const auto& info : CUser::Fields()) columns.push_back(info.name);
    for (const auto& info : CUserGroup::Fields()) {
        // A name that both kinds have, such as Name, gets a single column that groups and users
        // both fill; otherwise the header would name it twice, which ReadCsvSource refuses.
        bool shared = false;
        for (const auto& user : CUser::Fields()) shared = shared || user.name == info.name;
        if (!shared) columns.push_back(info.name);
    }
    return columns;
}

// UTF-8 text as the core's text; plain ASCII, the usual value, without a call into the converter.
std::u16string Text16(std::string_view text) {
    // The first byte outside ASCII sends the whole text to the converter. The cast matters where
    // char is signed: such a byte would be negative there and never reach 0x80.
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return Utf8ToUtf16(text);
    return std::u16string(text.begin(), text.end());
}

// The field of a record named by UTF-8 text.
template <class Record>
std::optional<size_t> FieldIndexOfUtf8(const std::string& name) {
    // Built once for each record type, at the first lookup, so that the keys of a large JSON
    // source cost one hash lookup each instead of a conversion and a scan.
    static const std::unordered_map<std::string, size_t> index = [] {
        std::unordered_map<std::string, size_t> fields;
        for (const auto& info : Record::Fields()) fields.emplace(Utf16ToUtf8(info.name), info.field);
        return fields;
    }();
    auto found = index.find(name);
    return found == index.end() ? std::nullopt : std::optional<size_t>(found->second);
}

// The match is exact, letter case included. The result indexes the fields array of a source record
// and can be cast back to the record's Field.
template <class Record>
std::optional<size_t> FieldIndex(std::u16string_view name) {
    for (const auto& info : Record::Fields())
        if (info.name == name) return static_cast<size_t>(info.field);
    return std::nullopt;
}

// Reads a source straight into the records, without building the document first: a source of a
// hundred thousand users costs no more than its records.
class CJsonSourceReader : public nlohmann::json_sax<nlohmann::json> {
public:
    // The records are held by reference and filled as the events arrive, so they must outlive the
    // reader.
    explicit CJsonSourceReader(CSourceRecords& records) : m_records(records) {}
    const std::string& Error() const { return m_error; }

    // A null is refused like any other value that is no string; to leave a field out, a source
    // must omit its key.
    bool null() override { return Value("null"); }
    bool boolean(bool) override { return Value("a truth value"); }
    bool number_integer(number_integer_t) override { return Value("a number"); }
    bool number_unsigned(number_unsigned_t) override { return Value("a number"); }
    bool number_float(number_float_t, const string_t&) override { return Value("a number"); }
    bool binary(binary_t&) override { return Value("binary"); }
    bool string(string_t& value) override {
        // Only at depth 3 does a string belong, and there start_object has added the record that
        // back() returns and key has set m_field.
        if (m_depth != 3) return Value("a string");
        if (m_groups)
            m_records.groups.back().fields[m_field] = Text16(value);
        else
            m_records.users.back().fields[m_field] = Text16(value);
        return true;
    }
    bool start_object(std::size_t) override {
        // An object belongs at depth 0 (the document) or 2 (a record in a list). At depth 1 a list
        // is due and at depth 3 a string, so both are refused.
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
        // Going from 3 to 2 closes a record, so the next one gets the following index; going from
        // 1 to 0 closes the document and leaves the index alone.
        if (--m_depth == 2) ++m_index;
        return true;
    }
    bool start_array(std::size_t) override {
        if (m_depth != 1) return Value("a list");
        // Each list counts its records from 0, so the first user is Users[0] however many groups
        // came before.
        m_index = 0;
        ++m_depth;
        return true;
    }
    bool end_array() override {
        --m_depth;
        return true;
    }
    bool key(string_t& name) override {
        // Keys arrive at depth 1 or 3 only, since start_object lets no other object open. The list
        // key read here sets m_groups, which decides the record type for everything inside that
        // list.
        if (m_depth == 1) {
            if (name != "Groups" && name != "Users")
                return Fail("unknown key \"" + name + "\" (only \"Groups\" and \"Users\")");
            m_groups = name == "Groups";
            m_key = name;
            return true;
        }
        const std::optional<size_t> index =
            m_groups ? FieldIndexOfUtf8<CUserGroup>(name) : FieldIndexOfUtf8<CUser>(name);
        if (!index) return Fail(Where() + " has an unknown field \"" + name + "\"");
        m_field = *index;
        m_key = name;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& failure) override {
        // A message already set by Fail is more exact and is kept.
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
    std::string Where() const { return (m_groups ? "Groups[" : "Users[") + std::to_string(m_index) + "]"; }
    // A value where it does not belong.
    bool Value(const char* what) {
        // The depth tells what was expected at this place. A number as the Name of the third user
        // comes at depth 3 with m_index 2 and gives: Users[2]: "Name" is a number, not a string.
        switch (m_depth) {
            case 0:
                return Fail("it is no JSON object with \"Groups\" and \"Users\"");
            case 1:
                return Fail("\"" + m_key + "\" is not a list");
            case 2:
                return Fail(Where() + " is not an object");
            default:
                return Fail(Where() + ": \"" + m_key + "\" is " + what + ", not a string");
        }
    }
    // The false goes back through the event method to the parser, which stops there, so the first
    // fault is the one reported.
    bool Fail(std::string error) {
        m_error = std::move(error);
        return false;
    }

    CSourceRecords& m_records;
    std::string m_error;
    int m_depth = 0;  // 1 in the document, 2 in a list, 3 in a record
    bool m_groups = false;
    size_t m_index = 0;
    size_t m_field = 0;
    std::string m_key;
};

}  // namespace

std::vector<CUser> ExportedUsers(const CUserGroupList& groups, const CUserList& users, size_t& leftOut) {
    std::unordered_map<std::u16string, size_t> groupIndex;
    std::vector<std::vector<CUser>> byGroup;
    groups.ForEach([&](std::u16string_view, const CUserGroup& group) {
        // The size before the insertion is the index of the new bucket. Of groups whose names
        // differ only in letter case, the first gets the bucket and the later ones add none, so
        // their users are listed once, at the first group's place.
        if (groupIndex.emplace(FoldCase(group.Get(CUserGroup::Name)), byGroup.size()).second) byGroup.emplace_back();
    });
    leftOut = 0;
    // The keys are views of the users' own text, not copies, so the list must not change during
    // the pass. Unknown groups are remembered too, as kNone.
    std::unordered_map<std::u16string_view, size_t> indexOfText;  // each group text is folded once
    constexpr size_t kNone = SIZE_MAX;
    users.ForEach([&](std::u16string_view, const CUser& user) {
        const std::u16string_view group = user.Get(CUser::GroupName);
        auto known = indexOfText.find(group);
        if (known == indexOfText.end()) {
            auto found = groupIndex.find(FoldCase(group));
            known = indexOfText.emplace(group, found == groupIndex.end() ? kNone : found->second).first;
        }
        if (known->second == kNone)
            ++leftOut;
        else
            byGroup[known->second].push_back(user);
    });
    std::vector<CUser> listed;
    // Going through the buckets in turn gives the order of the groups, and within a group the
    // order in which the users were visited.
    for (auto& members : byGroup)
        for (CUser& user : members) listed.push_back(std::move(user));
    return listed;
}

std::string ExportJson(const CUserGroupList& groups, const std::vector<CUser>& users, bool showSecrets) {
    // One record a line: short, and easy to read, search and compare line by line.
    std::string out = "{\n\"Groups\": [";
    // The separator goes before a record, not after it, so the last one has no trailing comma and
    // an empty list still closes properly.
    const char* separator = "\n";
    auto append = [&](const nlohmann::ordered_json& record) {
        out += separator;
        // The indent of -1 keeps a record on one line. With the replace handler, text that is no
        // valid UTF-8 gets replacement characters; the default handler would throw and end the
        // export.
        out += record.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
        separator = ",\n";
    };
    // One object serves all the groups: each pass overwrites the same keys, and the ordered type
    // keeps them in field order.
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    groups.ForEach([&](std::u16string_view, const CUserGroup& group) {
        for (const auto& info : CUserGroup::Fields()) json[Utf16ToUtf8(info.name)] = Utf16ToUtf8(group.Get(info.field));
        append(json);
    });
    out += "\n],\n\"Users\": [";
    separator = "\n";
    // Starts afresh, because the fields only a group has would otherwise stay in every user's
    // record.
    json = nlohmann::ordered_json::object();
    for (const CUser& user : users) {
        for (const auto& info : CUser::Fields())
            json[Utf16ToUtf8(info.name)] = Utf16ToUtf8(Shown(user, info.field, showSecrets));
        append(json);
    }
    out += "\n]\n}\n";
    return out;
}

std::string ExportCsv(const CUserGroupList& groups, const std::vector<CUser>& users, bool showSecrets) {
    const std::vector<std::u16string_view> columns = CsvColumns();
    std::string out;
    CsvRecord row;
    for (std::u16string_view column : columns) row.push_back(Utf16ToUtf8(column));
    AppendCsvRecord(out, row);
    groups.ForEach([&](std::u16string_view, const CUserGroup& group) {
        // Clears the row left by the record before, so that columns this kind has no field for
        // come out empty.
        row.assign(columns.size(), std::string());
        row[0] = "Group";
        for (size_t c = 1; c < columns.size(); ++c)
            if (std::optional<size_t> field = FieldIndex<CUserGroup>(columns[c]))
                row[c] = GuardedCell(Utf16ToUtf8(group.Get(static_cast<CUserGroup::Field>(*field))));
        AppendCsvRecord(out, row);
    });
    for (const CUser& user : users) {
        row.assign(columns.size(), std::string());
        row[0] = "User";
        for (size_t c = 1; c < columns.size(); ++c)
            if (std::optional<size_t> field = FieldIndex<CUser>(columns[c]))
                row[c] = GuardedCell(Utf16ToUtf8(Shown(user, static_cast<CUser::Field>(*field), showSecrets)));
        AppendCsvRecord(out, row);
    }
    return out;
}

bool ReadJsonSource(std::string_view text, CSourceRecords& records, std::string& error) {
    records = CSourceRecords();
    CJsonSourceReader reader(records);
    if (nlohmann::json::sax_parse(text, &reader)) return true;
    // The reader's message names the place; the general one stands in when it left none.
    error = reader.Error().empty() ? std::string("it is no valid JSON") : reader.Error();
    return false;
}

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
    if (!ReadCsv(text, rows, error)) return false;
    if (rows.empty()) {
        error = "it has no header line";
        return false;
    }
    // Each column: the field of a user and of a group it fills, if any.
    struct Column {
        std::optional<size_t> user, group;
    };
    std::vector<Column> columns;
    std::optional<size_t> kindColumn;
    std::unordered_set<std::string> seen;
    for (size_t c = 0; c < rows[0].size(); ++c) {
        const std::string& name = rows[0][c];
        if (!seen.insert(name).second) {
            error = "line 1: the column \"" + name + "\" is there twice";
            return false;
        }
        // Both lookups are kept, since a column such as Name fills a user or a group depending on
        // the row's kind.
        Column column{FieldIndex<CUser>(Utf8ToUtf16(name)), FieldIndex<CUserGroup>(Utf8ToUtf16(name))};
        if (name == "Kind") {
            kindColumn = c;
        } else if (!column.user && !column.group) {
            error = "line 1: unknown column \"" + name + "\"";
            return false;
        }
        // The Kind column gets an entry too, though it fills no field, so that columns[c] always
        // belongs to cell c of a row.
        columns.push_back(column);
    }
    // Records can span lines: count them to say where each starts.
    size_t line = 2;
    for (size_t r = 1; r < rows.size(); ++r) {
        const CsvRecord& row = rows[r];
        const std::string where = "line " + std::to_string(line);
        for (const std::string& cell : row)
            for (char c : cell) line += c == '\n';
        ++line;
        // The loop in fill indexes row and columns with the same c, so their sizes must agree
        // before it runs.
        if (row.size() != columns.size()) {
            error = where + ": " + std::to_string(row.size()) + " fields where the header has " +
                    std::to_string(columns.size());
            return false;
        }
        bool group = false;
        if (kindColumn) {
            const std::string& kind = row[*kindColumn];
            if (kind != "User" && kind != "Group") {
                error = where + ": Kind is \"" + kind + "\", not User or Group";
                return false;
            }
            group = kind == "Group";
        }
        auto fill = [&](auto& record, bool isGroup) {
            record.where = where;
            for (size_t c = 0; c < columns.size(); ++c) {
                if (kindColumn && c == *kindColumn) continue;
                const std::optional<size_t> field = isGroup ? columns[c].group : columns[c].user;
                if (!field) {
                    // A cell of a field the other kind has may be empty, as exports write it; with
                    // text in it the value would be lost silently, so the row is refused.
                    if (!row[c].empty()) {
                        error = where + ": a " + (isGroup ? std::string("group") : std::string("user")) +
                                " has no field " + rows[0][c];
                        return false;
                    }
                    continue;
                }
                // A user's group cell left empty keeps the group it has (no user is of an empty group).
                if (!isGroup && *field == CUser::GroupName && row[c].empty()) continue;
                // An empty cell still sets the field, to empty text, whereas a column missing from
                // the header leaves it unset.
                record.fields[*field] = Text16(UnguardedCell(row[c]));
            }
            return true;
        };
        // Only the chosen branch adds a record. It is added before it is filled, so a refused row
        // leaves a partly filled last record behind.
        if (!(group ? fill(records.groups.emplace_back(), true) : fill(records.users.emplace_back(), false)))
            return false;
    }
    return true;
}

}  // namespace editusr
