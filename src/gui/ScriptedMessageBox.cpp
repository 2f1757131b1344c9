/*
 * Records each message, then answers it; an OK message returns before the queue is touched, so it
 * uses up no scripted answer.
 */
#include "gui/ScriptedMessageBox.h"

namespace editusr {

int CScriptedMessageBox::Show(std::u16string_view text, MessageIcon icon, MessageButtons buttons) {
    m_calls.push_back({std::u16string(text), icon, buttons});
    if (buttons == MessageButtons::Ok) return IDOK;
    if (m_answers.empty()) return buttons == MessageButtons::YesNo ? IDNO : IDCANCEL;
    int answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

}  // namespace editusr
