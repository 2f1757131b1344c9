#include "gui/QtReview.h"

#include <QApplication>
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
#include <algorithm>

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
        label->setBuddy(reasonField);
        layout->addWidget(reasonField);
    }

    auto* buttons = new QDialogButtonBox(&window);
    // Alt and the first letter press a button as well.
    auto label = [](const std::u16string& text) { return QLatin1Char('&') + ToQString(text).replace('&', "&&"); };
    QPushButton* save = buttons->addButton(label(texts.save), QDialogButtonBox::AcceptRole);
    QPushButton* back = buttons->addButton(label(texts.back), QDialogButtonBox::RejectRole);
    for (QPushButton* button : {save, back}) {
        button->setMinimumHeight(button->sizeHint().height() * 3 / 2);
        // A tap leaves the focus in the reason field: taken from it, a soft keyboard would hide and the
        // review grow back under the finger before the tap ends.
        button->setFocusPolicy(Qt::TabFocus);
    }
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
    // Modal to the editor's window only: a soft keyboard, a window of its own, must take taps for the reason.
    if (parent != nullptr) window.setWindowModality(Qt::WindowModal);
    // While a soft keyboard is up, the review keeps to the room above it, without the list of changes when
    // the room is small: the reason being typed stays in sight, and Save and Back within reach.
    struct PanelListener {
        const void* owner;
        ~PanelListener() { CSoftInputPanelService::Unlisten(owner); }
    } listener{&window};
    const QMargins margins = layout->contentsMargins();
    CSoftInputPanelService::Listen(&window, [&window, layout, margins, size, reasonField, reasonText = texts.reason] {
        const QRect panel = CSoftInputPanelService::Current().ScreenRect();
        const QWidget* focus = QApplication::focusWidget();
        const bool typing = !panel.isEmpty() && focus != nullptr && focus->objectName() == QLatin1String("reason");
        for (int i = 0; i < layout->count(); ++i)
            if (QWidget* widget = layout->itemAt(i)->widget()) widget->setVisible(true);
        layout->setContentsMargins(margins);
        if (reasonField != nullptr) reasonField->setPlaceholderText(QString());
        if (!typing) {
            window.resize(size);
            return;
        }
        const int room = panel.top() - window.geometry().top();
        if (room < window.minimumSizeHint().height()) {
            // Only the field (its placeholder then names it) and the buttons.
            reasonField->setPlaceholderText(ToQString(reasonText));
            for (int i = 0; i < layout->count(); ++i) {
                QWidget* widget = layout->itemAt(i)->widget();
                if (widget != nullptr && widget->objectName() != QLatin1String("reason") &&
                    qobject_cast<QDialogButtonBox*>(widget) == nullptr)
                    widget->setVisible(false);
            }
            layout->setContentsMargins(margins.left(), 2, margins.right(), 2);
        }
        layout->activate();
        window.resize(size.width(), std::max(room, window.minimumSizeHint().height()));
    });
    const bool saved = window.exec() == QDialog::Accepted;
    if (saved && reasonField != nullptr) *reason = FromQString(reasonField->text());
    return saved;
}

}  // namespace editusr
