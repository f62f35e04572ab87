// View > Layout with the row window active: the area toggles, Save Layout As and the
// layout files of the user data folder act on the row window.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <filesystem>
#include <string>

#include "app/untMain.h"
#include "core/qdSettings.h"
#include "main_window_fixture.h"
#include "new_row_answer.h"
#include "platform/inifile.h"
#include "support/test_support.h"
#include "ui/untFileDialog.h"
#include "windows/row/untRow.h"

namespace pelm {
namespace {

namespace fs = std::filesystem;

class SaveAs : public IFileDialogs {
public:
    explicit SaveAs(QString answer) : answer_(std::move(answer)) { SetFileDialogs(this); }
    ~SaveAs() override { SetFileDialogs(nullptr); }
    QStringList getOpenFileNames(QWidget*, const QString&, const QString&, const QString&, const QString&) override {
        return {};
    }
    QString getSaveFileName(QWidget*, const QString& title, const QString&, const QString&, QString*,
                            const QString&) override {
        titles.push_back(title);
        return answer_;
    }
    std::vector<QString> titles;

private:
    QString answer_;
};

using RowLayoutMenu = test::MainWindowTest;

TEST_F(RowLayoutMenu, TheLayoutMenuShowsHidesSavesAndOpensTheRowWindowsLayout) {
    test::AnswerNewRow(*main_);
    ASSERT_TRUE(main_->ShowRow());
    QApplication::processEvents();
    auto* row = dynamic_cast<TfrmRow*>(main_->RowWindow.data());
    ASSERT_NE(row, nullptr);
    main_->MdiArea()->setActiveSubWindow(TMDIMain::SubWindowOf(row));
    main_->UpdateActions();
    main_->LayoutMenuExecute();
    for (QAction* a : {main_->LayoutLeftChart, main_->LayoutRightChart, main_->LayoutRightValues,
                       main_->LayoutBottomValues, main_->LayoutSaveAs}) {
        EXPECT_TRUE(a->isVisible()) << a->objectName().toStdString();
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
    }
    // The check marks are the row window's layout (the defaults of a fresh settings file).
    EXPECT_TRUE(main_->LayoutLeftChart->isChecked());
    EXPECT_TRUE(main_->LayoutRightChart->isChecked());
    EXPECT_FALSE(main_->LayoutRightValues->isChecked());
    EXPECT_TRUE(main_->LayoutBottomValues->isChecked());

    main_->LayoutRightValues->trigger();
    EXPECT_TRUE(row->LayoutState().RightValues);
    EXPECT_NE(row->RightValues, nullptr);
    main_->LayoutBottomValues->trigger();
    EXPECT_EQ(row->BottomValues, nullptr);
    main_->LayoutLeftChart->trigger();
    EXPECT_EQ(row->chtLeft, nullptr);
    ASSERT_NE(row->chtRight, nullptr);

    const fs::path data = GetUserDataFolder();
    {
        SaveAs dialog(QString::fromStdString((data / "Mine").string()));
        main_->LayoutSaveAs->trigger();
        ASSERT_EQ(dialog.titles.size(), 1u);
    }
    const IniFile saved((data / "Mine.vrl").string());
    EXPECT_EQ(main_->RowLayoutFileName, (data / "Mine.vrl").string());
    EXPECT_TRUE(saved.readBool("Row", "RightValues", false));
    EXPECT_FALSE(saved.readBool("Row", "BottomValues", true));
    EXPECT_FALSE(saved.readBool("Row", "LeftChart", true));
    EXPECT_EQ(saved.readString("RowRight", "Items", ""), "0.0 1.5 2.7 3.11");

    // A layout file in the menu opens into the row window and sets the marks again.
    test::PutText(data / "Video.vrl", "[Row]\r\nRightIndex=-3\r\nLeftChart=1\r\nBottomValues=1\r\n");
    main_->LayoutMenuExecute();
    QAction* video = nullptr;
    for (QAction* item : main_->LayoutFileItems())
        if (item->text() == QStringLiteral("Video.vrl")) video = item;
    ASSERT_NE(video, nullptr);
    EXPECT_TRUE(video->isEnabled());
    video->trigger();
    EXPECT_EQ(row->LayoutState().RightIndex, -3);
    EXPECT_NE(row->vvwVideo, nullptr);
    EXPECT_NE(row->chtLeft, nullptr);
    EXPECT_NE(row->BottomValues, nullptr);
    EXPECT_TRUE(main_->LayoutLeftChart->isChecked());
    EXPECT_TRUE(main_->LayoutBottomValues->isChecked());
}

}  // namespace
}  // namespace pelm
