/*
 * Hands out the review service in use; installing null brings back the Qt one, built on first use.
 */
#include "gui/ReviewService.h"

#include "gui/QtReview.h"

namespace editusr {

namespace {
CReviewService* g_installed = nullptr;
}

CReviewService& CReviewService::Current() {
    static CQtReview real;
    return g_installed != nullptr ? *g_installed : real;
}

void CReviewService::Install(CReviewService* service) {
    g_installed = service;
}

}  // namespace editusr
