/*
 * Chooses between the installed service and a Qt dialog built on the first call of Current.
 */
#include "gui/FileDialogService.h"

#include "gui/QtFileDialog.h"

namespace editusr {

namespace {
// Not owned: it must outlive its installation.
CFileDialogService* g_installed = nullptr;
}

CFileDialogService& CFileDialogService::Current() {
    static CQtFileDialog real;
    return g_installed != nullptr ? *g_installed : real;
}

void CFileDialogService::Install(CFileDialogService* service) {
    g_installed = service;
}

}  // namespace editusr
