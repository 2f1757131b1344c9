#pragma once
// The system's soft input panel (on-screen keyboard), shown while a text field is edited. Windows listen
// to it to keep the field being typed in clear of the panel.

#include <QRect>
#include <functional>

namespace editusr {

class CSoftInputPanelService {
public:
    virtual ~CSoftInputPanelService() = default;

    virtual void Show(bool on) = 0;
    // Where the panel lies on the screen while it is shown; an empty rectangle while it is hidden.
    virtual QRect ScreenRect() const { return {}; }

    // The service in use: the installed one, else the Qt input method. The caller keeps ownership.
    static CSoftInputPanelService& Current();
    static void Install(CSoftInputPanelService* service);

    // Calls changed whenever the panel of any service shows, hides or changes its place, until Unlisten with
    // the same owner.
    static void Listen(const void* owner, std::function<void()> changed);
    static void Unlisten(const void* owner);

protected:
    static void NotifyChanged();
};

}  // namespace editusr
