#pragma once
// A page control whose tabs wrap onto as many rows as the width needs, so every page's
// tab stays in sight (a tab bar of one row hides the last ones behind scroll arrows).
// The tabs are checkable buttons above a stack of pages; a tab's caption mnemonic
// (Alt+letter), a click, an accessibility tool's press or toggle of a tab, Ctrl+Tab and
// Ctrl+Shift+Tab (Ctrl+PgDown, Ctrl+PgUp) switch pages as on a tab widget.
#include <QWidget>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QStackedWidget;
class QToolButton;

namespace pelm {

class TPageControl : public QWidget {
    Q_OBJECT
public:
    explicit TPageControl(QWidget* parent = nullptr);

    // Adds a page with its tab's caption; returns its index.
    int addTab(QWidget* page, const QString& caption);
    int count() const { return static_cast<int>(tabs_.size()); }
    int currentIndex() const;
    QWidget* currentWidget() const;
    QWidget* widget(int index) const;
    QString tabText(int index) const;
    // The tab the user clicks for a page; null outside the pages.
    QAbstractButton* tabButton(int index) const;
    // How many rows the tabs take at the present width.
    int rowCount() const;

public slots:
    void setCurrentIndex(int index);

signals:
    void currentChanged(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    // Ctrl+Tab from a page's control that passed it on, as a tab widget takes it.
    void keyPressEvent(QKeyEvent* event) override;

private:
    class TabRows;
    void Step(int delta);

    TabRows* rows_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QButtonGroup* group_ = nullptr;
    std::vector<QToolButton*> tabs_;
};

}  // namespace pelm
