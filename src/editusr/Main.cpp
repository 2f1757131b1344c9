// editusr [-e] [-uN] [-pN] [-c] [--policy FILE] PROJECT: the runtime users editor.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "editusr/EditUsrApp.h"
#include "editusr/EditUsrApplication.h"
#include "gui/QtSoftInputPanel.h"
#include "gui/VirtualKeyboardWatch.h"
#include "platform/HeapGrowth.h"

namespace {

const char* const kUsage =
    "Usage: editusr [-e] [-uN] [-pN] [-c] [--policy FILE] PROJECT\n"
    "Edits the users and user groups of an HMI project: PROJECT's users file, PROJECT with the extension\n"
    ".rtusers (created when missing).\n"
    "\n"
    "  -e       descriptions must be unique and not empty, and not one of the project's (PROJECT.rtDesc)\n"
    "  -uN      user names and descriptions must have at least N characters\n"
    "  -pN      passwords, where given, must have at least N characters\n"
    "  -c       save the users file encrypted\n"
    "  --policy FILE  new passwords must meet the password policy of FILE's [PasswordPolicy] section\n"
    "           (else of the file the profile's PasswordPolicyFile names, else of the profile's own)\n"
    "  --help   show this text and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Qt's own options (-platform NAME, -display DISPLAY ...) are taken as well.\n";

// --help and --version as the only argument answer on standard output, without a window.
bool AnswersAlone(int argc, char** argv, int& status) {
    if (argc != 2) return false;
    const char* text;
    if (std::strcmp(argv[1], "--help") == 0) {
        text = kUsage;
    } else if (std::strcmp(argv[1], "--version") == 0) {
        text = "editusr " EDITUSR_VERSION "\n";
    } else {
        return false;
    }
    status = std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0 ? 0 : 1;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (int status = 0; AnswersAlone(argc, argv, status)) return status;
    editusr::GrowHeapsInLargeSteps();
    // The virtual keyboard's keys in the project's language: set before the application object starts the
    // keyboard.
    editusr::SetPanelLanguage(editusr::CEditUsrApp::ProjectLanguages(std::vector<std::string>(argv + 1, argv + argc)));
    // Takes Qt's own options (-platform ...) out of the arguments; no exception of an event's handling
    // gets past it.
    editusr::CEditUsrApplication application(argc, argv);
    // A virtual keyboard asked for but missing is said once, not left to show as no keyboard.
    editusr::WatchVirtualKeyboardLoading();
    // No display name: the window system shows the window titles exactly as the editor sets them.
    editusr::CEditUsrApp::InstallPlatformServices();

    editusr::CEditUsrApp app;
    if (!app.InitInstance(std::vector<std::string>(argv + 1, argv + argc))) return app.ExitInstance();
    // The program ends when the main window is gone (OK or Cancel).
    QObject::connect(app.MainWindow(), &QObject::destroyed, &application, &QCoreApplication::quit);
    application.exec();
    return app.ExitInstance();
}
