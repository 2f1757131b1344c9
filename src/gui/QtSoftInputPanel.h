#pragma once
// The soft input panel through Qt's input method; on a platform without one, nothing happens.

#include <QLocale>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gui/SoftInputPanelService.h"

namespace editusr {

class CQtSoftInputPanel : public CSoftInputPanelService {
public:
    CQtSoftInputPanel();
    void Show(bool on) override;
    QRect ScreenRect() const override;
};

// The locale of a language extension: an ISO 639-2 code (ITA, DEU, FRA, ENG) or one of the abbreviations
// Windows gives languages (ENU, ESP, PTB, ...); letter case does not count. Nothing for an unknown one.
std::optional<QLocale> LanguageLocale(std::u16string_view language);

// Of the project's languages, the system's language if the project has it, else the first one known.
std::optional<QLocale> PanelLocale(const std::vector<std::u16string>& languages, const QLocale& system);

// Qt's virtual keyboard takes the language of its keys from the default locale when the application object
// starts it. Called before that, with the project's languages (the extensions of its language files), it
// makes the keys those of the project's language; only when the virtual keyboard is asked for
// (QT_IM_MODULE=qtvirtualkeyboard), as nothing else is to change.
void SetPanelLanguage(const std::vector<std::u16string>& languages);

}  // namespace editusr
