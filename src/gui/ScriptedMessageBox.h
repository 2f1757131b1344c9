#pragma once
// The message box service of tests: records every message and answers questions from a script (No, or
// Cancel where it is offered, when the script is used up). Messages with an OK button are answered OK.

#include <deque>
#include <string>
#include <vector>

#include "gui/MessageBoxService.h"

namespace editusr {

class CScriptedMessageBox : public CMessageBoxService {
public:
    struct Call {
        std::u16string text;
        MessageIcon icon;
        MessageButtons buttons;
    };

    int Show(std::u16string_view text, MessageIcon icon, MessageButtons buttons) override;

    // Queues the answer (IDYES, IDNO or IDCANCEL) to the next question.
    void AnswerNext(int answer) { m_answers.push_back(answer); }

    const std::vector<Call>& Calls() const { return m_calls; }
    void Clear() {
        m_calls.clear();
        m_answers.clear();
    }

private:
    std::vector<Call> m_calls;
    std::deque<int> m_answers;
};

}  // namespace editusr
