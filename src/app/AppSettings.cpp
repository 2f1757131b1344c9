/*
 * Works out the settings that come from the surroundings: the decimal separator and program folder
 * from CSystem, the keypad options from an XML file. A source that gives nothing leaves a usable
 * default.
 */
#include "app/AppSettings.h"

#include "platform/System.h"
#include "resources/ResourceIds.h"
#include "resources/StringTable.h"
#include "xml/XmlArchive.h"

namespace editusr {

void CAppSettings::ReadRegionalSettings() {
    const CSystem& system = CSystem::Current();
    std::u16string separator = system.GetLocaleDecimal(false);
    if (separator.empty()) separator = system.GetLocaleDecimal(true);
    m_decimalSeparator = separator.empty() ? u'.' : separator[0];
}

bool CAppSettings::ReadTerminalSettings(const std::u16string& path) {
    CXmlArchive archive(CXmlArchive::kReadSettings);
    if (!archive.OpenArchive(path, false)) return false;
    // A file without General still counts as read if it closes without error; the settings stay as
    // they were.
    if (!archive.FindElement(u"General")) return archive.CloseArchive();
    archive.EnterElement();
    // Each lookup goes on after the element the previous successful one found.
    archive.ReadString(u"AlphaNumericPadFont", m_keypadFontName);
    int32_t showSip = m_showSoftInputPanel ? 1 : 0;
    // Any positive number means on; 0 and negative numbers mean off.
    if (archive.ReadInt(u"ShowSIP", showSip)) m_showSoftInputPanel = showSip > 0;
    if (archive.FindElement(u"AlphanumericPad")) {
        archive.EnterElement();
        int32_t wide = m_wideKeypad ? 1 : 0;
        if (archive.ReadInt(u"Wide", wide)) m_wideKeypad = wide > 0;
    }
    return archive.CloseArchive();
}

std::u16string TerminalSettingsPath() {
    // The folder already ends with its separator, so the name is simply appended.
    return GetModuleDirectory() + std::u16string(BuiltInString(IDS_TERMINAL_SETTINGS_FILE));
}

ScreenClass CAppSettings::GetScreenClass() const {
    return ScreenClassOf(m_screenWidth, m_screenHeight);
}

ScreenClass ScreenClassOf(int32_t width, int32_t height) {
    // 480 x 272 is Small, 480 x 640 is Normal. A screen size still at 0 x 0 counts as Small.
    return width < 500 && height < 300 ? ScreenClass::Small : ScreenClass::Normal;
}

std::u16string ModuleDirectoryOf(std::u16string_view programPath) {
    // Everything up to the last separator; a dot in a folder name does not count.
    size_t separator = programPath.find_last_of(u'\\');
    // The slash is tried only when the path has no backslash: "/opt/plant.v2/editor" gives
    // "/opt/plant.v2/".
    if (separator == std::u16string_view::npos) separator = programPath.find_last_of(u'/');
    if (separator == std::u16string_view::npos) return {};
    return std::u16string(programPath.substr(0, separator + 1));
}

std::u16string GetModuleDirectory() {
    return ModuleDirectoryOf(CSystem::Current().GetModuleFileName());
}

}  // namespace editusr
