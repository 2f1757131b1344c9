#pragma once
// The editor application: its settings, the start-up that opens the project and creates the main window,
// and the services of a real run.

#include <QPointer>
#include <string>
#include <vector>

#include "app/AppSettings.h"
#include "crypt/FileKey.h"
#include "editor/EditUsrDlg.h"
#include "editusr/MessageBoxAdapter.h"

namespace editusr {

class CEditUsrApp {
public:
    CEditUsrApp();
    // Destroys the main window if it still exists, then the project; the services it installed go back
    // to their defaults.
    ~CEditUsrApp();
    CEditUsrApp(const CEditUsrApp&) = delete;
    CEditUsrApp& operator=(const CEditUsrApp&) = delete;

    // The machine's services of a real run, before InitInstance: the screen size from Qt's primary
    // screen, or from EDITUSR_SCREEN=<width>x<height> (to try the small-screen window on a big display).
    static void InstallPlatformServices();

    // The languages of the project the arguments name (the extensions of its language files), found
    // before the application object exists; Qt's options and their values are passed over.
    static std::vector<std::u16string> ProjectLanguages(const std::vector<std::string>& arguments);

    // The start-up over the program's arguments (without the program name), in this order: regional
    // settings, command line, terminal settings, keypad font size from the profile, screen class (template
    // and keypad font), the site's file key, the project, the main window. False when the window could not
    // be created ("Error creating Dialog"); the program then ends without a window.
    bool InitInstance(const std::vector<std::string>& arguments);
    // The exit code: always 0.
    int ExitInstance() { return 0; }

    CAppSettings& Settings() { return m_settings; }
    // The main window; nullptr before start-up, after a failed one and once the window is gone.
    CEditUsrDlg* MainWindow() const { return m_mainWindow.data(); }
    int TemplateId() const { return m_templateId; }

    // The profile entry naming the site's key file for encrypted users files (General/FileKeyPath).
    static std::u16string ProfileFileKeyPath();
    // Reads the password policy: the file given (--policy), else the file General/PasswordPolicyFile of the
    // profile names, else the profile's own [PasswordPolicy] section (none there: no policy); -p is its
    // minimum length. False, with the error shown, when the policy cannot be read.
    bool LoadPasswordPolicy(const std::u16string& file, int32_t minPasswordLength);

private:
    // The audit journal's settings from the profile: General/AuditJournal (1 keeps journals, 0 turns them
    // off at this site) and the key of its macs, General/AuditKeyPath, else the site's file key. False
    // (shown) when a named key file cannot be read: journals with macs then refuse saves.
    bool ReadAuditSettings();
    // Installs the site's key when the profile names one. False when the key file cannot be used: the
    // error has been shown and no users file may be opened with a wrong key.
    bool InstallSiteKey();

    CAppSettings m_settings;
    CMessageBoxAdapter m_messages;
    CFileKey m_siteKey;
    QPointer<CEditUsrDlg> m_mainWindow;
    int m_templateId = kMainTemplateNormal;
};

}  // namespace editusr
