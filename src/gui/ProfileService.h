#pragma once
// The application profile: integers stored by section and entry name, read with a default.

#include <string_view>

namespace editusr {

class CProfileService {
public:
    virtual ~CProfileService() = default;

    // The stored integer, or defaultValue when there is none or it is not a number.
    virtual int GetProfileInt(std::u16string_view section, std::u16string_view entry, int defaultValue) const = 0;

    // The service in use: the installed one, else the settings of organisation "DelvoEditUser".
    // The caller keeps ownership.
    static const CProfileService& Current();
    static void Install(const CProfileService* service);
};

}  // namespace editusr
