#pragma once
// The message box service on screen: a QMessageBox over the active window.

#include "gui/MessageBoxService.h"

namespace editusr {

class CQtMessageBox : public CMessageBoxService {
public:
    int Show(std::u16string_view text, MessageIcon icon, MessageButtons buttons) override;
};

}  // namespace editusr
