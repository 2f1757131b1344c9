#pragma once
// The review of the changes a save is about to write: a list of lines (what is added, deleted, renamed and
// changed) with Save and Back. Tests install a scripted service.

#include <string>
#include <vector>

namespace editusr {

struct ReviewTexts {
    std::u16string title;    // the window's title
    std::u16string heading;  // above the lines
    std::u16string save, back;
    std::u16string reason;  // the label of the reason field, when the review asks for one
};

class CReviewService {
public:
    virtual ~CReviewService() = default;

    // Shows the lines; true when the maintainer chose Save, false for Back (also Escape and the close box).
    // With reason, also a one-line field (labelled texts.reason) for why, which reason receives on Save.
    virtual bool Review(const ReviewTexts& texts, const std::vector<std::u16string>& lines,
                        std::u16string* reason = nullptr) = 0;

    // The service in use: the installed one, else the Qt window. The caller keeps ownership.
    static CReviewService& Current();
    static void Install(CReviewService* service);
};

}  // namespace editusr
