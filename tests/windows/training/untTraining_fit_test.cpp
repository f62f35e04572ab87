// The training window and the results dialog in a small and a larger desktop font: every
// grid shows its row numbers and values whole, the Workout page's fields keep their height
// and its intervals can be scrolled to, and no caption is cut.
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/qdSettings.h"
#include "core/untCharts.h"
#include "core/untCompute.h"
#include "support/test_support.h"
#include "support/text_fit.h"
#include "ui/gridmodel.h"
#include "windows/training/training_host.h"
#include "windows/training/untResults.h"
#include "windows/training/untTraining.h"

namespace pelm {
namespace {

// An interval training of `strokes` strokes in `intervals` intervals, whose force curves
// rise to `peak` newton.
TTraining IntervalTraining(int strokes, int intervals, int peak) {
    BuildAllParameters();
    TTraining t;
    InitTraining(t);
    t.Header.Title.set("Intervals");
    t.Ini.LimitKind = 4;
    t.Ini.LimitIntervals = intervals;
    SetStrokeCount(t, strokes);
    for (int i = 0; i <= strokes; ++i) {
        TVtgStrokeData& s = t.Strokes[static_cast<std::size_t>(i)];
        s.StrokeNumber = static_cast<std::uint16_t>(i);
        s.Distance = 10.0f * static_cast<float>(i);
        s.Time = 2.5f * static_cast<float>(i);
        s.Power = 150.0f;
        s.StrokeRate = 24.0f;
        TVtgForceCurve& c = t.Curves[static_cast<std::size_t>(i)];
        c.HasData = 1;
        for (int k = 0; k < 40; ++k)
            c.Samples[k] = static_cast<std::uint16_t>(k < 20 ? peak * k / 19 : peak * (39 - k) / 19);
    }
    t.Intervals.assign(static_cast<std::size_t>(intervals), TVtgInterval{});
    return t;
}

// Every shown column of the rows given holds its text whole, and each row its line.
void ExpectCellsWhole(const QTableView& view, const std::vector<int>& rows) {
    const QAbstractItemModel* model = view.model();
    ASSERT_NE(model, nullptr);
    const int line = QFontMetrics(view.font()).height() + StringGridDelegate::kTextMargin;
    for (const int row : rows) {
        ASSERT_LT(row, model->rowCount());
        EXPECT_GE(view.rowHeight(row), line) << "row " << row;
        for (int col = 0; col < model->columnCount(); ++col) {
            if (view.isColumnHidden(col)) continue;
            const QString text = model->index(row, col).data().toString();
            EXPECT_LE(GridTextWidth(view.font(), text), view.columnWidth(col))
                << "row " << row << " column " << col << " \"" << text.toStdString() << "\"";
        }
    }
}

// The widget inside `page` in reach: inside each parent up to the page, or inside a scroll
// area's content that its scroll bars reach all of.
void ExpectInReach(const QWidget& widget, const QWidget& page) {
    for (const QWidget* w = &widget; w != &page && w->parentWidget() != nullptr; w = w->parentWidget()) {
        const QWidget* parent = w->parentWidget();
        if (const auto* scroll = qobject_cast<const QScrollArea*>(parent->parentWidget());
            scroll != nullptr && scroll->widget() == w) {
            EXPECT_LE(w->height(), parent->height() + scroll->verticalScrollBar()->maximum()) << "scrolled content";
            EXPECT_LE(w->width(), parent->width() + scroll->horizontalScrollBar()->maximum()) << "scrolled content";
            continue;
        }
        EXPECT_TRUE(parent->rect().contains(w->geometry()))
            << w->metaObject()->className() << " " << w->objectName().toStdString() << " at "
            << w->geometry().y() << "+" << w->height() << " in " << parent->height();
    }
}

struct FontCase {
    int points;
};
const FontCase kFonts[] = {{9}, {11}, {12}};

class TrainingFit : public ::testing::Test {
protected:
    test::TempFolder folder;
    test::ScopedEnv home{"HOME", folder.path().string()};
    test::ScopedEnv config{"XDG_CONFIG_HOME", folder.file("config")};
    test::ScopedEnv data{"XDG_DATA_HOME", folder.file("data")};
    StandaloneTrainingHost host;
};

// The row numbers from 10 and 1000 on, and three- and four-digit forces, at the window's
// own size.
TEST_F(TrainingFit, EveryGridShowsItsRowNumbersAndValuesWhole) {
    struct Case {
        int strokes, intervals, peak;
    };
    for (const FontCase f : kFonts) {
        for (const Case c : {Case{120, 12, 999}, Case{1000, 3, 1200}}) {
            SCOPED_TRACE(testing::Message() << f.points << " pt, " << c.strokes << " strokes");
            const test::ApplicationFont desktop(f.points);
            TfrmTraining window(nullptr, &host);
            window.TrainingRecord() = IntervalTraining(c.strokes, c.intervals, c.peak);
            window.UpdateTraining();
            window.show();
            for (QWidget* page : {window.tshSplits, window.tshStrokeData, window.tshForceCurves, window.tshWorkout}) {
                window.pclTraining->setCurrentWidget(page);
                QApplication::processEvents();
            }
            const auto last = [](const TrainingGrid& g) { return g.grid().RowCount() - 1; };
            ASSERT_GE(last(window.sgdSplits), 10);
            ExpectCellsWhole(*window.sgdSplits.view, {0, 9, 10, last(window.sgdSplits)});
            ExpectCellsWhole(*window.sgdStrokeData.view, {0, 9, 10, last(window.sgdStrokeData)});
            // The peak of every curve is in its 20th sample.
            ExpectCellsWhole(*window.sgdForceCurves.view, {0, 10, last(window.sgdForceCurves)});
            ExpectCellsWhole(*window.sgdIntervals.view, {0, last(window.sgdIntervals)});
        }
    }
}

// An interval training's Workout page: the fields keep the height they ask for, no caption
// or choice is cut, and the intervals can be scrolled to.
TEST_F(TrainingFit, TheWorkoutPageKeepsItsFieldsWholeAndItsIntervalsInReach) {
    for (const FontCase f : kFonts) {
        SCOPED_TRACE(testing::Message() << f.points << " pt");
        const test::ApplicationFont desktop(f.points);
        TfrmTraining window(nullptr, &host);
        window.TrainingRecord() = IntervalTraining(120, 12, 300);
        window.UpdateTraining();
        window.show();
        window.pclTraining->setCurrentWidget(window.tshWorkout);
        QApplication::processEvents();
        ASSERT_TRUE(window.gbxIntervals->isVisible());
        for (QWidget* field : window.gbxUser->findChildren<QWidget*>()) {
            if (!field->isVisible() || (qobject_cast<QLineEdit*>(field) == nullptr && qobject_cast<QComboBox*>(field) == nullptr))
                continue;
            if (qobject_cast<QComboBox*>(field->parentWidget()) != nullptr) continue;  // a combo's own edit
            EXPECT_GE(field->height(), field->sizeHint().height()) << field->metaObject()->className();
        }
        for (const test::TextRoom& cut : test::CutTexts(*window.tshWorkout)) ADD_FAILURE() << cut.Describe();
        ExpectInReach(*window.gbxIntervals, *window.tshWorkout);
        ExpectInReach(*window.sgdIntervals.view, *window.tshWorkout);
    }
}

// The results dialog: its captions and split choices whole, its grids' row numbers from 10
// on too.
TEST_F(TrainingFit, TheResultsDialogShowsEveryCaptionAndRowNumberWhole) {
    for (const FontCase f : kFonts) {
        SCOPED_TRACE(testing::Message() << f.points << " pt");
        const test::ApplicationFont desktop(f.points);
        TfrmResults dialog;
        dialog.SetTraining(IntervalTraining(120, 12, 300));
        dialog.show();
        QApplication::processEvents();
        for (const test::TextRoom& cut : test::CutTexts(dialog)) ADD_FAILURE() << cut.Describe();
        for (QWidget* w : dialog.ClientArea->findChildren<QWidget*>()) {
            if (w->isVisible() && w->parentWidget() != nullptr && w->parentWidget()->parentWidget() == dialog.ClientArea) {
                EXPECT_TRUE(w->parentWidget()->rect().contains(w->geometry())) << w->metaObject()->className();
            }
        }
        const auto last = [](const TrainingGrid& g) { return g.grid().RowCount() - 1; };
        ASSERT_GE(last(dialog.sgdSplits), 10);
        ExpectCellsWhole(*dialog.sgdSplits.view, {0, 10, last(dialog.sgdSplits)});
        ExpectCellsWhole(*dialog.sgdIntervals.view, {0, 10, last(dialog.sgdIntervals)});
        dialog.hide();
    }
}

}  // namespace
}  // namespace pelm
