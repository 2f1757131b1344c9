#include "gui/QtSoftInputPanel.h"

#include <QGuiApplication>
#include <QInputMethod>

namespace editusr {

void CQtSoftInputPanel::Show(bool on) {
    QInputMethod* method = QGuiApplication::inputMethod();
    if (method == nullptr) return;
    if (on) {
        method->show();
    } else {
        method->hide();
    }
}

}  // namespace editusr
