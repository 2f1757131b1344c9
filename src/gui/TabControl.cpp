#include "gui/TabControl.h"

#include <QEvent>
#include <QPainter>
#include <QStyleOptionTabWidgetFrame>
#include <algorithm>

namespace editusr {

CTabControl::CTabControl(QWidget* parent) : QWidget(parent), m_bar(new QTabBar(this)) {
    m_bar->setDrawBase(false);
    m_bar->setExpanding(false);
    m_bar->setUsesScrollButtons(true);
    m_bar->setElideMode(Qt::ElideNone);
    // A click on a tab takes the focus: the field that had it loses it, and is committed, before the
    // page changes.
    m_bar->setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(m_bar);
    setFocusPolicy(m_bar->focusPolicy());
    connect(m_bar, &QTabBar::currentChanged, this, [this](int index) {
        if (m_silent == 0) emit PageChangedByUser(index);
    });
}

int CTabControl::InsertPage(int index, const QString& text) {
    ++m_silent;
    int result = m_bar->insertTab(std::clamp(index, 0, m_bar->count()), text);
    --m_silent;
    update();
    return result;
}

bool CTabControl::DeletePage(int index) {
    if (index < 0 || index >= m_bar->count()) return false;
    ++m_silent;
    m_bar->removeTab(index);
    --m_silent;
    update();
    return true;
}

void CTabControl::SetCurrentPage(int index) {
    if (index < 0 || index >= m_bar->count()) return;
    ++m_silent;
    m_bar->setCurrentIndex(index);
    --m_silent;
}

void CTabControl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    PlaceBar();
}

void CTabControl::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Another font or style gives the tabs another height.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) PlaceBar();
}

void CTabControl::PlaceBar() {
    int height = std::min(m_bar->sizeHint().height(), this->height());
    m_bar->setGeometry(0, 0, width(), height);
}

void CTabControl::paintEvent(QPaintEvent*) {
    // The frame of the page area below the tabs, when the control is taller than its tabs.
    int top = m_bar->geometry().bottom();
    if (top + 2 >= height()) return;
    QPainter painter(this);
    QStyleOptionTabWidgetFrame frame;
    frame.initFrom(this);
    frame.rect = QRect(0, top, width(), height() - top);
    frame.shape = QTabBar::RoundedNorth;
    frame.tabBarSize = m_bar->sizeHint();
    frame.tabBarRect = m_bar->geometry();
    style()->drawPrimitive(QStyle::PE_FrameTabWidget, &frame, &painter, this);
}

}  // namespace editusr
