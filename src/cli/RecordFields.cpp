/*
 * Turns option texts for user and group fields into stored values, and later lays those values on
 * a record or an editing form. ParseUserChanges and ParseGroupChanges share one template that
 * looks each option up in the record's field table, refuses the kinds set elsewhere, converts the
 * value by kind and appends a change to a list. ApplyChange then takes one change at a time, so
 * the order of the list decides the result when two changes touch one field. CheckStoredValue is a
 * separate path for values that claim to be in stored form already, and is stricter about levels
 * than the option path.
 */
#include "cli/RecordFields.h"

#include <array>
#include <charconv>
#include <cstdint>

#include "platform/TerminalText.h"
#include "platform/Text.h"
#include "resources/StringTable.h"
#include "usersfile/Levels.h"

namespace editusr {

namespace {

// Digits only, over the whole text: from_chars takes no blank or plus sign, nor a minus for an
// unsigned number, and stopping early as in "12x" fails the end test. A number too big for 64 bits
// comes back as an error rather than wrapped. Leading zeros pass, and *value is written only on
// success.
bool IsDecimal(std::string_view text, uint64_t limit, uint64_t* value = nullptr) {
    uint64_t number = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || number > limit) return false;
    if (value) *value = number;
    return true;
}

// Why a field of the kind is not set by a field option; null for the kinds that are.
const char* RefusalOf(FieldKind kind) {
    switch (kind) {
        case FieldKind::Name:
            return "names are changed with rename";
        case FieldKind::Group:
            return "the group is given with --group";
        case FieldKind::Secret:
            return "passwords are never given on the command line: use --password-stdin or --numeric-password-stdin";
        case FieldKind::Time:
            return "TimePassword is set when the password changes";
        default:
            return nullptr;
    }
}

// Reads the value of a field of the kind into its stored form; false with why it cannot be, as
// "takes ..., not 'value'" to follow the field's name. Text is valid UTF-8.
bool ReadValue(FieldKind kind, const std::string& value, std::u16string& stored, std::string& why) {
    stored = Utf8ToUtf16(value);
    switch (kind) {
        case FieldKind::Flag:
            // Case counts here: "True" is refused, so the text kept in stored is exactly one of
            // the two forms CheckStored accepts.
            if (value == "true" || value == "false") return true;
            why = "takes true or false";
            break;
        case FieldKind::Number:
            // An empty value is accepted and empties the field. A number is stored as typed, so
            // "007" stays "007".
            if (value.empty() || IsDecimal(value, UINT32_MAX)) return true;
            why = "takes a whole number";
            break;
        case FieldKind::Level:
            // Unlike the other kinds, a level replaces the typed text in stored: "developer"
            // becomes "1024".
            if (ParseLevel(value, stored)) return true;
            why = "takes a level number (0-8, 1023, 1024, -1) or name";
            break;
        case FieldKind::Mask:
            // Empty is refused here, unlike for a number; clearing the levels takes --access none.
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
bool ParseChanges(const std::vector<std::pair<std::string, std::string>>& options, const char* kind, Changes& changes,
                  std::string& error) {
    // On failure the list keeps the changes read before the bad option, so a caller may use it
    // only when the result is true.
    changes.clear();
    for (const auto& [option, value] : options) {
        if (option == "access") {
            std::u16string mask;
            if (!ParseAccessList(value, mask)) {
                error = "--access takes access levels 1 to 16 separated by commas, none or all, not '" + value + "'";
                return false;
            }
            // The mask goes to the fields found by kind, not by name, so the option needs no
            // knowledge of what a record calls its mask field.
            for (const auto& info : Record::Fields())
                if (info.kind == FieldKind::Mask) changes.push_back({info.field, mask, /*levelsOnly=*/true});
            continue;
        }
        const std::u16string name = Utf8ToUtf16(option);
        const auto* found = static_cast<const typename Record::FieldInfo*>(nullptr);
        // Field names are compared exactly, case included.
        for (const auto& info : Record::Fields())
            if (info.name == name) found = &info;
        if (found == nullptr) {
            error = "a " + std::string(kind) + " has no field " + option + "; the fields are:";
            for (const auto& info : Record::Fields())
                if (RefusalOf(info.kind) == nullptr) error += " " + Utf16ToUtf8(info.name);
            return false;
        }
        if (const char* why = RefusalOf(found->kind)) {
            error = "--" + option + ": " + why;
            return false;
        }
        std::u16string stored;
        std::string why;
        if (!ReadValue(found->kind, value, stored, why)) {
            error = "--" + option + " " + why;
            return false;
        }
        // A field given twice gets two entries; applied in order, the later one wins. An --access
        // after a full mask changes only the level bits of that mask.
        changes.push_back({found->field, std::move(stored)});
    }
    return true;
}

// Whether a value of a source is one the record may hold as stored; why not, after the field's name.
template <class Record>
bool CheckStored(typename Record::Field field, std::u16string_view value, std::string& why) {
    const FieldKind kind = KindOf(field);
    // Text, names, passwords and TimePassword are taken as they are; a file made elsewhere may leave
    // any field of another kind out, which reads as empty.
    if (kind != FieldKind::Flag && kind != FieldKind::Number && kind != FieldKind::Level && kind != FieldKind::Mask)
        return true;
    if (value.empty()) return true;
    // The values of these fields are ASCII; any other character makes the value no valid one.
    std::string text;
    // A plain cast would drop the high byte: U+0131 would turn into '1' and pass as a number. The
    // byte 0x80 is no digit, so such a value fails instead.
    for (char16_t c : value) text += c < 0x80 ? static_cast<char>(c) : '\x80';
    std::u16string stored;
    // The reason is filled in before the result is known, so why means something only when false
    // is returned.
    bool valid = false;
    switch (kind) {
        case FieldKind::Flag:
            valid = value == u"true" || value == u"false";
            why = "takes true or false";
            break;
        case FieldKind::Number:
            valid = IsDecimal(text, UINT32_MAX);
            why = "takes a whole number";
            break;
        // Comparing with the parsed form also refuses leading zeros: "01023" parses to "1023",
        // which is another text.
        case FieldKind::Level:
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

// Leaves out the kinds RefusalOf names, the same test ParseChanges makes, so the help offers no
// field that parsing would refuse. The value words are string literals, so the pointers outlive
// the list.
template <class Record>
std::vector<FieldOption> FieldOptionsOf() {
    std::vector<FieldOption> options;
    for (const auto& info : Record::Fields()) {
        const FieldKind kind = info.kind;
        if (RefusalOf(kind) != nullptr) continue;
        const char* value = kind == FieldKind::Flag     ? "true|false"
                            : kind == FieldKind::Number ? "N"
                            : kind == FieldKind::Level  ? "LEVEL"
                            : kind == FieldKind::Mask   ? "MASK"
                                                        : "TEXT";
        options.push_back({Utf16ToUtf8(info.name), value});
    }
    return options;
}

}  // namespace

std::u16string BuiltInText(int id) {
    return std::u16string(BuiltInString(id));
}

std::vector<FieldOption> UserFieldOptions() {
    return FieldOptionsOf<CUser>();
}

std::vector<FieldOption> GroupFieldOptions() {
    return FieldOptionsOf<CUserGroup>();
}

// Tries -1, then a number, then the short names, then the built-in choice texts; the first match
// wins. A number is written anew, so "007" is stored as "7". When nothing matches, stored is left
// as it was.
bool ParseLevel(std::string_view text, std::u16string& stored) {
    // Needs its own test, since IsDecimal takes no minus sign.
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
    // Both ends are included, which relies on the ids of the level texts being consecutive.
    // BuiltInText is passed on so that the value is looked up among the same texts just compared.
    for (int id = kLevelTextFirst; id <= kLevelTextGroupLevel; ++id) {
        if (EqualsNoCase(shown, BuiltInString(id))) {
            stored = LevelTextToValue(shown, BuiltInText);
            return true;
        }
    }
    return false;
}

// "all" and "none" count only as the whole text: "1,all" is refused. Empty text gives the same
// mask as "none", and stored is written only once the whole list has been read.
bool ParseAccessList(std::string_view text, std::u16string& stored) {
    LevelBoxes boxes{};
    if (text == "all") {
        boxes.fill(true);
    } else if (text != "none" && !text.empty()) {
        size_t start = 0;
        // The test is <= so that a trailing comma is caught: for "1," the second round starts at
        // 2, the size, reads an empty piece and fails. For "3,16" boxes 2 and 15 are set, then
        // start is 5 and the loop ends.
        while (start <= text.size()) {
            size_t comma = text.find(',', start);
            if (comma == std::string_view::npos) comma = text.size();
            uint64_t level = 0;
            // Zero must be refused before level - 1 is used as an index, where it would wrap; the
            // limit of 16 keeps the index at 15 or below. Repeating a level does no harm.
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
    return ParseChanges<CUser>(options, "user", changes, error);
}

bool ParseGroupChanges(const std::vector<std::pair<std::string, std::string>>& options, GroupChanges& changes,
                       std::string& error) {
    return ParseChanges<CUserGroup>(options, "group", changes, error);
}

bool CheckStoredValue(CUser::Field field, std::u16string_view value, std::string& why) {
    return CheckStored<CUser>(field, value, why);
}

bool CheckStoredValue(CUserGroup::Field field, std::u16string_view value, std::string& why) {
    return CheckStored<CUserGroup>(field, value, why);
}

namespace {

// A levels-only change depends on the value present when it is applied, not when it was parsed;
// any other change ignores the current value.
std::u16string ChangedValue(std::u16string_view current, const std::u16string& value, bool levelsOnly) {
    return levelsOnly ? BoxesIntoMask(current, MaskToBoxes(value)) : value;
}

template <class Target, class Field>
void ApplyTo(Target& target, const FieldChange<Field>& change) {
    target.Set(change.first, ChangedValue(target.Get(change.first), change.second, change.levelsOnly));
}

}  // namespace

void ApplyChange(CUser& user, const FieldChange<CUser::Field>& change) {
    ApplyTo(user, change);
}

void ApplyChange(CUserGroup& group, const FieldChange<CUserGroup::Field>& change) {
    ApplyTo(group, change);
}

// A form hands out its value by reference, so it is changed in place rather than through Get and
// Set. ChangedValue builds a new string before the assignment, so it may read the very text being
// replaced.
void ApplyChange(CRecordForm<CUser>& form, const FieldChange<CUser::Field>& change) {
    std::u16string& value = form.Value(change.first);
    value = ChangedValue(value, change.second, change.levelsOnly);
}

void ApplyChange(CRecordForm<CUserGroup>& form, const FieldChange<CUserGroup::Field>& change) {
    std::u16string& value = form.Value(change.first);
    value = ChangedValue(value, change.second, change.levelsOnly);
}

}  // namespace editusr
