/*
 * Builds a dialog's Qt widgets from a template and lets other code work with them by control id.
 * Create runs Build, which makes and places the controls and shrinks them for a small screen, then
 * listens to the soft input panel and runs OnInitDialog once. Widget signals and focus changes
 * become Dispatch calls that run the handlers set with On; unhandled OK and Cancel clicks go to
 * OnOK and OnCancel. ShowValues and TakeValues move values between members and controls. An id the
 * dialog lacks makes a call do nothing or return an empty value, 0, false or -1.
 */
#include "gui/Dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QValidator>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <new>

#include "gui/CompactLook.h"
#include "gui/Icons.h"
#include "gui/MessageBoxService.h"
#include "gui/QtText.h"
#include "gui/ReportList.h"
#include "gui/SoftInputPanelService.h"
#include "gui/TabControl.h"
#include "platform/System.h"
#include "platform/Text.h"
#include "resources/ResourceIds.h"
#include "resources/StringTable.h"

namespace editusr {

namespace {

constexpr int kIconSize = 32;

// A text too wide for its control on a small screen is shrunk down to this size, and no further.
constexpr int kSmallestTextPixels = 6;

// The whole text of a label or button that shows it shortened.
constexpr const char* kFullTextProperty = "editusrFullText";

// The built-in string comes first and the template's literal text is appended, so a control that
// means to use one of them needs the other to be empty.
QString TemplateText(int textId, std::u16string_view text) {
    return ToQString(BuiltInString(textId)) + ToQString(text);
}

// The rule of a digits-only edit, whichever way the text comes (typed, pasted or set as entered): every
// character but the digits 0 to 9 is left out, so a letter typed is no change and "8A9" pasted is "89".
class CDigitsOnly : public QValidator {
public:
    explicit CDigitsOnly(QObject* parent) : QValidator(parent) {}
    // Edits the input in place and answers Acceptable each time, so the line edit takes the
    // filtered text instead of refusing the change. The caret moves back by one for each character
    // dropped to its left: "8A9" with the caret at 3 becomes "89" with the caret at 2.
    State validate(QString& input, int& position) const override {
        QString digits;
        digits.reserve(input.size());
        int caret = position;
        for (int i = 0; i < input.size(); ++i) {
            if (input[i] >= u'0' && input[i] <= u'9') {
                digits.append(input[i]);
            } else if (i < position) {
                --caret;
            }
        }
        input = digits;
        position = caret;
        return Acceptable;
    }
};

// Both sides are folded first. A text shorter than the prefix compares unequal, and an empty
// prefix matches every text, which is why ComboSelectString tests for it before calling.
bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
    std::u16string foldedText = FoldCase(text);
    std::u16string foldedPrefix = FoldCase(prefix);
    return foldedText.compare(0, foldedPrefix.size(), foldedPrefix) == 0;
}

}  // namespace

// Only looks the template up; the widgets are made later, by Build. When no template was found,
// Build and Create return false and DoModal returns -1.
CDialog::CDialog(int templateId, QWidget* parent)
    : QDialog(parent), m_templateId(templateId), m_template(FindDialogTemplate(templateId)) {}

// The callback registered in Create captures this dialog, so it must be removed before the object
// is gone.
CDialog::~CDialog() {
    CSoftInputPanelService::Unlisten(this);
}

QFont CDialog::TemplateFont(const DialogTemplate& dialogTemplate) {
    return MakeFont(dialogTemplate.fontName, dialogTemplate.pointSize);
}

QFont CDialog::MakeFont(std::u16string_view faceName, int pointSize) {
    QString face = ToQString(faceName);
    // "Sans" wins over "Serif": "DejaVu Serif" falls back to a serif font, while "MS Sans Serif",
    // which holds both words, falls back to a sans-serif one.
    bool serif = face.contains(QLatin1String("Serif"), Qt::CaseInsensitive) &&
                 !face.contains(QLatin1String("Sans"), Qt::CaseInsensitive);
    QFont font;
    font.setFamilies({face, serif ? QStringLiteral("serif") : QStringLiteral("sans-serif")});
    font.setStyleHint(serif ? QFont::Serif : QFont::SansSerif);
    // Qt accepts only point sizes above zero.
    font.setPointSize(std::max(1, pointSize));
    return font;
}

bool CDialog::Build() {
    if (m_built) return true;
    if (m_template == nullptr) return false;

    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (m_template->systemMenu) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    setWindowFlags(flags);
    // The font has to be settled before the units, because m_units is measured from it and the
    // window size and every control rectangle are mapped through m_units.
    QFont font = DialogFont();
    setFont(font);
    m_units = CDialogUnits::FromFont(font);
    setWindowTitle(TemplateText(m_template->captionId, m_template->caption));
    setFixedSize(m_units.MapX(m_template->width), m_units.MapY(m_template->height));

    m_controls.reserve(m_template->controls.size());
    for (const ControlTemplate& control : m_template->controls) {
        QWidget* widget = MakeControl(control);
        widget->setObjectName(QStringLiteral("control%1").arg(control.id));
        // The entry must be in m_controls before MoveControl runs, since MoveControl looks the
        // control up there by its id.
        m_controls.push_back({control.id, control.kind, widget, control.style, QRect()});
        if (control.kind == ControlKind::Icon) {
            // Only the position of an icon comes from the template. It starts at 32 by 32 pixels,
            // and its placement is recorded by hand because MoveControl is bypassed here.
            QRect rect = m_units.Map(control.rect);
            widget->setGeometry(rect.x(), rect.y(), kIconSize, kIconSize);
            m_controls.back().placement = widget->geometry();
        } else {
            MoveControl(control.id, m_units.Map(control.rect));
        }
        if (control.Has(ControlStyle::NeverShown)) widget->hide();
        // The filter also goes on the inner widgets, because in a compound control such as an
        // editable combo box it is the inner edit line that receives keys and focus. ControlIdOf
        // leads such a widget back to its control.
        widget->installEventFilter(this);
        for (QWidget* inner : widget->findChildren<QWidget*>()) inner->installEventFilter(this);
    }
    m_built = true;
    FitToScreen();
    return true;
}

void CDialog::FitToScreen() {
    const QSize room = ScreenRoom(*this);
    if (width() <= room.width() && height() <= room.height()) return;

    const double kx = std::min(1.0, static_cast<double>(room.width()) / width());
    const double ky = std::min(1.0, static_cast<double>(room.height()) / height());
    auto scale = [](int value, double factor) { return static_cast<int>(std::lround(value * factor)); };
    for (const ControlTemplate& control : m_template->controls) {
        // These controls are positioned by the dialog's own layout, so their template rectangles
        // are not scaled.
        if (control.Has(ControlStyle::PlacedByLayout)) continue;
        // The requested placement is scaled, not the widget's geometry: a combo box is drawn lower
        // than its rectangle, and the room for its drop-down list would be lost.
        const QRect rect = ControlPlacement(control.id);
        MoveControl(control.id,
                    QRect(scale(rect.x(), kx), scale(rect.y(), ky), scale(rect.width(), kx), scale(rect.height(), ky)));
    }
    setFixedSize(std::min(width(), room.width()), std::min(height(), room.height()));

    // The compact font is never larger than the template's.
    const QFont font = CompactFont(CompactLineHeight(), QFontInfo(this->font()).pixelSize());
    UseCompactLook(*this, font);
    // A line height above zero also switches FitTextToWidth to the thinner button padding, so it
    // has to be set before the controls are placed again.
    m_compactLine = QFontMetrics(font).height();
    // Labels lower than the line now grow to it; texts wider than their control get a smaller font.
    for (const ControlEntry& entry : m_controls) MoveControl(entry.id, entry.placement);
}

// The height of the lowest text control, less 2 pixels for the frame of an edit: an edit 14 high
// and a label 13 high give 12. FitToScreen must have scaled the placements before this is called.
// Without any text control the result is the dialog's own height.
int CDialog::CompactLineHeight() const {
    int lowest = height();
    for (const ControlEntry& entry : m_controls) {
        const bool text = entry.kind == ControlKind::Label || entry.kind == ControlKind::Edit ||
                          entry.kind == ControlKind::Button || entry.kind == ControlKind::CheckBox;
        const ControlTemplate* control = m_template->Find(entry.id);
        // Controls that the layout places or that are never shown do not limit the font.
        if (text && control != nullptr && !control->Has(ControlStyle::PlacedByLayout) &&
            !control->Has(ControlStyle::NeverShown))
            lowest = std::min(lowest, entry.placement.height() - (entry.kind == ControlKind::Edit ? 2 : 0));
    }
    return lowest;
}

// Creates the widget as a child of the dialog, so Qt deletes it with the dialog. The button, check
// box, edit and combo box signals connected here are those Qt sends for user actions only
// (clicked, textEdited, activated). Setting a text, a check mark or a selection from code
// therefore runs no handler.
QWidget* CDialog::MakeControl(const ControlTemplate& control) {
    const int id = control.id;
    const QString text = TemplateText(control.textId, control.text);
    switch (control.kind) {
        case ControlKind::Button: {
            auto* button = new QPushButton(text, this);
            // A push button in a QDialog is otherwise auto-default. Which button Enter presses is
            // decided in keyPressEvent.
            button->setAutoDefault(false);
            button->setDefault(control.Has(ControlStyle::DefaultButton));
            connect(button, &QPushButton::clicked, this, [this, id] { SendCommand(id); });
            return button;
        }
        case ControlKind::CheckBox: {
            auto* box = new QCheckBox(text, this);
            connect(box, &QCheckBox::clicked, this, [this, id] { SendCommand(id); });
            return box;
        }
        case ControlKind::Edit: {
            auto* edit = new QLineEdit(this);
            if (!text.isEmpty()) edit->setPlaceholderText(text);  // an edit's template text is its hint
            if (control.Has(ControlStyle::Password)) edit->setEchoMode(QLineEdit::Password);
            // The edit is the validator's parent, so both are deleted together.
            if (control.Has(ControlStyle::DigitsOnly)) edit->setValidator(new CDigitsOnly(edit));
            // Names, passwords and numbers are not words: a soft input panel predicts nothing.
            edit->setInputMethodHints(edit->inputMethodHints() | Qt::ImhNoPredictiveText);
            connect(edit, &QLineEdit::textEdited, this, [this, id] {
                // The arguments are the control's id, the other control of a focus change (0 where
                // there is none) and the entry, row or page concerned (-1 where there is none).
                Dispatch(id, ControlEvent::TextEdited, {id, 0, -1});
            });
            return edit;
        }
        case ControlKind::ComboBox: {
            auto* combo = new QComboBox(this);
            combo->setEditable(control.Has(ControlStyle::DropDown));
            combo->setInsertPolicy(QComboBox::NoInsert);  // typing never adds entries
            connect(combo, &QComboBox::activated, this, [this, id](int entry) {
                Dispatch(id, ControlEvent::Selected, {id, 0, entry});
            });
            if (combo->isEditable()) {
                // The built-in completer of an editable combo box would extend typed text to a
                // listed entry.
                combo->setCompleter(nullptr);
                combo->lineEdit()->setInputMethodHints(combo->lineEdit()->inputMethodHints() | Qt::ImhNoPredictiveText);
            }
            return combo;
        }
        case ControlKind::ListView: {
            auto* list = new CReportList(this);
            if (control.Has(ControlStyle::SingleSelection)) list->setSelectionMode(QAbstractItemView::SingleSelection);
            connect(list, &CReportList::RowClicked, this, [this, id](int row) {
                Dispatch(id, ControlEvent::ListClick, {id, 0, row});
            });
            return list;
        }
        case ControlKind::TabControl: {
            auto* tab = new CTabControl(this);
            connect(tab, &CTabControl::PageChangedByUser, this, [this, id](int page) {
                Dispatch(id, ControlEvent::TabChange, {id, 0, page});
            });
            return tab;
        }
        case ControlKind::Label: {
            auto* label = new QLabel(text, this);
            // Without this a label would guess the format, and a text that looks like markup would
            // be rendered as such.
            label->setTextFormat(Qt::PlainText);
            label->setAlignment((control.Has(ControlStyle::Centered) ? Qt::AlignHCenter : Qt::AlignLeft) |
                                Qt::AlignTop);
            return label;
        }
        case ControlKind::GroupBox: {
            auto* frame = new QGroupBox(text, this);
            // A frame drawn around other controls: clicks go to what lies under it.
            frame->setAttribute(Qt::WA_TransparentForMouseEvents);
            return frame;
        }
        case ControlKind::Icon: {
            auto* icon = new QLabel(this);
            icon->setPixmap(LoadIconResource(control.textId).pixmap(kIconSize, kIconSize));
            return icon;
        }
    }
    // A kind that matches no case gets an empty widget, so Build has no null pointer to deal with.
    return new QWidget(this);
}

// May be called again: Build returns at once, and OnInitDialog does not run a second time. The
// flag is set before the call, so even a Create made from inside OnInitDialog does not start it
// anew.
bool CDialog::Create() {
    if (!Build()) return false;
    CSoftInputPanelService::Listen(this, [this] { OnPanelChanged(); });
    if (!m_initialized) {
        m_initialized = true;
        OnInitDialog();
    }
    return true;
}

// -1 means that the dialog could not be built; otherwise the result is the value given to
// EndDialog.
int CDialog::DoModal() {
    if (!Create()) return -1;
    return exec();
}

void CDialog::EndDialog(int result) {
    // While done runs, closeEvent lets a close through. At any other time a close is turned into
    // the Cancel command.
    m_ending = true;
    done(result);
    m_ending = false;
}

void CDialog::CenterWindow() {
    QRect area;
    // A dialog with a parent is centred over the parent's window including its frame, one without
    // over the free area of the primary screen.
    if (QWidget* parent = parentWidget()) {
        area = parent->window()->frameGeometry();
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        area = screen->availableGeometry();
    }
    if (!area.isValid()) return;
    QPoint place = area.center() - QPoint(width() / 2, height() / 2);
    const ScreenSize screen = CSystem::Current().GetScreenSize();
    // The outer max decides when the window is wider than the screen: at 500 pixels on a screen of
    // 400 the inner min gives at most -100, and the result is 0, so the left edge stays reachable.
    // The same holds for the top edge below.
    place.setX(std::max(0, std::min(place.x(), screen.width - width())));
    place.setY(std::max(0, std::min(place.y(), screen.height - height())));
    move(place);
}

bool CDialog::OnInitDialog() {
    ShowValues();
    return true;
}

void CDialog::OnOK() {
    // The members must hold the input before the dialog ends, because the caller reads them after
    // DoModal returns.
    TakeValues();
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    // TakeValues is left out, so the exchanged members keep what they held before.
    EndDialog(IDCANCEL);
}

// ----- Controls by id.

const CDialog::ControlEntry* CDialog::Entry(int id) const {
    for (const ControlEntry& entry : m_controls) {
        if (entry.id == id) return &entry;
    }
    return nullptr;
}

QWidget* CDialog::Control(int id) const {
    const ControlEntry* entry = Entry(id);
    return entry != nullptr ? entry->widget : nullptr;
}

// Climbs from the widget towards the dialog, so the edit line inside a combo box yields the id of
// the combo box. Null, the dialog itself and widgets that belong to no control give 0, which the
// focus code reads as "no control".
int CDialog::ControlIdOf(const QWidget* widget) const {
    for (; widget != nullptr && widget != this; widget = widget->parentWidget()) {
        for (const ControlEntry& entry : m_controls) {
            if (entry.widget == widget) return entry.id;
        }
    }
    return 0;
}

QComboBox* CDialog::Combo(int id) const {
    return ControlAs<QComboBox>(id);
}

CTabControl* CDialog::Tab(int id) const {
    return ControlAs<CTabControl>(id);
}

CReportList* CDialog::List(int id) const {
    return ControlAs<CReportList>(id);
}

void CDialog::ShowControl(int id, bool show) {
    if (QWidget* widget = Control(id)) widget->setVisible(show);
}

bool CDialog::IsControlShown(int id) const {
    QWidget* widget = Control(id);
    // isHidden tells whether the control itself was hidden, so a control counts as shown even
    // while the dialog is not yet on the screen.
    return widget != nullptr && !widget->isHidden();
}

// Stores the requested rectangle and then sets the widget's geometry, which differs for combo
// boxes and low labels. ControlPlacement returns the request, ControlRect the geometry.
// FitToScreen needs the stored one to place everything a second time.
void CDialog::MoveControl(int id, const QRect& rect) {
    auto it = std::find_if(m_controls.begin(), m_controls.end(), [id](const ControlEntry& e) { return e.id == id; });
    if (it == m_controls.end()) return;
    it->placement = rect;
    if (auto* combo = qobject_cast<QComboBox*>(it->widget)) {
        // The closed box has the height of its font; the rest is the room of the drop-down list.
        int closed = combo->sizeHint().height();
        combo->setGeometry(rect.x(), rect.y(), rect.width(), closed);
        int itemHeight = std::max(1, combo->fontMetrics().height() + 2);
        // A rectangle 120 high with a closed box of 22 and rows of 14 leaves (120 - 22) / 14 = 7
        // visible rows. A rectangle lower than the closed box still gives one row.
        combo->setMaxVisibleItems(std::max(1, (rect.height() - closed) / itemHeight));
    } else if (it->kind == ControlKind::Label && rect.height() < m_compactLine) {
        // A label lower than a line of the compact font grows upward to the line, its text centred: the
        // room above a label is free, the room below belongs to the field it names.
        it->widget->setGeometry(rect.x(), std::max(0, rect.y() + rect.height() - m_compactLine), rect.width(),
                                m_compactLine);
    } else {
        it->widget->setGeometry(rect);
    }
    // The width may have changed, so the font and any ellipsis are worked out again.
    FitTextToWidth(it->widget);
}

// Picks the font size and, for labels, the shortening that a text needs in the control's present
// width. It starts from FullText and the window's font on each call, so a control that has become
// wider gets its whole text and normal size back.
void CDialog::FitTextToWidth(QWidget* widget) const {
    // The room for the text: a label's width; a button's less its frame and padding; a check box's less
    // its mark and the space after it.
    auto* label = qobject_cast<QLabel*>(widget);
    auto* button = qobject_cast<QAbstractButton*>(widget);
    // Labels that show a picture and widgets that are neither label nor button have nothing to
    // fit.
    if ((label == nullptr || !label->pixmap().isNull()) && button == nullptr) return;
    int room = widget->width();
    if (auto* box = qobject_cast<QCheckBox*>(widget)) {
        room -= box->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box) +
                box->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, box) + 1;
    } else if (button != nullptr) {
        // The frame and padding of a button take less room in the compact look.
        room -= m_compactLine > 0 ? 6 : 8;
    }
    const QString text = FullText(widget);
    // A button shows "&&" as "&" and no other '&'.
    QString shownText = text;
    // A doubled "&&" is parked as \x01 while the single marks are removed, then put back as one
    // "&": "Save && &Exit" is measured as "Save & Exit".
    if (button != nullptr)
        shownText.replace(QStringLiteral("&&"), QStringLiteral("\x01"))
            .remove(QLatin1Char('&'))
            .replace(QLatin1Char('\x01'), QLatin1Char('&'));

    // The window's font where the text fits in it, else the largest smaller size that fits; a text too wide
    // even then ends in an ellipsis, and the control shows it whole as its tool tip.
    // A text of several lines fits when its widest line does.
    auto widest = [](const QFontMetrics& metrics, const QString& lines) {
        int width = 0;
        for (const QString& line : lines.split(QLatin1Char('\n')))
            width = std::max(width, metrics.horizontalAdvance(line));
        return width;
    };
    QFont font = this->font();
    // QFontInfo gives the size in pixels also for a font that was set in points, where QFont
    // itself would report -1.
    const int fullSize = QFontInfo(font).pixelSize();
    int size = fullSize;
    font.setPixelSize(size);
    while (size > kSmallestTextPixels && widest(QFontMetrics(font), shownText) > room) font.setPixelSize(--size);
    // At full size the window's own font is set, not the copy whose size was turned into pixels.
    if (size == fullSize) {
        widget->setFont(this->font());
    } else {
        widget->setFont(font);
    }
    const QFontMetrics metrics(widget->font());
    const bool fits = widest(metrics, shownText) <= room;
    // Nothing is shortened now or was before, so the text and the tool tip on the widget are left
    // as they are.
    if (fits && !widget->property(kFullTextProperty).isValid()) return;
    // An invalid QVariant removes the property, after which FullText reads the text from the
    // widget again.
    widget->setProperty(kFullTextProperty, fits ? QVariant() : QVariant(text));
    widget->setToolTip(fits ? QString() : text);
    QString shown = text;
    // A button that is still too narrow keeps its whole text and only gains the tool tip; labels
    // are cut line by line, so line breaks survive.
    if (!fits && button == nullptr) {
        QStringList lines = text.split(QLatin1Char('\n'));
        for (QString& line : lines) line = metrics.elidedText(line, Qt::ElideRight, room);
        shown = lines.join(QLatin1Char('\n'));
    }
    if (label != nullptr) {
        label->setText(shown);
    } else {
        button->setText(shown);
    }
}

// The stored property comes first, because the label may be showing a shortened text. ControlText
// reads labels and buttons through this, so callers get back what was set and not the ellipsis.
QString CDialog::FullText(const QWidget* widget) {
    const QVariant full = widget->property(kFullTextProperty);
    if (full.isValid()) return full.toString();
    if (auto* label = qobject_cast<const QLabel*>(widget)) return label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text();
    return {};
}

QRect CDialog::ControlRect(int id) const {
    QWidget* widget = Control(id);
    return widget != nullptr ? widget->geometry() : QRect();
}

QRect CDialog::ControlPlacement(int id) const {
    const ControlEntry* entry = Entry(id);
    return entry != nullptr ? entry->placement : QRect();
}

void CDialog::EnableControl(int id, bool enable) {
    if (QWidget* widget = Control(id)) widget->setEnabled(enable);
}

bool CDialog::IsControlEnabled(int id) const {
    QWidget* widget = Control(id);
    return widget != nullptr && widget->isEnabled();
}

void CDialog::CheckControl(int id, bool checked) {
    if (auto* button = ControlAs<QAbstractButton>(id)) button->setChecked(checked);
}

bool CDialog::IsControlChecked(int id) const {
    auto* button = ControlAs<QAbstractButton>(id);
    return button != nullptr && button->isChecked();
}

void CDialog::FocusControl(int id) {
    if (QWidget* widget = Control(id)) widget->setFocus(Qt::OtherFocusReason);
}

// 0 when the focus lies outside this dialog, on no widget or on a widget that belongs to no
// control.
int CDialog::FocusedControl() const {
    QWidget* focus = QApplication::focusWidget();
    return focus != nullptr && isAncestorOf(focus) ? ControlIdOf(focus) : 0;
}

void CDialog::RaiseControl(int id) {
    if (QWidget* widget = Control(id)) widget->raise();
}

// Sets a text as if the user had entered it: the edit's validator filters it first. In a
// digits-only edit "8A9" becomes "89" here, while SetControlText shows "8A9" unchanged.
void CDialog::EnterControlText(int id, std::u16string_view text) {
    QString value = ToQString(text);
    if (auto* edit = qobject_cast<QLineEdit*>(Control(id)); edit != nullptr && edit->validator() != nullptr) {
        int position = 0;
        edit->validator()->validate(value, position);
    }
    SetControlText(id, FromQString(value));
}

void CDialog::SetControlText(int id, std::u16string_view text) {
    QWidget* widget = Control(id);
    QString value = ToQString(text);
    // The remembered full text must go before the new text is fitted; otherwise FitTextToWidth at
    // the end would find the old text and write it back.
    if (widget != nullptr) widget->setProperty(kFullTextProperty, QVariant());
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        // Shown as it is: the input rule of the edit is for what is entered.
        const QValidator* rule = edit->validator();
        edit->setValidator(nullptr);
        edit->setText(value);
        edit->setValidator(rule);
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        if (combo->isEditable()) {
            combo->setEditText(value);
        } else {
            // A box without an edit part can only show listed entries. The search ignores letter
            // case, and a text not in the list gives -1, which clears the selection.
            combo->setCurrentIndex(combo->findText(value, Qt::MatchFixedString));
        }
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        label->setText(value);
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->setText(value);
    } else if (auto* frame = qobject_cast<QGroupBox*>(widget)) {
        frame->setTitle(value);
    }
    if (widget != nullptr) FitTextToWidth(widget);
}

std::u16string CDialog::ControlText(int id) const {
    QWidget* widget = Control(id);
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) return FromQString(edit->text());
    if (auto* combo = qobject_cast<QComboBox*>(widget)) return FromQString(combo->currentText());
    // A label or button answers with its whole text even while it shows a shortened one. Lists,
    // tabs and other kinds reach the empty answer at the end.
    if (qobject_cast<QLabel*>(widget) || qobject_cast<QAbstractButton*>(widget)) return FromQString(FullText(widget));
    if (auto* frame = qobject_cast<QGroupBox*>(widget)) return FromQString(frame->title());
    return {};
}

void CDialog::SelectAllText(int id) {
    if (auto* edit = ControlAs<QLineEdit>(id)) edit->selectAll();
}

// ----- List view.

void CDialog::ListSetRows(int id, std::vector<QString> rows) {
    if (CReportList* list = List(id)) list->Rows().SetRows(std::move(rows));
}

void CDialog::ListReplaceRows(int id, int row, int count, std::vector<QString> rows) {
    if (CReportList* list = List(id)) list->Rows().ReplaceRows(row, count, std::move(rows));
}

void CDialog::ListSetMarks(int id, std::function<QString(int row)> marks) {
    if (CReportList* list = List(id)) list->Rows().SetMarks(std::move(marks));
}

void CDialog::ListMarksChanged(int id) {
    if (CReportList* list = List(id)) list->Rows().MarksChanged();
}

std::vector<int> CDialog::ListSelectedRows(int id) const {
    CReportList* list = List(id);
    return list != nullptr ? list->SelectedRows() : std::vector<int>();
}

void CDialog::ListSetSelectMode(int id, bool on) {
    if (CReportList* list = List(id)) list->SetSelectMode(on);
}

int CDialog::ListRowCount(int id) const {
    CReportList* list = List(id);
    return list != nullptr ? list->Rows().RowCount() : 0;
}

std::u16string CDialog::ListRowText(int id, int row) const {
    CReportList* list = List(id);
    return list != nullptr ? FromQString(list->Rows().RowText(row)) : std::u16string();
}

int CDialog::ListSelectedRow(int id) const {
    CReportList* list = List(id);
    return list != nullptr ? list->SelectedRow() : -1;
}

void CDialog::ListSelectRow(int id, int row) {
    if (CReportList* list = List(id)) list->SelectRow(row);
}

// ----- Tab control.

int CDialog::TabInsertPage(int id, int index, std::u16string_view text) {
    CTabControl* tab = Tab(id);
    return tab != nullptr ? tab->InsertPage(index, ToQString(text)) : -1;
}

bool CDialog::TabDeletePage(int id, int index) {
    CTabControl* tab = Tab(id);
    return tab != nullptr && tab->DeletePage(index);
}

int CDialog::TabPageCount(int id) const {
    CTabControl* tab = Tab(id);
    return tab != nullptr ? tab->PageCount() : 0;
}

std::u16string CDialog::TabPageText(int id, int index) const {
    CTabControl* tab = Tab(id);
    return tab != nullptr ? FromQString(tab->PageText(index)) : std::u16string();
}

int CDialog::TabCurrentPage(int id) const {
    CTabControl* tab = Tab(id);
    return tab != nullptr ? tab->CurrentPage() : -1;
}

void CDialog::TabSetCurrentPage(int id, int index) {
    if (CTabControl* tab = Tab(id)) tab->SetCurrentPage(index);
}

// ----- Combo box.

void CDialog::ComboResetContent(int id) {
    QComboBox* combo = Combo(id);
    if (combo == nullptr) return;
    // Only the list is emptied; the edit part keeps its text.
    QString editText = combo->currentText();
    // clear() empties the edit line along with the list, hence the copy taken before it and put
    // back after it. A box without an edit part ends up with no selection.
    combo->clear();
    if (combo->isEditable()) combo->setEditText(editText);
}

int CDialog::ComboAddString(int id, std::u16string_view text) {
    QComboBox* combo = Combo(id);
    if (combo == nullptr) return -1;
    const ControlEntry* entry = Entry(id);
    int index = combo->count();
    // The scan stops at the first entry that sorts behind the new text, so equal texts keep the
    // order in which they were added: "beta" added to "alpha", "Beta", "gamma" goes to index 2.
    if ((entry->style & ControlStyle::Sorted) != 0) {
        // After every entry that does not sort behind the new one.
        index = 0;
        while (index < combo->count() && CompareNoCase(FromQString(combo->itemText(index)), text) <= 0) ++index;
    }
    QString editText = combo->currentText();
    int current = combo->currentIndex();
    combo->insertItem(index, ToQString(text));
    // Inserting into an empty list must not select the entry nor change the edit part.
    if (current < 0 && combo->currentIndex() >= 0) {
        combo->setCurrentIndex(-1);
        if (combo->isEditable()) combo->setEditText(editText);
    }
    return index;
}

int CDialog::ComboFindStringExact(int id, std::u16string_view text) const {
    QComboBox* combo = Combo(id);
    if (combo == nullptr) return -1;
    // Compares whole texts in any letter case and returns the first match, unlike
    // ComboSelectString, which is content with a matching beginning.
    for (int i = 0; i < combo->count(); ++i) {
        if (EqualsNoCase(FromQString(combo->itemText(i)), text)) return i;
    }
    return -1;
}

int CDialog::ComboCount(int id) const {
    QComboBox* combo = Combo(id);
    return combo != nullptr ? combo->count() : 0;
}

std::u16string CDialog::ComboItemText(int id, int index) const {
    QComboBox* combo = Combo(id);
    return combo != nullptr ? FromQString(combo->itemText(index)) : std::u16string();
}

int CDialog::ComboGetCurSel(int id) const {
    QComboBox* combo = Combo(id);
    return combo != nullptr ? combo->currentIndex() : -1;
}

void CDialog::ComboSetCurSel(int id, int index) {
    QComboBox* combo = Combo(id);
    // An index past the end changes nothing, while a negative one is valid and clears the
    // selection below.
    if (combo == nullptr || index >= combo->count()) return;
    combo->setCurrentIndex(index < 0 ? -1 : index);
    // The edit line ends up with exactly the text of the chosen entry, whatever had been typed
    // there.
    if (index >= 0 && combo->isEditable()) combo->setEditText(combo->itemText(index));
}

void CDialog::ComboSelectString(int id, std::u16string_view text) {
    QComboBox* combo = Combo(id);
    if (combo == nullptr) return;
    // An empty text would match the first entry as a prefix, so it skips the search and only
    // empties the edit line.
    if (!text.empty()) {
        for (int i = 0; i < combo->count(); ++i) {
            // The first entry in list order that begins with the text is chosen: "eng" selects
            // "English" and puts the full entry into the edit line.
            if (StartsWithNoCase(FromQString(combo->itemText(i)), text)) {
                ComboSetCurSel(id, i);
                return;
            }
        }
    }
    // No entry: the text itself, also when the list does not offer it. The selection stays.
    if (combo->isEditable()) combo->setEditText(ToQString(text));
}

// ----- Data exchange.

void CDialog::AddExchange(int id, std::u16string* member) {
    // Both functions keep only the pointer, so the member must live for as long as values are
    // exchanged.
    AddExchange(
        id, [member] { return *member; }, [member](std::u16string text) { *member = std::move(text); });
}

void CDialog::AddExchange(int id, std::function<std::u16string()> shown, std::function<void(std::u16string)> taken) {
    // There is one entry per id. Adding an id again swaps its functions and keeps its place in the
    // order.
    for (ExchangeEntry& entry : m_exchange) {
        if (entry.id == id) {
            entry.shown = std::move(shown);
            entry.taken = std::move(taken);
            return;
        }
    }
    m_exchange.push_back({id, std::move(shown), std::move(taken)});
}

void CDialog::TakeValues() {
    // Values are handed over in the order the ids were first added. There is no check between
    // them, so a function that rejects its text does not stop the rest.
    for (const ExchangeEntry& entry : m_exchange) entry.taken(ControlText(entry.id));
}

void CDialog::ShowValues() {
    for (const ExchangeEntry& entry : m_exchange) {
        // A combo box goes through ComboSelectString, so a listed value is really selected;
        // setting the text alone would leave the selection of an editable box behind.
        if (Combo(entry.id) != nullptr) {
            ComboSelectString(entry.id, entry.shown());
        } else {
            SetControlText(entry.id, entry.shown());
        }
    }
}

// ----- Handlers.

void CDialog::On(int id, ControlEvent event, ControlHandler handler) {
    // One handler exists per control and event; a second one replaces the first. An empty function
    // switches the handler off, since Dispatch passes over it.
    for (auto& [handlerId, handlerEvent, function] : m_handlers) {
        if (handlerId == id && handlerEvent == event) {
            function = std::move(handler);
            return;
        }
    }
    m_handlers.emplace_back(id, event, std::move(handler));
}

// True means that a handler was found, also when it failed, so SendCommand does not carry on with
// the default action after a failure.
bool CDialog::Dispatch(int id, ControlEvent event, const ControlEventArgs& args) {
    for (const auto& [handlerId, handlerEvent, function] : m_handlers) {
        if (handlerId == id && handlerEvent == event && function) {
            // A handler that fails ends here, said in a message.
            RunShowingFailure([&] {
                ControlHandler handler = function;  // the handler may replace itself
                handler(args);
            });
            // Leaving at once matters: the handler may have called On, and a grown m_handlers
            // would invalidate the references this loop uses.
            return true;
        }
    }
    return false;
}

// A handler for IDOK or IDCANCEL takes the place of the default action, so it has to end the
// dialog itself if the dialog is to close.
void CDialog::SendCommand(int id) {
    if (Dispatch(id, ControlEvent::Clicked, {id, 0, -1})) return;
    if (id == IDOK) {
        OnOK();
    } else if (id == IDCANCEL) {
        OnCancel();
    }
}

void CDialog::keyPressEvent(QKeyEvent* event) {
    // Enter on the number pad arrives with the keypad modifier, so it is let through; Ctrl+Enter
    // or Shift+Escape is not plain and is ignored below.
    bool plain = event->modifiers() == Qt::NoModifier ||
                 (event->modifiers() == Qt::KeypadModifier && event->key() == Qt::Key_Enter);
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        // The focused push button, else the template's default button, else IDOK.
        int command = IDOK;
        auto* focusedButton = qobject_cast<QPushButton*>(QApplication::focusWidget());
        if (focusedButton != nullptr && ControlIdOf(focusedButton) != 0) {
            command = ControlIdOf(focusedButton);
        } else {
            for (const ControlEntry& entry : m_controls) {
                if ((entry.style & ControlStyle::DefaultButton) != 0 && !entry.widget->isHidden()) {
                    // A disabled default button gives 0: Enter then does nothing, where falling
                    // back to IDOK would get past the disabled button. A hidden default button is
                    // passed over instead.
                    command = entry.widget->isEnabled() ? entry.id : 0;
                    break;
                }
            }
        }
        event->accept();
        if (command != 0) SendCommand(command);
        return;
    }
    if (plain && event->key() == Qt::Key_Escape) {
        event->accept();
        SendCommand(IDCANCEL);
        return;
    }
    // The key is left to the parent widget. QDialog's own key handling is not called, so Enter and
    // Escape have no second route that would close the dialog.
    event->ignore();
}

void CDialog::closeEvent(QCloseEvent* event) {
    if (m_ending) {
        event->accept();
        return;
    }
    // The close box is the Cancel command; only ending the dialog closes it.
    event->ignore();
    // A handler for IDCANCEL can therefore ask the user first and keep the dialog open.
    SendCommand(IDCANCEL);
}

// Sees the events of each control and its inner widgets before they do. An Enter that ends the
// typing is swallowed, so keyPressEvent does not press the default button for it as well. Focus
// events are only observed and still reach the widget.
bool CDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress &&
        EndsTypingOnPanel(qobject_cast<QWidget*>(watched), *static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        auto* widget = qobject_cast<QWidget*>(watched);
        int id = ControlIdOf(widget);
        Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (id != 0) {
            if (event->type() == QEvent::FocusIn) {
                HandleFocusIn(id);
            } else if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
                // Focus leaving for a popup of the control or for another window is no focus change here.
                // A press on a list takes the focus before the list sees the press: the rows on view are
                // held, so that the press acts on the row under the pointer however the handler of the
                // field losing the focus moves the rows.
                auto* list = qobject_cast<CReportList*>(QApplication::focusWidget());
                // This has to come before HandleFocusOut, which runs the handler that may move the
                // rows.
                if (reason == Qt::MouseFocusReason && list != nullptr && isAncestorOf(list)) list->HoldRowsForPress();
                HandleFocusOut(id);
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool CDialog::EndsTypingOnPanel(QWidget* widget, const QKeyEvent& key) {
    // Enter, while the soft input panel is shown, means the typing is done (the panel sends it, or a
    // keyboard beside it): the field is left, committed or checked as when the focus leaves it, and the
    // panel hides so that Ok and Cancel can be reached. Without the panel, Enter presses the default button.
    if (key.key() != Qt::Key_Return && key.key() != Qt::Key_Enter) return false;
    // The keypad modifier is masked out, so both Enter keys count, but not together with Shift,
    // Ctrl or Alt.
    if ((key.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    const bool typing = qobject_cast<QLineEdit*>(widget) != nullptr && widget->hasFocus() && isAncestorOf(widget);
    // An empty rectangle means that no panel is on the screen.
    if (!typing || CSoftInputPanelService::Current().ScreenRect().isEmpty()) return false;
    // Clearing the focus sends a focus-out through eventFilter, so the field's FocusLost handler
    // runs here, before the panel is hidden.
    widget->clearFocus();
    CSoftInputPanelService::Current().Show(false);
    return true;
}

void CDialog::HandleFocusIn(int id) {
    // After a popup or another window had the focus, the control is still recorded, so coming back
    // to it is not reported as a new focus.
    if (m_focusedId == id) return;
    // While m_quietFocus is above zero, focus changes are recorded but no handler runs.
    if (m_quietFocus > 0) {
        m_focusedId = id;
        return;
    }
    if (m_focusedId != 0) {
        // The focus left the previous control without a focus-out of its own (e.g. while the window was
        // inactive).
        int previous = m_focusedId;
        // Cleared before the handler runs, so a focus change made inside the handler does not
        // report the same loss again.
        m_focusedId = 0;
        Dispatch(previous, ControlEvent::FocusLost, {previous, id, -1});
    }
    m_focusedId = id;
    Dispatch(id, ControlEvent::FocusGained, {id, 0, -1});
    KeepFocusClearOfPanel();
}

void CDialog::OnPanelChanged() {
    // A dialog that refuses the panel hides it instead of moving out of its way. Only the active
    // window does so, which leaves the panel alone when it serves another window.
    if (m_refusesPanel && isActiveWindow() && !CSoftInputPanelService::Current().ScreenRect().isEmpty()) {
        CSoftInputPanelService::Current().Show(false);
        return;
    }
    KeepFocusClearOfPanel();
}

// Raises the window just enough to keep the focused control above the panel and lowers it again
// when that is no longer needed. m_panelShift holds how many pixels the window is raised now. The
// shift falls back to 0 when the panel is gone, the dialog is not visible or the focus lies
// outside it.
void CDialog::KeepFocusClearOfPanel() {
    const QRect panel = CSoftInputPanelService::Current().ScreenRect();
    const QWidget* focused = QApplication::focusWidget();
    int shift = 0;
    if (!panel.isEmpty() && focused != nullptr && isVisible() && isAncestorOf(focused)) {
        // Where the control and its label lie with the window in its own place (from the window's geometry,
        // which a move changes at once, while the window system may tell the new place later).
        const int line = focused->height();
        // Adding m_panelShift undoes the present raise. The span starts one and a quarter control
        // heights above the control, for its label, and ends a quarter below it: a control 20 high
        // at 300 gives top 275 and bottom 325.
        const int top = geometry().top() + m_panelShift + focused->mapTo(this, QPoint(0, 0)).y() - line - line / 4;
        const int bottom = top + 2 * line + line / 2;
        const int screenTop = screen() != nullptr ? screen()->availableGeometry().top() : 0;
        // With that span and a panel starting at 280, the window rises by 325 - 280 = 45. The rise
        // is limited to the distance from the screen's top, so the label is not pushed off the
        // screen.
        if (bottom > panel.top()) shift = std::min(bottom - panel.top(), std::max(0, top - screenTop));
    }
    if (shift == m_panelShift) return;
    // Moves by the difference only, so a place the user has dragged the window to meanwhile is
    // kept.
    move(pos() + QPoint(0, m_panelShift - shift));
    m_panelShift = shift;
}

void CDialog::HandleFocusOut(int id) {
    // Qt has already switched to the new focus widget when the focus-out arrives, so this is the
    // control that takes over; 0 stands for one outside the dialog or none.
    QWidget* next = QApplication::focusWidget();
    int otherId = next != nullptr && isAncestorOf(next) ? ControlIdOf(next) : 0;
    if (otherId == id || m_focusedId != id) return;  // moving inside the control, or already reported
    // Cleared before the handler is called, so a handler that moves the focus itself does not
    // cause a second FocusLost for this control.
    m_focusedId = 0;
    if (m_quietFocus > 0) return;
    Dispatch(id, ControlEvent::FocusLost, {id, otherId, -1});
}

}  // namespace editusr
