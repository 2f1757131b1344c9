// Item commands: what a click in the item list shows, new groups and users, delete and reload. None asks
// a question, and none commits the record shown before: its fields committed when they lost the focus.

#include "editor/EditUsrDlg.h"
#include "gui/MessageBoxService.h"
#include "platform/System.h"
#include "resources/ResourceIds.h"

namespace editusr {

void CEditUsrDlg::ShowNothing() {
    ChangeShown(Shown::Nothing);
    ClearFields();
    ShowValues();
}

void CEditUsrDlg::OnItemClick() {
    // The item list knows the record of each of its rows.
    const std::optional<RowRecord> record = m_itemList.RecordAt(ListSelectedRow(IDC_ITEM_LIST));
    if (!record) {
        ShowNothing();
        return;
    }

    const bool group = record->kind == RowKind::Group;
    if (group) {
        ShowRecord(m_groups.GetGroup(record->name));
    } else {
        ShowRecord(m_users.GetUser(record->name));
        m_itemList.KeepListed(record->name);
    }

    ChangeShown(group ? Shown::Group : Shown::User);
    MaskToLevelBoxes();
    ShowValues();
}

void CEditUsrDlg::NewUser() {
    // The group of the selected row (for a user row, the group it is listed under); none without one.
    const std::optional<RowRecord> selected = m_itemList.RecordAt(ListSelectedRow(IDC_ITEM_LIST));
    const std::u16string group = selected ? selected->group : std::u16string();
    TakeValues();

    const std::optional<CUser> user = m_editor.AddNewUser(group, CSystem::Current().GetLocalTime());
    if (!user) {
        AfxMessageBox(LocalizedText(IDS_NO_FREE_NAME), MessageIcon::Error);
        return;
    }
    const std::u16string name(user->Get(CUser::Name));
    SyncUser(name);
    m_itemList.KeepListed(name);  // a search shows the new user, whatever it is looking for
    ApplyRowEdits(m_itemList.UserAdded(name, group));

    FocusControl(IDC_ITEM_LIST);
    ListSelectRow(IDC_ITEM_LIST, m_itemList.UserRow(name, group));

    ChangeShown(Shown::User);
    // The fields show the record as stored, so that what is seen is what a save writes.
    ClearFields();
    ShowRecord(*user);
    MaskToLevelBoxes();
    SetModified(true);
    ShowValues();
}

void CEditUsrDlg::NewGroup() {
    TakeValues();
    const std::optional<CUserGroup> group = m_editor.AddNewGroup();
    if (!group) {
        AfxMessageBox(LocalizedText(IDS_NO_FREE_NAME), MessageIcon::Error);
        return;
    }
    const std::u16string name(group->Get(CUserGroup::Name));
    SyncGroup(name);
    ApplyRowEdits(m_itemList.GroupAdded(name));

    FocusControl(IDC_ITEM_LIST);
    ListSelectRow(IDC_ITEM_LIST, m_itemList.GroupRow(name));

    ChangeShown(Shown::Group);
    ClearFields();
    ShowRecord(*group);
    MaskToLevelBoxes();
    ShowValues();
    SetModified(true);
}

void CEditUsrDlg::DeleteItem() {
    TakeValues();
    const std::u16string name = ShownName();
    if (m_shown == Shown::User) {
        const std::u16string group(m_users.GetUser(name).Get(CUser::GroupName));
        if (m_editor.DeleteUser(name)) ApplyRowEdits(m_itemList.UserRemoved(name, group));
        SyncUser(name);
        SetModified(true);
    } else if (m_shown == Shown::Group) {
        for (const std::u16string& user : m_editor.DeleteGroup(name)) SyncUser(user);
        SyncGroup(name);
        ApplyRowEdits(m_itemList.GroupRemovedWithUsers(name));
        SetModified(true);
    }
    if (IsRecordShown()) ListSelectRow(IDC_ITEM_LIST, -1);
    ShowNothing();
}

void CEditUsrDlg::ReloadFile() {
    ShowValues();
    m_app.ReloadProject();
    RefillWorkingCopies();
    ClearFields();
    RefillItemList();
    ChangeShown(Shown::Nothing);
    SetModified(false);
}

}  // namespace editusr
