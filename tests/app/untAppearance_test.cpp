// The user's own colours picked in View > Options on a light and a dark desktop: every
// text of the windows reads on what it is drawn on, those that take the stored dialog
// colour (Options, About, splash) too, and applying the colours resizes no window.
#include <QAbstractScrollArea>
#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStatusBar>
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
#include "core/untCompute.h"
#include "main_window_fixture.h"
#include "support/dark_palette.h"
#include "support/text_contrast.h"
#include "support/window_input.h"
#include "ui/MBar.h"
#include "ui/untColors.h"
#include "new_row_answer.h"
#include "windows/charts/untIntervals.h"
#include "windows/training/untTraining.h"
#include "windows/values/ValueArea.h"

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

// The README's own set-up: dark colours and white text (the screenshots' user colours).
const Picked kReadmePicked{"README set-up: dark colours, white text", QColor(0x2B, 0x3A, 0x4A), Qt::white,
                           QColor(0x1E, 0x25, 0x2D)};
// Colours picked with the text colour left as it was (an invalid text).
const Picked kDarkGrounds{"dark colours, text left", QColor(0x2B, 0x2B, 0x33), QColor(), QColor(0x1E, 0x1E, 0x24)};
const Picked kLightGrounds{"light colours, text left", QColor(0xF0, 0xE6, 0xD2), QColor(), QColor(0xFF, 0xFB, 0xE8)};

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
                    if (!colour.isValid()) continue;  // left as it was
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

// Colours picked on a light and a dark desktop, the text colour left as it was or white
// as the README sets it up: every window that shows the picked colours writes its texts
// (the main window's menu and status bars, the grids and lists, the value cells of the
// row and session windows, the race window's edits, About's grids) so that they read.
TEST_F(Appearance, EveryWindowsTextsReadOnThePickedColours) {
    struct Row {
        bool darkDesktop;
        const Picked& picked;
    };
    const Row rows[] = {{false, kDarkGrounds}, {true, kLightGrounds}, {false, kReadmePicked}};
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
        if (!r.picked.text.isValid()) {
            EXPECT_TRUE(IsSysColor(main_->Settings.TextColor)) << "a text colour the user did not pick was fixed";
        }

        for (const auto& [bar, role] : {std::pair<QWidget*, QPalette::ColorRole>{main_->menuBar(), QPalette::ButtonText},
                                        std::pair<QWidget*, QPalette::ColorRole>{main_->statusBar(), QPalette::WindowText}}) {
            const QColor text = bar->palette().color(QPalette::Active, role);
            const QColor ground = bar->palette().color(QPalette::Active, QPalette::Window);
            EXPECT_GE(ContrastRatio(text, ground), kReadableContrast)
                << bar->metaObject()->className() << " in " << text.name().toStdString() << " on "
                << ground.name().toStdString();
        }

        for (const char* title : {"First session", "Second session"}) {
            TfrmTraining* training = main_->NewTraining("");
            ASSERT_NE(training, nullptr);
            TTraining& t = training->TrainingRecord();
            t.Header.Active = 1;
            t.Header.Title.set(title);
            SetStrokeCount(t, 120);
            for (int i = 1; i <= 120; ++i) {
                TVtgStrokeData& stroke = t.Strokes[static_cast<std::size_t>(i)];
                stroke.StrokeNumber = static_cast<std::uint16_t>(i);
                stroke.Time = 2.0f * static_cast<float>(i);
                stroke.Distance = 10.0f * static_cast<float>(i);
                stroke.Power = 200.0f;
                stroke.StrokeRate = 30.0f;
            }
            for (const int power : {200, 300}) {
                TVtgInterval interval{};
                interval.AveragePower = static_cast<std::uint16_t>(power);
                t.Intervals.push_back(interval);
            }
            t.Workout.Distance = 1200;
            t.Workout.Time = 240;
            training->UpdateTraining();
        }
        main_->UpdateActions();
        for (const char* item : {"/S", "/D", "/I", "/F", "/T", "/A"}) {
            main_->ProcessParameter(QString::fromLatin1(item), QString());
            QApplication::processEvents();
            QWidget* window = main_->ActiveMDIChild();
            ASSERT_NE(window, nullptr) << item;
            ExpectReadable(window, where + ", " + item + " " + window->windowTitle().toStdString());
            for (TValueArea* area : window->findChildren<TValueArea*>()) {
                const ValueCellStyle style = area->CellStyle();
                EXPECT_GE(ContrastRatio(style.text, style.background), kReadableContrast)
                    << item << " value cells in " << style.text.name().toStdString() << " on "
                    << style.background.name().toStdString();
            }
        }
        main_->ProcessParameter(QStringLiteral("/B:") + QString::fromStdString(folder.path().string()), QString());
        QApplication::processEvents();
        ASSERT_NE(main_->ActiveMDIChild(), nullptr);
        ExpectReadable(main_->ActiveMDIChild(), where + ", browse");

        test::AnswerNewRow(*main_);
        main_->ProcessParameter(QStringLiteral("/R"), QString());
        QApplication::processEvents();
        QWidget* row = main_->RowWindow.data();
        ASSERT_NE(row, nullptr);
        main_->ActivateMDIChild(row);
        QApplication::processEvents();
        ExpectReadable(row, where + ", row window");
        const auto areas = row->findChildren<TValueArea*>();
        EXPECT_FALSE(areas.empty());
        for (TValueArea* area : areas) {
            const ValueCellStyle style = area->CellStyle();
            EXPECT_GE(ContrastRatio(style.text, style.background), kReadableContrast)
                << "row window's value cells in " << style.text.name().toStdString() << " on "
                << style.background.name().toStdString();
        }

        const std::unique_ptr<TfrmAbout> box(main_->CreateAboutBox());
        box->show();
        QApplication::processEvents();
        ExpectReadablePages(box.get(), box->pgcAbout, where + ", About box");
    }
}

// The Options dialog's preview writes its texts on the picked dialog colour by the rule
// of the real windows: the picked text colour where it reads, else the desktop's, else
// black or white.
TEST_F(Appearance, TheOptionsPreviewWritesItsTextsAsTheRealWindowsDo) {
    struct Row {
        bool darkDesktop;
        const Picked& picked;
        QColor text;
    };
    const Row rows[] = {{false, kDarkGrounds, Qt::white},
                        {true, kLightGrounds, Qt::black},
                        {false, kReadmePicked, Qt::white},
                        {false, kLightPicked, Qt::black}};
    for (const Row& r : rows) {
        const std::string where = std::string(r.darkDesktop ? "dark desktop, " : "light desktop, ") + r.picked.name;
        SCOPED_TRACE(where);
        std::optional<test::DarkPalette> dark;
        if (r.darkDesktop) dark.emplace();
        NewMain();
        main_->show();
        QApplication::processEvents();
        PickColours(r.picked);
        InOptions([&](TfrmOptions& d) {
            const QColor ground = d.pnlPreview->palette().color(QPalette::Active, QPalette::Window);
            EXPECT_EQ(ground.name().toStdString(), r.picked.dialog.name().toStdString());
            const auto labels = d.pnlPreview->findChildren<QLabel*>();
            ASSERT_EQ(labels.size(), 2);
            for (const QLabel* label : labels) {
                const QColor text = label->palette().color(QPalette::Active, QPalette::WindowText);
                EXPECT_EQ(text.name().toStdString(), r.text.name().toStdString()) << label->text().toStdString();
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
    test::DoubleClickTitle(sub);  // maximises it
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
