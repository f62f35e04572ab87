#include "ui/pagecontrol.h"

#include <QButtonGroup>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace pelm {

namespace {
constexpr int kGap = 2;  // between two tabs of a row and between two rows
}  // namespace

// The tabs in rows: as many per row as fit, each row stretched to the full width.
class TPageControl::TabRows : public QWidget {
public:
    explicit TabRows(QWidget* parent) : QWidget(parent) {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    void Add(QToolButton* tab) {
        tab->setParent(this);
        // A child given to a widget in sight stays hidden until shown: a page added to a
        // control on the screen gets a tab the user sees.
        tab->show();
        tabs_.push_back(tab);
        Relayout();
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        const int rows = static_cast<int>(Rows(width).size());
        return rows * RowHeight() + std::max(0, rows - 1) * kGap;
    }
    QSize sizeHint() const override {
        int total = 0;
        for (const QToolButton* t : tabs_) total += t->sizeHint().width() + kGap;
        return {total, heightForWidth(LaidOutWidth())};
    }
    QSize minimumSizeHint() const override {
        int widest = 0;
        for (const QToolButton* t : tabs_) widest = std::max(widest, t->sizeHint().width());
        return {widest, heightForWidth(LaidOutWidth())};
    }
    int RowCount() const { return static_cast<int>(Rows(width()).size()); }

    void Relayout() {
        const int h = heightForWidth(LaidOutWidth());
        if (h != minimumHeight()) {
            // Fewer or more rows: the page below moves, the dialog may grow.
            setMinimumHeight(h);
            updateGeometry();
        }
        const int rowHeight = RowHeight();
        int y = 0;
        for (const auto& [first, last] : Rows(width())) {
            int natural = 0;
            for (int i = first; i < last; ++i) natural += tabs_[static_cast<std::size_t>(i)]->sizeHint().width();
            const int spare = std::max(0, width() - natural - (last - first - 1) * kGap);
            int x = 0;
            int given = 0;
            for (int i = first; i < last; ++i) {
                QToolButton* tab = tabs_[static_cast<std::size_t>(i)];
                const int w0 = tab->sizeHint().width();
                // The spare width shared out by each tab's share of the row, the last
                // one taking what rounding left so the row ends at the right edge.
                const int extra = i == last - 1 ? spare - given : (natural > 0 ? spare * w0 / natural : 0);
                given += extra;
                tab->setGeometry(x, y, w0 + extra, rowHeight);
                x += w0 + extra + kGap;
            }
            y += rowHeight + kGap;
        }
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        Relayout();
    }

private:
    // Before the first layout the width is a placeholder: the window's, less its margins,
    // is nearer the truth than one tab to a row.
    int LaidOutWidth() const {
        if (testAttribute(Qt::WA_WState_Visible) || testAttribute(Qt::WA_Resized)) return width();
        return std::max(width(), window()->width() - 2 * kWindowMargins);
    }
    static constexpr int kWindowMargins = 12;

    int RowHeight() const {
        int h = 0;
        for (const QToolButton* t : tabs_) h = std::max(h, t->sizeHint().height());
        return h;
    }
    // [first, last) index pairs, one for each row.
    std::vector<std::pair<int, int>> Rows(int width) const {
        std::vector<std::pair<int, int>> rows;
        const int n = static_cast<int>(tabs_.size());
        int first = 0;
        int used = 0;
        for (int i = 0; i < n; ++i) {
            const int w = tabs_[static_cast<std::size_t>(i)]->sizeHint().width();
            if (i > first && used + kGap + w > width) {
                rows.emplace_back(first, i);
                first = i;
                used = 0;
            }
            used += (i > first ? kGap : 0) + w;
        }
        if (n > 0) rows.emplace_back(first, n);
        return rows;
    }

    std::vector<QToolButton*> tabs_;
};

TPageControl::TPageControl(QWidget* parent) : QWidget(parent) {
    rows_ = new TabRows(this);
    stack_ = new QStackedWidget(this);
    stack_->setFrameShape(QFrame::StyledPanel);
    group_ = new QButtonGroup(this);
    group_->setExclusive(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kGap);
    layout->addWidget(rows_);
    layout->addWidget(stack_, 1);
    // A tab checked in any way shows its page: clicked, or toggled by an accessibility
    // tool, which checks the button without a click.
    connect(group_, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked) setCurrentIndex(id);
    });
    const auto bind = [this](QKeySequence keys, int delta) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, delta] { Step(delta); });
    };
    bind(QKeySequence(Qt::CTRL | Qt::Key_Tab), 1);
    bind(QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1);
    bind(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1);
    bind(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), -1);
    bind(QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1);
}

int TPageControl::addTab(QWidget* page, const QString& caption) {
    const int index = count();
    auto* tab = new QToolButton;
    tab->setText(caption);
    tab->setCheckable(true);
    tab->setFocusPolicy(Qt::TabFocus);
    tab->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tab->setObjectName(QStringLiteral("tab") + page->objectName());
    tabs_.push_back(tab);
    group_->addButton(tab, index);
    rows_->Add(tab);
    stack_->addWidget(page);
    if (index == 0) setCurrentIndex(0);
    return index;
}

int TPageControl::currentIndex() const { return stack_->currentIndex(); }
QWidget* TPageControl::currentWidget() const { return stack_->currentWidget(); }
QWidget* TPageControl::widget(int index) const { return stack_->widget(index); }
int TPageControl::rowCount() const { return rows_->RowCount(); }

QString TPageControl::tabText(int index) const {
    return index >= 0 && index < count() ? tabs_[static_cast<std::size_t>(index)]->text() : QString();
}

QAbstractButton* TPageControl::tabButton(int index) const {
    return index >= 0 && index < count() ? tabs_[static_cast<std::size_t>(index)] : nullptr;
}

void TPageControl::setCurrentIndex(int index) {
    if (index < 0 || index >= count()) return;
    tabs_[static_cast<std::size_t>(index)]->setChecked(true);
    if (stack_->currentIndex() == index) return;
    stack_->setCurrentIndex(index);
    emit currentChanged(index);
}

void TPageControl::Step(int delta) {
    if (count() == 0) return;
    setCurrentIndex((currentIndex() + delta + count()) % count());
}

void TPageControl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    rows_->Relayout();
}

void TPageControl::keyPressEvent(QKeyEvent* event) {
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    if (ctrl && (event->key() == Qt::Key_Tab || event->key() == Qt::Key_PageDown)) return Step(1);
    if (ctrl && (event->key() == Qt::Key_Backtab || event->key() == Qt::Key_PageUp)) return Step(-1);
    QWidget::keyPressEvent(event);
}

void TPageControl::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Another font or style: other tab widths, maybe another number of rows.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) rows_->Relayout();
}

}  // namespace pelm
