// The selected users: the menu of the Selected... button (select mode for touch panels, and the actions
// on every selected user), each action one step of the edit history, checked as a save is.

#include <QAction>
#include <algorithm>

#include "editor/EditUsrDlg.h"
#include "gui/MessageBoxService.h"
#include "gui/QtText.h"
#include "platform/Text.h"
#include "resources/ResourceIds.h"

namespace editusr {

// Gathers the users behind the selected rows, offers the actions on them in a popup menu and
// applies the chosen one. The menu only counts the selection; ApplyToSelected reads it again when
// an entry is triggered. It then commits the shown record, lets ApplyBulkAction change the records
// through m_editor, and brings the working copies, the rows and the shown fields after the result.
// A refused action, or one that changed nothing, leaves before that last part.
std::vector<std::u16string> CEditUsrDlg::SelectedUsers() const {
    std::vector<std::u16string> users;
    for (int row : ListSelectedRows(IDC_ITEM_LIST)) {
        const std::optional<RowRecord> record = m_itemList.RecordAt(row);
        if (!record || record->kind != RowKind::User) continue;
        // Two selected rows with the same user name count once, so the user is not acted on twice;
        // the order of the rows is kept.
        if (std::find(users.begin(), users.end(), record->name) == users.end()) users.push_back(record->name);
    }
    return users;
}

void CEditUsrDlg::SetSelectMode(bool on) {
    m_selectMode = on;
    ListSetSelectMode(IDC_ITEM_LIST, on);
}

QMenu* CEditUsrDlg::OpenSelectedMenu() {
    // At most one menu exists: one still there from an earlier click goes first, and deleting null
    // does nothing.
    delete m_selectedMenu.data();
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("selectedMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    m_selectedMenu = menu;

    QAction* mode = menu->addAction(ToQString(LocalizedText(IDS_SELECT_MODE)));
    mode->setCheckable(true);
    mode->setChecked(m_selectMode);
    // Connected after setChecked, so that showing the current mode does not itself switch it.
    connect(mode, &QAction::toggled, this, [this](bool on) { SetSelectMode(on); });
    menu->addSeparator();

    const std::pair<int, BulkAction> actions[] = {
        {IDS_BULK_UNLOCK, BulkAction::Unlock},
        {IDS_BULK_LOCK, BulkAction::Lock},
        {IDS_BULK_ENABLE, BulkAction::Enable},
        {IDS_BULK_DISABLE, BulkAction::Disable},
        {IDS_BULK_MUST_CHANGE, BulkAction::MustChangePassword},
    };
    const int count = static_cast<int>(SelectedUsers().size());
    const QString counted = QStringLiteral(" (%1)").arg(count);
    for (const auto& [text, action] : actions) {
        QAction* item = menu->addAction(ToQString(LocalizedText(text)) + counted);
        item->setEnabled(count > 0);
        connect(item, &QAction::triggered, this, [this, action] { ApplyToSelected(action); });
    }
    // Move to group: one entry per group.
    QMenu* groups = menu->addMenu(ToQString(LocalizedText(IDS_BULK_MOVE)) + counted);
    groups->setEnabled(count > 0);
    m_groups.ForEach([&](std::u16string_view name, const CUserGroup&) {
        // An own copy of the name, because the entry's handler runs long after this loop has
        // ended.
        const std::u16string group(name);
        // A group with an empty name shows as a pair of quotes, otherwise its entry would be
        // blank.
        QAction* item = groups->addAction(ToQString(group.empty() ? u"\"\"" : group));
        connect(item, &QAction::triggered, this, [this, group] { ApplyToSelected(BulkAction::MoveToGroup, group); });
    });
    menu->addSeparator();
    QAction* remove = menu->addAction(ToQString(LocalizedText(IDS_BULK_DELETE)) + counted);
    remove->setEnabled(count > 0);
    connect(remove, &QAction::triggered, this, [this] { ApplyToSelected(BulkAction::Delete); });

    QWidget* button = Control(IDC_SELECTED);
    // popup returns at once, so the caller gets a menu that is still open; it opens under the
    // button, or at the cursor without one.
    menu->popup(button != nullptr ? button->mapToGlobal(QPoint(0, button->height())) : QCursor::pos());
    return menu;
}

void CEditUsrDlg::ApplyToSelected(BulkAction action, std::u16string_view group) {
    const std::vector<std::u16string> names = SelectedUsers();
    if (names.empty()) {
        AfxMessageBox(LocalizedText(IDS_BULK_NONE_SELECTED), MessageIcon::None);
        return;
    }
    if (action == BulkAction::Delete &&
        AfxMessageBox(LocalizedText(IDS_BULK_DELETE_QUESTION) + DecimalText(static_cast<int>(names.size())),
                      MessageIcon::Warning, MessageButtons::YesNo) != IDYES)
        return;

    // The field being typed in is committed first, as leaving it would.
    TakeValues();
    CommitRecord();

    // Where each user's rows are before the change.
    std::vector<std::u16string> groupsBefore;
    // Runs parallel to names: groupsBefore[i] is the group of names[i]. It has to be read now,
    // since SyncUser later replaces the working copy that still knows the old group.
    groupsBefore.reserve(names.size());
    for (const std::u16string& name : names) groupsBefore.emplace_back(m_users.GetUser(name).Get(CUser::GroupName));

    const CRuntimeUsersProject& project = m_app.m_project;
    const CUserRules rules{project.m_checkDescriptions, project.m_minNameLength, project.m_minPasswordLength};
    const CBulkResult result = ApplyBulkAction(m_editor, names, action, rules, group);
    // Only the first violation is shown, even when several users break a rule; other refusals end
    // below without a message.
    if (result.refusal == BulkRefusal::Rules && !result.violations.empty()) {
        AfxMessageBox(ViolationMessage(result.violations.front()), MessageIcon::Error);
        return;
    }
    if (result.refusal != BulkRefusal::None || result.changed.empty()) return;

    // Only these two actions change which rows exist; for the others syncing the record is enough.
    const bool moves = action == BulkAction::MoveToGroup || action == BulkAction::Delete;
    for (size_t i = 0; i < names.size(); ++i) {
        // Skipping by name keeps i in step with groupsBefore: if only the second of three users
        // changed, its old group is still groupsBefore[1].
        if (std::find(result.changed.begin(), result.changed.end(), names[i]) == result.changed.end()) continue;
        SyncUser(names[i]);
        if (!moves) continue;
        ApplyRowEdits(m_itemList.UserRemoved(names[i], groupsBefore[i]));
        // Asked after SyncUser, so it tells the outcome: a moved user still exists and joins the
        // rows of its new group, a deleted one only loses its old rows.
        if (m_users.Exists(names[i]))
            ApplyRowEdits(m_itemList.UserAdded(names[i], m_users.GetUser(names[i]).Get(CUser::GroupName)));
    }

    // The shown user shows what is stored now, or nothing once deleted.
    if (m_shown == Shown::User) {
        // Looked up by the stored name, not by what the name field holds.
        if (m_users.Exists(StoredName())) {
            ShowRecord(m_users.GetUser(StoredName()));
            // The boxes are read from the mask in the form, so the record has to be loaded into it
            // first.
            MaskToLevelBoxes();
            ShowValues();
        } else {
            ShowNothing();
        }
    }
    SetModified(true);
}

}  // namespace editusr
