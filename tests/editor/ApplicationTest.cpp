// The program's application object with a widget whose event handlers fail: the failure is said in a
// message and the events go on. Its own main, since the test needs the program's application class.

#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>
#include <new>
#include <stdexcept>

#include "editusr/EditUsrApplication.h"
#include "gui/MessageBoxService.h"
#include "gui/ScriptedMessageBox.h"

namespace editusr {
namespace {

// Fails at the first two presses: out of memory, then another error; counts the presses after.
class CFailingWidget : public QWidget {
public:
    int handled = 0;

protected:
    void mousePressEvent(QMouseEvent*) override {
        ++m_presses;
        if (m_presses == 1) throw std::bad_alloc();
        if (m_presses == 2) throw std::runtime_error("the disk is full");
        ++handled;
    }

private:
    int m_presses = 0;
};

TEST(EditUsrApplication, AFailureInAnEventHandlerIsShownAndTheProgramGoesOn) {
    CScriptedMessageBox messages;
    CMessageBoxService::Install(&messages);
    CFailingWidget widget;
    widget.resize(100, 100);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));

    for (int press = 0; press < 3; ++press) QTest::mouseClick(&widget, Qt::LeftButton);

    ASSERT_EQ(messages.Calls().size(), 2u);
    EXPECT_NE(messages.Calls()[0].text.find(u"out of memory"), std::u16string::npos);
    EXPECT_NE(messages.Calls()[1].text.find(u"the disk is full"), std::u16string::npos);
    EXPECT_EQ(messages.Calls()[1].icon, MessageIcon::Error);
    EXPECT_EQ(widget.handled, 1);
    EXPECT_TRUE(widget.isVisible());
    CMessageBoxService::Install(nullptr);
}

}  // namespace
}  // namespace editusr

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    editusr::CEditUsrApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
