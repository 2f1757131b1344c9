#pragma once
// A dialog built from a template of the resources: its controls are created at their template rectangles
// (dialog units mapped to pixels with the template font), found by id and driven by id; member texts are
// exchanged with the controls through a table; handlers are wired per control and event.
//
// Every control is a direct child of the dialog, created in template order, so a later control lies above
// an earlier one (the tab control comes first and the fields lie over it). Enter sends the command of the
// focused push button, else of the template's default button, else IDOK; Escape and the close box send
// IDCANCEL. Without a handler for those, OnOK() and OnCancel() run, and only they end the dialog.

#include <QDialog>
#include <QRect>
#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "gui/DialogUnits.h"
#include "resources/DialogTemplate.h"

class QComboBox;

namespace editusr {

class CReportList;
class CTabControl;

enum class ControlEvent {
    Clicked,      // button or check box clicked (also the command of Enter, Escape and the close box)
    FocusGained,  // a control gets the input focus
    FocusLost,    // a control (edit, combo box including its edit part, button...) loses the input focus
    ListClick,    // a click in a list view, on a row or on no row
    TabChange,    // the user selected another tab page
    TextEdited,   // the text of an edit changed by typing (not by SetControlText)
    Selected,     // the maintainer chose an entry of a combo box (index: the entry)
};

struct ControlEventArgs {
    int controlId = 0;
    // FocusLost: the control that receives the focus; 0 when it is none of this dialog's controls.
    int otherId = 0;
    // ListClick: the clicked row, -1 on no row. TabChange: the new current page.
    int index = -1;
};

using ControlHandler = std::function<void(const ControlEventArgs&)>;

class CDialog : public QDialog {
    Q_OBJECT
public:
    explicit CDialog(int templateId, QWidget* parent = nullptr);
    ~CDialog() override;

    int TemplateId() const { return m_templateId; }
    // nullptr when the template id is unknown.
    const DialogTemplate* Template() const { return m_template; }

    // Modeless: builds the controls and runs OnInitDialog; the caller shows the window. False when the
    // template does not exist.
    bool Create();
    // Modal: builds, runs OnInitDialog and the dialog; returns the result given to EndDialog, -1 when the
    // template does not exist.
    int DoModal();
    // Closes the dialog with a result (the modal loop returns it).
    void EndDialog(int result);
    // Centres the window on its parent, or on the screen without one; never past an edge of the screen.
    void CenterWindow();

    // The pixel rectangle of a rectangle in dialog units, and the base units in use.
    QRect MapDialogRect(const DialogRect& rect) const { return m_units.Map(rect); }
    const CDialogUnits& Units() const { return m_units; }
    // The font the template names (face and point size), with a generic family as fallback.
    static QFont TemplateFont(const DialogTemplate& dialogTemplate);
    // A font of that face and point size; a serif or sans-serif family stands in for a face the system
    // does not know (or an empty one).
    static QFont MakeFont(std::u16string_view face, int pointSize);

    // ----- Controls by id. An unknown id is ignored (getters answer empty, false, -1 or 0).
    QWidget* Control(int id) const;
    template <class T>
    T* ControlAs(int id) const {
        return qobject_cast<T*>(Control(id));
    }
    // The id of a widget of this dialog (or of a widget inside one of its controls); 0 for others.
    int ControlIdOf(const QWidget* widget) const;

    void ShowControl(int id, bool show);
    bool IsControlShown(int id) const;  // shown by the dialog, whether or not the window is on screen
    // Pixels, client coordinates. A combo box keeps its own height for the closed box; the rest of the
    // given height is the room for its drop-down list.
    void MoveControl(int id, const QRect& rect);
    QRect ControlRect(int id) const;
    // The rectangle last given to MoveControl (or by the template), as given.
    QRect ControlPlacement(int id) const;
    void EnableControl(int id, bool enable);
    bool IsControlEnabled(int id) const;
    void CheckControl(int id, bool checked);
    bool IsControlChecked(int id) const;
    void FocusControl(int id);
    int FocusedControl() const;  // the control holding the focus, 0 when none
    void RaiseControl(int id);   // to the top of the z-order
    // Text of a label, button, check box, group box, edit or combo box (its edit part).
    void SetControlText(int id, std::u16string_view text);
    // The same for a text entered another way than typing (the on-screen keypad): the control's input rule
    // applies as to typing and pasting (a digits-only edit takes the digits only). SetControlText shows a
    // text as it is, as a stored value is shown.
    void EnterControlText(int id, std::u16string_view text);
    std::u16string ControlText(int id) const;
    // Edit: selects the whole text and scrolls the caret into view.
    void SelectAllText(int id);

    // ----- List view.
    CReportList* List(int id) const;
    void ListSetRows(int id, std::vector<QString> rows);
    // Removes count rows at row and inserts rows there; the other rows stay as they are.
    void ListReplaceRows(int id, int row, int count, std::vector<QString> rows);
    // Text shown after each row (RowListModel's marks), and their repaint.
    void ListSetMarks(int id, std::function<QString(int row)> marks);
    void ListMarksChanged(int id);
    // Every selected row, top to bottom; the select mode of a list (each click adds or removes its row).
    std::vector<int> ListSelectedRows(int id) const;
    void ListSetSelectMode(int id, bool on);
    int ListRowCount(int id) const;
    std::u16string ListRowText(int id, int row) const;
    int ListSelectedRow(int id) const;
    void ListSelectRow(int id, int row);  // selected and focused; -1 clears

    // ----- Tab control.
    int TabInsertPage(int id, int index, std::u16string_view text);
    bool TabDeletePage(int id, int index);
    int TabPageCount(int id) const;
    std::u16string TabPageText(int id, int index) const;
    int TabCurrentPage(int id) const;
    void TabSetCurrentPage(int id, int index);

    // ----- Combo box. A sorted combo keeps its entries in case-insensitive order.
    void ComboResetContent(int id);
    int ComboAddString(int id, std::u16string_view text);              // the index it got
    int ComboFindStringExact(int id, std::u16string_view text) const;  // ignoring case; -1 when none
    int ComboCount(int id) const;
    std::u16string ComboItemText(int id, int index) const;
    int ComboGetCurSel(int id) const;
    void ComboSetCurSel(int id, int index);  // -1: no selection, the edit text stays
    // What the data exchange does with a text: an entry beginning with it (ignoring case) is selected and
    // shown; otherwise the text goes into the edit part. An empty text matches no entry.
    void ComboSelectString(int id, std::u16string_view text);

    // ----- Data exchange: each entry ties a control to a member text, or to a function that gives the text
    // shown and one that takes the text entered.
    void AddExchange(int id, std::u16string* member);
    void AddExchange(int id, std::function<std::u16string()> shown, std::function<void(std::u16string)> taken);
    void TakeValues();  // controls -> members
    void ShowValues();  // members -> controls
    void UpdateData(bool takeValues) { takeValues ? TakeValues() : ShowValues(); }

    // ----- Focus. While quiet (between BeginQuietFocus and EndQuietFocus, which nest), the focus still
    // moves, but no FocusLost or FocusGained handler runs: hiding and moving controls in a layout never
    // commits or checks a field.
    void BeginQuietFocus() { ++m_quietFocus; }
    void EndQuietFocus() { --m_quietFocus; }

    // ----- Handlers. One handler per control and event; a later one replaces an earlier one. An exception
    // out of a handler (std::bad_alloc included) is shown in a message and goes no further.
    void On(int id, ControlEvent event, ControlHandler handler);
    // Runs the command of a control as a click would: its Clicked handler; for IDOK and IDCANCEL
    // without one, OnOK() and OnCancel().
    void SendCommand(int id);

protected:
    // Runs once after the controls exist. The base shows the member values. Returns whether the dialog
    // manager should put the focus on the first control.
    virtual bool OnInitDialog();
    // IDOK without handler: takes the values and ends the dialog with IDOK.
    virtual void OnOK();
    // IDCANCEL without handler: ends the dialog with IDCANCEL.
    virtual void OnCancel();
    // The font the controls are built with and measured in: the template's.
    virtual QFont DialogFont() const { return TemplateFont(*m_template); }
    // The height in pixels a line of text must fit in once the window is fitted to a small screen: the
    // lowest label, button or check box of the template as placed, or the inside of its lowest edit. A
    // dialog with controls placed elsewhere adds theirs.
    virtual int CompactLineHeight() const;
    // Whether the window was shrunk to fit the screen (and has the compact look).
    bool IsFittedToScreen() const { return m_compactLine > 0; }
    // A window that is a way of typing itself (a keypad): the soft input panel is hidden whenever it shows
    // while the window is active.
    void RefuseSoftInputPanel() { m_refusesPanel = true; }

    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct ControlEntry {
        int id;
        ControlKind kind;
        QWidget* widget;
        uint32_t style;
        QRect placement;
    };
    struct ExchangeEntry {
        int id;
        std::function<std::u16string()> shown;
        std::function<void(std::u16string)> taken;
    };

    bool Build();
    // A window larger than the screen room is shrunk to it: the template's controls keep their places in
    // proportion, and the text gets the compact look, its font chosen by the height of the controls.
    void FitToScreen();
    // With the compact look: a text wider than its control is shown in a smaller font.
    void FitTextToWidth(QWidget* widget) const;
    // The text of a label or button as set, also when it is shown shortened.
    static QString FullText(const QWidget* widget);
    QWidget* MakeControl(const ControlTemplate& control);
    const ControlEntry* Entry(int id) const;
    QComboBox* Combo(int id) const;
    CTabControl* Tab(int id) const;
    bool Dispatch(int id, ControlEvent event, const ControlEventArgs& args);  // false: no handler
    void HandleFocusIn(int id);
    void HandleFocusOut(int id);
    // While the soft input panel is shown, the window moves up by just what keeps the focused control and the
    // line above it (its label) clear of the panel, as far as the screen's top allows; it moves back when the
    // panel hides.
    void KeepFocusClearOfPanel();
    // The soft input panel showed, hid or moved.
    void OnPanelChanged();
    // Enter in a text field while the soft input panel is shown: the field is left and the panel hidden.
    bool EndsTypingOnPanel(QWidget* widget, const QKeyEvent& key);

    int m_templateId;
    const DialogTemplate* m_template;
    CDialogUnits m_units;
    bool m_built = false;
    bool m_initialized = false;
    bool m_ending = false;
    std::vector<ControlEntry> m_controls;
    std::vector<ExchangeEntry> m_exchange;
    std::vector<std::tuple<int, ControlEvent, ControlHandler>> m_handlers;
    int m_focusedId = 0;
    int m_quietFocus = 0;
    int m_panelShift = 0;  // how far the window is moved up for the soft input panel
    bool m_refusesPanel = false;
    // The compact font's line height once fitted to the screen; 0 at the template's size.
    int m_compactLine = 0;
};

// Keeps a dialog's focus quiet for the life of the object.
class CQuietFocus {
public:
    explicit CQuietFocus(CDialog& dialog) : m_dialog(dialog) { m_dialog.BeginQuietFocus(); }
    ~CQuietFocus() { m_dialog.EndQuietFocus(); }
    CQuietFocus(const CQuietFocus&) = delete;
    CQuietFocus& operator=(const CQuietFocus&) = delete;

private:
    CDialog& m_dialog;
};

}  // namespace editusr
