#pragma once
// A tab control whose pages carry no widgets: the fields lie over it as siblings. Only a page change made
// by the user is reported; inserting, deleting or selecting pages from code is silent.

#include <QTabBar>
#include <QWidget>

namespace editusr {

class CTabControl : public QWidget {
    Q_OBJECT
public:
    explicit CTabControl(QWidget* parent = nullptr);

    // Inserts a page at index (clamped to the page count); returns its index.
    int InsertPage(int index, const QString& text);
    bool DeletePage(int index);
    int PageCount() const { return m_bar->count(); }
    QString PageText(int index) const { return m_bar->tabText(index); }
    // The current page, -1 when there is none.
    int CurrentPage() const { return m_bar->currentIndex(); }
    void SetCurrentPage(int index);

    QTabBar* Bar() const { return m_bar; }

signals:
    void PageChangedByUser(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The tab strip across the top, as high as its tabs (at most the control).
    void PlaceBar();

    QTabBar* m_bar;
    int m_silent = 0;  // > 0 while code changes the pages
};

}  // namespace editusr
