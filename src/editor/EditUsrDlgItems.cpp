// Item commands: what a click in the item list shows.

#include "editor/EditUsrDlg.h"
#include "resources/ResourceIds.h"

namespace editusr {

void CEditUsrDlg::OnItemClick() {
    const int row = ListSelectedRow(IDC_ITEM_LIST);
    if (row < 0) {
        UpdateCommandsForKind(KindNothing);
        LayOutPage(KindNothing);
        m_kind = KindNothing;
        m_kindLetter = u"N";
        ClearFields(false);
        ShowValues();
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

}  // namespace editusr
