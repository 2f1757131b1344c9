#include "gui/QtReview.h"

#include <QApplication>
#include <QGuiApplication>
#include <QInputMethod>
#include <QDialog>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScroller>
#include <QVBoxLayout>

#include "gui/QtText.h"
#include "gui/SoftInputPanelService.h"

namespace editusr {

namespace {

// Enter in the reason field ends the typing (the field loses the focus and a soft keyboard hides, so that
// Save and Back can be tapped) instead of pressing the window's default button.
class CEndTypingOnEnter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                if (auto* widget = qobject_cast<QWidget*>(watched)) widget->clearFocus();
                CSoftInputPanelService::Current().Show(false);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

bool CQtReview::Review(const ReviewTexts& texts, const std::vector<std::u16string>& lines, std::u16string* reason) {
    QWidget* parent = QApplication::activeWindow();
    QDialog window(parent);
    window.setWindowTitle(ToQString(texts.title));

    auto* layout = new QVBoxLayout(&window);
    auto* heading = new QLabel(ToQString(texts.heading), &window);
    heading->setWordWrap(true);
    layout->addWidget(heading);

    auto* list = new QListWidget(&window);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setFocusPolicy(Qt::NoFocus);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setWordWrap(true);
    QScroller::grabGesture(list->viewport(), QScroller::LeftMouseButtonGesture);  // a finger drags the list
    for (const std::u16string& line : lines) list->addItem(ToQString(line));
    layout->addWidget(list, 1);

    QLineEdit* reasonField = nullptr;
    if (reason != nullptr) {
        auto* label = new QLabel(ToQString(texts.reason), &window);
        label->setWordWrap(true);
        layout->addWidget(label);
        reasonField = new QLineEdit(&window);
        reasonField->setObjectName(QStringLiteral("reason"));
        reasonField->setInputMethodHints(Qt::ImhNoPredictiveText);
        reasonField->setMinimumHeight(reasonField->sizeHint().height() * 3 / 2);
        reasonField->installEventFilter(new CEndTypingOnEnter(reasonField));
        // Qt's virtual keyboard takes no taps while a modal window is open: shown for the field, it would lie
        // dead over Save and Back. So it is refused while the review is open; the reason (optional) is typed
        // on a keyboard.
        if (QInputMethod* method = QGuiApplication::inputMethod())
            QObject::connect(method, &QInputMethod::visibleChanged, &window, [method] {
                if (method->isVisible()) method->hide();
            });
        label->setBuddy(reasonField);
        layout->addWidget(reasonField);
    }

    auto* buttons = new QDialogButtonBox(&window);
    // Alt and the first letter press a button as well.
    auto label = [](const std::u16string& text) { return QLatin1Char('&') + ToQString(text).replace('&', "&&"); };
    QPushButton* save = buttons->addButton(label(texts.save), QDialogButtonBox::AcceptRole);
    QPushButton* back = buttons->addButton(label(texts.back), QDialogButtonBox::RejectRole);
    for (QPushButton* button : {save, back}) button->setMinimumHeight(button->sizeHint().height() * 3 / 2);
    back->setDefault(true);  // Enter goes back: a save is chosen by a tap on Save
    QObject::connect(buttons, &QDialogButtonBox::accepted, &window, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &window, &QDialog::reject);
    layout->addWidget(buttons);

    // As large as the window it reviews, within the screen's room.
    const QScreen* screen = parent != nullptr ? parent->screen() : QApplication::primaryScreen();
    QSize size = parent != nullptr ? parent->size() : QSize(640, 480);
    if (screen != nullptr) size = size.boundedTo(screen->availableGeometry().size());
    window.resize(size);
    if (parent != nullptr) window.move(parent->geometry().topLeft());
    const bool saved = window.exec() == QDialog::Accepted;
    if (saved && reasonField != nullptr) *reason = FromQString(reasonField->text());
    return saved;
}

}  // namespace editusr
