/*
 * Shows a message as a modal QMessageBox and translates the button pressed into the program's ids.
 * The requested button set decides which buttons appear, which is the default and how Escape
 * answers; the answer is mapped back by the standard button, not by its label.
 */
#include "gui/QtMessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "gui/CompactLook.h"
#include "gui/QtText.h"

namespace editusr {

namespace {

QMessageBox::Icon QtIcon(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Error:
            return QMessageBox::Critical;
        case MessageIcon::Warning:
        case MessageIcon::Exclamation:
            return QMessageBox::Warning;
        case MessageIcon::None:
            break;
    }
    // None ends here, giving a box without an icon.
    return QMessageBox::NoIcon;
}

}  // namespace

int CQtMessageBox::Show(std::u16string_view text, MessageIcon icon, MessageButtons buttons) {
    QMessageBox::StandardButtons shown = QMessageBox::Ok;
    QMessageBox::StandardButton preset = QMessageBox::Ok;
    if (buttons == MessageButtons::YesNo) {
        shown = QMessageBox::Yes | QMessageBox::No;
        // No escape button is set for this pair; Qt then takes the single No button, so Escape
        // answers IDNO.
        preset = QMessageBox::Yes;
    } else if (buttons == MessageButtons::YesNoCancel) {
        // The question of three answers goes back by default: nothing happens then.
        shown = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        preset = QMessageBox::Cancel;
    } else if (buttons == MessageButtons::DiscardReviewBack) {
        // Before leaving: Back is the default and Escape, so that a stray key loses nothing.
        shown = QMessageBox::Discard | QMessageBox::Yes | QMessageBox::Cancel;
        preset = QMessageBox::Cancel;
    }
    QMessageBox box(QtIcon(icon), QStringLiteral("EditUsr"), ToQString(text), shown, QApplication::activeWindow());
    box.setDefaultButton(preset);
    if (buttons == MessageButtons::YesNoCancel || buttons == MessageButtons::DiscardReviewBack)
        box.setEscapeButton(QMessageBox::Cancel);
    if (buttons == MessageButtons::DiscardReviewBack) {
        // Only the labels change: exec still returns Yes for Review and Cancel for Back, which the
        // mapping below relies on.
        box.button(QMessageBox::Yes)->setText(QStringLiteral("Review"));
        box.button(QMessageBox::Cancel)->setText(QStringLiteral("Back"));
    }
    FitLaidOutWindow(box);
    const int answer = box.exec();
    // With a single button, closing the box counts as OK too.
    if (buttons == MessageButtons::Ok) return IDOK;
    if (answer == QMessageBox::Yes) return IDYES;
    // Discard shares IDNO with No, so the three answers Discard, Review and Back arrive as IDNO,
    // IDYES and IDCANCEL.
    if (answer == QMessageBox::Discard) return IDNO;
    return answer == QMessageBox::No ? IDNO : IDCANCEL;
}

}  // namespace editusr
