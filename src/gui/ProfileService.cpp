/*
 * Chooses between the installed profile and one over QSettings built on the first call of Current.
 */
#include "gui/ProfileService.h"

#include "gui/QtProfile.h"

namespace editusr {

namespace {
// Null means none is installed.
const CProfileService* g_installed = nullptr;
}

const CProfileService& CProfileService::Current() {
    static const CQtProfile real;
    return g_installed != nullptr ? *g_installed : real;
}

void CProfileService::Install(const CProfileService* service) {
    g_installed = service;
}

}  // namespace editusr
