// Writes a picture of the on-screen keypad as the editor opens it:
//   QT_QPA_PLATFORM=offscreen keypad_screenshot <file.png> [wide] [<width>x<height>]
// On a screen of the given size (the editor's small screen is narrower than 500 and lower than 300
// pixels), in the keypad font size the editor uses there.

#include <QApplication>
#include <QPixmap>
#include <cstdio>
#include <cstring>

#include "gui/FixedScreenSystem.h"
#include "input/AlphaKeypadDlg.h"
#include "platform/System.h"

using namespace editusr;

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: keypad_screenshot <file.png> [wide] [<width>x<height>]\n");
        return 2;
    }
    CAppSettings settings;
    int width = 800, height = 600;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "wide") == 0) settings.m_wideKeypad = true;
        std::sscanf(argv[i], "%dx%d", &width, &height);
    }
    CFixedScreenSystem screen(width, height);
    CSystem::Install(&screen);
    if (ScreenClassOf(width, height) == ScreenClass::Small) settings.m_keypadFontSize = kSmallScreenKeypadFontSize;

    CAlphaKeypadDlg keypad(settings, nullptr);
    keypad.m_value = u"Mario";
    keypad.m_title = u"Name";
    if (!keypad.Create()) return 1;
    keypad.show();
    QApplication::processEvents();
    const bool saved = keypad.grab().save(QString::fromLocal8Bit(argv[1]));
    std::printf("%s: %dx%d\n", argv[1], keypad.width(), keypad.height());
    CSystem::Install(nullptr);
    return saved ? 0 : 1;
}
