#pragma once
// The system's soft input panel (on-screen keyboard), shown while a text field is edited.

namespace editusr {

class CSoftInputPanelService {
public:
    virtual ~CSoftInputPanelService() = default;

    virtual void Show(bool on) = 0;

    // The service in use: the installed one, else the Qt input method. The caller keeps ownership.
    static CSoftInputPanelService& Current();
    static void Install(CSoftInputPanelService* service);
};

}  // namespace editusr
