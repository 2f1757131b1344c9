// Writes a picture of a dialog built from a template, to look at its controls:
//   QT_QPA_PLATFORM=offscreen template_screenshot <template id> <file.png> [page 0|1|2]
// With a page, only that tab page's field controls are shown (at their template places); without one,
// every control is.

#include <QApplication>
#include <QPixmap>
#include <cstdio>
#include <cstdlib>

#include "gui/Dialog.h"
#include "resources/FieldCanvas.h"
#include "resources/ResourceIds.h"
#include "resources/StringTable.h"

using namespace editusr;

// The voice, fax and messenger rows of the Messaging page have places but the layout never shows them.
static bool NeverLaidOut(int id) {
    // The list takes in each row's label and keypad buttons as well as its fields. main asks only
    // when a page was given, so a picture without one still includes these rows.
    for (int hidden : {IDC_VOICE_LABEL, IDC_KEYPAD_VOICE_COUNTRY, IDC_VOICE_COUNTRY, IDC_KEYPAD_VOICE_AREA,
                       IDC_VOICE_AREA, IDC_KEYPAD_VOICE_NUMBER, IDC_VOICE_NUMBER, IDC_FAX_LABEL, IDC_KEYPAD_FAX_COUNTRY,
                       IDC_FAX_COUNTRY, IDC_KEYPAD_FAX_AREA, IDC_FAX_AREA, IDC_KEYPAD_FAX_NUMBER, IDC_FAX_NUMBER,
                       IDC_MESSENGER_LABEL, IDC_KEYPAD_MESSENGER, IDC_MESSENGER}) {
        if (id == hidden) return true;
    }
    return false;
}

// Exit status is 2 for too few arguments, 1 when the template can't be created or the picture
// can't be written, and 0 otherwise.
int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <template id> <file.png> [page]\n", argv[0]);
        return 2;
    }
    CDialog dialog(std::atoi(argv[1]));
    if (!dialog.Create()) {
        std::fprintf(stderr, "no template %s\n", argv[1]);
        return 1;
    }
    // -1 stands for no page given. It must stay distinct from 0, which is the first page.
    int page = argc > 3 ? std::atoi(argv[3]) : -1;
    // The sample data fits only the dialog with the tab control; a template without one is
    // pictured just as Create() built it.
    if (dialog.Control(IDC_TAB) != nullptr) {
        // Relies on the three page titles having consecutive string ids, starting at
        // IDS_PAGE_GENERAL.
        for (int i = 0; i < 3; ++i) dialog.TabInsertPage(IDC_TAB, i, BuiltInString(IDS_PAGE_GENERAL + i));
        dialog.TabSetCurrentPage(IDC_TAB, page < 0 ? 0 : page);
        // Leading spaces indent the users below their "+" group row. Row 1, selected next, is
        // Anna, whose details fill the fields below.
        dialog.ListSetRows(IDC_ITEM_LIST, {QStringLiteral("+ Operators"), QStringLiteral("       Anna"),
                                           QStringLiteral("       Utente00001"), QStringLiteral("+ Maintenance"),
                                           QStringLiteral("       Bob")});
        dialog.ListSelectRow(IDC_ITEM_LIST, 1);
        dialog.SetControlText(IDC_NAME, u"Anna");
        dialog.SetControlText(IDC_DESCRIPTION, u"Anna Rossi, shift A");
        dialog.SetControlText(IDC_PASSWORD, u"secret");
        dialog.SetControlText(IDC_NUMERIC_PASSWORD, u"1234");
        dialog.SetControlText(IDC_LEVEL, u"User Level 2 (2)");
        dialog.SetControlText(IDC_LANGUAGE, u"ENG");
        dialog.SetControlText(IDC_EXPIRY, u"90");
        dialog.SetControlText(IDC_AUTO_LOGOFF, u"60");
        dialog.SetControlText(IDC_WEB_LOGOFF, u"0");
        dialog.SetControlText(IDC_MOBILE_COUNTRY, u"+39");
        dialog.SetControlText(IDC_MOBILE_AREA, u"347");
        dialog.SetControlText(IDC_MOBILE_NUMBER, u"1234567");
        dialog.SetControlText(IDC_EMAIL, u"anna@example.com");
        // Checks every third box (first, first + 3, first + 6 and so on), so that the picture
        // shows both states.
        for (int box = IDC_LEVEL_BOX_FIRST; box <= IDC_LEVEL_BOX_LAST; box += 3) dialog.CheckControl(box, true);
        dialog.CheckControl(IDC_ENABLE_AUTO_LOGOFF, true);
        // Each placed control is set explicitly, because those of the other pages have to be
        // hidden as well. The ones shown are raised above their siblings, so that nothing
        // overlapping covers them.
        if (page >= 0) {
            for (const CanvasPlacement& placement : FieldCanvas()) {
                bool shown = static_cast<int>(placement.page) == page && !NeverLaidOut(placement.id);
                dialog.ShowControl(placement.id, shown);
                if (shown) dialog.RaiseControl(placement.id);
            }
        }
    }
    dialog.show();
    // The application never enters its event loop, so the events that show() posted are handled
    // here, before the picture is taken.
    application.processEvents();
    QPixmap picture = dialog.grab();
    // QPixmap takes the image format from the file name's suffix, so an unknown suffix ends here
    // too.
    if (!picture.save(QString::fromLocal8Bit(argv[2]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    // QFontInfo names the font really used, which can differ from the one requested. Along with
    // the base units it helps explain why the same template comes out in another size on another
    // machine.
    std::printf("%s: %dx%d pixels, base units %dx%d, font %s\n", argv[2], picture.width(), picture.height(),
                dialog.Units().BaseX(), dialog.Units().BaseY(), qPrintable(QFontInfo(dialog.font()).family()));
    return 0;
}
