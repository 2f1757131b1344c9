// The main window's state: start-up, the item list, the tab pages and the command buttons by kind, the
// modified state, the title, dragging the window by its background and the about box.

#include "editor/EditUsrDlg.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <utility>

#include "about/AboutDlg.h"
#include "editor/ItemList.h"
#include "editor/LanguageNames.h"
#include "gui/Icons.h"
#include "gui/QtText.h"
#include "platform/System.h"
#include "platform/Text.h"
#include "resources/ResourceIds.h"

namespace editusr {

namespace {

// The texts set at start-up: control id, string id.
constexpr std::pair<int, int> kControlTexts[] = {
    // General page.
    {IDC_NAME_LABEL, IDS_NAME},
    {IDC_DESCRIPTION_LABEL, IDS_DESCRIPTION},
    {IDC_PASSWORD_LABEL, IDS_PASSWORD},
    {IDC_NUMERIC_PASSWORD_LABEL, IDS_NUMERIC_PASSWORD},
    {IDC_LEVEL_LABEL, IDS_USER_LEVEL},
    // Advanced Options page.
    {IDC_EXPIRY_LABEL, IDS_EXPIRING_PASSWORD},
    {IDC_AUTO_LOGOFF_LABEL, IDS_AUTO_LOGOFF_TIMEOUT},
    {IDC_WEB_LOGOFF_LABEL, IDS_WEB_CLIENT_AUTO_LOGOFF},
    {IDC_LANGUAGE_LABEL, IDS_LANGUAGE},
    {IDC_ENABLE_AUTO_LOGOFF, IDS_ENABLE_AUTO_LOGOFF},
    {IDC_CANNOT_CHANGE_PASSWORD, IDS_CANNOT_CHANGE_PASSWORD},
    {IDC_DISABLED, IDS_DISABLED},
    {IDC_LOCKED, IDS_LOCKED},
    {IDC_MUST_CHANGE_PASSWORD, IDS_MUST_CHANGE_PASSWORD},
    {IDC_ACCESS_FRAME, IDS_USER_ACCESS_LEVEL},
    // Messaging page.
    {IDC_COUNTRY_CODE_TITLE, IDS_COUNTRY_CODE},
    {IDC_AREA_CODE_TITLE, IDS_AREA_CODE},
    {IDC_PHONE_NUMBER_TITLE, IDS_PHONE_NUMBER},
    {IDC_MOBILE_LABEL, IDS_MOBILE},
    {IDC_VOICE_LABEL, IDS_VOICE},
    {IDC_FAX_LABEL, IDS_FAX},
    {IDC_EMAIL_LABEL, IDS_EMAIL},
    {IDC_MESSENGER_LABEL, IDS_MESSENGER_RECIPIENT},
    // Commands.
    {IDC_STATUS_LEGEND, IDS_STATUS_LEGEND},
    {IDC_SELECTED, IDS_SELECTED},
    {IDC_ADD_GROUP, IDS_ADD_GROUP},
    {IDC_ADD_USER, IDS_ADD_USER},
    {IDC_DELETE, IDS_DELETE},
    {IDC_RESTORE, IDS_RESTORE},
    {IDC_LOAD_FILE, IDS_LOAD_FILE},
    {IDC_SAVE_AS, IDS_SAVE_AS},
    {IDC_SAVE, IDS_SAVE},
    {IDC_SAVE_AND_CLOSE, IDS_OK},
    {IDCANCEL, IDS_CANCEL},
    {IDC_HELP_BUTTON, IDS_HELP},
    {IDC_UNDO, IDS_UNDO},
    {IDC_REDO, IDS_REDO},
    {IDC_SAVE_UNCRYPTED, IDS_SAVE_UNCRYPTED},
};

}  // namespace

CEditUsrDlg::CEditUsrDlg(CAppSettings& app, int templateId)
    : CDialog(templateId, nullptr),
      m_app(app),
      m_icon(LoadIconResource(IDR_MAINFRAME)),
      m_editor(app.m_project.m_users, app.m_project.m_groups),
      m_saveEncrypted(app.m_saveEncrypted ? 1 : 0) {
    // The dialog object goes with its window.
    connect(this, &QDialog::finished, this, &QObject::deleteLater);

    // The edits and combo boxes exchange their text with the value they show; the level combo box shows the
    // level's text.
    m_userForm.ShowNew();
    m_groupForm.ShowNew();
    for (const FieldControl& control : FieldControls()) {
        const int id = control.id;
        if (id == IDC_LEVEL) {
            AddExchange(
                id, [this] { return LevelText(ShownValue(IDC_LEVEL), LevelForm::User); },
                [this](std::u16string text) { ShownValue(IDC_LEVEL) = LevelTextToValue(text, LevelTexts()); });
        } else if (control.input == FieldInput::Edit || control.input == FieldInput::Combo) {
            AddExchange(
                id, [this, id] { return ShownValue(id); },
                [this, id](std::u16string text) { ShownValue(id) = std::move(text); });
        }
    }
}

CEditUsrDlg::~CEditUsrDlg() = default;

bool CEditUsrDlg::OnInitDialog() {
    // Base initialisation and the window icon (the window already fits the screen).
    CDialog::OnInitDialog();
    setWindowIcon(m_icon);

    // The language file, before any text is set.
    m_localization.LoadLanguageFile(CLocalization::DefaultPath());

    // The tab pages.
    TabInsertPage(IDC_TAB, 0, LocalizedText(IDS_PAGE_GENERAL));
    TabInsertPage(IDC_TAB, 1, LocalizedText(IDS_PAGE_ADVANCED_OPTIONS));
    TabInsertPage(IDC_TAB, 2, LocalizedText(IDS_PAGE_MESSAGING));

    // The title.
    SetTitle();

    // The project's languages.
    m_languageNames = FindLanguageNames(m_app.m_project.m_users.GetFileName());

    // The texts of labels, check boxes and buttons.
    SetControlTexts();

    // The check boxes; the level boxes from the access-level mask.
    ShowCheckBoxes(false);
    MaskToLevelBoxes();

    // The working copies.
    RefillWorkingCopies();

    // The list, nothing shown yet (the dialog starts in Shown::Start), the commands of that state, the level
    // choices.
    RefillItemList();
    HideFieldControls();
    UpdateCommandsForKind(m_shown);
    FillLevelCombo(LevelForm::Group, -1);

    // The status filter's entries, All chosen; the states' marks after each user's row.
    for (int text : {IDS_STATUS_ALL, IDS_STATUS_LOCKED, IDS_STATUS_DISABLED, IDS_STATUS_EXPIRED, IDS_STATUS_EXPIRING,
                     IDS_STATUS_MUST_CHANGE})
        ComboAddString(IDC_STATUS_FILTER, LocalizedText(text));
    ComboSetCurSel(IDC_STATUS_FILTER, 0);
    ListSetMarks(IDC_ITEM_LIST, [this](int row) {
        const std::optional<RowRecord> record = m_itemList.RecordAt(row);
        if (!record || record->kind != RowKind::User || !m_users.Exists(record->name)) return QString();
        return StateMarks(StatesOf(m_users.GetUser(record->name), CSystem::Current().GetLocalTime()));
    });

    // The languages (the combo box sorts them).
    for (const std::u16string& language : m_languageNames) ComboAddString(IDC_LANGUAGE, language);

    // The hidden "Save uncrypted" box unchecked, the window centred, the focus on the first control.
    CheckControl(IDC_SAVE_UNCRYPTED, false);
    CenterWindow();
    WireHandlers();
    return true;
}

void CEditUsrDlg::WireHandlers() {
    On(IDC_TAB, ControlEvent::TabChange, [this](const ControlEventArgs&) { LayOutPage(m_shown); });
    On(IDC_ITEM_LIST, ControlEvent::ListClick, [this](const ControlEventArgs&) { OnItemClick(); });
    On(IDC_SEARCH, ControlEvent::TextEdited, [this](const ControlEventArgs&) { ApplySearch(); });
    On(IDC_STATUS_FILTER, ControlEvent::Selected, [this](const ControlEventArgs&) { ApplySearch(); });
    On(IDC_SELECTED, ControlEvent::Clicked, [this](const ControlEventArgs&) { OpenSelectedMenu(); });
    On(IDC_ADD_GROUP, ControlEvent::Clicked, [this](const ControlEventArgs&) { NewGroup(); });
    On(IDC_ADD_USER, ControlEvent::Clicked, [this](const ControlEventArgs&) { NewUser(); });
    On(IDC_DELETE, ControlEvent::Clicked, [this](const ControlEventArgs&) { DeleteItem(); });
    On(IDC_RESTORE, ControlEvent::Clicked, [this](const ControlEventArgs&) { ReloadFile(); });
    On(IDC_HELP_BUTTON, ControlEvent::Clicked, [this](const ControlEventArgs&) { ShowAboutBox(); });
    WireFieldHandlers();
    WireFileHandlers();
    WireKeypadHandlers();
    WireHistoryHandlers();
}

void CEditUsrDlg::SetControlTexts() {
    for (const auto& [control, text] : kControlTexts) SetControlText(control, LocalizedText(text));
    const std::u16string box = LocalizedText(IDS_LEVEL_BOX);
    for (int n = 1; n <= 16; ++n) SetControlText(IDC_LEVEL_BOX_FIRST + n - 1, box + DecimalText(n));
}

void CEditUsrDlg::HideFieldControls() {
    for (int id : AllFieldControls()) ShowControl(id, false);
}

void CEditUsrDlg::SetTitle() {
    std::u16string title = LocalizedText(IDS_TITLE);
    if (m_app.m_project.m_fileBound) title += u" - " + m_app.m_project.GetProjectName();
    setWindowTitle(ToQString(title));
}

void CEditUsrDlg::SetModified(bool modified) {
    EnableControl(IDC_SAVE, false);
    ShowControl(IDC_SAVE, false);
    EnableControl(IDC_SAVE_AS, true);
    EnableControl(IDC_RESTORE, modified);
    m_modified = modified;
    UpdateHistoryButtons();
    ListMarksChanged(IDC_ITEM_LIST);  // an edit may have changed a user's states
}

void CEditUsrDlg::RefillWorkingCopies() {
    m_app.m_project.m_users.CopyTo(m_users);
    m_app.m_project.m_groups.CopyTo(m_groups);
    StartHistory();
}

void CEditUsrDlg::RefillItemList() {
    ListSetRows(IDC_ITEM_LIST, m_itemList.Build(m_groups, m_users));
}

void CEditUsrDlg::SyncUser(std::u16string_view name) {
    if (m_app.m_project.m_users.Exists(name)) {
        m_users.SetUser(m_app.m_project.m_users.GetUser(name));
    } else {
        m_users.DeleteKey(name);
    }
}

void CEditUsrDlg::SyncGroup(std::u16string_view name) {
    if (m_app.m_project.m_groups.Exists(name)) {
        m_groups.SetGroup(m_app.m_project.m_groups.GetGroup(name));
    } else {
        m_groups.DeleteKey(name);
    }
}

void CEditUsrDlg::ApplyRowEdits(const std::vector<RowEdit>& edits) {
    for (const RowEdit& edit : edits) ListReplaceRows(IDC_ITEM_LIST, edit.row, edit.removed, edit.inserted);
}

void CEditUsrDlg::ChangeShown(Shown shown) {
    UpdateCommandsForKind(shown);
    m_shown = shown;
    LayOutPage(shown);
}

void CEditUsrDlg::UpdateCommandsForKind(Shown shown) {
    EnableControl(IDC_ADD_GROUP, true);
    EnableControl(IDC_ADD_USER, shown == Shown::Group);
    EnableControl(IDC_DELETE, shown == Shown::Group || shown == Shown::User);
    if (shown == Shown::Group && TabPageCount(IDC_TAB) == 3) {
        // A group has no Messaging page.
        bool wasCurrent = TabCurrentPage(IDC_TAB) == 2;
        TabDeletePage(IDC_TAB, 2);
        if (wasCurrent) TabSetCurrentPage(IDC_TAB, 0);
    } else if (shown == Shown::User && TabPageCount(IDC_TAB) == 2) {
        TabInsertPage(IDC_TAB, 2, LocalizedText(IDS_PAGE_MESSAGING));
    }
}

void CEditUsrDlg::SelectGroupRow() {
    // Group rows are in order of their names, so the group's own row is the first that begins with it.
    const int row = m_itemList.GroupRow(ShownName());
    if (row >= 0) ListSelectRow(IDC_ITEM_LIST, row);
}

void CEditUsrDlg::ApplySearch() {
    const std::u16string text = ControlText(IDC_SEARCH);
    const int entry = ComboGetCurSel(IDC_STATUS_FILTER);
    const StatusFilter status =
        entry > 0 && entry < static_cast<int>(std::size(kStatusFilters)) ? kStatusFilters[entry] : StatusFilter::All;
    std::optional<CUserQuery> query;
    if (!text.empty() || status != StatusFilter::All) {
        query.emplace();
        query->text = text;
        query->status = status;
        query->now = CSystem::Current().GetLocalTime();
    }
    // The list follows the search in one change of its rows, or none when the same users stay listed.
    m_itemList.KeepListed(m_shown == Shown::User ? StoredName() : std::u16string());
    if (std::optional<std::vector<QString>> rows = m_itemList.Refilter(std::move(query)))
        ListSetRows(IDC_ITEM_LIST, std::move(*rows));
    SelectShownRow();
}

void CEditUsrDlg::SelectShownRow() {
    int row = -1;
    if (m_shown == Shown::Group) {
        row = m_itemList.GroupRow(StoredName());
    } else if (m_shown == Shown::User && m_users.Exists(StoredName())) {
        row = m_itemList.FirstUserRow(StoredName(), m_users.GetUser(StoredName()).Get(CUser::GroupName));
    }
    ListSelectRow(IDC_ITEM_LIST, row);
}

void CEditUsrDlg::OnOK() {}

void CEditUsrDlg::OnCancel() {
    Leave();
}

void CEditUsrDlg::ShowAboutBox() {
    CAboutDlg about;
    about.DoModal();
}

void CEditUsrDlg::keyPressEvent(QKeyEvent* event) {
    // This platform has no system menu command for the about box; F1 stands in for it.
    if (HandleHistoryKey(*event)) {
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        event->accept();
        ShowAboutBox();
        return;
    }
    CDialog::keyPressEvent(event);
}

// ----- Dragging the window by its background.

void CEditUsrDlg::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        setCursor(Qt::PointingHandCursor);
        m_grabPoint = event->position().toPoint();
        m_dragging = true;  // the window receives the pointer's moves until the release
    }
    CDialog::mousePressEvent(event);
}

void CEditUsrDlg::mouseMoveEvent(QMouseEvent* event) {
    if (m_dragging) move(pos() + event->position().toPoint() - m_grabPoint);
    CDialog::mouseMoveEvent(event);
}

void CEditUsrDlg::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && m_dragging) {
        m_dragging = false;
        setCursor(Qt::ArrowCursor);
    }
    CDialog::mouseReleaseEvent(event);
}

}  // namespace editusr
