#include "gui/QtProfile.h"

#include <QSettings>
#include <memory>

#include "gui/QtText.h"

namespace editusr {

int CQtProfile::GetProfileInt(std::u16string_view section, std::u16string_view entry, int defaultValue) const {
    std::unique_ptr<QSettings> settings =
        m_iniFile.isEmpty() ? std::make_unique<QSettings>(QStringLiteral("DelvoEditUser"), QStringLiteral("EditUsr"))
                            : std::make_unique<QSettings>(m_iniFile, QSettings::IniFormat);
    QString key = ToQString(section) + QLatin1Char('/') + ToQString(entry);
    QVariant value = settings->value(key);
    // QSettings keeps the group "General" of an INI file as top-level keys; a hand-written
    // [General] section is read there.
    if (!value.isValid() && ToQString(section).compare(QLatin1String("General"), Qt::CaseInsensitive) == 0) {
        value = settings->value(ToQString(entry));
    }
    if (!value.isValid()) return defaultValue;
    bool ok = false;
    int number = value.toString().trimmed().toInt(&ok);
    return ok ? number : defaultValue;
}

}  // namespace editusr
