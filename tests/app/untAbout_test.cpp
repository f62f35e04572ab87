// The About box: version block, credits, statistics and the website address.
#include <QApplication>
#include <QTabBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "app/untAbout.h"
#include "app/untMain.h"
#include "core/qdVersion.h"
#include "support/dark_palette.h"
#include "ui/gridmodel.h"

namespace pelm {
namespace {

// Statistics are set before the box is made, so the box reads them: zero rowing time and seven
// files opened are checked at the end.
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

    // The program's own block: every row carries a value, in the order of the keys.
    const QStringList keys = {"CompanyName", "FileDescription", "FileVersion", "InternalName",
                              "LegalCopyright", "LegalTrademarks", "OriginalFilename", "ProductName",
                              "ProductVersion", "SpecialBuild", "Comments", "Website", "Email"};
    // Collects the keys whose provider value is non-empty, in key order; the grid must have
    // exactly these rows, with each name beside its own value.
    QStringList valued;
    for (const QString& key : keys)
        if (!GetVersionInfoValue(key.toStdString()).empty()) valued << key;
    ASSERT_EQ(box->stgVersion->rowCount(), valued.size());
    for (int row = 0; row < valued.size(); ++row) {
        EXPECT_EQ(box->stgVersion->item(row, 0)->text(), valued[row]);
        EXPECT_EQ(box->stgVersion->item(row, 1)->text().toStdString(), GetVersionInfoValue(valued[row].toStdString()));
    }
    // indexOf gives -1 when no Email value exists, and the mailto check is then skipped.
    const int email = static_cast<int>(valued.indexOf(QStringLiteral("Email")));
    if (email >= 0) {
        EXPECT_EQ(box->RowAddress(email), QStringLiteral("mailto:") + QString::fromStdString(GetVersionInfoValue("Email")));
    }
    // The first row is expected to carry no address.
    EXPECT_TRUE(box->RowAddress(0).isEmpty());

    // Credits name only what the program links or ships: no test or benchmark libraries.
    const QStringList credited = {"Qt", "QCustomPlot", "Adwaita icon theme (GNOME)", "... all our users"};
    ASSERT_EQ(box->stgCredits->rowCount(), credited.size());
    for (int row = 0; row < credited.size(); ++row) EXPECT_EQ(box->stgCredits->item(row, 0)->text(), credited[row]);
    // Row 3 is the last credited entry, and its second column holds that entry's description.
    EXPECT_EQ(box->stgCredits->item(3, 1)->text(), QStringLiteral("Feedback and advice"));

    const QStringList names = {"Running time", "Times started", "Rowing time", "Rowing sessions",
                               "Files opened", "Files saved"};
    ASSERT_EQ(box->stgStatistics->rowCount(), names.size());
    for (int row = 0; row < names.size(); ++row) EXPECT_EQ(box->stgStatistics->item(row, 0)->text(), names[row]);
    // Times started is shown as the plain number the main window holds.
    EXPECT_EQ(box->stgStatistics->item(1, 1)->text(), QString::number(main.Statistics.TimesStarted));
    EXPECT_EQ(box->stgStatistics->item(2, 1)->text(), QStringLiteral("?"));  // no rowing yet
    EXPECT_EQ(box->stgStatistics->item(4, 1)->text(), QStringLiteral("7"));
}

// The OK button writes black on a light button face, as the box was drawn, and the
// palette's own light text on a dark desktop's dark face (it was black on dark).
TEST(AboutBox, TheOkButtonReadsOnALightAndADarkPalette) {
    for (const bool darkDesktop : {false, true}) {
        SCOPED_TRACE(darkDesktop ? "dark palette" : "light palette");
        // The dark palette exists only in the dark pass and only for that iteration, so the light
        // pass runs on the default palette.
        std::optional<test::DarkPalette> dark;
        if (darkDesktop) dark.emplace();
        TfrmMain main;
        std::unique_ptr<TfrmAbout> box(main.CreateAboutBox());
        box->show();
        QApplication::processEvents();
        const QColor text = darkDesktop ? test::DarkPalette::Text() : QColor(Qt::black);
        EXPECT_EQ(box->btnOk->palette().color(QPalette::ButtonText), text);
        // The grabbed button image must also contain more than ten pixels that the helper matches
        // to the text colour, so the colour is actually drawn and not only set in the palette.
        EXPECT_GT(test::CountNear(box->btnOk->grab().toImage(), text, 40), 10);
    }
}

TEST(AboutBox, TheVersionPageListsOnlyTheKeysThatCarryAValue) {
    // Only four keys answer, and every other name returns an empty string and so gets no row.
    // Comments returns a single space, which is non-empty and therefore listed.
    SetVersionInfoProvider([](std::string_view name) -> std::string {
        if (name == "CompanyName") return "Vandro";
        if (name == "FileVersion") return "1.1.3.1";
        if (name == "Comments") return " ";  // a blank is a value
        if (name == "Email") return "info@example.org";
        return {};
    });
    TfrmMain main;
    std::unique_ptr<TfrmAbout> box(main.CreateAboutBox());
    box->show();
    QApplication::processEvents();
    // The provider is cleared before any assertion can end the test early, so later tests read the
    // default values.
    SetVersionInfoProvider(nullptr);
    const QStringList expected = {"CompanyName", "FileVersion", "Comments", "Email"};
    ASSERT_EQ(box->stgVersion->rowCount(), expected.size());
    for (int row = 0; row < expected.size(); ++row) EXPECT_EQ(box->stgVersion->item(row, 0)->text(), expected[row]);
    // Email is the fourth listed key, so its mailto address sits at row index 3.
    EXPECT_EQ(box->RowAddress(3), QStringLiteral("mailto:info@example.org"));
}

TEST(AboutBox, EveryNameColumnShowsItsLongestNameWhole) {
    TfrmMain main;
    std::unique_ptr<TfrmAbout> box(main.CreateAboutBox());
    box->show();
    QApplication::processEvents();
    for (QTableWidget* grid : {box->stgVersion, box->stgCredits, box->stgStatistics}) {
        for (int row = 0; row < grid->rowCount(); ++row) {
            const QTableWidgetItem* item = grid->item(row, 0);
            // Cells with no item are skipped rather than dereferenced.
            if (item == nullptr) continue;
            EXPECT_GE(grid->columnWidth(0), GridTextWidth(grid->font(), item->text())) << item->text().toStdString();
        }
    }
}

// The values too, on each page as its tab shows it: the credits' "Windows, widgets and
// networking" was cut to "Windows, widgets and ...".
TEST(AboutBox, EveryValueShowsWholeOnItsPage) {
    TfrmMain main;
    std::unique_ptr<TfrmAbout> box(main.CreateAboutBox());
    box->show();
    QApplication::processEvents();
    QTabBar* tabs = box->pgcAbout->tabBar();
    for (QTableWidget* grid : {box->stgVersion, box->stgCredits, box->stgStatistics}) {
        // Each grid's page is found through its parent widget and then shown by clicking its tab,
        // because the widths are checked only on a visible grid.
        const int page = box->pgcAbout->indexOf(grid->parentWidget());
        ASSERT_GE(page, 0);
        QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(page).center());
        QApplication::processEvents();
        ASSERT_TRUE(grid->isVisible());
        // The value column's room is whatever the viewport leaves after the name column, and each
        // value's size hint must fit into it.
        const int room = grid->viewport()->width() - grid->columnWidth(0);
        for (int row = 0; row < grid->rowCount(); ++row) {
            const QTableWidgetItem* item = grid->item(row, 1);
            if (item == nullptr) continue;
            EXPECT_GE(room, grid->sizeHintForIndex(grid->model()->index(row, 1)).width()) << item->text().toStdString();
        }
    }
}

TEST(AboutBox, TheWebsiteGetsASchemeOnlyWhenItHasNone) {
    EXPECT_EQ(WebsiteUrl("www.example.org"), QStringLiteral("http://www.example.org"));
    EXPECT_EQ(WebsiteUrl("https://www.example.org"), QStringLiteral("https://www.example.org"));
    EXPECT_EQ(WebsiteUrl(""), QString());
}

}  // namespace
}  // namespace pelm
