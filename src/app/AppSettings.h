#pragma once
// The settings of the editor application that every part of it reads: keypad, soft input panel,
// encryption of saved files, the audit journal, decimal separator and screen.

#include <cstdint>
#include <string>

#include "usersfile/AuditedSave.h"
#include "usersfile/PasswordPolicy.h"
#include "usersfile/RuntimeUsersProject.h"

namespace editusr {

enum class ScreenClass { Normal, Small };

struct CAppSettings {
    std::u16string m_keypadFontName = u"MS Sans Serif";
    int32_t m_keypadFontSize = 14;
    bool m_showSoftInputPanel = true;
    bool m_wideKeypad = false;
    bool m_saveEncrypted = false;
    char16_t m_decimalSeparator = u'.';
    int32_t m_screenWidth = 0;
    int32_t m_screenHeight = 0;
    CRuntimeUsersProject m_project;
    // The password policy: --policy FILE, else the file the profile names, else the profile's own
    // [PasswordPolicy] section; none = the -p minimum alone.
    CPasswordPolicy m_passwordPolicy;
    // How saves keep the audit journal of a users file that has one (the profile may turn it off).
    CAuditSettings m_audit{true, std::nullopt, "editusr", "", "window", ""};

    // The locale's decimal separator, then the locale's own default, then '.'.
    void ReadRegionalSettings();
    ScreenClass GetScreenClass() const;
    // Reads the keypad font, the soft input panel and the wide keypad from the terminal settings file.
    // True when the file was read and closed without error; a missing setting keeps its default.
    bool ReadTerminalSettings(const std::u16string& path);
    // Opens the project's users file again with the stored checking values.
    void ReloadProject() { m_project.Reopen(); }
};

// The terminal settings file: "VarnoluxCE.ini" in the program's folder.
std::u16string TerminalSettingsPath();

// Small: narrower than 500 and lower than 300 pixels, both.
ScreenClass ScreenClassOf(int32_t width, int32_t height);

// The folder of the program file, ending with its separator.
std::u16string GetModuleDirectory();
std::u16string ModuleDirectoryOf(std::u16string_view programPath);

// Dialog template of the main window and keypad font size on each screen class.
constexpr int kMainTemplateNormal = 102;
constexpr int kMainTemplateSmall = 1002;
constexpr int32_t kSmallScreenKeypadFontSize = 8;

}  // namespace editusr
