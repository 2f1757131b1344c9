#include "app/AppSettings.h"

#include "platform/System.h"

namespace editusr {

void CAppSettings::ReadRegionalSettings() {
    const CSystem& system = CSystem::Current();
    std::u16string separator = system.GetLocaleDecimal(false);
    if (separator.empty()) separator = system.GetLocaleDecimal(true);
    m_decimalSeparator = separator.empty() ? u'.' : separator[0];
}

ScreenClass CAppSettings::GetScreenClass() const {
    return ScreenClassOf(m_screenWidth, m_screenHeight);
}

ScreenClass ScreenClassOf(int32_t width, int32_t height) {
    return width < 500 && height < 300 ? ScreenClass::Small : ScreenClass::Normal;
}

std::u16string ModuleDirectoryOf(std::u16string_view programPath) {
    // Everything up to the last separator; a dot in a folder name does not count.
    size_t separator = programPath.find_last_of(u'\\');
    if (separator == std::u16string_view::npos) separator = programPath.find_last_of(u'/');
    if (separator == std::u16string_view::npos) return {};
    return std::u16string(programPath.substr(0, separator + 1));
}

std::u16string GetModuleDirectory() {
    return ModuleDirectoryOf(CSystem::Current().GetModuleFileName());
}

}  // namespace editusr
