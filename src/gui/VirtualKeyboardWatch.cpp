/*
 * Reports, at most once per watch, why Qt's on-screen keyboard cannot load. When the environment
 * asks for that keyboard, a missing plugin file is reported at once; otherwise a message handler
 * is installed that looks through later Qt messages for a missing QML module. Both paths end in
 * one function that shares the sink and the said-already flag.
 */
#include "gui/VirtualKeyboardWatch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace editusr {

namespace {

constexpr char kModuleName[] = "qtvirtualkeyboard";
constexpr char kPluginFile[] = "platforminputcontexts/libqtvirtualkeyboardplugin.so";

WatchSink g_sink;
bool g_said = false;
QtMessageHandler g_previous = nullptr;

void Say(const std::string& why) {
    if (g_said) return;
    g_said = true;
    g_sink("editusr: the virtual keyboard cannot load (" + why + "); the editor goes on without it");
}

void OnQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (const std::optional<std::string> module = MissingQmlModule(message.toStdString()))
        Say("the QML module " + *module + " is not installed");
    // Installing this handler displaced the earlier one, so each message is handed on, reported or
    // not; otherwise Qt's log output would stop.
    if (g_previous != nullptr) g_previous(type, context, message);
}

bool PluginFound() {
    for (const QString& folder : QCoreApplication::libraryPaths())
        if (QFileInfo::exists(QDir(folder).filePath(QLatin1String(kPluginFile)))) return true;
    return false;
}

}  // namespace

std::optional<std::string> MissingQmlModule(std::string_view message) {
    constexpr std::string_view kBefore = "module \"", kAfter = "\" is not installed";
    const size_t after = message.find(kAfter);
    if (after == std::string_view::npos) return std::nullopt;
    // Searching backwards from the ending picks the nearest opening: in `module "QtQuick.Window"
    // is not installed`, after is 22 and start 8, giving 14 characters.
    const size_t before = message.rfind(kBefore, after);
    if (before == std::string_view::npos) return std::nullopt;
    const size_t start = before + kBefore.size();
    // The two patterns can share one quote: `module " is not installed` gives start 8 and after 7,
    // and the unsigned length would wrap.
    if (start >= after) return std::nullopt;
    return std::string(message.substr(start, after - start));
}

void WatchVirtualKeyboardLoading(WatchSink sink) {
    const char* asked = std::getenv("QT_IM_MODULE");
    if (asked == nullptr || std::string_view(asked) != kModuleName) return;
    // Set before anything can call Say, since calling an empty std::function throws.
    g_sink =
        sink ? std::move(sink) : WatchSink([](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
    g_said = false;
    if (!PluginFound()) {
        Say("its plugin " + std::string(kPluginFile) + " is not found among Qt's plugins");
        return;
    }
    g_previous = qInstallMessageHandler(OnQtMessage);
    // Every field asks for no word prediction, so the keyboard never needs a spelling dictionary: its
    // warning that one is missing would only mislead.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.virtualkeyboard.hunspell.warning=false"));
}

}  // namespace editusr
