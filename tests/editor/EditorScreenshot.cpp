// Pictures of the editor window as the program starts it, to look at:
//   QT_QPA_PLATFORM=offscreen [EDITUSR_SCREEN=400x240] editor_screenshot <prefix> [editusr arguments...]
// Writes <prefix>-start.png, then clicks the first group row and each of its pages (<prefix>-group-<page>.png),
// then the first user row and each of its pages (<prefix>-user-<page>.png).

#include <QApplication>
#include <QListView>
#include <QPixmap>
#include <QTabBar>
#include <QTest>
#include <cstdio>
#include <string>
#include <vector>

#include "editusr/EditUsrApp.h"
#include "gui/ReportList.h"
#include "gui/TabControl.h"
#include "resources/ResourceIds.h"

using namespace editusr;

namespace {

// Pending events are processed before the grab, so that repaints and layout still queued from the
// last click are in the picture. A failed write is reported and returned, not fatal.
bool Save(QWidget& window, const std::string& file) {
    QApplication::processEvents();
    QPixmap picture = window.grab();
    if (!picture.save(QString::fromStdString(file))) {
        std::fprintf(stderr, "cannot write %s\n", file.c_str());
        return false;
    }
    std::printf("%s: %dx%d\n", file.c_str(), picture.width(), picture.height());
    return true;
}

// visualRect() gives viewport coordinates, so the click goes to the viewport and not to the list
// itself; the row has to be scrolled into view.
void ClickRow(CEditUsrDlg& dialog, int row) {
    CReportList* list = dialog.List(IDC_ITEM_LIST);
    QRect rect = list->visualRect(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
}

void ClickPage(CEditUsrDlg& dialog, int page) {
    QTabBar* bar = dialog.ControlAs<CTabControl>(IDC_TAB)->Bar();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(page).center());
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <prefix> [editusr arguments...]\n", argv[0]);
        return 2;
    }
    const std::string prefix = argv[1];
    CEditUsrApp::InstallPlatformServices();
    CEditUsrApp app;
    // The program's own arguments start after the prefix; with the prefix alone the list is empty.
    if (!app.InitInstance(std::vector<std::string>(argv + 2, argv + argc))) return 1;
    CEditUsrDlg& dialog = *app.MainWindow();
    bool ok = Save(dialog, prefix + "-start.png");

    // -1 stands for no such row, and that kind's pictures are then left out. Users are indented in
    // the list, so a user named "a+b" is not taken for a group.
    int firstGroup = -1, firstUser = -1;
    for (int row = 0; row < dialog.ListRowCount(IDC_ITEM_LIST); ++row) {
        bool group = dialog.ListRowText(IDC_ITEM_LIST, row).starts_with(u"+");
        if (group && firstGroup < 0) firstGroup = row;
        if (!group && firstUser < 0) firstUser = row;
    }
    if (firstGroup >= 0) {
        ClickRow(dialog, firstGroup);
        for (int page = 0; page < dialog.TabPageCount(IDC_TAB); ++page) {
            ClickPage(dialog, page);
            // Save() stands left of && so that it still runs after an earlier picture failed.
            ok = Save(dialog, prefix + "-group-" + std::to_string(page) + ".png") && ok;
        }
    }
    if (firstUser >= 0) {
        // The group loop ends on its last page; the user starts from the first again.
        ClickPage(dialog, 0);
        ClickRow(dialog, firstUser);
        // Counted after the click on the row, since a user brings the Messaging page back: three
        // pages, -user-0 to -user-2, against a group's two.
        for (int page = 0; page < dialog.TabPageCount(IDC_TAB); ++page) {
            ClickPage(dialog, page);
            ok = Save(dialog, prefix + "-user-" + std::to_string(page) + ".png") && ok;
        }
    }
    return ok ? 0 : 1;
}
