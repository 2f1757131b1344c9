#pragma once
// Modal messages to the user (the AfxMessageBox of the program): a text with an icon kind and an OK
// button, Yes and No buttons, or Yes, No and Cancel. Tests install a scripted service.

#include <string_view>

#include "platform/MessageService.h"  // MessageIcon and MessageButtons, shared with the core's messages
#include "resources/ResourceIds.h"

namespace editusr {

class CMessageBoxService {
public:
    virtual ~CMessageBoxService() = default;

    // Shows the message and returns the button chosen: IDOK, IDYES, IDNO or IDCANCEL.
    virtual int Show(std::u16string_view text, MessageIcon icon, MessageButtons buttons) = 0;

    // The service in use: the installed one, else the Qt message box. Install(nullptr) goes back to Qt.
    // The caller keeps ownership.
    static CMessageBoxService& Current();
    static void Install(CMessageBoxService* service);
};

// Shows a message through the current service.
int AfxMessageBox(std::u16string_view text, MessageIcon icon = MessageIcon::None,
                  MessageButtons buttons = MessageButtons::Ok);

}  // namespace editusr
