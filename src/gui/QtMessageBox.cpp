#include "gui/QtMessageBox.h"

#include <QApplication>
#include <QMessageBox>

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
    return QMessageBox::NoIcon;
}

}  // namespace

int CQtMessageBox::Show(std::u16string_view text, MessageIcon icon, MessageButtons buttons) {
    QMessageBox box(QtIcon(icon), QStringLiteral("EditUsr"), ToQString(text),
                    buttons == MessageButtons::YesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setDefaultButton(buttons == MessageButtons::YesNo ? QMessageBox::Yes : QMessageBox::Ok);
    FitLaidOutWindow(box);
    int answer = box.exec();
    if (buttons == MessageButtons::Ok) return IDOK;
    return answer == QMessageBox::Yes ? IDYES : IDNO;
}

}  // namespace editusr
