#pragma once
// One user group: 12 text fields with the default security settings of its users.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace editusr {

// Field name and attribute name in the users file (empty: not an attribute), in the record's order.
// The group's Name is the text of its Name element, so it carries no attribute name.
#define EDITUSR_GROUP_FIELDS(X)                       \
    X(Name, "")                                       \
    X(Description, "Description")                     \
    X(EnableAutoLogoff, "EnableAutoLogoff")           \
    X(AutoLogoffSecsTimeout, "AutoLogoffSecsTimeout") \
    X(WebClientAutoLoggoff, "WebClientAutoLoggoff")   \
    X(DefAccLevel, "DefAccLevel")                     \
    X(DefLevel, "DefLevel")                           \
    X(ExpiringDaysPassword, "ExpiringDaysPassword")   \
    X(LogonScript, "LogonScript")                     \
    X(LogoffScript, "LogoffScript")                   \
    X(Language, "Language")                           \
    X(SynopticStyleSuorce, "SynopticStyleSuorce")

class CUserGroup {
public:
#define EDITUSR_ENUM_ENTRY(field, attribute) field,
    enum Field : size_t { EDITUSR_GROUP_FIELDS(EDITUSR_ENUM_ENTRY) FieldCount };
#undef EDITUSR_ENUM_ENTRY

    struct FieldInfo {
        Field field;
        std::u16string_view name;
        std::u16string_view attribute;
    };
    static const std::array<FieldInfo, FieldCount>& Fields();
    // The fields stored as attributes of the record's Name element, in the order the users file has them.
    static constexpr size_t AttributeCount = 11;
    static const std::array<Field, AttributeCount>& AttributeOrder();

    const std::u16string& Get(Field field) const {
        return m_fields[field];
    }
    void Set(Field field, std::u16string value) {
        m_fields[field] = std::move(value);
    }

#define EDITUSR_ACCESSORS(field, attribute) \
    std::u16string Get##field() const {     \
        return m_fields[field];             \
    }                                       \
    void Set##field(std::u16string value) { \
        m_fields[field] = std::move(value); \
    }
    EDITUSR_GROUP_FIELDS(EDITUSR_ACCESSORS)
#undef EDITUSR_ACCESSORS

private:
    std::array<std::u16string, FieldCount> m_fields;
};

}  // namespace editusr
