#include "usersfile/EditHistory.h"

#include <utility>

namespace editusr {

void CEditHistory::Add(EditStep step) {
    m_steps.resize(m_done);
    if (m_saved && *m_saved > m_done) m_saved.reset();
    m_steps.push_back(std::move(step));
    ++m_done;
}

const EditStep* CEditHistory::TakeUndo() {
    if (!CanUndo()) return nullptr;
    return &m_steps[--m_done];
}

const EditStep* CEditHistory::TakeRedo() {
    if (!CanRedo()) return nullptr;
    return &m_steps[m_done++];
}

void CEditHistory::Clear() {
    m_steps.clear();
    m_done = 0;
    m_saved = 0;
}

}  // namespace editusr
