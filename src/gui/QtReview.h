#pragma once
// The review window on Qt: a modal window over the active one, as large as the screen room allows, with the
// lines in a list that scrolls by touch as by the wheel, and Save and Back buttons large enough for a finger.

#include "gui/ReviewService.h"

namespace editusr {

class CQtReview : public CReviewService {
public:
    bool Review(const ReviewTexts& texts, const std::vector<std::u16string>& lines,
                std::u16string* reason = nullptr) override;
};

}  // namespace editusr
