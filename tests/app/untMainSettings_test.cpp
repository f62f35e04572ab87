// The small windows (splash, message window, About box), the duration texts, damaged
// settings, and the power-off after rowing.
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

#include "app/untAbout.h"
#include "app/untMain.h"
#include "app/untMainSettings.h"
#include "app/untShutdown.h"
#include "app/untSplash.h"
#include "core/qdSettings.h"
#include "core/qdVersion.h"
#include "support/test_support.h"
#include "ui/untMessage.h"

namespace pelm {
namespace {

TEST(Splash, AdvancesOneStepPerItemAndShowsItsText) {
    TfrmSplash splash;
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
    splash.tmrSplash->setInterval(200);  // the design's timer, shortened for the test
    bool versionShownAtStart = false;
    QTimer::singleShot(0, &splash, [&] { versionShownAtStart = splash.lblVersion->isVisible(); });
    EXPECT_EQ(splash.ShowModal(), QDialog::Accepted);
    EXPECT_TRUE(versionShownAtStart);
    EXPECT_EQ(splash.tmrVersion->interval(), 100);
    EXPECT_FALSE(splash.lblVersion->isVisible());
    splash.SetDisplayTime();
    EXPECT_EQ(splash.tmrSplash->interval(), 3000);
}

TEST(MessageWindow, ASecondShowOnlyChangesTextAndWidth) {
    ShowMessageWindow(QStringLiteral("Waiting"));
    TfrmMessage* window = MessageWindow();
    ASSERT_NE(window, nullptr);
    const int width = window->width();
    const QPoint place = window->pos();
    ShowMessageWindow(QStringLiteral("Waiting for the other rowers to connect"));
    EXPECT_EQ(MessageWindow(), window);
    EXPECT_EQ(window->Text(), QStringLiteral("Waiting for the other rowers to connect"));
    EXPECT_GT(window->width(), width);
    EXPECT_EQ(window->pos(), place);  // not moved: the wider window grows to the right
    HideMessageWindow();
}

TEST(MessageWindow, EscHidesItButKeepsItUntilHideMessageWindow) {
    ShowMessageWindow(QStringLiteral("Press Esc to cancel"));
    ASSERT_TRUE(IsMessageWindowVisible());
    QPointer<TfrmMessage> window = MessageWindow();
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(window.data(), &esc);
    EXPECT_FALSE(IsMessageWindowVisible());
    EXPECT_EQ(MessageWindow(), window.data());
    HideMessageWindow();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(MessageWindow(), nullptr);
    EXPECT_TRUE(window.isNull());
    ShowMessageWindow(QStringLiteral("again"));
    EXPECT_TRUE(IsMessageWindowVisible());
    HideMessageWindow();
}

TEST(MessageWindow, TakesTheStoredDialogColourEvenWithTheDefaultAppearanceOn) {
    const std::string name = GetIniFileName(1);
    ASSERT_FALSE(name.empty());
    test::PutText(name, "[Options]\r\nDefault=1\r\nDialog=255\r\n");  // $000000FF: red
    {
        TfrmMain main;
        main.SetModalSplash(false);
        main.show();
        QApplication::processEvents();
        ShowMessageWindow(QStringLiteral("Waiting"));
        ASSERT_NE(MessageWindow(), nullptr);
        EXPECT_EQ(MessageWindow()->palette().color(QPalette::Window), QColor(255, 0, 0));
        HideMessageWindow();
    }
    std::remove(name.c_str());
}

TEST(FormatDurationText, DaysBecomeClockTimes) {
    struct Case {
        double days;
        const char* expected;
    };
    const Case cases[] = {
        {1.5, "1 days, 12:00:00"},
        {0.25, "06:00:00"},
        {0, "?"},
        {-0.5, "?"},
        {std::numeric_limits<double>::quiet_NaN(), "?"},
        {std::numeric_limits<double>::infinity(), "?"},
        {1e300, "?"},
        {2 + 1.0 / 86400, "2 days, 00:00:01"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatDuration(c.days), c.expected) << c.days;
}

TEST(AboutBox, ShowsTheVersionBlockCreditsAndThisRunsStatistics) {
    TfrmMain main;
    main.Statistics.RowingTime = 0;
    main.Statistics.FilesOpened = 7;
    std::unique_ptr<TfrmAbout> box(main.CreateAboutBox());
    box->show();
    QApplication::processEvents();
    EXPECT_EQ(box->windowTitle(), QStringLiteral("About"));
    EXPECT_EQ(box->pgcAbout->currentIndex(), 0);
    EXPECT_EQ(box->pgcAbout->tabText(0), QStringLiteral("General"));

    const QStringList keys = {"CompanyName", "FileDescription", "FileVersion", "InternalName",
                              "LegalCopyright", "LegalTrademarks", "OriginalFilename", "ProductName",
                              "ProductVersion", "SpecialBuild", "Comments", "Website", "Email"};
    ASSERT_EQ(box->stgVersion->rowCount(), keys.size());
    for (int row = 0; row < keys.size(); ++row) {
        EXPECT_EQ(box->stgVersion->item(row, 0)->text(), keys[row]);
    }
    EXPECT_EQ(box->stgVersion->item(2, 1)->text(), QString::fromStdString(GetFileVersion()));
    const int email = static_cast<int>(keys.indexOf(QStringLiteral("Email")));
    if (!GetVersionInfoValue("Email").empty()) {
        EXPECT_EQ(box->RowAddress(email), QStringLiteral("mailto:") + QString::fromStdString(GetVersionInfoValue("Email")));
    }
    EXPECT_TRUE(box->RowAddress(0).isEmpty());

    const int lastCredit = box->stgCredits->rowCount() - 1;
    EXPECT_EQ(box->stgCredits->item(lastCredit, 0)->text(), QStringLiteral("... all our users"));
    EXPECT_EQ(box->stgCredits->item(lastCredit, 1)->text(), QStringLiteral("Feedback and advice"));

    const QStringList names = {"Running time", "Times started", "Rowing time", "Rowing sessions",
                               "Files opened", "Files saved"};
    ASSERT_EQ(box->stgStatistics->rowCount(), names.size());
    for (int row = 0; row < names.size(); ++row) EXPECT_EQ(box->stgStatistics->item(row, 0)->text(), names[row]);
    EXPECT_EQ(box->stgStatistics->item(1, 1)->text(), QString::number(main.Statistics.TimesStarted));
    EXPECT_EQ(box->stgStatistics->item(2, 1)->text(), QStringLiteral("?"));  // no rowing yet
    EXPECT_EQ(box->stgStatistics->item(4, 1)->text(), QStringLiteral("7"));
}

TEST(AboutBox, TheWebsiteGetsASchemeOnlyWhenItHasNone) {
    EXPECT_EQ(WebsiteUrl("www.example.org"), QStringLiteral("http://www.example.org"));
    EXPECT_EQ(WebsiteUrl("https://www.example.org"), QStringLiteral("https://www.example.org"));
    EXPECT_EQ(WebsiteUrl(""), QString());
}

TEST(Settings, DamagedValuesFallBackToDefaultsAndTheWindowStillStarts) {
    const std::string name = GetIniFileName(1);
    ASSERT_FALSE(name.empty());
    test::PutText(name, "[Options]\r\nPlaySpeed=fast\r\nMultipleCopies=perhaps\r\nWindowSize=$$\r\nDefault=0\r\n"
                      "Dialog=not a colour\r\n[Statistics]\r\nRunningTime=1,5\r\nTimesStarted=12x\r\n"
                      "RowingTime=abc\r\n[Position]\r\nLeft=zz\r\nWidth=-\r\n[View]\r\nMenu=maybe\r\n"
                      "[Toolbars]\r\nFile=one two three\r\n");
    {
        TfrmMain main;
        EXPECT_EQ(main.Settings.PlaySpeed, 120);
        EXPECT_FALSE(main.Settings.MultipleCopies);
        EXPECT_EQ(main.Settings.WindowSize, 2);
        EXPECT_EQ(main.Settings.DialogColor, static_cast<TColor>(0xFF00000Fu));
        EXPECT_DOUBLE_EQ(main.Statistics.RunningTime, 1.5);  // either separator is read
        EXPECT_EQ(main.Statistics.TimesStarted, 1);         // default 0, then this start
        EXPECT_DOUBLE_EQ(main.Statistics.RowingTime, 0);
        EXPECT_TRUE(main.GetMenuVisible());
        EXPECT_FALSE(ReadMultipleCopies());
    }
    std::remove(name.c_str());
}

TEST(Settings, MultipleCopiesIsReadFromTheSettingsFile) {
    const std::string name = GetIniFileName(1);
    ASSERT_FALSE(name.empty());
    test::PutText(name, "[Options]\r\nMultipleCopies=1\r\n");
    EXPECT_TRUE(ReadMultipleCopies());
    std::remove(name.c_str());
    EXPECT_FALSE(ReadMultipleCopies());
}

class RecordingPowerOff : public IPowerOff {
public:
    bool PowerOff(const std::string& message, int delaySeconds) override {
        calls.push_back({message, delaySeconds});
        return true;
    }
    std::vector<std::pair<std::string, int>> calls;
};

TEST(ShutdownAfterRowingFlag, PowersOffWithTheMessageOnlyWhenASessionAskedForIt) {
    RecordingPowerOff recorder;
    SetPowerOffService(&recorder);
    ShutdownAfterRowing = false;
    EXPECT_FALSE(ShutdownIfRequested());
    EXPECT_TRUE(recorder.calls.empty());
    ShutdownAfterRowing = true;
    EXPECT_TRUE(ShutdownIfRequested());
    ShutdownAfterRowing = false;
    SetPowerOffService(nullptr);
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0].first, "Done rowing. Shutdown initiated by " + GetFileDescription() + ".");
    EXPECT_EQ(recorder.calls[0].second, 10);
}

}  // namespace
}  // namespace pelm
