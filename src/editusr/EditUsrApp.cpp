/*
 * Starts the editor: it picks the source of the screen size, reads the settings, policy and keys,
 * opens the project and creates the main window. InstallPlatformServices has to come before
 * InitInstance, which asks the current system for the screen size. Failures to read a policy or
 * key are shown where they occur, and InitInstance decides whether the start goes on: a bad
 * password policy ends it, a bad site key only leaves the project unopened. The app object holds
 * the settings and services the window works on, so it must outlive the window.
 */
#include "editusr/EditUsrApp.h"

#include <QFileInfo>
#include <QSettings>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <array>
#include <new>
#include <string_view>

#include "app/CommandLine.h"
#include "editor/LanguageNames.h"
#include "gui/FixedScreenSystem.h"
#include "gui/MessageBoxService.h"
#include "gui/ProfileService.h"
#include "gui/QtScreenSystem.h"
#include "gui/QtText.h"
#include "platform/MessageService.h"
#include "platform/System.h"
#include "platform/Text.h"
#include "usersfile/AuditedSave.h"

namespace editusr {

namespace {

constexpr int kDefaultKeypadFontSize = 14;

// Qt's own options that take the next argument as their value.
bool IsQtOptionWithValue(std::string_view argument) {
    static constexpr std::array<std::string_view, 12> kOptions{
        "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "qwindowicon",
        "qwindowtitle", "session", "display", "geometry", "style", "stylesheet"};
    // One dash of two is dropped first, so -style and --style both match, while --policy does not
    // and stays an argument of the program.
    if (argument.starts_with("--")) argument.remove_prefix(1);
    if (!argument.starts_with("-")) return false;
    argument.remove_prefix(1);
    for (std::string_view option : kOptions)
        if (argument == option) return true;
    return false;
}

}  // namespace

CEditUsrApp::CEditUsrApp() = default;

CEditUsrApp::~CEditUsrApp() {
    // The window was built over m_settings, so it goes before the members do. The QPointer is null
    // when the window is already gone, and deleting null does nothing.
    delete m_mainWindow.data();
    // Only this object's own service is taken out; another one installed in the meantime stays.
    if (&CMessageService::Current() == &m_messages) CMessageService::Install(nullptr);
    if (&CFileKey::Current() == &m_siteKey) CFileKey::Install(nullptr);
}

std::vector<std::u16string> CEditUsrApp::ProjectLanguages(const std::vector<std::string>& arguments) {
    std::vector<std::string> own;
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (IsQtOptionWithValue(arguments[i])) {
            // Skips the option's value as well: "-platform offscreen Plant" leaves only "Plant".
            // When the option is the last argument, the loop simply ends.
            ++i;
        } else {
            own.push_back(arguments[i]);
        }
    }
    const CCommandLine commandLine = ParseArguments(own);
    if (commandLine.m_projectPath.empty()) return {};
    return FindLanguageNames(CRuntimeUsersProject::UsersFilePathOf(commandLine.m_projectPath));
}

void CEditUsrApp::InstallPlatformServices() {
    if (const char* screen = std::getenv("EDITUSR_SCREEN")) {
        int width = 0, height = 0;
        // Both numbers must be read and be positive: "800x480" is taken, while "800" or "800x0"
        // falls through to Qt's screen.
        if (std::sscanf(screen, "%dx%d", &width, &height) == 2 && width > 0 && height > 0) {
            // Static, because the installed pointer is used long after this function has returned.
            static CFixedScreenSystem fixed(width, height);
            CSystem::Install(&fixed);
            return;
        }
    }
    CQtScreenSystem::InstallForApplication();
}

std::u16string CEditUsrApp::ProfileFileKeyPath() {
    QSettings settings(QStringLiteral("DelvoEditUser"), QStringLiteral("EditUsr"));
    QVariant value = settings.value(QStringLiteral("General/FileKeyPath"));
    // A hand-written [General] section of the settings file holds top-level keys.
    if (!value.isValid()) value = settings.value(QStringLiteral("FileKeyPath"));
    return FromQString(value.toString());
}

bool CEditUsrApp::LoadPasswordPolicy(const std::u16string& file, int32_t minPasswordLength) {
    CPasswordPolicy& policy = m_settings.m_passwordPolicy;
    policy.SetMinimumLength(minPasswordLength);
    QSettings settings(QStringLiteral("DelvoEditUser"), QStringLiteral("EditUsr"));
    QVariant named = settings.value(QStringLiteral("General/PasswordPolicyFile"));
    if (!named.isValid()) named = settings.value(QStringLiteral("PasswordPolicyFile"));
    std::string error;
    // Stays true when no policy file is named and the settings file does not exist. A named file
    // that cannot be read is an error and is not replaced by the next source.
    bool read = true;
    if (!file.empty()) {
        read = policy.ReadFile(NativePath(file), error);
    } else if (!named.toString().isEmpty()) {
        read = policy.ReadFile(NativePath(FromQString(named.toString())), error);
    } else if (QFileInfo::exists(settings.fileName())) {
        read = policy.ReadFile(NativePath(FromQString(settings.fileName())), error, /*required=*/false);
    }
    if (!read) AfxMessageBox(Utf8ToUtf16(error), MessageIcon::Error);
    return read;
}

bool CEditUsrApp::ReadAuditSettings() {
    CAuditSettings& audit = m_settings.m_audit;
    // A missing entry counts as 1, so journals are kept unless a site turns them off.
    audit.enabled = CProfileService::Current().GetProfileInt(u"General", u"AuditJournal", 1) != 0;
    audit.version = EDITUSR_VERSION;
    QSettings settings(QStringLiteral("DelvoEditUser"), QStringLiteral("EditUsr"));
    QVariant value = settings.value(QStringLiteral("General/AuditKeyPath"));
    if (!value.isValid()) value = settings.value(QStringLiteral("AuditKeyPath"));
    std::u16string path = FromQString(value.toString());
    if (path.empty()) path = ProfileFileKeyPath();
    // With no key named anywhere the journal's key is left as it was, which is no error.
    if (path.empty()) return true;
    std::string key;
    const int error = ReadWholeFile(NativePath(path), key);
    // An empty file is refused like an unreadable one; error is 0 then, which picks the other
    // ending of the message.
    if (error != 0 || key.empty()) {
        AfxMessageBox(u"The key of the audit journal '" + path + u"' cannot be read" +
                          (error != 0 ? u" (" + Utf8ToUtf16(std::strerror(error)) + u")." : u": it is empty."),
                      MessageIcon::Error);
        return false;
    }
    audit.key = std::move(key);
    return true;
}

bool CEditUsrApp::InstallSiteKey() {
    const std::u16string path = ProfileFileKeyPath();
    // No named key is a normal start: the default key stays in place and the project is opened.
    if (path.empty()) return true;
    std::u16string message;
    if (!m_siteKey.LoadFile(path, &message)) {
        AfxMessageBox(message, MessageIcon::Error);
        return false;
    }
    // From here on the current key is m_siteKey itself, not a copy, until the destructor takes it
    // out.
    CFileKey::Install(&m_siteKey);
    return true;
}

bool CEditUsrApp::InitInstance(const std::vector<std::string>& arguments) {
    // The core's messages appear in message boxes.
    CMessageService::Install(&m_messages);

    m_settings.ReadRegionalSettings();

    const CCommandLine commandLine = ParseArguments(arguments);
    m_settings.m_saveEncrypted = commandLine.m_saveEncrypted;
    m_settings.m_project.m_saveEncrypted = commandLine.m_saveEncrypted;

    // A missing or unreadable settings file leaves the defaults.
    m_settings.ReadTerminalSettings(TerminalSettingsPath());

    m_settings.m_keypadFontSize =
        CProfileService::Current().GetProfileInt(u"General", u"AlphaNumericPadFontSize", kDefaultKeypadFontSize);
    // The answer is not used: a bad audit key has been shown by now, and the start goes on without
    // it.
    ReadAuditSettings();

    // Passwords are never taken unchecked: a policy that cannot be read ends the start, its error shown.
    if (!LoadPasswordPolicy(commandLine.m_policyFile, commandLine.m_minPasswordLength)) return false;

    const ScreenSize screen = CSystem::Current().GetScreenSize();
    m_settings.m_screenWidth = screen.width;
    m_settings.m_screenHeight = screen.height;
    if (m_settings.GetScreenClass() == ScreenClass::Small) {
        // Replaces the size just read from the profile, so the profile entry has no effect on a
        // small screen.
        m_settings.m_keypadFontSize = kSmallScreenKeypadFontSize;
        m_templateId = kMainTemplateSmall;
    } else {
        m_templateId = kMainTemplateNormal;
    }

    // A users file is opened only with the right key: when the site's key file cannot be used, the editor
    // starts without a bound file rather than read or write with another key. A failed load has been
    // reported by the project and the editor starts with what the collections hold.
    if (InstallSiteKey()) {
        m_settings.m_project.Open(commandLine.m_projectPath, commandLine.m_checkDescriptions,
                                  commandLine.m_minNameLength, commandLine.m_minPasswordLength);
    }

    // Nothing else holds the dialog until m_mainWindow is set near the end, so a failed Create has
    // to delete it here.
    auto* dialog = new (std::nothrow) CEditUsrDlg(m_settings, m_templateId);
    if (dialog == nullptr) {
        AfxMessageBox(u"Error creating Dialog");
        return false;
    }
    if (!dialog->Create()) {
        delete dialog;
        AfxMessageBox(u"Error creating Dialog");
        return false;
    }
    dialog->raise();
    dialog->SetSaveEncrypted(commandLine.m_saveEncrypted);
    dialog->ShowValues();
    dialog->show();
    m_mainWindow = dialog;
    dialog->WarnOfBrokenAuditJournal();
    return true;
}

}  // namespace editusr
