#pragma once
// The core's messages (file errors, "Invalid file format!") shown in the program's message boxes.

#include "platform/MessageService.h"

namespace editusr {

class CMessageBoxAdapter : public CMessageService {
public:
    // Shows the text through the current message-box service and maps its answer.
    MessageAnswer Show(const std::u16string& text, MessageIcon icon, MessageButtons buttons) override;
};

}  // namespace editusr
