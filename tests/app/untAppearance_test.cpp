// The user's own colours picked in View > Options on a light and a dark desktop: every
// text of the windows reads on what it is drawn on, those that take the stored dialog
// colour (Options, About, splash) too, and applying the colours resizes no window.
#include <QAbstractScrollArea>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/untAbout.h"
#include "app/untMain.h"
#include "app/untMainSettings.h"
#include "app/untOptions.h"
#include "core/qdSettings.h"
#include "main_window_fixture.h"
#include "support/dark_palette.h"
#include "support/text_contrast.h"
#include "ui/MBar.h"
#include "ui/untColors.h"
#include "windows/charts/untIntervals.h"
#include "windows/training/untTraining.h"

namespace pelm {
namespace {

// Colours as the colour dialog gives them: plain values, no system colours.
struct Picked {
    const char* name;
    QColor dialog;
    QColor text;
    QColor window;
};
const Picked kDarkPicked{"dark colours, white text", QColor(0x2B, 0x3A, 0x4A), Qt::white, QColor(0x1E, 0x25, 0x2D)};
const Picked kLightPicked{"light colours, black text", QColor(0xFF, 0xF0, 0xC8), Qt::black, QColor(0xFF, 0xFF, 0xF0)};

class Appearance : public test::MainWindowTest {
protected:
    void SetUp() override {
        // A settings file to keep the colours in at exit.
        const std::string settings = GetIniFileName(1);
        ASSERT_FALSE(settings.empty());
        test::PutText(settings, "");
        test::MainWindowTest::SetUp();
    }
    QWidget* OptionsButton() const {
        for (QToolBar* bar : main_->MenuBar->Toolbars())
            if (QWidget* button = bar->widgetForAction(main_->ViewOptions)) return button;
        return nullptr;
    }
    // Opens View > Options from the toolbar; work runs on the shown dialog, then Cancel.
    void InOptions(const std::function<void(TfrmOptions&)>& work, bool ok = false) {
        QWidget* button = OptionsButton();
        ASSERT_NE(button, nullptr);
        bool ran = false;
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<TfrmOptions*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            ran = true;
            work(*d);
            QTest::mouseClick(ok ? d->btbOk : d->btbCancel, Qt::LeftButton);
        });
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_TRUE(ran);
    }
    // "Default" off, the three colours picked in the colour dialog, OK.
    void PickColours(const Picked& picked) {
        InOptions(
            [&](TfrmOptions& d) {
                if (d.cbxDefault->isChecked())
                    QTest::mouseClick(d.cbxDefault, Qt::LeftButton, {}, QPoint(6, d.cbxDefault->height() / 2));
                for (const auto& [button, colour] : {std::pair{d.btbDialog, picked.dialog},
                                                     std::pair{d.btbText, picked.text},
                                                     std::pair{d.btbWindow, picked.window}}) {
                    d.ChooseColor = [colour = colour](QColor& c) {
                        c = colour;
                        return true;
                    };
                    QTest::mouseClick(button, Qt::LeftButton);
                }
            },
            true);
    }
    // A training with two intervals in the main window, and the intervals window over it.
    TfrmIntervals* OpenIntervals() {
        TfrmTraining* training = main_->NewTraining("");
        if (training == nullptr) return nullptr;
        TTraining& t = training->TrainingRecord();
        t.Header.Active = 1;
        for (const int power : {200, 300}) {
            TVtgInterval interval{};
            interval.AveragePower = static_cast<std::uint16_t>(power);
            t.Intervals.push_back(interval);
        }
        main_->UpdateActions();
        main_->ProcessParameter(QStringLiteral("/I"), QString());
        QApplication::processEvents();
        return qobject_cast<TfrmIntervals*>(main_->IntervalsWindow.data());
    }
};

void ExpectReadable(QWidget* window, const std::string& where) {
    ASSERT_TRUE(window->isVisible()) << where;
    const std::vector<test::DrawnText> texts = test::DrawnTexts(window);
    EXPECT_FALSE(texts.empty()) << where;
    for (const test::DrawnText& t : texts) {
        EXPECT_GE(ContrastRatio(t.text, t.ground), kReadableContrast)
            << where << ": " << t.what << " in " << t.text.name().toStdString() << " on "
            << t.ground.name().toStdString();
    }
}

// Every page of a tab widget in turn, chosen with a click on its tab.
void ExpectReadablePages(QWidget* window, QTabWidget* tabs, const std::string& where) {
    for (int i = 0; i < tabs->count(); ++i) {
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(i).center());
        QApplication::processEvents();
        ExpectReadable(window, where + ", page " + tabs->tabText(i).toStdString());
    }
}

// On a light and a dark desktop, dark and light colours picked: the intervals window and
// the training window over it, then (the colours stored, at the next start) the splash,
// the About box and the Options dialog on each of their pages.
TEST_F(Appearance, EveryTextReadsInTheUsersColoursOnALightAndADarkDesktop) {
    struct Row {
        bool darkDesktop;
        const Picked& picked;
    };
    const Row rows[] = {{false, kDarkPicked}, {false, kLightPicked}, {true, kDarkPicked}, {true, kLightPicked}};
    for (const Row& r : rows) {
        const std::string where = std::string(r.darkDesktop ? "dark desktop, " : "light desktop, ") + r.picked.name;
        SCOPED_TRACE(where);
        std::optional<test::DarkPalette> dark;
        if (r.darkDesktop) dark.emplace();
        NewMain();
        main_->show();
        QApplication::processEvents();
        PickColours(r.picked);
        ASSERT_FALSE(main_->Settings.DefaultAppearance);
        // The colours stored at exit are the ones the next start gives its own windows.
        main_->SaveSettings();
        NewMain();
        main_->show();
        QApplication::processEvents();
        ASSERT_EQ(ColorToQColor(GetDialogColor()), r.picked.dialog);

        TfrmIntervals* intervals = OpenIntervals();
        ASSERT_NE(intervals, nullptr);
        ExpectReadable(intervals, where + ", intervals window");
        auto* training = dynamic_cast<TfrmTraining*>(main_->MDIChildren(main_->MDIChildCount() - 1));
        ASSERT_NE(training, nullptr);
        main_->ActivateMDIChild(training);
        QApplication::processEvents();
        if (auto* pages = training->findChild<QTabWidget*>())
            ExpectReadablePages(training, pages, where + ", training window");

        main_->CreateSplash(main_->font(), 1);
        ASSERT_NE(main_->Splash(), nullptr);
        main_->Splash()->show();
        QApplication::processEvents();
        ExpectReadable(main_->Splash(), where + ", splash");
        main_->FreeSplash();

        {
            const std::unique_ptr<TfrmAbout> box(main_->CreateAboutBox());
            box->show();
            QApplication::processEvents();
            ExpectReadablePages(box.get(), box->pgcAbout, where + ", About box");
        }

        InOptions([&](TfrmOptions& d) {
            TPageControl& pages = *d.pgcOptions;
            for (int i = 0; i < pages.count(); ++i) {
                QTest::mouseClick(pages.tabButton(i), Qt::LeftButton);
                QApplication::processEvents();
                ExpectReadable(&d, where + ", Options, page " + pages.tabText(i).toStdString());
            }
        });
    }
}

// The intervals window maximised in the main window keeps its size when the user's
// colours are applied, and the main window's area shows no scroll bars.
TEST_F(Appearance, ApplyingColoursLeavesAMaximisedWindowsSizeAndShowsNoScrollBars) {
    main_->resize(1000, 700);
    main_->show();
    QApplication::processEvents();
    TfrmIntervals* intervals = OpenIntervals();
    ASSERT_NE(intervals, nullptr);
    QMdiSubWindow* sub = TMDIMain::SubWindowOf(intervals);
    ASSERT_NE(sub, nullptr);
    // A double click on the title bar maximises it.
    const int titleHeight = sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, sub);
    const QPoint title(sub->width() / 2, titleHeight / 2);
    QTest::mouseMove(sub, title);
    QTest::mouseDClick(sub, Qt::LeftButton, {}, title);
    QApplication::processEvents();
    ASSERT_TRUE(sub->isMaximized());
    auto* area = main_->findChild<QMdiArea*>();
    ASSERT_NE(area, nullptr);
    const QSize before = intervals->size();
    const QSize subBefore = sub->size();
    ASSERT_FALSE(area->horizontalScrollBar()->isVisible());
    ASSERT_FALSE(area->verticalScrollBar()->isVisible());

    PickColours(kDarkPicked);
    ASSERT_FALSE(main_->Settings.DefaultAppearance);
    QApplication::processEvents();
    EXPECT_TRUE(sub->isMaximized());
    EXPECT_EQ(intervals->size(), before);
    EXPECT_EQ(sub->size(), subBefore);
    EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(area->verticalScrollBar()->isVisible());
}

}  // namespace
}  // namespace pelm
