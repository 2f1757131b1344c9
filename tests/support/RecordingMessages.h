#pragma once
// A message service for tests: records every message and answers as told.

#include <string>
#include <vector>

#include "platform/MessageService.h"

namespace editusr {

class CRecordingMessages : public CMessageService {
public:
    MessageAnswer Show(const std::u16string& text, MessageIcon icon, MessageButtons buttons) override {
        texts.push_back(text);
        icons.push_back(icon);
        return buttons == MessageButtons::YesNo ? answer : MessageAnswer::Ok;
    }

    std::vector<std::u16string> texts;
    std::vector<MessageIcon> icons;
    MessageAnswer answer = MessageAnswer::Yes;  // the answer to questions
};

}  // namespace editusr
