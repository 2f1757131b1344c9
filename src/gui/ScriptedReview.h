#pragma once
// The review service of tests: records every review and answers from a script, then with the answer set
// for an unscripted review (Back unless told otherwise).

#include <deque>
#include <string>
#include <vector>

#include "gui/ReviewService.h"

namespace editusr {

class CScriptedReview : public CReviewService {
public:
    struct Call {
        ReviewTexts texts;
        std::vector<std::u16string> lines;
        bool askedReason = false;
    };

    bool Review(const ReviewTexts& texts, const std::vector<std::u16string>& lines,
                std::u16string* reason = nullptr) override {
        m_calls.push_back({texts, lines, reason != nullptr});
        bool save = m_unscripted;
        if (!m_answers.empty()) {
            save = m_answers.front();
            m_answers.pop_front();
        }
        if (save && reason != nullptr) *reason = m_reason;
        return save;
    }

    // The reason typed into the next reviews that ask for one.
    void TypeReason(const std::u16string& reason) { m_reason = reason; }

    // Queues the answer to the next review: true for Save, false for Back.
    void AnswerNext(bool save) { m_answers.push_back(save); }

    void AnswerUnscripted(bool save) { m_unscripted = save; }

    const std::vector<Call>& Calls() const { return m_calls; }
    void Clear() {
        m_calls.clear();
        m_answers.clear();
    }

private:
    std::vector<Call> m_calls;
    std::deque<bool> m_answers;
    bool m_unscripted = false;
    std::u16string m_reason;
};

}  // namespace editusr
