#pragma once
// The editor's main window: the item list of groups, each followed by its users, the command buttons and
// up to three tab pages of fields ("General", "Advanced Options", "Messaging") showing one group or user.
// The dialog keeps working copies of the application's collections and the core's editing forms of the
// shown user and group, to which the field controls are bound through one table (FieldControls.h); a record
// is shown by filling its form from a working copy and laying out the current page.
//
// The dialog's work is kept in one source file per concern:
//   EditUsrDlg.cpp         state, start-up, item list, tabs and command buttons, title, modified state,
//                          window dragging, about box
//   EditUsrDlgLayout.cpp   record display (show record, clear fields), the page layout, the line of text
//                          on a small screen
//   EditUsrDlgLevels.cpp   the level combo box and the 16 access-level boxes
//   EditUsrDlgCommit.cpp   field commits and checks: CommitRecord, the name, description and password
//                          checks, the focus and check-box handlers
//   EditUsrDlgItems.cpp    item commands: the list click, new group, new user, delete and reload
//   EditUsrDlgFiles.cpp    file commands: save, save as, open, OK and Cancel, and the checks before saving
//   EditUsrDlgReview.cpp   the review of the changes before a save, and the question before leaving
//   EditUsrDlgKeypad.cpp   the "..." buttons with the on-screen keypad, and the soft input panel
//   EditUsrDlgHistory.cpp  undo and redo: the buttons, the keys, and the list and fields following a step
//
// What an edit does to the records is the core's CRecordEditor, through the forms' commits, as in rtusers;
// the item list follows each edit in place through CItemList (the rows that changed), and is rebuilt only
// when a whole file comes in.

#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPoint>
#include <QPointer>
#include <optional>
#include <string>
#include <vector>

#include "app/AppSettings.h"
#include "app/Localization.h"
#include "editor/FieldControls.h"
#include "editor/ItemList.h"
#include "editor/PageLayout.h"
#include "gui/Dialog.h"
#include "model/UserGroupList.h"
#include "model/UserList.h"
#include "platform/FileIdentity.h"
#include "resources/ResourceIds.h"
#include "usersfile/BulkChange.h"
#include "usersfile/EditHistory.h"
#include "usersfile/Levels.h"
#include "usersfile/PasswordPolicy.h"
#include "usersfile/RecordEditor.h"
#include "usersfile/RecordForm.h"
#include "usersfile/UserRules.h"

namespace editusr {

class CEditUsrDlg : public CDialog {
    Q_OBJECT
public:
    // A dialog over the application's settings and project, built from template 102 or 1002. The
    // dialog deletes itself when its window closes.
    CEditUsrDlg(CAppSettings& app, int templateId);
    ~CEditUsrDlg() override;

    // ----- State.
    // What the pages show.
    Shown Showing() const { return m_shown; }
    bool IsModified() const { return m_modified; }
    // 1 when saved files are written encrypted (the crypt switch): from the application's settings.
    void SetSaveEncrypted(bool encrypted) { m_saveEncrypted = encrypted ? 1 : 0; }
    int SaveEncrypted() const { return m_saveEncrypted; }
    const std::vector<std::u16string>& LanguageNames() const { return m_languageNames; }
    const CUserList& WorkingUsers() const { return m_users; }
    const CUserGroupList& WorkingGroups() const { return m_groups; }
    const std::u16string& AccessMaskText() const { return ShownValue(IDC_LEVEL_BOX_FIRST); }
    // The password policy's warning shown under the password field; empty while none is shown.
    std::u16string PasswordWarning() const;

    // ----- Dialog state, item list and tabs.
    // The text of a string id: the language file's, else the built-in one.
    std::u16string LocalizedText(int id) const { return m_localization.LocalizedText(id); }
    // The title text, followed by " - " and the project name while a users file is bound.
    void SetTitle();
    // Save is hidden and disabled, Save as enabled, Restore enabled exactly when modified.
    void SetModified(bool modified);
    // Both working copies emptied and filled again from the application's collections.
    void RefillWorkingCopies();
    // The list rebuilt from the working copies: each group row followed by its users' rows.
    void RefillItemList();
    // What the pages show changes: the command buttons for it, then the state, then the page layout. Every
    // command that shows another record, or none, goes through here.
    void ChangeShown(Shown shown);
    // The command buttons for what is shown; a group has no Messaging page, a user gets it back.
    void UpdateCommandsForKind(Shown shown);
    // Selects and focuses the first row that is the group row of the current name value.
    void SelectGroupRow();

    // ----- Search.
    // The list filtered by the text of the search field (every user when it is empty): users whose name,
    // description, e-mail or group holds it, ignoring case, under every group's row. The shown user keeps
    // its row and stays selected; no record changes.
    void ApplySearch();
    // Selects the row of the shown record, or none.
    void SelectShownRow();

    // ----- Selected users.
    // The users of the selected rows, once each, top to bottom (group rows are passed over).
    std::vector<std::u16string> SelectedUsers() const;
    // The menu of the Selected... button: select mode, then the actions on the selected users. Shown at
    // the button, not waiting for a choice; a choice runs its action.
    QMenu* OpenSelectedMenu();
    void SetSelectMode(bool on);
    bool InSelectMode() const { return m_selectMode; }
    // The action on every selected user as one step of the history; refused with the save's message when
    // it breaks a save rule, Delete only after the maintainer agrees to the count. The list, the marks and
    // the shown record follow.
    void ApplyToSelected(BulkAction action, std::u16string_view group = {});

    // ----- Record display and layout.
    // Places every field control on the canvas stretched over the client area and shows the controls of
    // the shown record's kind and the current page, raised above the tab control; every other field control
    // is hidden.
    void LayOutPage(Shown shown);
    // Fills the field values and check boxes from a record; callers show values afterwards.
    void ShowRecord(const CUser& user);
    void ShowRecord(const CUserGroup& group);
    // The values and check boxes of a new user and a new group; callers show values afterwards.
    void ClearFields();

    // ----- Levels.
    // Refills the level combo box in the user or group form and selects the entry of the level text,
    // or the entry at selection when that is a valid index.
    void FillLevelCombo(LevelForm form, int selection);
    // The 16 level boxes from the access-level mask text, and the mask text from the boxes: only the bits
    // of boxes that differ from it change, the bits no box shows stay as they are.
    void MaskToLevelBoxes();
    void LevelBoxesToMask();

    // ----- Field commits and checks.
    // Rebuilds the shown user or group from the field values and the check boxes and stores it in the
    // application's collections; the working copies and the item list follow. Nothing without a shown
    // record. Takes no values itself.
    void CommitRecord();
    // Read their control's text, check it and, when it passes, commit it.
    void CheckNameField();
    void CheckDescriptionField();
    void CheckPasswordField();

    // ----- Item commands.
    // Shows the record of the selected row of the item list; with no selected row, nothing.
    void OnItemClick();
    // A new group, or a new user in the group of the selected row, with the first free name, shown.
    void NewGroup();
    void NewUser();
    // Deletes the shown user, or the shown group with its users.
    void DeleteItem();
    // Loads the users file again: deleted records come back, changed ones keep their changes.
    void ReloadFile();

    // ----- Undo and redo.
    // The field being typed in is committed first (as leaving it would), then the last step of the edit
    // history is undone (the step undone last is redone): the list, the selection and the fields show the
    // record it changed. Undoing back to the saved state clears the modified state; redoing away sets it.
    void Undo();
    void Redo();
    bool CanUndo() const { return m_history.CanUndo(); }
    bool CanRedo() const { return m_history.CanRedo(); }

    // ----- File commands.
    // Checks every user against the rules of the command line (a message for each failure) and, when
    // all pass, writes the whole file from the working copies, encrypted under the crypt switch. True
    // when the file was written; a file that cannot be written is left as it was and its error shown.
    bool ValidateAndWrite();
    // Saves to the bound file, or to a chosen one when none is bound.
    void SaveFile();
    // Saves to a chosen file, which becomes the bound one once it is written.
    void SaveFileAs();
    // Opens a chosen users file, after asking whether to save unsaved changes.
    void OpenFile();
    // Saves (also when nothing changed) and, when the save succeeded, closes the window. With changes, the
    // review comes first: Back there keeps the window open and writes nothing.
    void SaveAndClose();
    // Closes the window at once, without saving. Cancel, Escape and the close box come here through Leave.
    void CloseWithoutSaving();
    // Closes the window; with unsaved changes only when the maintainer says so: Discard closes without
    // saving, Review goes on as OK does, Back keeps the window open.
    void Leave();

    // ----- Review before save.
    // The changes a save would write over the state last loaded or saved, one line each (as rtusers diff
    // names them); none when nothing changed.
    std::vector<std::u16string> PendingChanges() const;
    bool HasUnsavedChanges() const;
    // Shows the pending changes with Save and Back; true when there are none or Save was chosen. For a
    // file that keeps an audit journal it also asks why, for the save's entry.
    bool ReviewBeforeSave();

    // ----- Audit journal.
    // Warns (without refusing anything) when the journal of the bound users file does not verify, naming
    // the first break. Nothing when the file keeps no journal or journals are off.
    void WarnOfBrokenAuditJournal();

    // The about box, modal (the Help button and F1).
    void ShowAboutBox();

protected:
    bool OnInitDialog() override;
    // Enter never closes the window: OK is the separate button 1068.
    void OnOK() override;
    // Cancel and the close box close the window without a question and without saving.
    void OnCancel() override;

    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    int CompactLineHeight() const override;
    // Catches the undo and redo keys before an edit takes them for its own undo.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetControlTexts();
    void HideFieldControls();
    void WireHandlers();
    void WireFieldHandlers();
    void WireFileHandlers();
    void WireKeypadHandlers();
    // A field's "..." button: the keypad on the field's text, then the field's check or commit.
    void OnKeypadButton(const FieldControl& control);
    // The check of a field left with a changed text, which commits it when it passes; with no check, the
    // commit of every field.
    void CheckField(FieldCheck check);
    // The focus handlers of the fields and the handler of the check boxes.
    void OnFieldFocusLost();
    void OnCheckBoxClicked();
    void HideSoftInputPanel();
    void WireHistoryHandlers();
    // Whether the key is one of undo (Ctrl+Z) or redo (Ctrl+Y, Ctrl+Shift+Z); carries it out when it is.
    bool HandleHistoryKey(const QKeyEvent& key);
    // The working copies, the rows of the item list and the shown record follow a step just undone or
    // redone in the application's collections.
    void FollowStep(const EditStep& step);
    // Undo and Redo enabled when there is a step to undo or redo.
    void UpdateHistoryButtons();
    // A whole file came in (start-up, reload, open): no history, and the state now is the saved one.
    void StartHistory();
    // The state now was written to the file.
    void NoteSaved();
    // The working copies kept as the saved state.
    void KeepSavedState();
    // The working copy's entry under a name made equal to the application's: copied, or deleted when the
    // application has none. After an edit, the entries it touched are brought over this way, which leaves
    // the working copies equal to the application's collections at a cost independent of their size.
    void SyncUser(std::u16string_view name);
    void SyncGroup(std::u16string_view name);
    // Changes the rows of the item list in place.
    void ApplyRowEdits(const std::vector<RowEdit>& edits);
    // The message of a save rule broken: the rule's text (a length rule with its minimum), then the user.
    std::u16string ViolationMessage(const CRuleViolation& violation) const;
    // ----- The password policy.
    // Why a password breaks the policy, in the language file's words where it has them.
    std::u16string PasswordReason(const CPasswordVerdict& verdict) const;
    // The warning under the password field (empty: none), placed under the field while it is shown.
    void ShowPasswordWarning(const std::u16string& text);
    void PlacePasswordWarning();
    // The first user whose password or numeric password changed since the last save and breaks a policy
    // that refuses: the message naming the reason and the user; nothing when there is none.
    std::optional<std::u16string> PasswordPolicyViolation() const;
    void CommitUser();
    void CommitGroup();
    // Whether a record other than the shown one has this name, ignoring case, in the shown kind's collection.
    bool IsNameOfAnother(std::u16string_view name) const;
    // The value the field control shows (for the level boxes, the access mask), and the shown record's name
    // and the name it is stored under.
    std::u16string& ShownValue(int controlId);
    const std::u16string& ShownValue(int controlId) const;
    const std::u16string& ShownName() const { return ShownValue(IDC_NAME); }
    const std::u16string& StoredName() const;
    // The check boxes of the record's fields set from its form (the other boxes keep their state), and the
    // shown record's form set from the check boxes.
    void ShowCheckBoxes(bool group);
    void TakeCheckBoxes();
    // The texts of the level choices, localized.
    TextById LevelTexts() const;
    // No record shown (Shown::Nothing), no field visible, the fields cleared for a user.
    void ShowNothing();
    bool IsRecordShown() const { return m_shown == Shown::Group || m_shown == Shown::User; }
    // The application's collections made equal to the working copies, as before every save.
    void ReplaceCollections();
    // The users-file path of the user collection and of the project binding.
    void UseUsersFile(const std::u16string& path);
    // The save of a bound file and the save under a name from the save dialog; true when written.
    bool SaveBoundFile();
    bool SaveUnderChosenName();
    // ValidateAndWrite into the file of this path, whichever file the editor is bound to. A file the editor
    // read that another program changed since is replaced only when the maintainer says so.
    bool ValidateAndWriteTo(const std::u16string& path);
    enum class ChangedFileAnswer { SaveOverIt, OpenAgain, Back };
    ChangedFileAnswer AskAboutChangedFile(const std::u16string& path);
    // Reads another file into the editor and shows it from the start; nothing changes when it can't be read.
    void OpenUsersFile(const std::u16string& path);
    bool IsSmallScreen() const { return m_app.GetScreenClass() == ScreenClass::Small; }
    std::u16string LevelText(std::u16string_view stored, LevelForm form) const;

    CAppSettings& m_app;
    CLocalization m_localization;
    QIcon m_icon;

    // Working copies of the application's collections; the list and the record display read these.
    CUserList m_users;
    CUserGroupList m_groups;
    // The rules of edits of the application's collections, and where each record's rows are in the list.
    CRecordEditor m_editor;
    CItemList m_itemList;
    // Every edit of m_editor, for undo and redo.
    CEditHistory m_history;
    // The working copies as last loaded or saved (copies that share the records with them until an edit),
    // which the review compares them with.
    CUserList m_savedUsers;
    CUserGroupList m_savedGroups;

    Shown m_shown = Shown::Start;
    bool m_selectMode = false;
    QPointer<QMenu> m_selectedMenu;
    QPointer<QLabel> m_passwordWarning;  // made when first needed

    // What the field controls show: the values of the shown user and of the shown group, each form standing
    // for the record stored under its name. A control shows the group's value while a group is shown and
    // the group has the field; otherwise the user's, which keeps what it held.
    CUserForm m_userForm;
    CGroupForm m_groupForm;

    bool m_modified = false;
    int m_saveEncrypted;
    std::optional<CFileIdentity> m_written;  // the file the last save wrote
    std::u16string m_auditReason;            // why, given in the review, for the next save's journal entry
    std::vector<std::u16string> m_languageNames;

    // Dragging the window by its background: the press point in client coordinates.
    QPoint m_grabPoint;
    bool m_dragging = false;
};

}  // namespace editusr
