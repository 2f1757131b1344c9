// editusr [-e] [-uN] [-pN] [-c] PROJECT: the runtime users editor.

#include <QApplication>
#include <string>
#include <vector>

#include "editusr/EditUsrApp.h"
#include "platform/HugePageHeap.h"

int main(int argc, char** argv) {
    editusr::UseHugePageHeap(argv);
    QApplication application(argc, argv);  // takes Qt's own options (-platform ...) out of the arguments
    QApplication::setApplicationDisplayName(QStringLiteral("EditUsr"));
    editusr::CEditUsrApp::InstallPlatformServices();

    editusr::CEditUsrApp app;
    if (!app.InitInstance(std::vector<std::string>(argv + 1, argv + argc))) return app.ExitInstance();
    // The program ends when the main window is gone (OK or Cancel).
    QObject::connect(app.MainWindow(), &QObject::destroyed, &application, &QCoreApplication::quit);
    application.exec();
    return app.ExitInstance();
}
