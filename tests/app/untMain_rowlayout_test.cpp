// View > Layout with the row window active: the area toggles, Save Layout As and the
// layout files of the user data folder act on the row window; a hostile layout file
// given on the command line changes nothing it refuses.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>

#include <filesystem>
#include <functional>
#include <string>

#include "app/untMain.h"
#include "core/qdSettings.h"
#include "main_window_fixture.h"
#include "new_row_answer.h"
#include "platform/inifile.h"
#include "support/test_support.h"
#include "ui/untFileDialog.h"
#include "windows/row/row_textpage.h"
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

// The Text page's boxes as '0'/'1', in display order.
std::string TickedBoxes(const TfrmRow& row) {
    std::string ticks;
    for (const QCheckBox* box : row.tshText->cbxCheckParams) ticks += box->isChecked() ? '1' : '0';
    return ticks;
}

std::string Utf16(std::string_view ascii) {
    std::string bytes = "\xFF\xFE";
    for (const char c : ascii) bytes += {c, '\0'};
    return bytes;
}

TEST_F(RowLayoutMenu, AHostileLayoutFileFromTheCommandLineLeavesTheTextPageAndTheSettingsAsTheyWere) {
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> make;
        const char* logSays;
        bool unreadable;  // the value areas keep their items, as they were before the file
    };
    const std::string megabyteOfOnes(1u << 20, '1');
    const std::string layout = "[Row]\r\nCheckParams=1111111\r\n[RowBottom]\r\nItems=0.0\r\n";
    const Case cases[] = {
        {"letter", [](const std::string& p) { test::PutText(p, "[Row]\r\nCheckParams=0101x1\r\n"); },
         "CheckParams: holds characters other than 0 and 1; kept \"011", false},
        {"megabyte", [&](const std::string& p) { test::PutText(p, "[Row]\r\nCheckParams=" + megabyteOfOnes + "\r\n"); },
         "CheckParams: holds more flags than there are parameters (41)", false},
        {"long number",
         [&](const std::string& p) { test::PutText(p, "[Row]\r\nUpdateParams=" + megabyteOfOnes + "x\r\n"); },
         "UpdateParams=\"1111111111", false},
        {"too large",
         [&](const std::string& p) { test::PutText(p, layout + ";" + std::string(2u << 20, '-') + "\r\n"); },
         "cannot be read: The file is too large", true},
        {"pipe", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         "cannot be read: Not a regular file", true},
        {"folder", [](const std::string& p) { std::filesystem::create_directory(p); }, "cannot be read: Is a directory", true},
        {"utf-16", [&](const std::string& p) { test::PutText(p, Utf16(layout)); }, "cannot be read: it is no INI text", true},
        {"junk", [&](const std::string& p) { test::PutText(p, std::string("\x7F" "ELF\x02\x01\x01\0\n", 9) + layout); },
         "cannot be read: it is no INI text", true},
    };
    const std::string ticked = "011" + std::string(38, '0');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewMain();
        test::PutText(GetIniFileName(1), "[Row]\r\nCheckParams=011\r\n[RowBottom]\r\nItems=0.1 0.6\r\n");
        const std::string file = folder.file(std::string(c.name) + ".vrl");
        c.make(file);
        test::AnswerNewRow(*main_);
        const QString here = QString::fromStdString(folder.path().string());
        main_->ProcessParameter(QStringLiteral("/R"), here);
        auto* row = dynamic_cast<TfrmRow*>(main_->RowWindow.data());
        ASSERT_NE(row, nullptr);
        ASSERT_EQ(TickedBoxes(*row), ticked);
        main_->ProcessParameter(QStringLiteral("/L:") + QString::fromStdString(file), here);
        QApplication::processEvents();

        EXPECT_EQ(TickedBoxes(*row), ticked);
        const std::string log = row->memLog->toPlainText().toStdString();
        EXPECT_NE(log.find("Layout \"" + file + "\""), std::string::npos) << log.substr(0, 300);
        EXPECT_NE(log.find(c.logSays), std::string::npos) << log.substr(0, 300);
        EXPECT_LT(log.size(), 1000u);  // a refused megabyte is not copied onto the page

        ASSERT_TRUE(TMDIMain::SubWindowOf(row)->close());
        QApplication::processEvents();
        const IniFile saved(GetIniFileName(1));
        EXPECT_EQ(saved.readString("Row", "CheckParams", ""), ticked);
        if (c.unreadable) {
            EXPECT_EQ(saved.readString("RowBottom", "Items", ""), "0.1 0.6");
        }
        std::filesystem::remove_all(file);
    }
}

}  // namespace
}  // namespace pelm
