// The page control on the offscreen platform: its tabs switch pages by a click, by the
// keys of a tab widget, by a mnemonic and by an accessibility tool's toggle; a page shown
// already is no change; indexes outside the pages change nothing; pages added later come
// with their tabs, in rows that wrap to the width.
#include "ui/pagecontrol.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "support/accessible_toggle.h"
#include "support/qt_wait.h"

namespace pelm {
namespace {

class PageControl : public ::testing::Test {
protected:
    PageControl() {
        window_.setWindowTitle(QStringLiteral("Pages"));
        auto* layout = new QVBoxLayout(&window_);
        pages_ = new TPageControl(&window_);
        layout->addWidget(pages_);
        for (const char* caption : {"&First", "&Second", "&Third", "F&ourth"}) AddPage(caption);
        window_.resize(420, 240);
        window_.show();
        window_.activateWindow();
    }
    // A page with a field of its own, named after the caption.
    int AddPage(const char* caption) {
        auto* page = new QWidget;
        page->setObjectName(QString::fromUtf8(caption).remove(QLatin1Char('&')));
        auto* field = new QLineEdit(page);
        field->setObjectName(page->objectName() + QStringLiteral("Field"));
        fields_.push_back(field);
        return pages_->addTab(page, QString::fromUtf8(caption));
    }
    // The shown page's field, which has the focus as the user's typing would.
    QLineEdit* Field() const { return fields_[static_cast<std::size_t>(pages_->currentIndex())]; }
    // Only the current page shows, only its tab is checked.
    void ExpectOnlyCurrentShown() const {
        for (int i = 0; i < pages_->count(); ++i) {
            EXPECT_EQ(pages_->widget(i)->isVisible(), i == pages_->currentIndex()) << i;
            EXPECT_EQ(pages_->tabButton(i)->isChecked(), i == pages_->currentIndex()) << i;
        }
        EXPECT_EQ(pages_->currentWidget(), pages_->widget(pages_->currentIndex()));
    }

    QWidget window_;
    TPageControl* pages_ = nullptr;
    std::vector<QLineEdit*> fields_;
};

TEST_F(PageControl, EveryWayToATabShowsItsPageAndSignalsOnlyAChange) {
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    ASSERT_EQ(pages_->count(), 4);
    EXPECT_EQ(pages_->currentIndex(), 0);
    ExpectOnlyCurrentShown();
    QSignalSpy changed(pages_, &TPageControl::currentChanged);
    const auto keys = [this](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        return [this, key, modifiers] {
            Field()->setFocus();
            QTest::keyClick(Field(), key, modifiers);
        };
    };
    struct Step {
        const char* what;
        std::function<void()> act;
        int current;
        std::vector<int> signalled;
    };
    const Step steps[] = {
        {"a click on the third tab", [this] { QTest::mouseClick(pages_->tabButton(2), Qt::LeftButton); }, 2, {2}},
        {"a click on the tab shown", [this] { QTest::mouseClick(pages_->tabButton(2), Qt::LeftButton); }, 2, {}},
        {"Ctrl+Tab", keys(Qt::Key_Tab, Qt::ControlModifier), 3, {3}},
        {"Ctrl+Tab on the last page", keys(Qt::Key_Tab, Qt::ControlModifier), 0, {0}},
        {"Ctrl+Shift+Tab on the first page", keys(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier), 3, {3}},
        {"Ctrl+PgUp", keys(Qt::Key_PageUp, Qt::ControlModifier), 2, {2}},
        {"Ctrl+PgDown", keys(Qt::Key_PageDown, Qt::ControlModifier), 3, {3}},
        {"Ctrl+PgDown on the last page", keys(Qt::Key_PageDown, Qt::ControlModifier), 0, {0}},
        {"Alt+S, the second tab's mnemonic",
         [&] {
             Field()->setFocus();
             QTest::keyClick(Field(), Qt::Key_S, Qt::AltModifier);
             test::PumpUntil([this] { return pages_->currentIndex() == 1; }, 5000);
         },
         1,
         {1}},
        {"an accessibility tool toggles the fourth tab", [this] { test::ToggleByAccessibility(pages_->tabButton(3)); },
         3, {3}},
        {"the index before the first", [this] { pages_->setCurrentIndex(-1); }, 3, {}},
        {"the index past the last", [this] { pages_->setCurrentIndex(4); }, 3, {}},
        {"the first index", [this] { pages_->setCurrentIndex(0); }, 0, {0}},
        {"the index shown", [this] { pages_->setCurrentIndex(0); }, 0, {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        changed.clear();
        step.act();
        QApplication::processEvents();
        EXPECT_EQ(pages_->currentIndex(), step.current);
        std::vector<int> signalled;
        for (const QList<QVariant>& arguments : changed) signalled.push_back(arguments.at(0).toInt());
        EXPECT_EQ(signalled, step.signalled);
        ExpectOnlyCurrentShown();
    }
}

// Outside the pages there is no tab, no caption and no page; a control without pages
// has no current one and its keys do nothing.
TEST_F(PageControl, IndexesOutsideThePagesHaveNothingAndAnEmptyControlNoCurrentPage) {
    for (const int index : {-1, 4}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(pages_->tabButton(index), nullptr);
        EXPECT_TRUE(pages_->tabText(index).isEmpty());
        EXPECT_EQ(pages_->widget(index), nullptr);
    }
    EXPECT_EQ(pages_->tabText(3), QStringLiteral("F&ourth"));

    TPageControl empty;
    empty.show();
    QSignalSpy changed(&empty, &TPageControl::currentChanged);
    EXPECT_EQ(empty.count(), 0);
    EXPECT_EQ(empty.currentIndex(), -1);
    EXPECT_EQ(empty.currentWidget(), nullptr);
    EXPECT_EQ(empty.tabButton(0), nullptr);
    EXPECT_EQ(empty.rowCount(), 0);
    empty.setCurrentIndex(0);
    QTest::keyClick(&empty, Qt::Key_Tab, Qt::ControlModifier);
    QTest::keyClick(&empty, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(empty.currentIndex(), -1);
    EXPECT_EQ(changed.count(), 0);
    // The first page added is the current one, its tab checked.
    auto* first = new QWidget;
    EXPECT_EQ(empty.addTab(first, QStringLiteral("Only")), 0);
    EXPECT_EQ(empty.currentIndex(), 0);
    EXPECT_EQ(empty.currentWidget(), first);
    EXPECT_TRUE(empty.tabButton(0)->isChecked());
    QTest::keyClick(&empty, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(empty.currentIndex(), 0);  // one page: Ctrl+Tab stays on it
}

// Pages added to a control in sight: the page shown stays, each new one has its tab,
// reachable by a click; the tabs wrap onto more rows where the width ends, each whole
// down to the width of the widest, never over one another, never past the control's edge.
TEST_F(PageControl, PagesAddedLaterComeWithTheirTabsInRowsThatWrapToTheWidth) {
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    pages_->setCurrentIndex(1);
    QApplication::processEvents();
    EXPECT_EQ(pages_->rowCount(), 1);
    QSignalSpy changed(pages_, &TPageControl::currentChanged);
    for (const char* caption : {"Fifth page", "Sixth page with a long caption", "Seventh page"}) {
        const int index = AddPage(caption);
        EXPECT_EQ(index, pages_->count() - 1) << caption;
    }
    QApplication::processEvents();
    EXPECT_EQ(pages_->count(), 7);
    EXPECT_EQ(pages_->currentIndex(), 1);
    EXPECT_EQ(changed.count(), 0);
    ExpectOnlyCurrentShown();
    QTest::mouseClick(pages_->tabButton(5), Qt::LeftButton);
    EXPECT_EQ(pages_->currentIndex(), 5);
    EXPECT_EQ(pages_->currentWidget()->objectName(), QStringLiteral("Sixth page with a long caption"));

    int widest = 0;
    for (int i = 0; i < pages_->count(); ++i) widest = std::max(widest, pages_->tabButton(i)->sizeHint().width());
    struct Width {
        int width;
        int rows;  // 0: more than one, fewer than the tabs
    };
    for (const Width w : {Width{2000, 1}, Width{420, 0}, Width{widest, 0}}) {
        SCOPED_TRACE(w.width);
        pages_->setFixedWidth(w.width);
        window_.adjustSize();
        QApplication::processEvents();
        if (w.rows == 0) {
            EXPECT_GT(pages_->rowCount(), 1);
            EXPECT_LT(pages_->rowCount(), 7);
        } else {
            EXPECT_EQ(pages_->rowCount(), w.rows);
        }
        std::vector<QRect> seen;
        for (int i = 0; i < pages_->count(); ++i) {
            QAbstractButton* tab = pages_->tabButton(i);
            const QRect r(tab->mapTo(pages_, QPoint(0, 0)), tab->size());
            EXPECT_TRUE(tab->isVisible()) << i;
            EXPECT_TRUE(pages_->rect().contains(r)) << i;
            EXPECT_GE(tab->width(), tab->sizeHint().width()) << i;  // the caption whole
            for (const QRect& other : seen) EXPECT_FALSE(other.intersects(r)) << i;
            seen.push_back(r);
            // Above the page, not over it.
            EXPECT_LT(r.bottom(), pages_->currentWidget()->mapTo(pages_, QPoint(0, 0)).y()) << i;
        }
    }
}

}  // namespace
}  // namespace pelm
