#pragma once
// The controls of the main window bound to record fields, in one table: which field of a user and of a group
// each control shows, how it edits it, the check its field passes when the control is left, and the "..."
// button that opens the on-screen keypad on it. The dialog walks this table to show a record, commit it and
// wire the handlers and keypads; which controls each page shows is the page layout's.

#include <span>

#include "model/User.h"
#include "model/UserGroup.h"

namespace editusr {

enum class FieldInput {
    Edit,        // an edit of the field's text
    Combo,       // a combo box with an edit part; the level's shows the level's text
    CheckBox,    // a flag
    LevelBoxes,  // the 16 access-level boxes over an access mask
};

// What leaving the control does first: the check of its field (a name, a description, a password), or none.
enum class FieldCheck { None, Name, Description, Password };

inline constexpr CUserGroup::Field kNoGroupField = CUserGroup::FieldCount;

struct FieldControl {
    int id;  // for the level boxes, the first box
    FieldInput input;
    CUser::Field userField;
    CUserGroup::Field groupField;  // kNoGroupField: a group does not show it
    FieldCheck check;
    // The "..." button (0: none) and the keypad's title: the text of titleId, or for a row of the Messaging
    // page the text of columnId, a blank and the text of titleId. Only the password's keypad hides what is
    // typed.
    int keypadButton;
    int titleId;
    int columnId;
    bool password;
};

std::span<const FieldControl> FieldControls();

}  // namespace editusr
