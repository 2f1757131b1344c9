#pragma once
// The soft input panel through Qt's input method; on a platform without one, nothing happens.

#include "gui/SoftInputPanelService.h"

namespace editusr {

class CQtSoftInputPanel : public CSoftInputPanelService {
public:
    CQtSoftInputPanel();
    void Show(bool on) override;
    QRect ScreenRect() const override;
};

}  // namespace editusr
