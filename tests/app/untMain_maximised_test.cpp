// A maximised document window fills the main window's document area exactly, in a small
// and a larger desktop font and after picked colours are applied: the area shows no
// scroll bars and the window's bottom edge is in sight.
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/text_fit.h"
#include "main_window_fixture.h"
#include "ui/untMDIMain.h"

namespace pelm {
namespace {

namespace fs = std::filesystem;

class MaximisedWindow : public test::MainWindowTest {
protected:
    // The area and the maximised window in it.
    void ExpectFilled(const char* when) {
        SCOPED_TRACE(when);
        QApplication::processEvents();
        QMdiArea* area = main_->MdiArea();
        QMdiSubWindow* sub = area->activeSubWindow();
        ASSERT_NE(sub, nullptr);
        ASSERT_TRUE(sub->isMaximized());
        EXPECT_FALSE(area->verticalScrollBar()->isVisible());
        EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
        EXPECT_EQ(sub->geometry(), area->viewport()->rect());
    }
};

TEST_F(MaximisedWindow, FillsTheDocumentAreaExactlyInEveryFontAndAfterPickedColours) {
    struct Case {
        int points;
        const char* file;
    };
    const Case cases[] = {{9, "vtg/intervals_raw.vtg"}, {11, "vtg/intervals_raw.vtg"}, {12, "vtg/intervals_raw.vtg"},
                          {12, "vtg/zero_counts.vtg"}};
    for (const Case c : cases) {
        SCOPED_TRACE(testing::Message() << c.points << " pt, " << c.file);
        const test::ApplicationFont desktop(c.points);
        NewMain();
        main_->Settings.WindowSize = 3;  // new windows maximised
        main_->resize(900, 600);
        main_->show();
        QApplication::processEvents();
        main_->OpenAnyFile((fs::path(PELM_TEST_DATA) / c.file).string());
        ASSERT_EQ(TrainingWindows().size(), 1u);
        ExpectFilled("opened");
        // Picked colours, dark ones, with the user's font.
        main_->Settings.DefaultAppearance = false;
        main_->Settings.DialogColor = 0x332B2B;
        main_->Settings.WindowColor = 0x241E1E;
        main_->ApplyAppearance();
        ExpectFilled("picked colours");
        main_->resize(800, 500);
        ExpectFilled("a smaller main window");
    }
}

}  // namespace
}  // namespace pelm
