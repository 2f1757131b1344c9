/*
 * Drives Qt's input method as the on-screen keyboard and passes its changes on to the listeners of
 * the base service. The input method's signals lead to NotifyChanged, after which a listener can
 * ask ScreenRect for the panel's new place. Separately, SetPanelLanguage sets the default locale
 * that PanelLocale picks, with LanguageLocale resolving each language code.
 */
#include "gui/QtSoftInputPanel.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QScreen>
#include <QWindow>
#include <array>
#include <utility>

namespace editusr {

CQtSoftInputPanel::CQtSoftInputPanel() {
    // The signals are connected only here, so the object has to be constructed after the
    // QGuiApplication to hear of any change.
    if (qGuiApp == nullptr) return;
    if (QInputMethod* method = QGuiApplication::inputMethod()) {
        QObject::connect(method, &QInputMethod::visibleChanged, method, [] { NotifyChanged(); });
        QObject::connect(method, &QInputMethod::keyboardRectangleChanged, method, [] { NotifyChanged(); });
    }
}

void CQtSoftInputPanel::Show(bool on) {
    QInputMethod* method = QGuiApplication::inputMethod();
    if (method == nullptr) return;
    if (on) {
        method->show();
    } else {
        method->hide();
    }
}

QRect CQtSoftInputPanel::ScreenRect() const {
    const QInputMethod* method = QGuiApplication::inputMethod();
    if (method == nullptr || !method->isVisible()) return {};
    // The panel lies along the bottom of the screen, as wide as the screen. Only its height is taken from
    // Qt: the place Qt gives follows the window being moved for it, one move late.
    const int height = qRound(method->keyboardRectangle().height());
    if (height <= 0) return {};
    const QWindow* window = QGuiApplication::focusWindow();
    const QScreen* screen = window != nullptr ? window->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) return {};
    const QRect area = screen->geometry();
    // QRect::bottom() is the last row inside, hence the + 1: on a 1920 x 1080 screen at 0,0 a
    // panel 300 high starts at 1079 + 1 - 300 = 780.
    return QRect(area.left(), area.bottom() + 1 - height, area.width(), height);
}

std::optional<QLocale> LanguageLocale(std::u16string_view language) {
    if (language.size() != 3) return std::nullopt;
    QString code = QString::fromUtf16(language.data(), static_cast<qsizetype>(language.size())).toUpper();
    // Windows' abbreviations that are no ISO code, or that name a country's variant.
    static const std::array<std::pair<const char*, const char*>, 11> kWindowsNames{{
        {"ENG", "en_GB"}, {"ENU", "en_US"}, {"ESP", "es_ES"}, {"ESN", "es_ES"}, {"PTB", "pt_BR"}, {"PTG", "pt_PT"},
        {"SVE", "sv_SE"}, {"CHS", "zh_CN"}, {"CHT", "zh_TW"}, {"PLK", "pl_PL"}, {"CSY", "cs_CZ"},
    }};
    // The table goes before the ISO lookup, so that ENG gives British English and not just the
    // language with its default country.
    for (const auto& [name, locale] : kWindowsNames)
        if (code == QLatin1String(name)) return QLocale(QLatin1String(locale));
    const QLocale::Language known = QLocale::codeToLanguage(code.toLower(), QLocale::ISO639Part2);
    if (known == QLocale::AnyLanguage || known == QLocale::C) return std::nullopt;
    return QLocale(known);
}

std::optional<QLocale> PanelLocale(const std::vector<std::u16string>& languages, const QLocale& system) {
    std::optional<QLocale> first;
    for (const std::u16string& language : languages) {
        const std::optional<QLocale> locale = LanguageLocale(language);
        if (!locale) continue;
        // Only the language is compared: with ENG in the project and an en_US system, en_GB is
        // returned. With DEU and ITA, an Italian system gets ITA, a French one DEU.
        if (locale->language() == system.language()) return locale;
        if (!first) first = locale;
    }
    return first;
}

void SetPanelLanguage(const std::vector<std::u16string>& languages) {
    if (qgetenv("QT_IM_MODULE") != "qtvirtualkeyboard") return;
    if (const std::optional<QLocale> locale = PanelLocale(languages, QLocale::system())) QLocale::setDefault(*locale);
}

}  // namespace editusr
