// The analysis windows as they open on a fresh account, with the window placement left at
// its default (fill the main window) and set to the desktop's placement, where each window
// takes the size of its own controls: whole at a small and a large font.
#include <QApplication>
#include <QLayout>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/untMain.h"
#include "core/qdSettings.h"
#include "main_window_fixture.h"
#include "support/qt_wait.h"
#include "support/test_support.h"
#include "support/text_fit.h"
#include "windows/charts/untChart.h"

namespace pelm {
namespace {

namespace fs = std::filesystem;

class ChartWindowSize : public test::MainWindowTest {
protected:
    void ShowMainWithTraining() {
        const std::string training = folder.file("intervals.vtg");
        fs::copy_file(fs::path(PELM_TEST_DATA) / "vtg/intervals_raw.vtg", training, fs::copy_options::overwrite_existing);
        ASSERT_TRUE(main_->OpenTrainingFile(training));
        main_->show();
        main_->activateWindow();
        ASSERT_TRUE(test::PumpUntil([this] { return QApplication::activeWindow() == main_.get(); }, 5000));
    }
    // Analyse, then the item's underlined letter, as a user opens it by keys.
    void AnalyseByKeys(Qt::Key item) {
        main_->activateWindow();
        ASSERT_TRUE(test::PumpUntil([this] { return QApplication::activeWindow() == main_.get(); }, 5000));
        QTest::keyClick(main_.get(), Qt::Key_A, Qt::AltModifier);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_EQ(menu, main_->Analyse1);
        QTest::keyClick(menu, item);
        QApplication::processEvents();
    }
};

struct ChartCase {
    const char* name;
    Qt::Key key;
    QPointer<QWidget> TfrmMain::*slot;
};

// Every caption, check box and radio button whole, the window no smaller than its
// layout needs and within the main window's area. Placed by the desktop the windows took the layout's bare hint: the force
// curves window opened about 270 x 460, its trainings side squeezed under its captions.
TEST_F(ChartWindowSize, EachAnalysisWindowOpensWholeInASmallAndALargeFont) {
    const ChartCase cases[] = {
        {"summary", Qt::Key_S, &TfrmMain::SummaryWindow},
        {"intervals", Qt::Key_I, &TfrmMain::IntervalsWindow},
        {"stroke data", Qt::Key_D, &TfrmMain::StrokeDataWindow},
        {"force curves", Qt::Key_F, &TfrmMain::ForceCurvesWindow},
        {"session", Qt::Key_N, &TfrmMain::SessionWindow},
        {"race", Qt::Key_R, &TfrmMain::RaceWindow},
    };
    struct Placement {
        const char* options;  // the settings file's Options section
        int windowSize;
    };
    const Placement placements[] = {{"", 2}, {"WindowSize=0\r\n", 0}};
    for (const Placement& placement : placements)
    for (const int points : {9, 12}) {
        const test::ApplicationFont desktop(points);
        const fs::path settings = GetIniFileName(1);
        fs::create_directories(settings.parent_path());
        test::PutText(settings, std::string("[Options]\r\n") + placement.options);
        NewMain();
        ASSERT_NO_FATAL_FAILURE(ShowMainWithTraining());
        ASSERT_EQ(main_->Settings.WindowSize, placement.windowSize);
        for (const ChartCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(points) + " pt, placement " +
                         std::to_string(placement.windowSize));
            ASSERT_NO_FATAL_FAILURE(AnalyseByKeys(c.key));
            auto* window = qobject_cast<TfrmChart*>((main_.get()->*c.slot).data());
            ASSERT_NE(window, nullptr);
            ASSERT_EQ(main_->ActiveMDIChild(), window);
            QApplication::processEvents();
            for (const test::TextRoom& cut : test::CutTexts(*window)) ADD_FAILURE() << cut.Describe();
            window->layout()->invalidate();
            const QSize least = window->layout()->minimumSize();
            EXPECT_GE(window->width(), least.width());
            EXPECT_GE(window->height(), least.height());
            // Whole within the main window's area, which shows no scroll bars for it.
            const QMdiSubWindow* frame = TMDIMain::SubWindowOf(window);
            EXPECT_TRUE(frame->parentWidget()->rect().contains(frame->geometry()));
            ASSERT_TRUE(TMDIMain::SubWindowOf(window)->close());
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
}

}  // namespace
}  // namespace pelm
