#include "gui/SoftInputPanelService.h"

#include "gui/QtSoftInputPanel.h"

namespace editusr {

namespace {
CSoftInputPanelService* g_installed = nullptr;
}

CSoftInputPanelService& CSoftInputPanelService::Current() {
    static CQtSoftInputPanel real;
    return g_installed != nullptr ? *g_installed : real;
}

void CSoftInputPanelService::Install(CSoftInputPanelService* service) {
    g_installed = service;
}

}  // namespace editusr
