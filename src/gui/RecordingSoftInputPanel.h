#pragma once
// The soft input panel of tests: records every show (true) and hide (false).

#include <vector>

#include "gui/SoftInputPanelService.h"

namespace editusr {

class CRecordingSoftInputPanel : public CSoftInputPanelService {
public:
    void Show(bool on) override { m_calls.push_back(on); }
    const std::vector<bool>& Calls() const { return m_calls; }
    void Clear() { m_calls.clear(); }

private:
    std::vector<bool> m_calls;
};

}  // namespace editusr
