#pragma once
// Messages to the person at the panel: the editor shows them in message boxes, rtusers on standard
// error. The core only ever talks to the service installed here; tests install a recording double.

#include <string>

namespace editusr {

enum class MessageIcon { None, Error, Warning, Exclamation };
// DiscardReviewBack is the question before leaving with unsaved changes: No is Discard, Yes is Review and
// Cancel is Back.
enum class MessageButtons { Ok, YesNo, YesNoCancel, DiscardReviewBack };
enum class MessageAnswer { Ok, Yes, No, Cancel };

// The answer of a service that has no one to ask: OK, No to a question, and Back before leaving (so that
// nothing is thrown away unasked).
inline MessageAnswer UnaskedAnswer(MessageButtons buttons) {
    if (buttons == MessageButtons::Ok) return MessageAnswer::Ok;
    return buttons == MessageButtons::DiscardReviewBack ? MessageAnswer::Cancel : MessageAnswer::No;
}

class CMessageService {
public:
    virtual ~CMessageService() = default;
    virtual MessageAnswer Show(const std::u16string& text, MessageIcon icon, MessageButtons buttons) = 0;

    // The service in use: the installed one, else one that writes to standard error and answers
    // Ok, or No to a question. Install(nullptr) goes back to that. The caller keeps ownership.
    static CMessageService& Current();
    static void Install(CMessageService* service);
};

// Shows text through the current service; the message-box call of the program.
MessageAnswer ShowMessage(const std::u16string& text, MessageIcon icon = MessageIcon::None,
                          MessageButtons buttons = MessageButtons::Ok);

}  // namespace editusr
