// The row window's language choice seen from every other open window: a click on
// "Nederlands" on the Text page renames the stroke and training parameters in the lists,
// grid headings, menus, value cells and axis titles that are already on the screen, and
// "English" names them back.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QMenu>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/untMain.h"
#include "core/untCharts.h"
#include "main_window_fixture.h"
#include "new_row_answer.h"
#include "ui/chartrenderer.h"
#include "ui/gridmodel.h"
#include "windows/charts/untForceCurves.h"
#include "windows/charts/untIntervals.h"
#include "windows/charts/untRace.h"
#include "windows/charts/untSession.h"
#include "windows/charts/untStrokeData.h"
#include "windows/charts/untSummary.h"
#include "windows/row/row_textpage.h"
#include "windows/row/row_texts.h"
#include "windows/row/untRow.h"
#include "windows/training/untTraining.h"
#include "windows/values/ValueArea_data.h"

namespace pelm {
namespace {

class LanguageSwitch : public test::MainWindowTest {
protected:
    // The base teardown runs first, so every window is gone before BuildAllParameters rebuilds the
    // parameter catalogues that the language clicks changed.
    void TearDown() override {
        test::MainWindowTest::TearDown();
        BuildAllParameters();  // the catalogues are the program's: the next test starts afresh
    }
};

// Builds a grid heading as the windows show it, e.g. name "Power" with unit "W" gives "Power (W)".
// An empty unit gives the bare name.
std::string WithUnit(const std::string& name, const std::string& unit) {
    return unit.empty() ? name : name + " (" + unit + ")";
}

// Looks only at row 0 and takes any column, including column 0, because the parameter's column
// differs from grid to grid. An exact match is required, and a grid with no columns gives false.
bool HeadingsHold(const TextGrid& grid, const std::string& text) {
    for (int c = 0; c < grid.ColCount(); ++c)
        if (grid.Cell(c, 0) == text) return true;
    return false;
}

// The value area is looked up by parameter number, which the test uses as the item id.
std::string ItemName(const TValueData& data, int id) { return data.GetItem(id).Name; }

// Finds the entry by its item data, the parameter number, not by its position in the list. A
// missing entry yields "(none)", so it fails the comparison instead of reading index -1.
std::string ComboText(const QComboBox* combo, int param) {
    const int index = combo->findData(param);
    return index < 0 ? std::string("(none)") : combo->itemText(index).toStdString();
}

// Separators are skipped because an action without data converts to 0 and would match parameter 0.
// The first matching action wins.
std::string MenuText(const QMenu* menu, int param) {
    for (QAction* a : menu->actions())
        if (!a->isSeparator() && a->data().toInt() == param) return a->text().toStdString();
    return "(none)";
}

// A visible parameter whose two names differ.
template <std::size_t N>
int Renamed(const std::vector<int>& visible, const std::array<LangText, N>& names) {
    for (int p : visible)
        if (std::string(names[static_cast<std::size_t>(p)].en) != names[static_cast<std::size_t>(p)].nl) return p;
    return -1;
}

TEST_F(LanguageSwitch, TheTextPagesLanguageRenamesTheParametersInEveryOpenWindow) {
    test::AnswerNewRow(*main_);
    ASSERT_TRUE(main_->ShowRow());
    auto* row = dynamic_cast<TfrmRow*>(main_->RowWindow.data());
    ASSERT_NE(row, nullptr);
    // Every analysis window is opened on the same settings file, so all of them are on screen
    // before the language is switched.
    const std::string ini = GetIniFileName(0);
    ASSERT_TRUE(main_->ShowSummary(ini));
    ASSERT_TRUE(main_->ShowStrokeData(ini));
    ASSERT_TRUE(main_->ShowSession(ini));
    ASSERT_TRUE(main_->ShowRace(ini));
    ASSERT_TRUE(main_->ShowForceCurves(ini));
    ASSERT_TRUE(main_->ShowIntervals(ini));
    auto* summary = qobject_cast<TfrmSummary*>(main_->SummaryWindow.data());
    auto* strokeData = qobject_cast<TfrmStrokeData*>(main_->StrokeDataWindow.data());
    auto* session = qobject_cast<TfrmSession*>(main_->SessionWindow.data());
    auto* race = qobject_cast<TfrmRace*>(main_->RaceWindow.data());
    auto* curves = qobject_cast<TfrmForceCurves*>(main_->ForceCurvesWindow.data());
    auto* intervals = qobject_cast<TfrmIntervals*>(main_->IntervalsWindow.data());
    ASSERT_TRUE(summary && strokeData && session && race && curves && intervals);
    // The test expects exactly one training window, and its stroke grid is one of the headings
    // checked.
    ASSERT_EQ(TrainingWindows().size(), 1u);
    TfrmTraining* training = TrainingWindows().front();

    const int stroke = Renamed(VisibleStrokeParams(), StrokeShortNames());
    const int trainingParam = Renamed(VisibleTrainingParams(), TrainingShortNames());
    ASSERT_GE(stroke, 0);
    ASSERT_GE(trainingParam, 0);
    // Choosing the training parameter in the Y list puts it on the summary chart's left axis,
    // whose title the checks below read.
    summary->cmbY->setCurrentIndex(summary->cmbY->findData(trainingParam));  // its axis title

    // What each window shows for the two parameters.
    struct Shown {
        const char* where;
        std::function<std::string()> text;
        bool caption;   // name and unit
        bool isStroke;  // else a training parameter
    };
    // Each entry reads its text through a lambda at check time, so one list serves both passes.
    // isStroke picks which of the two wanted names applies.
    const std::vector<Shown> shown = {
        {"row window value item", [&] { return ItemName(row->Values(), stroke); }, false, true},
        {"summary Y list", [&] { return ComboText(summary->cmbY, trainingParam); }, false, false},
        {"summary Z list", [&] { return ComboText(summary->cmbZ, trainingParam); }, false, false},
        {"summary left axis", [&] { return summary->Renderer()->model().left.title; }, false, false},
        {"stroke data X list", [&] { return ComboText(strokeData->cmbX, stroke); }, false, true},
        {"session stroke value", [&] { return ItemName(*session->StrokeValues, stroke); }, false, true},
        {"session training value", [&] { return ItemName(*session->SessionValues, trainingParam); }, false, false},
        {"session X menu", [&] { return MenuText(session->XAxis1, stroke); }, false, true},
    };
    // Grid headings, found by their text.
    struct Heading {
        const char* where;
        std::function<const TextGrid&()> grid;
        bool isStroke;
    };
    // Headings include the unit, so they are compared with WithUnit forms rather than bare names.
    const std::vector<Heading> headings = {
        {"training window stroke grid", [&]() -> const TextGrid& { return training->sgdStrokeData.grid(); }, true},
        {"summary grid", [&]() -> const TextGrid& { return summary->DataGrid(); }, false},
        {"stroke data grid", [&]() -> const TextGrid& { return strokeData->DataGrid(); }, false},
        {"race grid", [&]() -> const TextGrid& { return race->DataGrid(); }, true},
        {"force curves grid", [&]() -> const TextGrid& { return curves->DataGrid(); }, true},
        {"intervals grid", [&]() -> const TextGrid& { return intervals->DataGrid(); }, false},
    };

    QButtonGroup* languages = row->tshText->languageGroup;
    // Dutch (button 1) comes first and English (button 0) second. The second pass therefore proves
    // the names come back, not just that the English start was left alone.
    for (int language : {1, 0}) {
        SCOPED_TRACE(language == 1 ? "Nederlands" : "English");
        languages->button(language)->click();
        // Lets the updates queued by the click reach the other windows before any text is read.
        QApplication::processEvents();
        const LangText& strokeName = StrokeShortNames()[static_cast<std::size_t>(stroke)];
        const LangText& trainingName = TrainingShortNames()[static_cast<std::size_t>(trainingParam)];
        const std::string strokeWant = PickLanguageText(strokeName, language);
        const std::string trainingWant = PickLanguageText(trainingName, language);
        // 1 - language gives the other language index: 1 becomes 0, and 0 becomes 1.
        const std::string strokeOld = PickLanguageText(strokeName, 1 - language);
        const std::string trainingOld = PickLanguageText(trainingName, 1 - language);
        for (const Shown& s : shown) EXPECT_EQ(s.text(), s.isStroke ? strokeWant : trainingWant) << s.where;
        for (const Heading& h : headings) {
            const std::string want = h.isStroke ? WithUnit(strokeWant, GetStrokeParamUnit(stroke))
                                                : WithUnit(trainingWant, GetTrainingParamUnit(trainingParam));
            const std::string old = h.isStroke ? WithUnit(strokeOld, GetStrokeParamUnit(stroke))
                                               : WithUnit(trainingOld, GetTrainingParamUnit(trainingParam));
            EXPECT_TRUE(HeadingsHold(h.grid(), want)) << h.where << ": " << want;
            // The old heading must be gone as well. This check only makes sense because Renamed
            // chose parameters whose two names differ.
            EXPECT_FALSE(HeadingsHold(h.grid(), old)) << h.where << ": " << old;
        }
    }
}

}  // namespace
}  // namespace pelm
