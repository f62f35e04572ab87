// The About box: version block, credits, statistics and the website address.
#include <QApplication>
#include <QTabWidget>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <memory>

#include "app/untAbout.h"
#include "app/untMain.h"
#include "core/qdVersion.h"

namespace pelm {
namespace {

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

    // Credits name only what the program links or ships: no test or benchmark libraries.
    const QStringList credited = {"Qt", "QCustomPlot", "Adwaita icon theme (GNOME)", "... all our users"};
    ASSERT_EQ(box->stgCredits->rowCount(), credited.size());
    for (int row = 0; row < credited.size(); ++row) EXPECT_EQ(box->stgCredits->item(row, 0)->text(), credited[row]);
    EXPECT_EQ(box->stgCredits->item(3, 1)->text(), QStringLiteral("Feedback and advice"));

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

}  // namespace
}  // namespace pelm
