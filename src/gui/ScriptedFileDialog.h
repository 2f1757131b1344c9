#pragma once
// The file dialog service of tests: records every request and answers from a script of paths and
// cancels (cancel when the script is used up).

#include <deque>
#include <vector>

#include "gui/FileDialogService.h"

namespace editusr {

class CScriptedFileDialog : public CFileDialogService {
public:
    std::optional<std::u16string> Run(const FileDialogRequest& request) override;

    void AnswerPath(std::u16string path) { m_answers.emplace_back(std::move(path)); }
    void AnswerCancel() { m_answers.emplace_back(std::nullopt); }

    const std::vector<FileDialogRequest>& Requests() const { return m_requests; }

private:
    std::vector<FileDialogRequest> m_requests;
    std::deque<std::optional<std::u16string>> m_answers;
};

}  // namespace editusr
