// Levels on the dialog: the choices of the level combo box and the 16 access-level boxes.

#include "editor/EditUsrDlg.h"
#include "resources/ResourceIds.h"

namespace editusr {

// Moves levels between their stored form and the dialog's controls: a stored level becomes text,
// the combo box gets its entries and selection, and the box mask goes to and from 16 check boxes.
// ShownValue picks the group or user form by m_shown, so that must be set before these run.
std::u16string CEditUsrDlg::LevelText(std::u16string_view stored, LevelForm form) const {
    return LevelValueToText(stored, form, [this](int id) { return LocalizedText(id); });
}

void CEditUsrDlg::FillLevelCombo(LevelForm form, int selection) {
    ComboResetContent(IDC_LEVEL);
    for (const std::u16string& entry : LevelEntries(form, [this](int id) { return LocalizedText(id); })) {
        ComboAddString(IDC_LEVEL, entry);
    }
    ComboSetCurSel(IDC_LEVEL, ComboFindStringExact(IDC_LEVEL, LevelText(ShownValue(IDC_LEVEL), LevelForm::User)));
    // An index in range overrides the match by text above; -1 or one past the end keeps that
    // match.
    if (selection >= 0 && selection < ComboCount(IDC_LEVEL)) ComboSetCurSel(IDC_LEVEL, selection);
}

void CEditUsrDlg::MaskToLevelBoxes() {
    const LevelBoxes boxes = MaskToBoxes(ShownValue(IDC_LEVEL_BOX_FIRST));
    // Ids run on from the first box: n = 16 is IDC_LEVEL_BOX_FIRST + 15 and boxes[15].
    for (int n = 1; n <= 16; ++n) CheckControl(IDC_LEVEL_BOX_FIRST + n - 1, boxes[n - 1]);
}

void CEditUsrDlg::LevelBoxesToMask() {
    LevelBoxes boxes{};
    for (int n = 1; n <= 16; ++n) boxes[n - 1] = IsControlChecked(IDC_LEVEL_BOX_FIRST + n - 1);
    // A reference into the shown form, so the assignment below updates the record's value
    // directly.
    std::u16string& mask = ShownValue(IDC_LEVEL_BOX_FIRST);
    mask = BoxesIntoMask(mask, boxes);
}

}  // namespace editusr
