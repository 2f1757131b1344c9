#pragma once
// The fixture of the window's editing tests: the plant project loaded, the window shown, and real focus
// changes, key presses and clicks to drive it; the window's working copies and list checked against the
// application's collections.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <filesystem>
#include <memory>
#include <vector>

#include "EditorTestSupport.h"
#include "editor/ItemList.h"
#include "gui/FileDialogService.h"
#include "gui/RecordingSoftInputPanel.h"
#include "gui/ScriptedFileDialog.h"
#include "gui/SoftInputPanelService.h"

namespace editusr::testing_editor {

inline constexpr char16_t kNowStamp[] = u"2026-12-16T09:05:07Z";

class Editing : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        CSoftInputPanelService::Install(&m_panel);
        Settings().m_showSoftInputPanel = true;
    }

    void TearDown() override {
        delete m_dialog.data();
        CSoftInputPanelService::Install(nullptr);
        EditorTest::TearDown();
    }

    // The project with the checks of the command line -e, -uN and -pN.
    void Load(bool checkDescriptions = false, int minName = 0, int minPassword = 0) {
        Settings().m_project.Open(PlantProject(), checkDescriptions, minName, minPassword);
    }

    CEditUsrDlg& Create() {
        m_dialog = ShowEditor(Settings());
        return *m_dialog;
    }

    CEditUsrDlg& Open(bool checkDescriptions = false, int minName = 0, int minPassword = 0) {
        Load(checkDescriptions, minName, minPassword);
        return Create();
    }

    void Click(std::u16string_view row) {
        const int index = FindRow(*m_dialog, row);
        ASSERT_GE(index, 0) << Utf16ToUtf8(row);
        ClickRow(*m_dialog, index);
    }

    QLineEdit* EditOf(int id) {
        if (auto* combo = m_dialog->ControlAs<QComboBox>(id)) return combo->lineEdit();
        return m_dialog->ControlAs<QLineEdit>(id);
    }

    // Puts the focus into a field and replaces its text by typing.
    void Type(int id, std::u16string_view text) {
        QLineEdit* edit = EditOf(id);
        ASSERT_NE(edit, nullptr) << id;
        m_dialog->FocusControl(id);
        ASSERT_EQ(m_dialog->FocusedControl(), id);
        edit->selectAll();
        if (text.empty()) {
            QTest::keyClick(edit, Qt::Key_Backspace);
        } else {
            QTest::keyClicks(edit, ToQString(text));
        }
    }

    // Leaves the field with the focus by a click into another one.
    void ClickInto(int id) {
        QWidget* target = EditOf(id);
        if (target == nullptr) target = m_dialog->Control(id);
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    }

    void ClickBox(int id) {
        auto* box = m_dialog->ControlAs<QCheckBox>(id);
        ASSERT_NE(box, nullptr);
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(5, box->height() / 2));
    }

    void ClickButton(int id) { QTest::mouseClick(m_dialog->Control(id), Qt::LeftButton); }

    CUser StoredUser(std::u16string_view name) const { return Settings().m_project.m_users.GetUser(name); }
    CUserGroup StoredGroup(std::u16string_view name) const { return Settings().m_project.m_groups.GetGroup(name); }

    std::vector<std::u16string> Rows() const {
        std::vector<std::u16string> rows;
        for (int row = 0; row < m_dialog->ListRowCount(IDC_ITEM_LIST); ++row)
            rows.push_back(m_dialog->ListRowText(IDC_ITEM_LIST, row));
        return rows;
    }

    // The rows a list rebuilt from the application's collections would have.
    std::vector<std::u16string> RebuiltRows() const {
        std::vector<std::u16string> rows;
        for (const QString& row : ItemListRows(Settings().m_project.m_groups, Settings().m_project.m_users))
            rows.push_back(FromQString(row));
        return rows;
    }

    template <class Collection>
    static std::vector<std::u16string> Entries(const Collection& collection) {
        std::vector<std::u16string> entries;
        collection.ForEach([&](std::u16string_view key, const auto& record) {
            std::u16string entry(key);
            for (const auto& info : record.Fields()) entry += u"|" + std::u16string(record.Get(info.field));
            entries.push_back(entry);
        });
        return entries;
    }

    // The window's working copies hold what the application's collections hold, and the list shows the
    // rows a list rebuilt from them would have.
    void ExpectInStep() const {
        EXPECT_EQ(Entries(m_dialog->WorkingUsers()), Entries(Settings().m_project.m_users));
        EXPECT_EQ(Entries(m_dialog->WorkingGroups()), Entries(Settings().m_project.m_groups));
        EXPECT_EQ(Rows(), RebuiltRows());
    }

    // Save as into a new folder, and the records of the file read back: "group|LogonScript" for each
    // group and "group\\user" for each user.
    std::vector<std::u16string> SavedRecords() {
        std::string folder = (std::filesystem::temp_directory_path() / "editusr-editing-XXXXXX").string();
        if (::mkdtemp(folder.data()) == nullptr) return {u"(no folder)"};
        const std::u16string path = Utf8ToUtf16(folder + "/Saved.rtusers");
        CScriptedFileDialog files;
        files.AnswerPath(path);
        CFileDialogService::Install(&files);
        ClickButton(IDC_SAVE_AS);
        CFileDialogService::Install(nullptr);
        CRuntimeUsersProject reader;
        reader.Open(path, false, 0, 0);
        std::filesystem::remove_all(folder);
        std::vector<std::u16string> records;
        reader.m_groups.ForEach([&](std::u16string_view name, const CUserGroup& group) {
            records.push_back(std::u16string(name) + u"|" + std::u16string(group.Get(CUserGroup::LogonScript)));
        });
        reader.m_users.ForEach([&](std::u16string_view name, const CUser& user) {
            records.push_back(std::u16string(user.Get(CUser::GroupName)) + u"\\" + std::u16string(name));
        });
        return records;
    }

    std::u16string SelectedRowText() const {
        const int row = m_dialog->ListSelectedRow(IDC_ITEM_LIST);
        return row < 0 ? u"(none)" : m_dialog->ListRowText(IDC_ITEM_LIST, row);
    }

    std::vector<std::u16string> Messages() const {
        std::vector<std::u16string> texts;
        for (const auto& call : m_messages.Calls()) texts.push_back(call.text);
        return texts;
    }

    CAppSettings& Settings() const { return *m_settings; }
    // A new start for the next case of a table: no window, fresh settings, no messages.
    void Reset() {
        delete m_dialog.data();
        m_settings = std::make_unique<CAppSettings>();
        Settings().m_showSoftInputPanel = true;
        m_messages.Clear();
    }

    std::unique_ptr<CAppSettings> m_settings = std::make_unique<CAppSettings>();
    QPointer<CEditUsrDlg> m_dialog;
    CRecordingSoftInputPanel m_panel;
};

}  // namespace editusr::testing_editor
