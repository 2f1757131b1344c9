#include "gui/MessageBoxService.h"

#include "gui/QtMessageBox.h"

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

}  // namespace editusr
