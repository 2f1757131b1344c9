// The review window under a soft keyboard: the reason being typed and Save and Back stay above it (the
// list of changes gives way when the room is small), the window is whole again when it hides, and a tap on
// Save while typing saves with the reason typed.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "gui/QtReview.h"
#include "gui/RecordingSoftInputPanel.h"

namespace editusr {
namespace {

int GlobalBottom(const QWidget* widget) {
    return widget->mapToGlobal(QPoint(0, widget->height())).y();
}

TEST(QtReview, TheReasonAndItsButtonsStayAboveASoftKeyboard) {
    CRecordingSoftInputPanel panel;
    CSoftInputPanelService::Install(&panel);
    const ReviewTexts texts{u"Changes to save", u"Saving writes these changes:", u"Save", u"Back", u"Reason:"};
    std::vector<std::u16string> lines;
    for (int i = 0; i < 20; ++i) lines.push_back(u"added group Gruppo" + std::u16string(1, char16_t(u'A' + i)));

    bool checked = false;
    // Whatever goes wrong, the review does not stay open.
    QTimer::singleShot(10000, [] {
        if (QWidget* window = QApplication::activeModalWidget()) window->close();
    });
    QTimer::singleShot(0, [&] {
        auto* window = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(window, nullptr);
        auto* field = window->findChild<QLineEdit*>(QStringLiteral("reason"));
        auto* list = window->findChild<QListWidget*>();
        QPushButton* save = nullptr;
        for (QPushButton* button : window->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("&Save")) save = button;
        ASSERT_TRUE(field && list && save);
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        field->setFocus();
        const QSize full = window->size();
        const int top = window->geometry().top();

        // A keyboard that leaves little room: the field and the buttons only, all above it.
        for (const int room : {110, 330}) {
            const int panelTop = top + room;
            panel.PlaceAt(QRect(0, panelTop, 800, 600 - panelTop));
            QApplication::processEvents();
            EXPECT_LE(GlobalBottom(field), panelTop) << room;
            EXPECT_LE(GlobalBottom(save), panelTop) << room;
            EXPECT_TRUE(field->isVisible());
            EXPECT_EQ(list->isVisible(), room == 330) << "the list gives way only when the room is small";
        }
        QTest::keyClicks(field, QStringLiteral("ticket 42"));
        // Keyboard hidden: the whole review again.
        panel.PlaceAt(QRect());
        QApplication::processEvents();
        EXPECT_EQ(window->size(), full);
        EXPECT_TRUE(list->isVisible());

        // A tap on Save while typing: the focus stays in the field, and the review saves.
        panel.PlaceAt(QRect(0, top + 110, 800, 600 - top - 110));
        QApplication::processEvents();
        QTest::mousePress(save, Qt::LeftButton);
        EXPECT_TRUE(field->hasFocus());
        QTest::mouseRelease(save, Qt::LeftButton);
        checked = true;
    });
    std::u16string reason;
    const bool saved = CQtReview().Review(texts, lines, &reason);
    CSoftInputPanelService::Install(nullptr);
    EXPECT_TRUE(checked);
    EXPECT_TRUE(saved);
    EXPECT_EQ(reason, u"ticket 42");
}

}  // namespace
}  // namespace editusr
