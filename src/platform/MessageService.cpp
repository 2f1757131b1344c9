/*
 * Routes each message to one service for the whole process: ShowMessage asks Current, which picks
 * the installed service or else the one for standard error. Install only stores the pointer, so a
 * service must stay alive while it is installed.
 */
#include "platform/MessageService.h"

#include <cstdio>

#include "platform/Text.h"

namespace editusr {

namespace {

class CStandardErrorMessages : public CMessageService {
public:
    MessageAnswer Show(const std::u16string& text, MessageIcon, MessageButtons buttons) override {
        std::fprintf(stderr, "%s\n", Utf16ToUtf8(text).c_str());
        return UnaskedAnswer(buttons);
    }
};

CMessageService* g_installed = nullptr;

}  // namespace

CMessageService& CMessageService::Current() {
    // Built at the first call that gets here, not at program start.
    static CStandardErrorMessages standardError;
    return g_installed != nullptr ? *g_installed : standardError;
}

void CMessageService::Install(CMessageService* service) {
    g_installed = service;
}

MessageAnswer ShowMessage(const std::u16string& text, MessageIcon icon, MessageButtons buttons) {
    return CMessageService::Current().Show(text, icon, buttons);
}

}  // namespace editusr
