#pragma once
// Qt's virtual keyboard is asked for with QT_IM_MODULE=qtvirtualkeyboard. When it cannot load (its plugin
// or one of the QML modules it is made of is not installed), Qt says so only in warnings among others, or
// not at all, and the maintainer just gets no keyboard. The watch says it once, in one line naming what is
// missing, and the editor carries on without the keyboard.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace editusr {

// The module a QML warning says is missing: "QtQuick.Window" of `... module "QtQuick.Window" is not
// installed`; nothing for any other message.
std::optional<std::string> MissingQmlModule(std::string_view message);

// Where the line goes; standard error unless a test says otherwise.
using WatchSink = std::function<void(const std::string& line)>;

// When the environment asks for the virtual keyboard: says at once when its plugin is not found among
// Qt's plugin folders, and watches Qt's warnings for a missing QML module, said the first time only.
// Call after the application object exists. Nothing when the keyboard is not asked for.
void WatchVirtualKeyboardLoading(WatchSink sink = {});

}  // namespace editusr
