// Item commands: what a click in the item list shows, new groups and users, delete and reload. None asks
// a question, and none commits the record shown before: its fields committed when they lost the focus.

#include "editor/EditUsrDlg.h"
#include "gui/MessageBoxService.h"
#include "platform/System.h"
#include "resources/ResourceIds.h"

namespace editusr {

void CEditUsrDlg::ShowNothing() {
    UpdateCommandsForKind(KindNothing);
    LayOutPage(KindNothing);
    m_kind = KindNothing;
    m_kindLetter = u"N";
    ClearFields(false);
    ShowValues();
}

void CEditUsrDlg::OnItemClick() {
    const int row = ListSelectedRow(IDC_ITEM_LIST);
    if (row < 0) {
        ShowNothing();
        return;
    }

    // The row's text tells its kind: "+ group" or seven blanks and the user name. A "+" anywhere but at
    // the start belongs to a user name.
    const std::u16string text = ListRowText(IDC_ITEM_LIST, row);
    const bool group = text.find(u'+') == 0;
    const size_t nameStart = group ? 2 : 7;
    m_kindLetter = group ? u"G" : u"U";
    m_name = text.size() > nameStart ? text.substr(nameStart) : std::u16string();

    int kind;
    if (group) {
        ShowRecord(m_groups.GetGroup(m_name));
        UpdateCommandsForKind(KindGroup);
        kind = KindGroup;
    } else {
        ShowRecord(m_users.GetUser(m_name));
        UpdateCommandsForKind(KindUser);
        kind = KindUser;
    }
    m_nameAtSelection = m_name;
    m_passwordAtSelection = m_password;

    m_kind = kind;
    LayOutPage(kind);
    MaskToLevelBoxes();
    ShowValues();
}

void CEditUsrDlg::NewUser() {
    // The group of the selected row: its text without "+ ".
    const int selected = ListSelectedRow(IDC_ITEM_LIST);
    const std::u16string rowText = selected >= 0 ? ListRowText(IDC_ITEM_LIST, selected) : std::u16string();
    const std::u16string group = rowText.size() > 2 ? rowText.substr(2) : std::u16string();
    TakeValues();

    const std::optional<CUser> user = m_editor.AddNewUser(group, CSystem::Current().GetLocalTime());
    if (!user) {
        AfxMessageBox(LocalizedText(IDS_NO_FREE_NAME), MessageIcon::Error);
        return;
    }
    const std::u16string name(user->Get(CUser::Name));
    SyncUser(name);
    ApplyRowEdits(m_itemList.UserAdded(name, group));

    FocusControl(IDC_ITEM_LIST);
    ListSelectRow(IDC_ITEM_LIST, m_itemList.UserRow(name, group));

    UpdateCommandsForKind(KindUser);
    LayOutPage(KindUser);
    m_kind = KindUser;
    // The fields show the record as stored, so that what is seen is what a save writes.
    ClearFields(false);
    m_name = name;
    ShowRecord(*user);
    MaskToLevelBoxes();
    m_kindLetter = u"U";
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

    UpdateCommandsForKind(KindGroup);
    LayOutPage(KindGroup);
    m_kind = KindGroup;
    ClearFields(true);
    m_name = name;
    ShowRecord(*group);
    MaskToLevelBoxes();
    m_kindLetter = u"G";
    ShowValues();
    SetModified(true);
}

void CEditUsrDlg::DeleteItem() {
    TakeValues();
    if (m_kindLetter == u"U") {
        const std::u16string group(m_users.GetUser(m_name).Get(CUser::GroupName));
        if (m_editor.DeleteUser(m_name)) ApplyRowEdits(m_itemList.UserRemoved(m_name, group));
        SyncUser(m_name);
        SetModified(true);
    } else if (m_kindLetter == u"G") {
        for (const std::u16string& user : m_editor.DeleteGroup(m_name)) SyncUser(user);
        SyncGroup(m_name);
        ApplyRowEdits(m_itemList.GroupRemovedWithUsers(m_name));
        SetModified(true);
    }
    if (m_kindLetter == u"U" || m_kindLetter == u"G") ListSelectRow(IDC_ITEM_LIST, -1);
    ShowNothing();
}

void CEditUsrDlg::ReloadFile() {
    ShowValues();
    m_app.ReloadProject();
    RefillWorkingCopies();
    ClearFields(false);
    RefillItemList();
    UpdateCommandsForKind(KindNothing);
    LayOutPage(KindNothing);
    m_kind = KindNothing;
    SetModified(false);
    m_kindLetter = u"N";
}

}  // namespace editusr
