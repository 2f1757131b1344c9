/*
 * Sends messages to the installed service, or to a Qt message box when there is none, and words
 * failed commands as error messages.
 */
#include "gui/MessageBoxService.h"

#include <cstdio>
#include <string>

#include "gui/QtMessageBox.h"
#include "platform/Text.h"

namespace editusr {

namespace {
CMessageBoxService* g_installed = nullptr;
}

CMessageBoxService& CMessageBoxService::Current() {
    static CQtMessageBox real;
    return g_installed != nullptr ? *g_installed : real;
}

void CMessageBoxService::Install(CMessageBoxService* service) {
    g_installed = service;
}

int AfxMessageBox(std::u16string_view text, MessageIcon icon, MessageButtons buttons) {
    return CMessageBoxService::Current().Show(text, icon, buttons);
}

void ShowCommandFailure(std::u16string_view cause) noexcept {
    try {
        // Joining the text allocates and can throw when memory is short; let out of this noexcept
        // function, that would terminate the program.
        AfxMessageBox(u"The command could not be completed: " + std::u16string(cause) +
                          u".\nThe window and its unsaved changes are kept.",
                      MessageIcon::Error);
    } catch (...) {
        // A fixed literal, so no string has to be built here.
        std::fputs("editusr: a command could not be completed, and no message could be shown\n", stderr);
    }
}

std::u16string FailureText(const std::exception& failure) {
    return Utf8ToUtf16(failure.what());
}

}  // namespace editusr
