// The save dialog seam: filters in Qt's form and the chosen filter mapped back to its index.
#include "ui/untFileDialog.h"

#include <gtest/gtest.h>

#include "core/untSave.h"

namespace pelm {
namespace {

TEST(QtFilterEntries, TurnsPipePairsIntoQtEntries) {
    struct Case {
        std::string filter;
        QStringList entries;
    };
    const Case cases[] = {
        {"Trainings (*.vtg)|*.vtg|Intervals, Text files (*.txt)|*.txt|",
         {"Trainings (*.vtg)", "Intervals, Text files (*.txt)"}},
        {"pelm compatible files (*.vtg, *.ini)|*.vtg;*.ini|All files (*.*)|*.*",
         {"pelm compatible files (*.vtg *.ini)", "All files (*)"}},
        {"Trainings (*.vtg)|*.vtg|All files (*.*)", {"Trainings (*.vtg)", "All files (*.*)"}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(QtFilterEntries(c.filter), c.entries) << c.filter;
}

class ChoosingDialogs : public IFileDialogs {
public:
    QStringList getOpenFileNames(QWidget*, const QString&, const QString&, const QString&, const QString&) override {
        return {};
    }
    QString getSaveFileName(QWidget*, const QString&, const QString& proposedName, const QString& filter,
                            QString* selectedFilter) override {
        proposed = proposedName;
        preselected = *selectedFilter;
        *selectedFilter = filter.split(QStringLiteral(";;")).value(choose);
        return answer;
    }
    int choose = 0;
    QString answer;
    QString proposed;
    QString preselected;
};

TEST(FileDialogSaveFn, ReturnsTheNameAndTheOneBasedIndexOfTheChosenFilter) {
    ChoosingDialogs dialogs;
    SetFileDialogs(&dialogs);
    const SaveDialogFn dialog = FileDialogSaveFn(nullptr);
    SaveDialogRequest request{"Export training session", "/data", "morning", SaveFilterText(), 1, "VTG"};
    dialogs.answer = QStringLiteral("/data/morning.xls");
    dialogs.choose = 10;  // "Force curves, Excel worksheets"
    const std::optional<SaveDialogChoice> choice = dialog(request);
    ASSERT_TRUE(choice.has_value());
    EXPECT_EQ(choice->fileName, "/data/morning.xls");
    EXPECT_EQ(choice->filterIndex, 11);
    EXPECT_EQ(dialogs.proposed, QStringLiteral("/data/morning"));
    EXPECT_EQ(dialogs.preselected, QStringLiteral("Trainings (*.vtg)"));

    request.proposedName = "/elsewhere/evening";  // a name with its folder keeps it
    dialogs.answer.clear();                       // Cancel
    EXPECT_FALSE(dialog(request).has_value());
    EXPECT_EQ(dialogs.proposed, QStringLiteral("/elsewhere/evening"));
    SetFileDialogs(nullptr);
}

}  // namespace
}  // namespace pelm
