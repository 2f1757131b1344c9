// Record display and layout: a record into the forms the field controls show, the values each control
// shows, the page layout over the client area, and the line of text the fields hold on a small screen.

#include <QLineEdit>
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

#include "editor/EditUsrDlg.h"
#include "platform/System.h"
#include "resources/ResourceIds.h"

namespace editusr {

namespace {

bool IsTrue(std::u16string_view flag) {
    return flag == u"true";  // exactly: "True" is not set
}

}  // namespace

void CEditUsrDlg::LayOutPage(Shown shown) {
    // Controls hidden here pass the focus on without committing or checking anything.
    CQuietFocus quiet(*this);

    // Every field control at its canvas place, stretched over the client area.
    const CanvasScale scale = CanvasScale::ForClient(width(), height(), IsSmallScreen());
    for (const CanvasPlacement& placement : FieldCanvas()) {
        MoveControl(placement.id, scale.Map(placement));
        if (QWidget* control = Control(placement.id)) control->update();
    }

    // The level choices for the shown record's kind, keeping the selected index; the combo box then shows
    // the level of the shown record again (the kept index may be another level's, or the level no entry of
    // its own).
    FillLevelCombo(shown == Shown::User ? LevelForm::User : LevelForm::Group, ComboGetCurSel(IDC_LEVEL));
    if (shown == Shown::Group || shown == Shown::User)
        ComboSelectString(IDC_LEVEL, LevelText(ShownValue(IDC_LEVEL), LevelForm::User));

    // A group shows its defaults.
    bool group = shown == Shown::Group;
    SetControlText(IDC_LEVEL_LABEL, LocalizedText(group ? IDS_DEFAULT_LEVEL : IDS_USER_LEVEL));
    SetControlText(IDC_ACCESS_FRAME, LocalizedText(group ? IDS_DEFAULT_ACCESS_LEVEL : IDS_USER_ACCESS_LEVEL));

    // Nothing to show.
    if (shown != Shown::Group && shown != Shown::User) {
        HideFieldControls();
        PlacePasswordWarning();
        return;
    }

    // The controls of the current page, above the tab control; the others hidden. A user's Messaging
    // page leaves the rows it never shows as they are.
    const int page = TabCurrentPage(IDC_TAB);
    const std::span<const int> controls = ShownFieldControls(shown, page);
    const std::span<const int> leftAlone =
        shown == Shown::User && page == 2 ? RowsNeverLaidOut() : std::span<const int>();
    for (int id : AllFieldControls()) {
        if (std::find(controls.begin(), controls.end(), id) != controls.end()) {
            ShowControl(id, true);
            RaiseControl(id);
        } else if (std::find(leftAlone.begin(), leftAlone.end(), id) == leftAlone.end()) {
            ShowControl(id, false);
        }
    }
    PlacePasswordWarning();
}

void CEditUsrDlg::ShowRecord(const CUser& user) {
    m_userForm.Show(user, LevelTexts());
    ShowCheckBoxes(false);
    ShowPasswordWarning({});  // a warning belongs to the password typed for the record shown before
}

void CEditUsrDlg::ShowRecord(const CUserGroup& group) {
    // The user-only values and boxes keep what they held; a group does not show them.
    m_groupForm.Show(group, LevelTexts());
    ShowCheckBoxes(true);
    ShowPasswordWarning({});
}

void CEditUsrDlg::ClearFields() {
    m_userForm.ShowNew();
    m_groupForm.ShowNew();
    ShowCheckBoxes(false);
    MaskToLevelBoxes();
}

std::u16string& CEditUsrDlg::ShownValue(int controlId) {
    return const_cast<std::u16string&>(std::as_const(*this).ShownValue(controlId));
}

const std::u16string& CEditUsrDlg::ShownValue(int controlId) const {
    for (const FieldControl& control : FieldControls()) {
        if (control.id != controlId) continue;
        if (m_shown == Shown::Group && control.groupField != kNoGroupField)
            return m_groupForm.Value(control.groupField);
        return m_userForm.Value(control.userField);
    }
    throw std::logic_error("no field control " + std::to_string(controlId));
}

const std::u16string& CEditUsrDlg::StoredName() const {
    return m_shown == Shown::Group ? m_groupForm.StoredName() : m_userForm.StoredName();
}

void CEditUsrDlg::ShowCheckBoxes(bool group) {
    for (const FieldControl& control : FieldControls()) {
        if (control.input != FieldInput::CheckBox) continue;
        if (group && control.groupField != kNoGroupField)
            CheckControl(control.id, IsTrue(m_groupForm.Value(control.groupField)));
        else if (!group)
            CheckControl(control.id, IsTrue(m_userForm.Value(control.userField)));
    }
}

void CEditUsrDlg::TakeCheckBoxes() {
    for (const FieldControl& control : FieldControls()) {
        if (control.input != FieldInput::CheckBox) continue;
        if (m_shown == Shown::Group && control.groupField == kNoGroupField) continue;
        ShownValue(control.id) = IsControlChecked(control.id) ? u"true" : u"false";
    }
    LevelBoxesToMask();
}

TextById CEditUsrDlg::LevelTexts() const {
    return [this](int id) { return LocalizedText(id); };
}

int CEditUsrDlg::CompactLineHeight() const {
    // The field edits hold a line of text inside their frame, in the height the page layout gives them; the
    // labels above them grow to that line.
    const CanvasScale scale = CanvasScale::ForClient(width(), height(), IsSmallScreen());
    int lowest = CDialog::CompactLineHeight();
    for (const CanvasPlacement& placement : FieldCanvas()) {
        if (ControlAs<QLineEdit>(placement.id) != nullptr) lowest = std::min(lowest, scale.Map(placement).height() - 2);
    }
    return lowest;
}

}  // namespace editusr
