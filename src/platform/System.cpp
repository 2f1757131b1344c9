#include "platform/System.h"

#include <langinfo.h>
#include <locale.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "platform/Text.h"

namespace editusr {

namespace {

const CSystem* g_installed = nullptr;

std::u16string DecimalPointOf(const char* localeName) {
    if (localeName == nullptr) return {};
    locale_t locale = ::newlocale(LC_NUMERIC_MASK, localeName, static_cast<locale_t>(0));
    if (locale == static_cast<locale_t>(0)) return {};
    std::u16string result = Utf8ToUtf16(::nl_langinfo_l(RADIXCHAR, locale));
    ::freelocale(locale);
    return result;
}

const char* NonEmptyEnv(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

}  // namespace

LocalTime CSystem::GetLocalTime() const {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    ::localtime_r(&now, &parts);
    return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec};
}

std::u16string CSystem::GetLocaleDecimal(bool noUserOverride) const {
    if (!noUserOverride) return DecimalPointOf("");  // LC_ALL, then LC_NUMERIC, then LANG
    // The locale itself, without the user's separate numeric setting.
    const char* base = NonEmptyEnv("LANG");
    return DecimalPointOf(base != nullptr ? base : "C");
}

std::u16string CSystem::GetModuleFileName() const {
    // The kernel's link to the program file of this process: the file that was started, whatever
    // path and working folder it was started with.
    const std::string link = "/proc/" + std::to_string(::getpid()) + "/exe";
    std::vector<char> buffer(4096);
    ssize_t length = ::readlink(link.c_str(), buffer.data(), buffer.size() - 1);
    if (length <= 0) return {};
    return Utf8ToUtf16(std::string_view(buffer.data(), static_cast<size_t>(length)));
}

ScreenSize CSystem::GetScreenSize() const {
    return {640, 480};
}

const CSystem& CSystem::Current() {
    static const CSystem real;
    return g_installed != nullptr ? *g_installed : real;
}

void CSystem::Install(const CSystem* system) {
    g_installed = system;
}

}  // namespace editusr
