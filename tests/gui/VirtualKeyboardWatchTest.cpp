// The watch over the virtual keyboard's loading: the missing QML module read from Qt's warning, and one
// line said, naming it, however often Qt warns; the plugin looked for among Qt's plugin folders.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>
#include <string>
#include <vector>

#include "gui/VirtualKeyboardWatch.h"

namespace editusr {
namespace {

TEST(VirtualKeyboardWatch, TheMissingModuleIsReadFromQtsWarning) {
    struct Case {
        const char* message;
        std::optional<std::string> module;
    };
    // The name is what stands between module " and " is not installed; text after the closing
    // words, such as the blank in the first case, does no harm. Either marker missing, or nothing
    // between them, means no module.
    const Case cases[] = {
        {"qrc:/qt-project.org/imports/QtQuick/VirtualKeyboard/Components/Keyboard.qml:8:1: module "
         "\"QtQuick.Window\" is not installed ",
         "QtQuick.Window"},
        {"file.qml:3:1: module \"Qt.labs.folderlistmodel\" is not installed", "Qt.labs.folderlistmodel"},
        {"InputPanel.qml:107:5: Type Keyboard unavailable", std::nullopt},
        {"module \"\" is not installed", std::nullopt},
        {"\" is not installed", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(MissingQmlModule(c.message), c.module) << c.message;
}

// The message handler, the library paths and QT_IM_MODULE belong to the whole process, so the
// fixture undoes them after each test.
class VirtualKeyboardWatchRun : public testing::Test {
protected:
    void SetUp() override { m_paths = QCoreApplication::libraryPaths(); }
    // The handler must be gone before the fixture is: the callback given to the watch captures
    // this and appends to m_lines, and a later warning would reach a destroyed object. The saved
    // paths return because the temporary plugin folder is deleted with the fixture.
    void TearDown() override {
        qInstallMessageHandler(nullptr);
        QCoreApplication::setLibraryPaths(m_paths);
        unsetenv("QT_IM_MODULE");
    }

    // Qt's plugin folders made one that holds the keyboard's plugin, or one that does not.
    void UsePluginFolder(bool withPlugin) {
        ASSERT_TRUE(m_plugins.isValid());
        if (withPlugin) {
            ASSERT_TRUE(QDir(m_plugins.path()).mkpath("platforminputcontexts"));
            // Opening the file creates it empty, and that is enough to count as present:
            // AMissingModuleIsSaidOnce expects no line right after Watch().
            QFile plugin(m_plugins.filePath("platforminputcontexts/libqtvirtualkeyboardplugin.so"));
            ASSERT_TRUE(plugin.open(QIODevice::WriteOnly));
        }
        // Replaces the whole list instead of adding to it, so a keyboard plugin installed on the
        // machine can't be found and change the result. It has to come before Watch(), which looks
        // for the plugin straight away.
        QCoreApplication::setLibraryPaths({m_plugins.path()});
    }

    void Watch() {
        WatchVirtualKeyboardLoading([this](const std::string& line) { m_lines.push_back(line); });
    }

    QStringList m_paths;
    QTemporaryDir m_plugins;
    std::vector<std::string> m_lines;
};

TEST_F(VirtualKeyboardWatchRun, AMissingModuleIsSaidOnce) {
    setenv("QT_IM_MODULE", "qtvirtualkeyboard", 1);
    UsePluginFolder(true);
    Watch();
    EXPECT_TRUE(m_lines.empty());
    // This warning names no module and so uses up nothing. The next one produces the single line,
    // and the third stays unreported although it names a different module.
    qWarning("InputPanel.qml:107:5: Type Keyboard unavailable");
    qWarning("Keyboard.qml:8:1: module \"QtQuick.Window\" is not installed");
    qWarning("Other.qml:2:1: module \"QtQuick.Layouts\" is not installed");
    ASSERT_EQ(m_lines.size(), 1u);
    EXPECT_NE(m_lines[0].find("the QML module QtQuick.Window is not installed"), std::string::npos) << m_lines[0];
}

TEST_F(VirtualKeyboardWatchRun, AMissingPluginIsSaidAtOnce) {
    setenv("QT_IM_MODULE", "qtvirtualkeyboard", 1);
    UsePluginFolder(false);
    Watch();
    // No warning was raised: the line was already there when Watch() returned.
    ASSERT_EQ(m_lines.size(), 1u);
    EXPECT_NE(m_lines[0].find("libqtvirtualkeyboardplugin.so"), std::string::npos) << m_lines[0];
}

TEST_F(VirtualKeyboardWatchRun, NothingWhenTheKeyboardIsNotAskedFor) {
    // Unless QT_IM_MODULE asks for qtvirtualkeyboard, both causes are present, no plugin and a
    // missing module, and neither may be reported.
    for (const char* module : {"", "ibus"}) {
        setenv("QT_IM_MODULE", module, 1);
        UsePluginFolder(false);
        Watch();
        qWarning("Keyboard.qml:8:1: module \"QtQuick.Window\" is not installed");
        EXPECT_TRUE(m_lines.empty()) << module;
    }
}

}  // namespace
}  // namespace editusr
