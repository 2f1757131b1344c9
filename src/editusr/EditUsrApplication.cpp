#include "editusr/EditUsrApplication.h"

#include <cstdio>
#include <exception>
#include <new>
#include <string>

#include "gui/MessageBoxService.h"
#include "platform/Text.h"

namespace editusr {

namespace {

void ShowFailure(std::u16string_view cause) {
    try {
        AfxMessageBox(u"The command could not be completed: " + std::u16string(cause) +
                          u".\nThe window and its unsaved changes are kept.",
                      MessageIcon::Error);
    } catch (...) {
        std::fputs("editusr: a command could not be completed, and no message could be shown\n", stderr);
    }
}

}  // namespace

bool CEditUsrApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::bad_alloc&) {
        ShowFailure(u"out of memory");
    } catch (const std::exception& failure) {
        ShowFailure(Utf8ToUtf16(failure.what()));
    } catch (...) {
        ShowFailure(u"an unknown error");
    }
    return false;
}

}  // namespace editusr
