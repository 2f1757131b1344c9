/*
 * Records the request first, then takes the oldest queued answer, so even an unscripted call shows
 * up in Requests.
 */
#include "gui/ScriptedFileDialog.h"

namespace editusr {

std::optional<std::u16string> CScriptedFileDialog::Run(const FileDialogRequest& request) {
    m_requests.push_back(request);
    if (m_answers.empty()) return std::nullopt;
    std::optional<std::u16string> answer = std::move(m_answers.front());
    m_answers.pop_front();
    return answer;
}

}  // namespace editusr
