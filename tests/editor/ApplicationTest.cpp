// The program's application object with a widget whose event handlers fail: the failure is said in a
// message and the events go on. Its own main, since the test needs the program's application class.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QTest>
#include <QWidget>
#include <new>
#include <stdexcept>

#include "editusr/EditUsrApplication.h"
#include "gui/MessageBoxService.h"
#include "gui/ScriptedMessageBox.h"

namespace editusr {
namespace {

// Fails at the first two events it is sent: out of memory, then another error; counts the events after.
// (An event of its own rather than a mouse press: Qt does not free what it holds for an input event whose
// handling is left by an exception, which the sanitizer build would report.)
class CFailingWidget : public QWidget {
public:
    int handled = 0;

protected:
    void customEvent(QEvent*) override {
        ++m_events;
        if (m_events == 1) throw std::bad_alloc();
        if (m_events == 2) throw std::runtime_error("the disk is full");
        ++handled;
    }

private:
    int m_events = 0;
};

TEST(EditUsrApplication, AFailureInAnEventHandlerIsShownAndTheProgramGoesOn) {
    CScriptedMessageBox messages;
    CMessageBoxService::Install(&messages);
    CFailingWidget widget;
    widget.resize(100, 100);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));

    for (int sent = 0; sent < 3; ++sent) {
        QEvent event(QEvent::User);
        QCoreApplication::sendEvent(&widget, &event);
    }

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
