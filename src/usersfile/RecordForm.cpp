/*
 * Holds the field values of one record as text between showing it and storing it. Show or ShowNew
 * fills the values and sets the stored name, Values builds a record from them, and Commit passes
 * that record to CRecordEditor with the stored name as the key to replace. Commit then keeps the
 * new name, so the next commit finds the record.
 */
#include "usersfile/RecordForm.h"

namespace editusr {

template <class Record>
void CRecordForm<Record>::Show(const Record& stored, const TextById& text) {
    for (const auto& info : Record::Fields()) {
        const std::u16string_view value = stored.Get(info.field);
        switch (info.kind) {
            case FieldKind::Flag:
                m_values[info.field] = value == u"true" ? u"true" : u"false";  // only exactly "true" is set
                break;
            case FieldKind::Level:
                // The value goes through its displayed text and back, so the form holds what that
                // text stands for.
                m_values[info.field] = LevelTextToValue(LevelValueToText(value, LevelForm::User, text), text);
                break;
            default:
                m_values[info.field] = value;
                break;
        }
    }
    m_storedName = stored.Get(Record::Name);
}

template <class Record>
void CRecordForm<Record>::ShowNew() {
    // The new-record values are shown as they stand; a new user's TimePassword is stamped when it is stored.
    for (const auto& info : Record::Fields()) m_values[info.field] = info.newValue;
    m_storedName.clear();
}

template <class Record>
Record CRecordForm<Record>::Values() const {
    std::array<std::u16string_view, Record::FieldCount> values;
    // These are views into m_values, used by Assign before anything changes them.
    for (size_t f = 0; f < Record::FieldCount; ++f) values[f] = m_values[f];
    Record record;
    record.Assign(values);
    return record;
}

template <class Record>
Record CRecordForm<Record>::NewValues() {
    CRecordForm form;
    form.ShowNew();
    return form.Values();
}

// The member bodies are defined here, so these lines create them for use elsewhere.
template class CRecordForm<CUser>;
template class CRecordForm<CUserGroup>;

void CUserForm::Show(const CUser& stored, const TextById& text) {
    CRecordForm::Show(stored, text);
    m_passwordShown = m_values[CUser::Password];
}

void CUserForm::ShowNew() {
    CRecordForm::ShowNew();
    m_passwordShown.clear();
}

CRecordEditor::UserCommit CUserForm::Commit(CRecordEditor& editor, const LocalTime& now) {
    std::u16string& name = m_values[CUser::Name];
    // A name taken by another user is put back to the stored one, and the other fields are still
    // committed.
    if (name != m_storedName && editor.IsUserNameTaken(name, m_storedName)) name = m_storedName;
    CRecordEditor::UserCommit commit = editor.CommitUser(m_storedName, m_passwordShown, Values(), now);
    m_storedName = commit.newName;
    return commit;
}

std::vector<std::u16string> CGroupForm::Commit(CRecordEditor& editor) {
    std::u16string& name = m_values[CUserGroup::Name];
    if (name != m_storedName && editor.IsGroupNameTaken(name, m_storedName)) name = m_storedName;
    std::vector<std::u16string> moved = editor.CommitGroup(m_storedName, Values());
    // CommitGroup returns only the moved users, so the new key is read from the form.
    m_storedName = m_values[CUserGroup::Name];
    return moved;
}

}  // namespace editusr
