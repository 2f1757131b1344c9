#pragma once
// The common form of the user and the group record: a fixed set of text fields, listed once in an
// X-macro table (field name, attribute name in the users file, kind, value of a new record) from which
// the field enumeration, the field table and the accessors GetX()/SetX() are generated.
//
// The values are packed one after another in one string, with the end of each value kept beside it:
// a record costs one allocation however many of its fields are set, which keeps a file of a hundred
// thousand users small in memory and quick to load.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace editusr {

// What a field holds, which says how it is edited, checked and shown.
enum class FieldKind {
    Name,     // the record's name, its key
    Group,    // the name of the user's group
    Text,     // free text
    Flag,     // "true" or "false"; only exactly "true" is set
    Number,   // a whole number
    Level,    // a user level: a number, 4294967295 for the group's level
    Mask,     // an access-level mask: access levels 1 to 16 are bits 16 to 31
    Secret,   // a password, never shown unasked
    Carried,  // text the editor window has no control for: an edit keeps it as stored
    Time,     // the time of the last password change, set by the edits
};

template <class FieldEnum, size_t Count>
class CTextRecord {
public:
    struct FieldInfo {
        FieldEnum field;
        std::u16string_view name;
        std::u16string_view attribute;  // empty for a field the users file gives by nesting
        FieldKind kind;
        std::u16string_view newValue;  // the value of a new record (a new user's TimePassword is the time)
    };

    CTextRecord() = default;
    CTextRecord(const CTextRecord&) = default;
    CTextRecord& operator=(const CTextRecord&) = default;
    // A moved-from record is left with every field empty.
    CTextRecord(CTextRecord&& other) noexcept : m_text(std::move(other.m_text)), m_ends(other.m_ends) { other.Clear(); }
    CTextRecord& operator=(CTextRecord&& other) noexcept {
        if (this != &other) {
            m_text = std::move(other.m_text);
            m_ends = other.m_ends;
            other.Clear();
        }
        return *this;
    }

    // Records with the same values are packed alike.
    bool operator==(const CTextRecord& other) const { return m_ends == other.m_ends && m_text == other.m_text; }

    // The value of the field; valid until the record next changes.
    std::u16string_view Get(FieldEnum field) const {
        const uint32_t begin = Begin(field);
        return std::u16string_view(m_text.data() + begin, m_ends[field] - begin);
    }

    // The value may be a view of this record.
    void Set(FieldEnum field, std::u16string_view value) {
        const uint32_t begin = Begin(field);
        const uint32_t oldLength = m_ends[field] - begin;
        m_text.replace(begin, oldLength, value.data(), value.size());
        const uint32_t newLength = static_cast<uint32_t>(value.size());
        for (size_t f = field; f < Count; ++f) m_ends[f] = m_ends[f] - oldLength + newLength;
    }

    // Sets every field at once; the values must not view this record.
    void Assign(const std::array<std::u16string_view, Count>& values) {
        size_t length = 0;
        for (std::u16string_view value : values) length += value.size();
        m_text.resize(length);  // then each value is copied to its place, with no step to grow the text
        uint32_t end = 0;
        for (size_t f = 0; f < Count; ++f) {
            std::copy(values[f].begin(), values[f].end(), m_text.data() + end);
            end += static_cast<uint32_t>(values[f].size());
            m_ends[f] = end;
        }
    }

private:
    void Clear() {
        m_text.clear();
        m_ends.fill(0);
    }
    uint32_t Begin(FieldEnum field) const { return field == 0 ? 0 : m_ends[field - 1]; }

    std::u16string m_text;                 // the values in field order
    std::array<uint32_t, Count> m_ends{};  // where each value ends in m_text
};

// How many fields have a place among the attributes (a place of 0 or more).
template <size_t Count>
constexpr size_t PlacedCount(const std::array<int, Count>& places) {
    return static_cast<size_t>(std::count_if(places.begin(), places.end(), [](int place) { return place >= 0; }));
}

// The fields that have a place among the attributes, in the order of their places.
template <class Field, size_t Attributes, size_t Count>
std::array<Field, Attributes> OrderOfPlaces(const std::array<int, Count>& places) {
    std::array<Field, Attributes> order{};
    for (size_t field = 0; field < Count; ++field)
        if (places[field] >= 0) order.at(static_cast<size_t>(places[field])) = static_cast<Field>(field);
    return order;
}

#define EDITUSR_FIELD_ENUM_ENTRY(field, attribute, kind, newValue, place) field,
#define EDITUSR_FIELD_PLACE_ENTRY(field, attribute, kind, newValue, place) place,
#define EDITUSR_FIELD_INFO_ENTRY(field, attribute, kind, newValue, place) \
    FieldInfo{field, u## #field, u"" attribute, FieldKind::kind, u"" newValue},
#define EDITUSR_FIELD_ACCESSORS(field, attribute, kind, newValue, place) \
    std::u16string Get##field() const {                                  \
        return std::u16string(Get(field));                               \
    }                                                                    \
    void Set##field(std::u16string_view value) {                         \
        Set(field, value);                                               \
    }

}  // namespace editusr
