#include "gui/SoftInputPanelService.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "gui/QtSoftInputPanel.h"

namespace editusr {

namespace {
CSoftInputPanelService* g_installed = nullptr;

struct Listener {
    const void* owner;
    std::function<void()> changed;
};
std::vector<Listener>& Listeners() {
    static std::vector<Listener> listeners;
    return listeners;
}
}  // namespace

CSoftInputPanelService& CSoftInputPanelService::Current() {
    static CQtSoftInputPanel real;
    return g_installed != nullptr ? *g_installed : real;
}

void CSoftInputPanelService::Install(CSoftInputPanelService* service) {
    g_installed = service;
}

void CSoftInputPanelService::Listen(const void* owner, std::function<void()> changed) {
    Current();  // the Qt service hears of the input method from when it is first asked for
    Unlisten(owner);
    Listeners().push_back({owner, std::move(changed)});
}

void CSoftInputPanelService::Unlisten(const void* owner) {
    std::erase_if(Listeners(), [owner](const Listener& listener) { return listener.owner == owner; });
}

void CSoftInputPanelService::NotifyChanged() {
    // A listener may listen or unlisten meanwhile: the ones of now are called.
    const std::vector<Listener> listeners = Listeners();
    for (const Listener& listener : listeners) listener.changed();
}

}  // namespace editusr
