/*
 * Forwards a core message to AfxMessageBox and turns the button id it returns into a
 * MessageAnswer; whatever is not Yes, No or Cancel counts as Ok.
 */
#include "editusr/MessageBoxAdapter.h"

#include "gui/MessageBoxService.h"

namespace editusr {

MessageAnswer CMessageBoxAdapter::Show(const std::u16string& text, MessageIcon icon, MessageButtons buttons) {
    switch (AfxMessageBox(text, icon, buttons)) {
        case IDYES:
            return MessageAnswer::Yes;
        case IDNO:
            return MessageAnswer::No;
        case IDCANCEL:
            return MessageAnswer::Cancel;
        default:
            return MessageAnswer::Ok;
    }
}

}  // namespace editusr
