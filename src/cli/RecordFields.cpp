#include "cli/RecordFields.h"

#include <array>
#include <charconv>
#include <cstdint>

#include "app/Levels.h"
#include "cli/TerminalText.h"
#include "platform/Text.h"
#include "resources/StringTable.h"
#include "usersfile/RecordEditor.h"

namespace editusr {

namespace {

std::u16string BuiltIn(int id) {
    return std::u16string(BuiltInString(id));
}

std::u16string_view Flag(std::u16string_view stored) {
    return stored == u"true" ? u"true" : u"false";
}

bool IsDecimal(std::string_view text, uint64_t limit, uint64_t* value = nullptr) {
    uint64_t number = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || number > limit) return false;
    if (value) *value = number;
    return true;
}

enum class Kind { Text, Flag, Number, Level, Mask, Refused };

// How a field option of either record is read; a refusal says why.
struct FieldRule {
    Kind kind;
    const char* why = "";
};

FieldRule RuleOf(std::u16string_view name) {
    if (name == u"Name") return {Kind::Refused, "names are changed with rename"};
    if (name == u"GroupName") return {Kind::Refused, "the group is given with --group"};
    if (name == u"Password" || name == u"NumericPassword")
        return {Kind::Refused,
                "passwords are never given on the command line: use --password-stdin or --numeric-password-stdin"};
    if (name == u"TimePassword") return {Kind::Refused, "TimePassword is set when the password changes"};
    if (name == u"AccDisabled" || name == u"CannotBeChanged" || name == u"EnableAutoLogoff" ||
        name == u"CannotChangePassword" || name == u"MustChangePassword")
        return {Kind::Flag};
    if (name == u"ExpDaysPassw" || name == u"ExpiringDaysPassword" || name == u"AutoLogoffSecsTimeout" ||
        name == u"WebClientAutoLoggoff")
        return {Kind::Number};
    if (name == u"Level" || name == u"DefLevel") return {Kind::Level};
    if (name == u"AccessLevel" || name == u"DefAccLevel") return {Kind::Mask};
    return {Kind::Text};
}

// Reads the value of a field of the kind into its stored form; false with why it cannot be, as
// "takes ..., not 'value'" to follow the field's name. Text is valid UTF-8.
bool ReadValue(Kind kind, const std::string& value, std::u16string& stored, std::string& why) {
    stored = Utf8ToUtf16(value);
    switch (kind) {
        case Kind::Flag:
            if (value == "true" || value == "false") return true;
            why = "takes true or false";
            break;
        case Kind::Number:
            if (value.empty() || IsDecimal(value, UINT32_MAX)) return true;
            why = "takes a whole number";
            break;
        case Kind::Level:
            if (ParseLevel(value, stored)) return true;
            why = "takes a level number (0-8, 1023, 1024, -1) or name";
            break;
        case Kind::Mask:
            if (IsDecimal(value, UINT32_MAX)) return true;
            why = "takes the stored mask, a number from 0 to 4294967295 (or use --access)";
            break;
        default:
            return true;
    }
    why += ", not '" + value + "'";
    return false;
}

template <class Record, class Changes>
bool ParseChanges(const std::vector<std::pair<std::string, std::string>>& options, std::u16string_view maskField,
                  const char* kind, Changes& changes, std::string& error) {
    changes.clear();
    for (const auto& [option, value] : options) {
        if (option == "access") {
            std::u16string mask;
            if (!ParseAccessList(value, mask)) {
                error = "--access takes access levels 1 to 16 separated by commas, none or all, not '" + value + "'";
                return false;
            }
            for (const auto& info : Record::Fields())
                if (info.name == maskField) changes.push_back({info.field, mask, /*levelsOnly=*/true});
            continue;
        }
        const std::u16string name = Utf8ToUtf16(option);
        const auto* found = static_cast<const typename Record::FieldInfo*>(nullptr);
        for (const auto& info : Record::Fields())
            if (info.name == name) found = &info;
        if (found == nullptr) {
            error = "a " + std::string(kind) + " has no field " + option + "; the fields are:";
            for (const auto& info : Record::Fields())
                if (RuleOf(info.name).kind != Kind::Refused) error += " " + Utf16ToUtf8(info.name);
            return false;
        }
        const FieldRule rule = RuleOf(name);
        if (rule.kind == Kind::Refused) {
            error = "--" + option + ": " + rule.why;
            return false;
        }
        std::u16string stored;
        std::string why;
        if (!ReadValue(rule.kind, value, stored, why)) {
            error = "--" + option + " " + why;
            return false;
        }
        changes.push_back({found->field, std::move(stored)});
    }
    return true;
}

// Whether a value of a source is one the record may hold as stored; why not, after the field's name.
template <class Record>
bool CheckStored(typename Record::Field field, std::u16string_view value, std::string& why) {
    // The kind of every field, found once.
    static const std::array<Kind, Record::FieldCount> kinds = [] {
        std::array<Kind, Record::FieldCount> all{};
        for (const auto& info : Record::Fields()) all[info.field] = RuleOf(info.name).kind;
        return all;
    }();
    const Kind kind = kinds[field];
    // Text, names, passwords and TimePassword are taken as they are; a file made elsewhere may leave
    // any field of another kind out, which reads as empty.
    if (kind == Kind::Text || kind == Kind::Refused || value.empty()) return true;
    // The values of these fields are ASCII; any other character makes the value no valid one.
    std::string text;
    for (char16_t c : value) text += c < 0x80 ? static_cast<char>(c) : '\x80';
    std::u16string stored;
    bool valid = false;
    switch (kind) {
        case Kind::Flag:
            valid = value == u"true" || value == u"false";
            why = "takes true or false";
            break;
        case Kind::Number:
            valid = IsDecimal(text, UINT32_MAX);
            why = "takes a whole number";
            break;
        case Kind::Level:
            // Only the stored number: a level's name or -1 is stored as another text.
            valid = ParseLevel(text, stored) && stored == value;
            why = "takes the stored level, a number from 0 to 4294967295 (4294967295: the group's level)";
            break;
        default:
            valid = IsDecimal(text, UINT32_MAX);
            why = "takes the stored mask, a number from 0 to 4294967295";
            break;
    }
    if (valid) return true;
    why += ", not '" + TerminalText(value) + "'";
    return false;
}

template <class Record>
std::vector<FieldOption> FieldOptionsOf() {
    std::vector<FieldOption> options;
    for (const auto& info : Record::Fields()) {
        const Kind kind = RuleOf(info.name).kind;
        if (kind == Kind::Refused) continue;
        const char* value = kind == Kind::Flag     ? "true|false"
                            : kind == Kind::Number ? "N"
                            : kind == Kind::Level  ? "LEVEL"
                            : kind == Kind::Mask   ? "MASK"
                                                   : "TEXT";
        options.push_back({Utf16ToUtf8(info.name), value});
    }
    return options;
}

}  // namespace

std::vector<FieldOption> UserFieldOptions() {
    return FieldOptionsOf<CUser>();
}

std::vector<FieldOption> GroupFieldOptions() {
    return FieldOptionsOf<CUserGroup>();
}

bool ParseLevel(std::string_view text, std::u16string& stored) {
    if (text == "-1") {
        stored = kLevelMinusOne;
        return true;
    }
    uint64_t number = 0;
    if (IsDecimal(text, UINT32_MAX, &number)) {
        stored = DecimalText(static_cast<int64_t>(number));
        return true;
    }
    const std::u16string shown = Utf8ToUtf16(text);
    struct Alias {
        std::u16string_view name;
        std::u16string_view stored;
    };
    for (const Alias& alias :
         {Alias{u"administrator", u"1023"}, Alias{u"developer", u"1024"}, Alias{u"group", kLevelMinusOne}}) {
        if (EqualsNoCase(shown, alias.name)) {
            stored = alias.stored;
            return true;
        }
    }
    for (int id = kLevelTextFirst; id <= kLevelTextGroupLevel; ++id) {
        if (EqualsNoCase(shown, BuiltInString(id))) {
            stored = LevelTextToValue(shown, BuiltIn);
            return true;
        }
    }
    return false;
}

bool ParseAccessList(std::string_view text, std::u16string& stored) {
    LevelBoxes boxes{};
    if (text == "all") {
        boxes.fill(true);
    } else if (text != "none" && !text.empty()) {
        size_t start = 0;
        while (start <= text.size()) {
            size_t comma = text.find(',', start);
            if (comma == std::string_view::npos) comma = text.size();
            uint64_t level = 0;
            if (!IsDecimal(text.substr(start, comma - start), 16, &level) || level == 0) return false;
            boxes[level - 1] = true;
            start = comma + 1;
        }
    }
    stored = BoxesToMask(boxes);
    return true;
}

bool ParseUserChanges(const std::vector<std::pair<std::string, std::string>>& options, UserChanges& changes,
                      std::string& error) {
    return ParseChanges<CUser>(options, u"AccessLevel", "user", changes, error);
}

bool ParseGroupChanges(const std::vector<std::pair<std::string, std::string>>& options, GroupChanges& changes,
                       std::string& error) {
    return ParseChanges<CUserGroup>(options, u"DefAccLevel", "group", changes, error);
}

bool CheckStoredValue(CUser::Field field, std::u16string_view value, std::string& why) {
    return CheckStored<CUser>(field, value, why);
}

bool CheckStoredValue(CUserGroup::Field field, std::u16string_view value, std::string& why) {
    return CheckStored<CUserGroup>(field, value, why);
}

template <class Record, class Field>
void ApplyChange(Record& record, const FieldChange<Field>& change) {
    record.Set(change.first,
               change.levelsOnly ? BoxesIntoMask(record.Get(change.first), MaskToBoxes(change.second)) : change.second);
}
template void ApplyChange(CUser&, const FieldChange<CUser::Field>&);
template void ApplyChange(CUserGroup&, const FieldChange<CUserGroup::Field>&);

CUser ShownValues(const CUser& stored) {
    CUser values = stored;
    values.Set(CUser::Level,
               LevelTextToValue(LevelValueToText(stored.Get(CUser::Level), LevelForm::User, BuiltIn), BuiltIn));
    for (CUser::Field flag : {CUser::AccDisabled, CUser::CannotBeChanged, CUser::EnableAutoLogoff,
                              CUser::CannotChangePassword, CUser::MustChangePassword})
        values.Set(flag, Flag(stored.Get(flag)));
    return values;
}

CUserGroup ShownValues(const CUserGroup& stored) {
    CUserGroup values = stored;
    // A group's level is shown in the user form too.
    values.Set(CUserGroup::DefLevel,
               LevelTextToValue(LevelValueToText(stored.Get(CUserGroup::DefLevel), LevelForm::User, BuiltIn), BuiltIn));
    values.Set(CUserGroup::EnableAutoLogoff, Flag(stored.Get(CUserGroup::EnableAutoLogoff)));
    return values;
}

CUser NewUserValues() {
    CUser values = ShownValues(CRecordEditor::NewUserRecord(u"", u"", LocalTime{}));
    values.Set(CUser::TimePassword, u"");
    return values;
}

CUserGroup NewGroupValues() {
    return ShownValues(CRecordEditor::NewGroupRecord(u""));
}

bool IsCarriedField(CUser::Field field) {
    return field == CUser::LogonScript || field == CUser::LogoffScript || field == CUser::SynopticStyleSuorce;
}

bool IsCarriedField(CUserGroup::Field field) {
    return field == CUserGroup::LogonScript || field == CUserGroup::LogoffScript ||
           field == CUserGroup::SynopticStyleSuorce;
}

}  // namespace editusr
