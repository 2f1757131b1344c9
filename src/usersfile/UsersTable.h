#pragma once
// Groups and users as rtusers exports and imports them, in JSON or CSV.
//
// JSON: {"Groups": [{"Name": ..., every group field}], "Users": [{"Name": ..., "GroupName": ..., every
// user field}]}, every value a string. show adds "UsersOfNoGroup" and "UsersNotRead" (with each user's
// "Reason"), which an import passes over. CSV: a header line naming the columns, "Kind" first, then the
// user's fields in their order, the three fields only a group has, and the flags PasswordSet and
// NumericPasswordSet; one line per group (Kind "Group") and per user (Kind "User"); a cell of a field
// the record has not stays empty.
//
// A secret (password, numeric password) that is not shown is left out: JSON writes "PasswordSet": true
// in place of "Password", CSV an empty cell and true in the PasswordSet column. Beside a shown secret the
// flag says whether there is one, so a password that reads "***" is a password like any other. A source
// without the flags (an export of earlier versions) masks a secret as "***".
//
// A source may leave fields out (keys, columns): those keep their values on import. A CSV without the
// Kind column holds users only. A user's empty GroupName cell keeps the group it has.
//
// The core's text is UTF-16 and may hold lone surrogates (a file made elsewhere): JSON writes them as
// \uD800-style escapes and reads them back; CSV, which is UTF-8 text only, refuses to export them.

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/User.h"
#include "model/UserGroup.h"
#include "model/UserGroupList.h"
#include "model/UserList.h"

namespace editusr {

// A record of a source: the fields it gives, and where it stands ("line 4", "Users[2]") for messages.
// For a secret field, SecretSet gives its flag (PasswordSet...) when the source gives one. The given
// values are kept one after another in one string, so that a source of a hundred thousand users costs
// one allocation per record, not one per field.
template <class Record>
class CSourceRecord {
public:
    using Field = typename Record::Field;

    // The value the source gives for the field, or nothing; valid until the record next changes.
    std::optional<std::u16string_view> Given(Field field) const {
        if (!m_given[field]) return std::nullopt;
        return std::u16string_view(m_text).substr(m_begin[field], m_length[field]);
    }
    // A field given again takes the later value.
    void Give(Field field, std::u16string_view value) {
        m_begin[field] = static_cast<uint32_t>(m_text.size());
        m_length[field] = static_cast<uint32_t>(value.size());
        m_text.append(value);
        m_given[field] = true;
    }

    std::optional<bool> SecretSet(Field field) const {
        return m_flagGiven[field] ? std::optional<bool>(m_flagSet[field]) : std::nullopt;
    }
    void GiveSecretSet(Field field, bool set) {
        m_flagGiven[field] = true;
        m_flagSet[field] = set;
    }

    std::string where;

private:
    std::u16string m_text;
    std::array<uint32_t, Record::FieldCount> m_begin{}, m_length{};
    std::bitset<Record::FieldCount> m_given, m_flagGiven, m_flagSet;
};

struct CSourceRecords {
    std::vector<CSourceRecord<CUserGroup>> groups;
    std::vector<CSourceRecord<CUser>> users;
};

// What a source says of a secret field of a user: nothing, a value (empty: none), or that it is masked
// (the user keeps the one it has).
enum class SourceSecret { Absent, Value, Masked };
SourceSecret ReadSourceSecret(const CSourceRecord<CUser>& record, CUser::Field field, std::u16string& value);

// The users an export lists: those of each group (matched ignoring case) in the order of the groups,
// as the file has them. Users of no group are counted in leftOut. The pointers are the collection's.
std::vector<const CUser*> ExportedUsers(const CUserGroupList& groups, const CUserList& users, size_t& leftOut);

// Where the text of an export goes, piece by piece, so that an export of a hundred thousand users is
// never held whole; false stops the export (the write failed).
using TextSink = std::function<bool(std::string_view)>;

// What show writes besides an export's members.
struct CShownExtras {
    std::vector<const CUser*> usersOfNoGroup;
    std::vector<std::pair<const CUser*, std::string>> usersNotRead;  // with the reason, ASCII
};

// Every group and the exported users, as JSON; passwords and numeric passwords masked unless
// showSecrets. False when the sink failed.
bool ExportJson(const CUserGroupList& groups, const std::vector<const CUser*>& users, bool showSecrets,
                const TextSink& sink, const CShownExtras* extras = nullptr);

struct CCsvStyle {
    char delimiter = ',';
    bool byteOrderMark = false;  // a UTF-8 byte-order mark first, for spreadsheets that need it
};
// The same as CSV. False when a text cannot be written as UTF-8 (error names the record and field, and
// nothing was written) or when the sink failed (error empty).
bool ExportCsv(const CUserGroupList& groups, const std::vector<const CUser*>& users, bool showSecrets,
               const CCsvStyle& style, const TextSink& sink, std::string& error);

// The bytes of a source as the readers take them: UTF-16 with a byte-order mark (a spreadsheet's "Unicode
// text") made UTF-8, a UTF-8 byte-order mark taken away. False with a message that says where the fault
// is. Whether the rest is valid UTF-8 the readers check, each saying where in its own terms.
bool DecodeSourceText(std::string& text, std::string& error);
// Whether a source (decoded) is JSON by its content: its first character other than white space is "{".
bool LooksLikeJson(std::string_view text);

// Reads a source in the form of an export; false with a message that says where the fault is. A CSV
// source's delimiter (comma, semicolon or tab) is taken from its header line, whose names are matched
// ignoring letter case.
bool ReadJsonSource(std::string_view text, CSourceRecords& records, std::string& error);
bool ReadCsvSource(std::string_view text, CSourceRecords& records, std::string& error);

// What a masked secret reads in exports of earlier versions.
inline constexpr std::u16string_view kMaskedSecret = u"***";

}  // namespace editusr
