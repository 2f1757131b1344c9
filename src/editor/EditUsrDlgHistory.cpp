// Undo and redo: the buttons and keys, and the list, the selection and the fields following the step.
// The history itself is the core's (CEditHistory, recorded by CRecordEditor); the window only shows it.

#include <QApplication>
#include <QKeySequence>
#include <optional>
#include <string>
#include <vector>

#include "editor/EditUsrDlg.h"
#include "resources/ResourceIds.h"

namespace editusr {

namespace {

// The group of the user stored under this name; none when there is no such user.
std::optional<std::u16string> GroupOf(const CUserList& users, std::u16string_view name) {
    if (!users.Exists(name)) return std::nullopt;
    return std::u16string(users.GetUser(name).Get(CUser::GroupName));
}

}  // namespace

void CEditUsrDlg::WireHistoryHandlers() {
    m_editor.SetHistory(&m_history);
    On(IDC_UNDO, ControlEvent::Clicked, [this](const ControlEventArgs&) { Undo(); });
    On(IDC_REDO, ControlEvent::Clicked, [this](const ControlEventArgs&) { Redo(); });
    UpdateHistoryButtons();
}

void CEditUsrDlg::UpdateHistoryButtons() {
    EnableControl(IDC_UNDO, m_history.CanUndo());
    EnableControl(IDC_REDO, m_history.CanRedo());
}

void CEditUsrDlg::StartHistory() {
    m_history.Clear();
    KeepSavedState();
    UpdateHistoryButtons();
}

void CEditUsrDlg::NoteSaved() {
    m_history.MarkSaved();
    KeepSavedState();
    SetModified(false);
}

bool CEditUsrDlg::HandleHistoryKey(const QKeyEvent& key) {
    const QKeyCombination combination = key.keyCombination();
    const bool undo = key.matches(QKeySequence::Undo) || combination == QKeyCombination(Qt::CTRL, Qt::Key_Z);
    const bool redo = key.matches(QKeySequence::Redo) || combination == QKeyCombination(Qt::CTRL, Qt::Key_Y) ||
                      combination == QKeyCombination(Qt::CTRL | Qt::SHIFT, Qt::Key_Z);
    if (!undo && !redo) return false;
    if (undo)
        Undo();
    else
        Redo();
    return true;
}

bool CEditUsrDlg::eventFilter(QObject* watched, QEvent* event) {
    // An edit would take these keys for the undo of its own text: here they undo the last edit of the records,
    // after committing what is typed.
    if (event->type() == QEvent::KeyPress && HandleHistoryKey(*static_cast<QKeyEvent*>(event))) return true;
    return CDialog::eventFilter(watched, event);
}

void CEditUsrDlg::Undo() {
    // The field being typed in commits as leaving it does: the focus goes to the list first, so that its own
    // checks run, and what is typed becomes the step that is undone.
    if (QWidget* focused = QApplication::focusWidget(); focused != nullptr && isAncestorOf(focused))
        FocusControl(IDC_ITEM_LIST);
    if (const EditStep* step = m_editor.Undo()) FollowStep(*step);
}

void CEditUsrDlg::Redo() {
    if (QWidget* focused = QApplication::focusWidget(); focused != nullptr && isAncestorOf(focused))
        FocusControl(IDC_ITEM_LIST);
    if (const EditStep* step = m_editor.Redo()) FollowStep(*step);
}

void CEditUsrDlg::FollowStep(const EditStep& step) {
    const CUserList& users = m_app.m_project.m_users;
    const CUserGroupList& groups = m_app.m_project.m_groups;

    // The rows as the edits of the window move them: users leave the rows of their group, groups go, groups
    // come, users join. The working copies still hold the records as they were before the step was undone
    // or redone, the application's as they are now. A user that stays in its group keeps its row.
    struct UserMove {
        const std::u16string& key;
        std::optional<std::u16string> was, now;
        bool Moves() const { return was != now; }
    };
    std::vector<UserMove> moves;
    moves.reserve(step.users.size());
    for (const auto& change : step.users) {
        moves.push_back(UserMove{change.key, GroupOf(m_users, change.key), GroupOf(users, change.key)});
    }
    for (const UserMove& move : moves)
        if (move.was && move.Moves()) ApplyRowEdits(m_itemList.UserRemoved(move.key, *move.was));
    for (const auto& change : step.groups)
        if (m_groups.Exists(change.key) && !groups.Exists(change.key))
            ApplyRowEdits(m_itemList.GroupRemoved(change.key));
    for (const auto& change : step.groups) {
        const bool was = m_groups.Exists(change.key);
        SyncGroup(change.key);
        if (!was && groups.Exists(change.key)) ApplyRowEdits(m_itemList.GroupAdded(change.key));
    }
    for (const UserMove& move : moves) {
        SyncUser(move.key);
        if (move.now && move.Moves()) ApplyRowEdits(m_itemList.UserAdded(move.key, *move.now));
    }

    // The record the step changed: a group it left standing, else a user it left standing, else none.
    std::optional<RowRecord> shown;
    for (const auto& change : step.groups) {
        if (groups.Exists(change.key)) {
            shown = RowRecord{RowKind::Group, change.key, change.key};
            break;
        }
    }
    if (!shown) {
        for (const auto& change : step.users) {
            if (const std::optional<std::u16string> group = GroupOf(users, change.key)) {
                shown = RowRecord{RowKind::User, change.key, *group};
                break;
            }
        }
    }
    if (!shown) {
        ListSelectRow(IDC_ITEM_LIST, -1);
        ShowNothing();
    } else if (shown->kind == RowKind::Group) {
        ListSelectRow(IDC_ITEM_LIST, m_itemList.GroupRow(shown->name));
        ShowRecord(m_groups.GetGroup(shown->name));
        ChangeShown(Shown::Group);
        MaskToLevelBoxes();
        ShowValues();
    } else {
        ListSelectRow(IDC_ITEM_LIST, m_itemList.UserRow(shown->name, shown->group));
        ShowRecord(m_users.GetUser(shown->name));
        ChangeShown(Shown::User);
        MaskToLevelBoxes();
        ShowValues();
    }
    SetModified(!m_history.AtSaved());
}

}  // namespace editusr
