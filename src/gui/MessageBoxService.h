#pragma once
// Modal messages to the user (the AfxMessageBox of the program): a text with an icon kind and an OK
// button, Yes and No buttons, or Yes, No and Cancel. Tests install a scripted service.

#include <exception>
#include <new>
#include <string>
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

// Says in an error message that a command failed for the cause given, and that the window stays with the
// changes not yet saved (on standard error when not even the message can be shown).
void ShowCommandFailure(std::u16string_view cause) noexcept;
// The text of an exception as the message names its cause.
std::u16string FailureText(const std::exception& failure);
// Runs work; a failure it throws (memory running out, any other exception) ends there, said by
// ShowCommandFailure, instead of reaching the event loop, which would end the program with everything
// unsaved. True when the work ran through.
template <class Work>
bool RunShowingFailure(Work&& work) {
    try {
        work();
        return true;
    } catch (const std::bad_alloc&) {
        ShowCommandFailure(u"out of memory");
    } catch (const std::exception& failure) {
        ShowCommandFailure(FailureText(failure));
    } catch (...) {
        ShowCommandFailure(u"an unknown error");
    }
    return false;
}

}  // namespace editusr
