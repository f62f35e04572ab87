// The splash window: its steps, its texts and its timed modal showing.
#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/untSplash.h"
#include "core/qdVersion.h"

namespace pelm {
namespace {

TEST(Splash, AdvancesOneStepPerItemAndShowsItsText) {
    TfrmSplash splash;
    // Four statuses are set against three steps, yet Position stops at 3. The label still shows
    // the fourth text, so the text is set even when the step count is used up.
    splash.SetSteps(3);
    EXPECT_EQ(splash.pnlParam->text(), QStringLiteral("Loading ..."));
    for (const char* text : {"/S", "a.vtg", "b.vtg", "one too many"}) splash.SetStatus(QString::fromLatin1(text));
    EXPECT_EQ(splash.Position(), 3);
    EXPECT_EQ(splash.pnlParam->text(), QStringLiteral("one too many"));
}

TEST(Splash, ModalShowingEndsByItselfAndTheVersionGoesAtHalfTime) {
    TfrmSplash splash;
    EXPECT_EQ(splash.windowTitle(), QStringLiteral("Loading ..."));
    EXPECT_EQ(splash.lblVersion->text(), QString::fromStdString(GetProductName() + " " + GetFileVersion() + " "));
    // At 200 ms the modal showing ends by itself with Accepted. The version timer's interval is
    // then half of it, 100 ms, so the version label is visible at the start and hidden by the end.
    // SetDisplayTime brings the splash timer back to 3000 ms.
    splash.tmrSplash->setInterval(200);  // the design's timer, shortened for the test
    bool versionShownAtStart = false;
    // The zero-time shot runs inside ShowModal's own event loop, so it samples the label once the
    // window is up.
    QTimer::singleShot(0, &splash, [&] { versionShownAtStart = splash.lblVersion->isVisible(); });
    EXPECT_EQ(splash.ShowModal(), QDialog::Accepted);
    EXPECT_TRUE(versionShownAtStart);
    EXPECT_EQ(splash.tmrVersion->interval(), 100);
    EXPECT_FALSE(splash.lblVersion->isVisible());
    splash.SetDisplayTime();
    EXPECT_EQ(splash.tmrSplash->interval(), 3000);
}

}  // namespace
}  // namespace pelm
