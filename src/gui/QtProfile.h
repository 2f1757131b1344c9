#pragma once
// The profile in QSettings: organisation "DelvoEditUser", application "EditUsr", key "<section>/<entry>"
// (in the settings file, AlphaNumericPadFontSize under [General]).

#include <QString>

#include "gui/ProfileService.h"

namespace editusr {

class CQtProfile : public CProfileService {
public:
    // The user's settings of the program.
    CQtProfile() = default;
    // The settings in one INI file.
    explicit CQtProfile(QString iniFile) : m_iniFile(std::move(iniFile)) {}

    int GetProfileInt(std::u16string_view section, std::u16string_view entry, int defaultValue) const override;

private:
    QString m_iniFile;
};

}  // namespace editusr
