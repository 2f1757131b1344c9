#pragma once
// What the editor tests share: the services every test installs (scripted message boxes, a profile, a
// screen of a set size), the fixture project, and clicks on the item list and the tab strip.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTabBar>
#include <QTest>
#include <memory>
#include <ostream>
#include <set>
#include <string>

#include "editor/EditUsrDlg.h"
#include "gui/FakeProfile.h"
#include "gui/FixedScreenSystem.h"
#include "gui/MessageBoxService.h"
#include "gui/ProfileService.h"
#include "gui/QtText.h"
#include "gui/ReportList.h"
#include "gui/ReviewService.h"
#include "gui/ScriptedMessageBox.h"
#include "gui/ScriptedReview.h"
#include "gui/TabControl.h"
#include "platform/System.h"
#include "platform/Text.h"
#include "resources/ResourceIds.h"

namespace editusr {

// What the pages show, by name in the messages of failed checks.
inline void PrintTo(Shown shown, std::ostream* out) {
    constexpr const char* kNames[] = {"Start", "Nothing", "Group", "User"};
    *out << "Shown::" << kNames[static_cast<int>(shown)];
}

}  // namespace editusr

namespace editusr::testing_editor {

inline std::u16string DataPath(const char* name) {
    return Utf8ToUtf16(std::string(EDITUSR_TEST_DATA) + "/editor/" + name);
}

// The fixture project: Plant.rtusers with the language files Plantstring.ENG, .bak and .BAK beside it.
inline std::u16string PlantProject() {
    return DataPath("Plant.quelprj");
}

// The machine of the tests: a screen of a set size, a clock standing at kTestNow and, when given, another
// program file (whose folder holds the language file and the terminal settings).
inline constexpr LocalTime kTestNow{2026, 12, 16, 9, 5, 7};

class CTestMachine : public CFixedScreenSystem {
public:
    CTestMachine(int width, int height, std::u16string programFile)
        : CFixedScreenSystem(width, height), m_programFile(std::move(programFile)) {}
    std::u16string GetModuleFileName() const override {
        return m_programFile.empty() ? CSystem::GetModuleFileName() : m_programFile;
    }
    LocalTime GetLocalTime() const override { return kTestNow; }

private:
    std::u16string m_programFile;
};

class EditorTest : public testing::Test {
protected:
    void SetUp() override {
        CMessageBoxService::Install(&m_messages);
        CReviewService::Install(&m_review);
        m_review.AnswerUnscripted(true);  // a save shows its changes and goes on
        CProfileService::Install(&m_profile);
        UseScreen(800, 600);
    }

    void TearDown() override {
        CMessageBoxService::Install(nullptr);
        CReviewService::Install(nullptr);
        CProfileService::Install(nullptr);
        CSystem::Install(nullptr);
    }

    void UseScreen(int width, int height) {
        m_machine = std::make_unique<CTestMachine>(width, height, m_programFile);
        CSystem::Install(m_machine.get());
    }

    // The program file is taken to be this one from the next UseScreen() on.
    void UseProgramFile(std::u16string path) { m_programFile = std::move(path); }

    CScriptedMessageBox m_messages;
    CScriptedReview m_review;
    CFakeProfile m_profile;
    std::u16string m_programFile;
    std::unique_ptr<CTestMachine> m_machine;
};

// The main window (template 102) over the settings, created, shown and active; it deletes itself when it
// closes.
inline CEditUsrDlg* ShowEditor(CAppSettings& settings) {
    auto* dialog = new CEditUsrDlg(settings, 102);
    EXPECT_TRUE(dialog->Create());
    dialog->show();
    dialog->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
    return dialog;
}

// A click on a row of the item list, as the pointer makes it.
inline void ClickRow(CEditUsrDlg& dialog, int row) {
    CReportList* list = dialog.List(IDC_ITEM_LIST);
    QRect rect = list->visualRect(list->model()->index(row, 0));
    ASSERT_TRUE(rect.isValid());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
}

// The row whose text is exactly text, -1 when none.
inline int FindRow(const CEditUsrDlg& dialog, std::u16string_view text) {
    for (int row = 0; row < dialog.ListRowCount(IDC_ITEM_LIST); ++row) {
        if (dialog.ListRowText(IDC_ITEM_LIST, row) == text) return row;
    }
    return -1;
}

// A click on a tab of the tab strip.
inline void ClickPage(CEditUsrDlg& dialog, int page) {
    QTabBar* bar = dialog.ControlAs<CTabControl>(IDC_TAB)->Bar();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(page).center());
}

// The controls shown besides the list with its search, status filter and legend, the tab strip and the
// visible command buttons.
inline std::set<int> ShownFieldControls(const CEditUsrDlg& dialog) {
    static const std::set<int> commands = {IDC_TAB,    IDC_ITEM_LIST,     IDC_ADD_GROUP,     IDC_ADD_USER,
                                           IDC_DELETE, IDC_LOAD_FILE,     IDC_SAVE_AS,       IDC_SAVE_AND_CLOSE,
                                           IDCANCEL,   IDC_HELP_BUTTON,   IDC_UNDO,          IDC_REDO,
                                           IDC_SEARCH, IDC_STATUS_FILTER, IDC_STATUS_LEGEND, IDC_SELECTED};
    std::set<int> shown;
    for (const ControlTemplate& control : dialog.Template()->controls) {
        if (!commands.contains(control.id) && dialog.IsControlShown(control.id)) shown.insert(control.id);
    }
    return shown;
}

}  // namespace editusr::testing_editor
