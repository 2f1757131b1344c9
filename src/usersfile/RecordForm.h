#pragma once
// What an editing form holds for the record it shows, and the commit that rebuilds the record from it. The
// editor window binds its controls to a form and rtusers' edits fill one in, so that the same edits make the
// same record from either.
//
// A form holds one text per field as the window's controls hold it: a flag "true" or "false" as its check
// box, a level as it comes back from its shown text, every other field as stored. Beside the values it keeps
// the name the record is stored under: a commit replaces the record stored there and then follows a rename.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "model/User.h"
#include "model/UserGroup.h"
#include "usersfile/Levels.h"
#include "usersfile/RecordEditor.h"

namespace editusr {

template <class Record>
class CRecordForm {
public:
    using Field = typename Record::Field;

    // The values of a stored record as the form shows them; the level through its text in the user form,
    // which also shows a group's level. The form then stands for the record stored under its name.
    void Show(const Record& stored, const TextById& text);
    // The values of a new record before anything is typed, standing for no stored record.
    void ShowNew();

    std::u16string& Value(Field field) { return m_values[field]; }
    const std::u16string& Value(Field field) const { return m_values[field]; }
    // The name of the record the form stands for: where a commit stores it.
    const std::u16string& StoredName() const { return m_storedName; }

    // The record the values make, as the form holds them.
    Record Values() const;
    // The record a form showing a new record makes.
    static Record NewValues();

protected:
    std::array<std::u16string, Record::FieldCount> m_values;
    std::u16string m_storedName;
};

class CUserForm : public CRecordForm<CUser> {
public:
    // Also keeps the password shown, which decides whether a commit stamps TimePassword anew.
    void Show(const CUser& stored, const TextById& text);
    void ShowNew();

    // Replaces the user stored under the form's name by one made of the values (CRecordEditor::CommitUser);
    // the form then stands for the record stored under its new name. A new name that another user carries
    // ignoring case (one that passed no check) never takes its place: the record keeps its stored name.
    CRecordEditor::UserCommit Commit(CRecordEditor& editor, const LocalTime& now);

private:
    std::u16string m_passwordShown;
};

class CGroupForm : public CRecordForm<CUserGroup> {
public:
    // Replaces the group stored under the form's name by one made of the values (CRecordEditor::CommitGroup,
    // which carries a rename to the group's users); returns the users moved to the new name. A name another
    // group carries is not taken, as for a user.
    std::vector<std::u16string> Commit(CRecordEditor& editor);
};

}  // namespace editusr
