#pragma once
// The soft input panel of tests: records every show (true) and hide (false), and lies where the test puts
// it.

#include <vector>

#include "gui/SoftInputPanelService.h"

namespace editusr {

class CRecordingSoftInputPanel : public CSoftInputPanelService {
public:
    void Show(bool on) override { m_calls.push_back(on); }
    QRect ScreenRect() const override { return m_rect; }
    // The panel shown at this place of the screen, or hidden (an empty rectangle); the windows hear of it.
    void PlaceAt(const QRect& rect) {
        m_rect = rect;
        NotifyChanged();
    }
    const std::vector<bool>& Calls() const { return m_calls; }
    void Clear() { m_calls.clear(); }

private:
    std::vector<bool> m_calls;
    QRect m_rect;
};

}  // namespace editusr
