// What the training window opens and allows: the results dialog from its totals and
// averages, the chart options by the user's rights, and the length of its note.
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/untCharts.h"
#include "core/untFiles.h"
#include "support/test_support.h"
#include "windows/training/training_host.h"
#include "windows/training/untResults.h"
#include "windows/training/untTraining.h"
#include "support/window_input.h"

namespace pelm {
namespace {

// Everything comes from StandaloneTrainingHost except the right to change options, which a test
// flips through changeOptions before calling UpdateTraining again.
class RightsHost : public StandaloneTrainingHost {
public:
    bool CanChangeOptions() const override { return changeOptions; }
    bool changeOptions = true;
};

class TrainingLinks : public ::testing::Test {
protected:
    // The order matters: the fixture is read into the window's record, given DocumentKey 101, and
    // only then is UpdateTraining called, so the pages show the file before the window appears.
    void SetUp() override {
        BuildAllParameters();
        window = std::make_unique<TfrmTraining>(nullptr, &host);
        ASSERT_TRUE(ReadTrainingFile(std::string(PELM_TEST_DATA) + "/vtg/zero_counts.vtg", window->TrainingRecord(), false));
        window->TrainingRecord().DocumentKey = 101;
        window->UpdateTraining();
        window->show();
    }

    test::TempFolder folder;
    test::ScopedEnv home{"HOME", folder.path().string()};
    test::ScopedEnv config{"XDG_CONFIG_HOME", folder.file("config")};
    test::RecordingHost messages;
    RightsHost host;
    std::unique_ptr<TfrmTraining> window;
};

// A left click on target; what the results dialog showed, if it was opened (it is
// closed again at once).
std::vector<std::string> ClickForResults(QWidget* target) {
    // The click opens the dialog modally, so the click does not return until the dialog closes.
    // The poll runs from timers inside that modal loop and shares its results through shared
    // pointers that outlive this stack frame.
    auto shown = std::make_shared<std::vector<std::string>>();
    auto waiting = std::make_shared<bool>(true);
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [shown, waiting, poll] {
        if (!*waiting) {
            *poll = nullptr;  // breaks the cycle
            return;
        }
        // Once the results dialog is the active modal widget, its title, the record's title and
        // the strokes field are taken, and reject ends the modal loop so the click returns.
        if (auto* d = qobject_cast<TfrmResults*>(QApplication::activeModalWidget())) {
            *shown = {d->windowTitle().toStdString(), d->Record().Header.Title.str(), d->edtStrokes->text().toStdString()};
            d->reject();
            *poll = nullptr;
            return;
        }
        // Nothing modal yet: look again in 5 ms, until a dialog appears or the click has returned.
        QTimer::singleShot(5, *poll);
    };
    // Queued before the click, so the first tick runs inside whatever event loop the click starts.
    QTimer::singleShot(0, *poll);
    test::ClickMiddle(target);
    *waiting = false;
    QApplication::processEvents();
    return *shown;
}

TEST_F(TrainingLinks, AClickOnTheTotalsOrAveragesOrTheirLabelsShowsTheTrainingsResults) {
    // Parameter 4, formatted with its unit, is what the dialog's strokes field is expected to
    // show.
    const std::string strokes = FormatTrainingParamWithUnit(window->TrainingRecord(), 4);
    const std::vector<std::string> results{"Results for Fixture", "Fixture", strokes};
    struct Target {
        const char* name;
        QWidget* widget;
    };
    // Found by its text, because the caption has no field of its own. If several labels match, the
    // last one is kept.
    const QLabel* caption = nullptr;  // a caption beside a value
    for (QLabel* label : window->gbxAverages->findChildren<QLabel*>())
        if (label->text() == QStringLiteral("Power:")) caption = label;
    ASSERT_NE(caption, nullptr);
    const Target targets[] = {
        {"Totals", window->gbxTotals},          {"Averages", window->gbxAverages},
        {"distance", window->lblDistance},      {"strokes", window->lblStrokes},
        {"power", window->lblPower},            {"drive : recover", window->lblDRRatio},
        {"caption", const_cast<QLabel*>(caption)},
    };
    for (const Target& t : targets) {
        SCOPED_TRACE(t.name);
        EXPECT_EQ(ClickForResults(t.widget), results);
    }
    // Elsewhere on the page nothing opens.
    EXPECT_TRUE(ClickForResults(window->gbxUser).empty());
    // Opening the results dialog is only a view: the training stays unmodified.
    EXPECT_EQ(window->TrainingRecord().Header.Modified, 0);
}

TEST_F(TrainingLinks, TheChartOptionsButtonFollowsTheRightToChangeOptions) {
    // Ending on true checks that the button is enabled again after being disabled, not just set
    // once.
    for (bool allowed : {true, false, true}) {
        SCOPED_TRACE(allowed);
        host.changeOptions = allowed;
        window->UpdateTraining();
        EXPECT_EQ(window->btnOptions->isEnabled(), allowed);
    }
}

TEST_F(TrainingLinks, TheNoteHoldsTwoHundredFiftyCharacters) {
    struct Case {
        int typed;
        int kept;
    };
    // Cases below, at, one above and far above the 250 limit. Each time, the record's note must
    // match what the edit kept.
    for (const Case& c : {Case{249, 249}, Case{250, 250}, Case{251, 250}, Case{400, 250}}) {
        SCOPED_TRACE(c.typed);
        window->memNote->clear();
        window->memNote->insertPlainText(QString(c.typed, QLatin1Char('n')));
        EXPECT_EQ(window->memNote->toPlainText().size(), c.kept);
        EXPECT_EQ(window->TrainingRecord().Header.Note.str(), std::string(static_cast<std::size_t>(c.kept), 'n'));
    }
    // Typing on at the end of a full note changes nothing.
    window->memNote->moveCursor(QTextCursor::End);
    window->memNote->insertPlainText(QStringLiteral("x"));
    EXPECT_EQ(window->memNote->toPlainText(), QString(250, QLatin1Char('n')));
}

}  // namespace
}  // namespace pelm
