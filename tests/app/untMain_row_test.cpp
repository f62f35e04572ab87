// View > Row: the row window opens over a new training window and records into it; a
// second request shows the same window; closing the row window closes its training.
#include <QApplication>
#include <QMdiSubWindow>
#include <gtest/gtest.h>

#include <memory>

#include "app/untMain.h"
#include "core/untCharts.h"
#include "support/test_support.h"
#include "windows/untRow.h"
#include "windows/untTraining.h"

namespace pelm {
namespace {

class RowAction : public ::testing::Test {
protected:
    void SetUp() override {
        BuildStrokeParameters();
        main_ = std::make_unique<TfrmMain>();
        main_->SetModalSplash(false);
    }
    void TearDown() override {
        main_.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    int Count(bool rows) const {
        int n = 0;
        for (int i = 0; i < main_->MDIChildCount(); ++i) {
            QWidget* w = main_->MDIChildren(i);
            n += rows ? dynamic_cast<TfrmRow*>(w) != nullptr : dynamic_cast<TfrmTraining*>(w) != nullptr;
        }
        return n;
    }

    test::RecordingHost host;
    std::unique_ptr<TfrmMain> main_;
};

TEST_F(RowAction, OpensTheRowWindowOverANewTrainingAndShowsTheSameOneAgain) {
    main_->UpdateActions();
    ASSERT_TRUE(main_->ViewRow->isEnabled());
    main_->ViewRow->trigger();
    auto* row = dynamic_cast<TfrmRow*>(main_->RowWindow.data());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(Count(true), 1);
    EXPECT_EQ(Count(false), 1);
    ASSERT_NE(row->TrainingWindow(), nullptr);
    const int id = row->SessionTrainingId();
    EXPECT_GE(id, TfrmMain::kFirstTrainingId);
    EXPECT_EQ(main_->TrainingWindowById(id), row->TrainingWindow());
    EXPECT_FALSE(RowWindowCreating);

    main_->ViewRow->trigger();
    EXPECT_EQ(main_->RowWindow.data(), row);
    EXPECT_EQ(Count(true), 1);
    EXPECT_EQ(Count(false), 1);

    // Closing it disconnects and closes the training window of its session.
    ASSERT_TRUE(TMDIMain::SubWindowOf(row)->close());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(main_->RowWindow.isNull());
    EXPECT_EQ(Count(true), 0);
    EXPECT_EQ(main_->TrainingWindowById(id), nullptr);
}

}  // namespace
}  // namespace pelm
