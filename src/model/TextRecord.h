#pragma once
// The common form of the user and the group record: a fixed set of text fields, listed once in an
// X-macro table (field name, attribute name in the users file) from which the field enumeration,
// the field table and the accessors GetX()/SetX() are generated.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace editusr {

template <class FieldEnum, size_t Count>
class CTextRecord {
public:
    struct FieldInfo {
        FieldEnum field;
        std::u16string_view name;
        std::u16string_view attribute;  // empty for a field the users file gives by nesting
    };

    const std::u16string& Get(FieldEnum field) const { return m_fields[field]; }
    void Set(FieldEnum field, std::u16string value) { m_fields[field] = std::move(value); }

protected:
    std::array<std::u16string, Count> m_fields;
};

#define EDITUSR_FIELD_ENUM_ENTRY(field, attribute) field,
#define EDITUSR_FIELD_INFO_ENTRY(field, attribute) FieldInfo{field, u## #field, u"" attribute},
#define EDITUSR_FIELD_ACCESSORS(field, attribute) \
    std::u16string Get##field() const {           \
        return m_fields[field];                   \
    }                                             \
    void Set##field(std::u16string value) {       \
        m_fields[field] = std::move(value);       \
    }

}  // namespace editusr
