/*
 * Delivers each event through QApplication::notify inside RunShowingFailure and answers false when
 * the handling failed.
 */
#include "editusr/EditUsrApplication.h"

#include "gui/MessageBoxService.h"

namespace editusr {

bool CEditUsrApplication::notify(QObject* receiver, QEvent* event) {
    bool result = false;
    RunShowingFailure([&] { result = QApplication::notify(receiver, event); });
    return result;
}

}  // namespace editusr
