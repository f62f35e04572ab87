// The results dialog: what it shows of a training (totals, averages, best values over the
// strokes, element 0 left out), how it places its groups, the split choice it keeps in
// section "Results", and that it never writes back to the training it was given.
#include <gtest/gtest.h>

#include <QApplication>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableView>

#include <sstream>
#include <string>
#include <vector>

#include "core/colornames.h"
#include "core/qdSettings.h"
#include "core/untCharts.h"
#include "core/untCompute.h"
#include "core/untFiles.h"
#include "platform/inifile.h"
#include "support/accessible_toggle.h"
#include "support/test_support.h"
#include "ui/gridmodel.h"
#include "ui/untSelectColumns.h"
#include "windows/training/training_logic.h"
#include "windows/training/untResults.h"

namespace pelm {
namespace {

struct StrokeValues {
    float power, rate, time500, ratio;
};

// Element 0 is the session average: its values are far outside the strokes' on purpose,
// so a scan that took it in would show them.
TTraining TrainingWith(const std::vector<StrokeValues>& strokes, std::int32_t limitKind = 2) {
    BuildAllParameters();
    TTraining t;
    InitTraining(t);
    t.Header.Title.set("Monday");
    t.Ini.LimitKind = limitKind;
    SetStrokeCount(t, static_cast<int>(strokes.size()));
    t.Strokes[0].Power = 999.0f;
    t.Strokes[0].StrokeRate = 99.0f;
    t.Strokes[0].Time500 = 60.0f;
    t.Strokes[0].DriveRecoveryRatio = 9.0f;
    for (std::size_t i = 0; i < strokes.size(); ++i) {
        TVtgStrokeData& s = t.Strokes[i + 1];
        s.StrokeNumber = static_cast<std::uint16_t>(i + 1);
        s.Power = strokes[i].power;
        s.StrokeRate = strokes[i].rate;
        s.Time500 = strokes[i].time500;
        s.DriveRecoveryRatio = strokes[i].ratio;
    }
    return t;
}

TEST(ResultsFigures, BestValuesComeFromTheStrokesAndTheRatioMeanDividesByTheirNumber) {
    struct Case {
        const char* name;
        std::vector<StrokeValues> strokes;
        std::array<std::string, 4> maxima;
        std::string meanRatio;
    };
    BuildAllParameters();
    const Case cases[] = {
        // No best time either: zero like the other maxima, not the scan's starting value.
        {"no strokes", {}, {"0 W", "00:00.0 m:s", "0.0 /min", "0.00"}, "0.00"},
        {"one stroke", {{200, 24.0f, 120, 0.5f}}, {"200 W", "02:00.0 m:s", "24.0 /min", "0.50"}, "0.50"},
        // Largest power and rate, smallest 500 m time, each from another stroke.
        {"three strokes",
         {{180, 28.0f, 110, 0.5f}, {250, 26.0f, 108, 0.4f}, {210, 31.5f, 105, 0.6f}},
         {"250 W", "01:45.0 m:s", "31.5 /min", "0.60"},
         "0.50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ResultsFigures f = ComputeResults(TrainingWith(c.strokes));
        EXPECT_EQ(f.caption, "Results for Monday");
        EXPECT_EQ(f.maxima, c.maxima);
        EXPECT_EQ(f.averages[3], c.meanRatio);
        EXPECT_FALSE(f.intervals);
    }
}

TEST(ResultsFigures, TotalsAndAveragesAreTheTrainingsOwnFigures) {
    TTraining t = TrainingWith({{200, 24.0f, 120, 0.5f}}, 4);
    t.Workout.Distance = 2000.0f;
    const ResultsFigures f = ComputeResults(t);
    for (int i = 0; i < 4; ++i) {
        const int totals[] = {0, 1, 2, 4};
        const int averages[] = {3, 5, 6};
        EXPECT_EQ(f.totals[static_cast<std::size_t>(i)], FormatTrainingParamWithUnit(t, totals[i])) << i;
        if (i < 3) {
            EXPECT_EQ(f.averages[static_cast<std::size_t>(i)], FormatTrainingParamWithUnit(t, averages[i])) << i;
        }
    }
    EXPECT_TRUE(f.intervals);
    const std::array<std::string, 12> labels = ResultsLabelCaptions();
    EXPECT_EQ(labels[0], GetTrainingParamName(0));
    EXPECT_EQ(labels[3], GetTrainingParamName(4));
    EXPECT_EQ(labels[7], GetStrokeParamName(20));
    EXPECT_EQ(labels[9], GetTrainingParamName(5));  // the best 500 m time
}

TEST(ResultsSettingsFile, DefaultsClampsAndRoundTrip) {
    IniFile empty;
    const ResultsSettings d = ReadResultsSettings(empty);
    EXPECT_EQ(d.intColumns, "");
    EXPECT_EQ(d.splitColumns, "");
    EXPECT_EQ(d.splits.type, 0);
    EXPECT_EQ(d.splits.time, 0);
    EXPECT_EQ(d.splits.custom, 100);
    EXPECT_EQ(d.splits.factor, 4);

    IniFile ini;
    ini.loadFromString("[Results]\nSplitType=2\nSplitTime=256\nSplitStrokes=-1\nSplitColumns=40 -1 \n");
    const ResultsSettings read = ReadResultsSettings(ini);
    EXPECT_EQ(read.splits.time, 255);  // a byte field: kept to its range
    EXPECT_EQ(read.splits.strokes, 0);
    EXPECT_EQ(read.splitColumns, "40 -1");

    ResultsSettings s;
    s.intColumns = "50 -1 ";
    s.splitColumns = "40 ";
    s.splits = {1, 2, 3, 4, -5, 6};
    IniFile out;
    WriteResultsSettings(out, s);
    const ResultsSettings back = ReadResultsSettings(out);
    EXPECT_EQ(back.intColumns, "50 -1");  // values are trimmed as the profile functions do
    EXPECT_EQ(back.splits.type, 1);
    EXPECT_EQ(back.splits.strokes, 2);
    EXPECT_EQ(back.splits.distance, 3);
    EXPECT_EQ(back.splits.time, 4);
    EXPECT_EQ(back.splits.custom, -5);
    EXPECT_EQ(back.splits.factor, 6);
}

// ---- The dialog ----

class ResultsDialogTest : public ::testing::Test {
protected:
    ResultsDialogTest() {
        BuildAllParameters();
        ini = GetIniFileName(1);
    }
    ~ResultsDialogTest() override { dialog.hide(); }

    void Store(const std::string& section) {
        test::PutText(ini, section);
    }

    test::TempFolder folder;
    test::ScopedEnv home{"HOME", folder.path().string()};
    test::ScopedEnv config{"XDG_CONFIG_HOME", folder.file("config")};
    test::ScopedEnv data{"XDG_DATA_HOME", folder.file("data")};
    std::string ini;
    TfrmResults dialog;
};

TEST_F(ResultsDialogTest, IntervalWorkoutsShowTheirIntervalsAboveTheSplits) {
    struct Case {
        std::int32_t limitKind;
        bool intervals;
        QRect splits;
    };
    const Case cases[] = {
        {4, true, QRect(280, 150, 554, 265)},
        {2, false, QRect(280, 10, 554, 405)},
        {0, false, QRect(280, 10, 554, 405)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limitKind);
        dialog.SetTraining(TrainingWith({}, c.limitKind));
        EXPECT_EQ(dialog.gbxIntervals->isVisibleTo(&dialog), c.intervals);
        EXPECT_TRUE(dialog.gbxSplits->isVisibleTo(&dialog));
        EXPECT_EQ(dialog.gbxSplits->geometry(), c.splits);
    }
    // Same margin right as left: 8 + 280 + 554.
    EXPECT_EQ(dialog.ClientArea->width(), 842);
    EXPECT_TRUE(dialog.btbCancel->isHidden());
}

// With a larger font (a desktop at 12 points) the design's places spread out: every
// caption, value and choice shows whole and inside its group.
TEST_F(ResultsDialogTest, ALargerFontSpreadsTheControlsSoNoTextIsCut) {
    QFont large = dialog.font();
    large.setPointSize(12);
    dialog.UpdateAppearance(large, clWindowText, clBtnFace, clWindow);
    dialog.SetTraining(TrainingWith({{200, 24.0f, 120, 0.5f}}, 4));
    dialog.show();
    QApplication::processEvents();
    const QFontMetrics metrics(large);
    std::vector<QWidget*> texts(dialog.Labels.begin(), dialog.Labels.end());
    for (QLineEdit* edit : dialog.Edits()) texts.push_back(edit);
    for (QWidget* w : texts) {
        const QString text = qobject_cast<QLabel*>(w) ? qobject_cast<QLabel*>(w)->text() : qobject_cast<QLineEdit*>(w)->text();
        SCOPED_TRACE(text.toStdString());
        EXPECT_GE(w->width(), metrics.horizontalAdvance(text));
        EXPECT_GE(w->height(), metrics.height());
        EXPECT_TRUE(w->parentWidget()->rect().contains(w->geometry()));
    }
    for (QRadioButton* radio : {dialog.rbtStrokes, dialog.rbtDistance, dialog.rbtTime}) {
        SCOPED_TRACE(radio->text().toStdString());
        EXPECT_GE(radio->width(), radio->sizeHint().width());
    }
    EXPECT_TRUE(dialog.ClientArea->rect().contains(dialog.gbxSplits->geometry()));
    dialog.hide();
}

TEST_F(ResultsDialogTest, AnEmptyTrainingShowsZerosAlsoForTheBestTimeAndOneEmptyIntervalRow) {
    dialog.SetTraining(TrainingWith({}, 4));
    EXPECT_EQ(dialog.windowTitle(), "Results for Monday");
    EXPECT_EQ(dialog.edtMaxPower->text(), "0 W");
    EXPECT_EQ(dialog.edtAvgDriveRecover->text(), "0.00");
    EXPECT_EQ(dialog.edtMax500m->text(), "00:00.0 m:s");
    const TextGrid& grid = dialog.sgdIntervals.grid();
    ASSERT_EQ(grid.RowCount(), 2);
    for (int col = 0; col < grid.ColCount(); ++col) EXPECT_EQ(grid.Cell(col, 1), "") << col;
}

TEST_F(ResultsDialogTest, ShowingTakesTheStoredChoiceAndClosingStoresTheUsersChange) {
    Store("[Results]\nSplitType=2\nSplitTime=20\nSplitCustom=90\nSplitColumns=150 -1 \n");
    TTraining t = TrainingWith({{200, 24.0f, 120, 0.5f}, {210, 25.0f, 118, 0.5f}});
    dialog.SetTraining(t);
    dialog.show();
    EXPECT_TRUE(dialog.rbtTime->isChecked());
    // A stored choice beyond the list selects entry 3.
    EXPECT_EQ(dialog.cmbSplits->currentText(), "2:30 m:s");
    EXPECT_EQ(dialog.Labels[0]->text().toStdString(), GetTrainingParamName(0));
    // A column hidden by its stored width stays hidden.
    EXPECT_TRUE(dialog.sgdSplits.view->isColumnHidden(2));

    // "Custom ...", then a size typed in.
    dialog.cmbSplits->setCurrentIndex(SplitCustomIndex(2));
    dialog.cmbSplitsChange();
    EXPECT_TRUE(dialog.edtFactor->isVisibleTo(&dialog));
    EXPECT_EQ(dialog.edtFactor->text(), "90");
    EXPECT_EQ(dialog.lblFactor->text(), "second(s)");
    dialog.edtFactor->setText(QStringLiteral(" 45 "));
    dialog.edtFactorExit();
    EXPECT_EQ(dialog.Splits.custom, 45);
    dialog.edtFactor->setText(QStringLiteral("x"));
    dialog.edtFactorExit();
    EXPECT_EQ(dialog.edtFactor->text(), "45");
    dialog.accept();

    const IniFile saved(ini);
    EXPECT_EQ(saved.readInteger("Results", "SplitType", -9), 2);
    EXPECT_EQ(saved.readInteger("Results", "SplitTime", -9), SplitCustomIndex(2));
    EXPECT_EQ(saved.readInteger("Results", "SplitCustom", -9), 45);
    EXPECT_EQ(saved.readInteger("Results", "SplitFactor", -9), 4);
    const std::string columns = saved.readString("Results", "SplitColumns", "");
    ASSERT_GE(columns.size(), 7u);
    EXPECT_EQ(columns.substr(0, 7), "150 -1 ");
    // The dialog works on its copy: the training it was given is untouched.
    EXPECT_EQ(t.Header.Title.str(), "Monday");
    EXPECT_EQ(dialog.Record().Strokes.size(), t.Strokes.size());
}

// An accessibility tool toggles a split type without clicking it: the choices are that
// type's, and closing stores it.
TEST_F(ResultsDialogTest, ASplitTypeToggledByAnAccessibilityToolIsTheOneShownAndStored) {
    Store("[Results]\nSplitType=0\n");
    dialog.SetTraining(TrainingWith({{200, 24.0f, 120, 0.5f}, {210, 25.0f, 118, 0.5f}}));
    dialog.show();
    struct Step {
        QRadioButton* button;
        int type;
    };
    for (const Step& s : std::vector<Step>{{dialog.rbtDistance, 1}, {dialog.rbtTime, 2}, {dialog.rbtStrokes, 0},
                                           {dialog.rbtTime, 2}}) {
        SCOPED_TRACE(s.button->text().toStdString());
        test::ToggleByAccessibility(s.button);
        EXPECT_TRUE(s.button->isChecked());
        EXPECT_EQ(dialog.Splits.type, s.type);
        const auto choices = SplitChoiceList(s.type);
        ASSERT_EQ(dialog.cmbSplits->count(), static_cast<int>(choices.size()));
        EXPECT_EQ(dialog.cmbSplits->itemText(0).toStdString(), choices.front());
    }
    dialog.accept();
    EXPECT_EQ(IniFile(ini).readInteger("Results", "SplitType", -9), 2);
}

TEST_F(ResultsDialogTest, SelectColumnsHidesAColumnOfTheFocusedTableAndClosingStoresIt) {
    struct Answer : ISelectColumnsDialog {
        bool Execute(QWidget*, std::vector<ColumnChoice>& choices) override {
            ++asked;
            if (choices.size() > 1) choices[1].checked = false;
            return true;
        }
        int asked = 0;
    } answer;
    SetSelectColumnsDialog(&answer);
    TTraining t = TrainingWith({{200, 24.0f, 120, 0.5f}, {210, 25.0f, 118, 0.5f}}, 4);  // intervals shown
    dialog.SetTraining(t);
    dialog.show();
    EXPECT_TRUE(dialog.SelectDataColumns->isEnabled());
    dialog.SelectDataColumns->trigger();
    EXPECT_EQ(answer.asked, 0);  // no table has the focus
    QApplication::setActiveWindow(&dialog);
    dialog.sgdIntervals.view->setFocus();
    dialog.SelectDataColumns->trigger();
    EXPECT_EQ(answer.asked, 1);
    EXPECT_TRUE(dialog.sgdIntervals.view->isColumnHidden(2));
    EXPECT_FALSE(dialog.sgdSplits.view->isColumnHidden(2));  // only the focused table
    dialog.accept();
    SetSelectColumnsDialog(nullptr);
    const std::string columns = IniFile(ini).readString("Results", "IntColumns", "");
    const std::size_t second = columns.find(' ');
    ASSERT_NE(second, std::string::npos);
    EXPECT_EQ(columns.substr(second + 1, 3), "-1 ");
}

TEST_F(ResultsDialogTest, NoSplitFitsShowsThePanelCaptionInsteadOfTheTable) {
    Store("[Results]\nSplitType=1\nSplitDistance=0\n");
    dialog.SetTraining(TrainingWith({}));
    dialog.show();
    EXPECT_TRUE(dialog.rbtDistance->isChecked());
    EXPECT_FALSE(dialog.sgdSplits.view->isVisibleTo(&dialog));
    EXPECT_EQ(dialog.pnlSplits->text(), "No splits for this setting");
    dialog.SplitTypeClick(0);
    EXPECT_EQ(dialog.Splits.type, 0);
    EXPECT_EQ(dialog.cmbSplits->itemText(0).toStdString(), std::string(SplitStrokeChoices[0]));
}

// A grid has a column for every parameter, far more than its group shows: it scrolls
// sideways by its own design (the bar always there), in the design font and a larger one,
// and the panel's caption is not left under a shown table.
TEST_F(ResultsDialogTest, TheTablesScrollSidewaysByDesignAndHideTheCaptionUnderThem) {
    Store("[Results]\nSplitType=0\nSplitStrokes=0\n");  // a split every 5 strokes
    const std::vector<StrokeValues> strokes(200, StrokeValues{200, 24.0f, 120, 0.5f});
    for (const int points : {9, 12}) {
        SCOPED_TRACE(points);
        QFont font = dialog.font();
        font.setPointSize(points);
        dialog.UpdateAppearance(font, clWindowText, clBtnFace, clWindow);
        dialog.SetTraining(TrainingWith(strokes, 4));
        dialog.show();
        QApplication::processEvents();
        ASSERT_TRUE(dialog.sgdSplits.view->isVisible());
        EXPECT_TRUE(dialog.pnlSplits->text().isEmpty());
        for (QTableView* view : {dialog.sgdIntervals.view, dialog.sgdSplits.view}) {
            EXPECT_EQ(view->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
            EXPECT_TRUE(view->horizontalScrollBar()->isVisible());
            EXPECT_GT(view->horizontalScrollBar()->maximum(), 0);  // more columns than room
        }
        dialog.hide();
    }
}

// The widths the tables' captions needed at 9 points, stored when the dialog closes and
// read back at 12 points, in the same run after a larger font was chosen or in the next
// run on a larger desktop font: every caption of both tables still shows whole.
TEST_F(ResultsDialogTest, WidthsStoredAtASmallerFontKeepEveryCaptionWholeAtALargerOne) {
    struct Case {
        const char* name;
        bool nextRun;  // a new dialog, as the next run makes it
    };
    const TTraining t = TrainingWith({{200, 24.0f, 120, 0.5f}, {210, 25.0f, 118, 0.5f}}, 4);
    const auto appearance = [](TfrmResults& d, int points) {
        d.UpdateAppearance(QFont(QStringLiteral("DejaVu Sans"), points), clWindowText, clBtnFace, clWindow);
    };
    const auto showing = [&t](TfrmResults& d) {
        d.SetTraining(t);
        d.show();
        QApplication::processEvents();
    };
    for (const Case c : {Case{"the same run", false}, Case{"the next run", true}}) {
        SCOPED_TRACE(c.name);
        Store("");
        TfrmResults first;
        appearance(first, 9);
        showing(first);
        first.accept();
        const std::string stored = IniFile(ini).readString("Results", "IntColumns", "");
        ASSERT_FALSE(stored.empty());

        TfrmResults next;
        TfrmResults& d = c.nextRun ? next : first;
        appearance(d, 12);
        // The intervals take the stored list at the showing after the one that read it.
        showing(d);
        d.accept();
        showing(d);
        for (QTableView* view : {d.sgdIntervals.view, d.sgdSplits.view}) {
            const QAbstractItemModel* model = view->model();
            for (int col = 0; col < model->columnCount(); ++col) {
                if (view->isColumnHidden(col)) continue;
                const QString caption = model->index(0, col).data().toString();
                SCOPED_TRACE(caption.toStdString());
                EXPECT_GE(view->columnWidth(col), GridTextWidth(view->font(), caption));
            }
        }
        // The test means something: the list holds widths too narrow for 12 points.
        int narrower = 0;
        std::istringstream list(stored);
        const QAbstractItemModel* intervals = d.sgdIntervals.view->model();
        int width = 0;
        for (int col = 1; list >> width && col < intervals->columnCount(); ++col) {
            const QString caption = intervals->index(0, col).data().toString();
            if (width > 0 && width < GridTextWidth(d.sgdIntervals.view->font(), caption)) ++narrower;
        }
        EXPECT_GT(narrower, 0) << "the stored list fits 12 points already: " << stored;
        d.hide();
    }
}

}  // namespace
}  // namespace pelm
