// The save dialog seam: filters in Qt's form, the chosen filter mapped back to its index,
// the extension the dialog adds before it checks a name, and Qt's own dialog driven the
// way a user drives it (offscreen): the overwrite question and a folder that is missing.
#include "ui/untFileDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHeaderView>
#include <QTreeView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QTimer>
#include <QScreen>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/untSave.h"
#include "support/test_support.h"
#include "support/text_fit.h"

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
                            QString* selectedFilter, const QString& defaultSuffix) override {
        proposed = proposedName;
        preselected = *selectedFilter;
        suffix = defaultSuffix;
        *selectedFilter = filter.split(QStringLiteral(";;")).value(choose);
        return answer;
    }
    int choose = 0;
    QString answer;
    QString proposed;
    QString preselected;
    QString suffix;
};

TEST(FileDialogSaveFn, ReturnsTheNameAndTheOneBasedIndexOfTheChosenFilter) {
    ChoosingDialogs dialogs;
    SetFileDialogs(&dialogs);
    const SaveDialogFn dialog = FileDialogSaveFn(nullptr);
    test::TempFolder folder;
    const std::string data = folder.path().string();
    SaveDialogRequest request{"Export training session", data, "morning", SaveFilterText(), 1, "VTG"};
    dialogs.answer = QString::fromStdString(data + "/morning.xls");
    dialogs.choose = 10;  // "Force curves, Excel worksheets"
    const std::optional<SaveDialogChoice> choice = dialog(request);
    ASSERT_TRUE(choice.has_value());
    EXPECT_EQ(choice->fileName, data + "/morning.xls");
    EXPECT_EQ(choice->filterIndex, 11);
    EXPECT_EQ(dialogs.proposed, QString::fromStdString(data + "/morning"));
    EXPECT_EQ(dialogs.preselected, QStringLiteral("Trainings (*.vtg)"));

    request.proposedName = "/elsewhere/evening";  // a name with its folder keeps it
    dialogs.answer.clear();                       // Cancel
    EXPECT_FALSE(dialog(request).has_value());
    EXPECT_EQ(dialogs.proposed, QStringLiteral("/elsewhere/evening"));
    SetFileDialogs(nullptr);
}

TEST(FileDialogSaveFn, GivesTheDialogTheDefaultExtensionAndRefusesAFolderThatIsMissing) {
    ChoosingDialogs dialogs;
    SetFileDialogs(&dialogs);
    test::RecordingHost host;
    test::TempFolder folder;
    const std::string missing = folder.file("missing");
    SaveDialogRequest request{"Export training session", folder.path().string(), "morning", SaveFilterText(), 1,
                              "VTG"};
    dialogs.answer = QString::fromStdString(missing + "/morning.vtg");
    EXPECT_FALSE(FileDialogSaveFn(nullptr)(request).has_value());
    EXPECT_EQ(dialogs.suffix, QStringLiteral("vtg"));
    EXPECT_EQ(host.errors, std::vector<std::string>{MissingFolderText(missing)});
    EXPECT_FALSE(std::filesystem::exists(missing));
    SetFileDialogs(nullptr);
}

TEST(FilterEntrySuffix, IsTheExtensionOfTheFirstPattern) {
    const std::pair<const char*, const char*> cases[] = {
        {"Trainings (*.vtg)", "vtg"},
        {"Fitlog export (*.fitlog)", "fitlog"},
        {"pelm compatible files (*.vtg *.ini)", "vtg"},
        {"All files (*)", ""},
        {"All files (*.*)", ""},
        {"No pattern", ""},
    };
    for (const auto& [entry, suffix] : cases)
        EXPECT_EQ(FilterEntrySuffix(QString::fromUtf8(entry)), QString::fromUtf8(suffix)) << entry;
}

// Plays a user at Qt's save dialog: each step runs once the modal widget it expects is on
// top. A step that types a name and accepts, or one that answers a message box.
class DialogUser {
public:
    struct Step {
        QString type;    // a name to type into the dialog, then Save
        bool answerBox;  // or: answer the message box on top (No where it asks, else OK)
    };
    explicit DialogUser(std::vector<Step> steps) : steps_(std::move(steps)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Turn(); });
        timer_.start(20);
        clock_.start();
    }
    QStringList boxes;  // the texts of the message boxes answered

private:
    void Turn() {
        QWidget* top = QApplication::activeModalWidget();
        if (clock_.elapsed() > 20000) {  // a broken build must not hang the run
            if (top != nullptr) top->close();
            return;
        }
        if (next_ >= steps_.size() || top == nullptr) return;
        const Step& step = steps_[next_];
        if (step.answerBox) {
            auto* box = qobject_cast<QMessageBox*>(top);
            if (box == nullptr) return;
            boxes << box->text();
            ++next_;
            QAbstractButton* answer = box->button(QMessageBox::No);
            (answer != nullptr ? answer : box->button(QMessageBox::Ok))->click();
            return;
        }
        auto* dialog = qobject_cast<QFileDialog*>(top);
        auto* edit = dialog != nullptr ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
        if (edit == nullptr) return;
        // Typed as a user types: into the focused edit (which also drops the files the
        // dialog selected for an earlier name).
        QApplication::setActiveWindow(dialog);
        edit->setFocus();
        edit->setText(step.type);
        ++next_;
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    }

    std::vector<Step> steps_;
    std::size_t next_ = 0;
    QTimer timer_;
    QElapsedTimer clock_;
};

TEST(QtSaveDialog, AsksBeforeReplacingTheFileWithTheFiltersExtensionAndRefusesAMissingFolder) {
    test::TempFolder folder;
    test::PutText(folder.file("x.vtg"), "an older training");
    test::PutText(folder.file("x.xls"), "an older export");
    const SaveDialogFn dialog = FileDialogSaveFn(nullptr);  // no dialogs installed: Qt's own
    const SaveDialogRequest request{"Export training session", folder.path().string(), "morning", SaveFilterText(),
                                    1, "VTG"};
    {
        // "x" under "Trainings" is x.vtg, which exists: asked, answered No; a name in a
        // folder that does not exist is refused; "fresh" is taken as fresh.vtg.
        DialogUser user({{QStringLiteral("x"), false},
                         {{}, true},
                         {QStringLiteral("missing/y"), false},
                         {{}, true},
                         {QStringLiteral("fresh"), false}});
        const std::optional<SaveDialogChoice> choice = dialog(request);
        ASSERT_TRUE(choice.has_value());
        EXPECT_EQ(choice->fileName, folder.file("fresh.vtg"));
        EXPECT_EQ(choice->filterIndex, 1);
        ASSERT_EQ(user.boxes.size(), 2);
        EXPECT_EQ(user.boxes[0], QStringLiteral("x.vtg already exists.\nDo you want to replace it?"));
        EXPECT_EQ(user.boxes[1].toStdString(), MissingFolderText(folder.file("missing")));
        EXPECT_FALSE(std::filesystem::exists(folder.file("missing")));
    }
    {
        // Another filter, another extension: "x" under an Excel filter is x.xls.
        SaveDialogRequest excel = request;
        excel.filterIndex = 5;  // "Intervals, Excel worksheets"
        DialogUser user({{QStringLiteral("x"), false}, {{}, true}, {QStringLiteral("fresh"), false}});
        const std::optional<SaveDialogChoice> choice = dialog(excel);
        ASSERT_TRUE(choice.has_value());
        EXPECT_EQ(choice->fileName, folder.file("fresh.xls"));
        EXPECT_EQ(choice->filterIndex, 5);
        ASSERT_EQ(user.boxes.size(), 1);
        EXPECT_EQ(user.boxes[0], QStringLiteral("x.xls already exists.\nDo you want to replace it?"));
    }
    EXPECT_EQ(test::FileText(folder.file("x.vtg")), "an older training");
}


// Qt's open and save dialogs at their default size show an ordinary training name whole
// and every other column (size, type, date) with its title and texts whole beside it, and
// the columns fill the view: in the usual font and a larger one, on an account that never
// used them (Qt keeps no state of its dialogs yet) as on every later use, and in a folder
// long enough for a scroll bar as in a short one.
TEST(QtFileDialogs, EveryColumnShowsItsTitleAndTextsWhole) {
    const QString name = QStringLiteral("2026-12-15 18.30 Anna de Vries 2000m test.vtg");
    test::TempFolder shortFolder, longFolder;
    // A size with as many digits as a size has ("1023.50 KiB").
    const std::string large(1024 * 1023 + 512, 'x');
    test::PutText(shortFolder.file(name.toStdString()), large);
    test::PutText(longFolder.file(name.toStdString()), large);
    for (int i = 1; i < 80; ++i) test::PutText(longFolder.file("row " + std::to_string(i) + ".vtg"), "a training");
    QtFileDialogs dialogs;
    auto open = [&](const test::TempFolder& folder) {
        dialogs.getOpenFileNames(nullptr, QStringLiteral("Open"), QString::fromStdString(folder.path().string()),
                                 QStringLiteral("Trainings (*.vtg)"), {});
    };
    auto save = [&](const test::TempFolder& folder) {
        QString filter = QStringLiteral("Trainings (*.vtg)");
        dialogs.getSaveFileName(nullptr, QStringLiteral("Save"),
                                QString::fromStdString(folder.file("x.vtg")), filter, &filter, QStringLiteral("vtg"));
    };
    struct Case {
        const char* what;
        bool firstUse;  // Qt's file-dialog state forgotten first
        const test::TempFolder& folder;
        int files;
        std::function<void(const test::TempFolder&)> show;
    };
    const Case cases[] = {
        {"open, first use", true, shortFolder, 1, open},
        {"save, after the open dialog", false, shortFolder, 1, save},
        {"open, again", false, shortFolder, 1, open},
        {"save a long folder, first use", true, longFolder, 80, save},
        {"open a long folder, after the save dialog", false, longFolder, 80, open},
    };
    // What a column of the detail view shows and what it needs.
    struct Column {
        QString title;
        int width = 0;
        int texts = 0;  // what the view's items ask for ("Anna de Vr…", "1023...KiB" when cut)
        int header = 0; // what its title asks for
    };
    for (int points : {9, 12}) {
        const test::ApplicationFont font(points);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(points) + " pt");
            if (c.firstUse) {
                QSettings qtState(QSettings::UserScope, QStringLiteral("QtProject"));
                qtState.remove(QStringLiteral("FileDialog"));
                qtState.remove(QStringLiteral("Qt/filedialog"));
                qtState.sync();
                ASSERT_TRUE(qtState.childKeys().isEmpty() && qtState.childGroups().isEmpty());
            }
            std::vector<Column> shown;
            int columns = 0, viewport = 0, dialogWidth = 0, screenWidth = 0;
            std::string widths;
            bool scrollBar = false;
            int ticks = 0, settled = 0;
            QTimer look;
            QObject::connect(&look, &QTimer::timeout, [&] {
                auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                if (dialog == nullptr) return;
                auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
                if (view == nullptr || !view->isVisible()) return;
                // The folder is listed in the background and the view laid out after it:
                // looked at once it is all there (a long one with its scroll bar).
                const bool listed = view->model()->rowCount(view->rootIndex()) >= c.files &&
                                    view->verticalScrollBar()->isVisible() == (c.files > 1);
                if (!listed && ++ticks < 250) return;
                // A file's type comes after its name, and the columns follow it.
                if (++settled < 10) return;
                QHeaderView* header = view->header();
                shown.clear();
                columns = 0;
                for (int section = 0; section < header->count(); ++section) {
                    if (header->isSectionHidden(section)) continue;
                    Column column;
                    column.title = view->model()->headerData(section, Qt::Horizontal).toString();
                    column.width = header->sectionSize(section);
                    column.texts = static_cast<QAbstractItemView*>(view)->sizeHintForColumn(section);
                    column.header = header->sectionSizeHint(section);
                    shown.push_back(column);
                    columns += column.width;
                }
                viewport = view->viewport()->width();
                dialogWidth = dialog->width();
                screenWidth = dialog->screen()->availableGeometry().width();
                for (const Column& column : shown) widths += " " + std::to_string(column.width);
                scrollBar = view->verticalScrollBar()->isVisible();
                dialog->reject();
            });
            look.start(20);
            c.show(c.folder);
            look.stop();
            ASSERT_GE(shown.size(), 3u) << "no detail view with name, size and date";
            for (const Column& column : shown) {
                EXPECT_GE(column.width, column.header) << column.title.toStdString() << ": its title is cut";
                // Only a dialog as wide as the screen (this one's is 800 px) may cut a
                // name, to leave the sizes, types and dates whole; never one with room.
                if (&column == &shown.front() && dialogWidth >= screenWidth) continue;
                EXPECT_GE(column.width, column.texts) << column.title.toStdString() << ": its texts are cut";
            }
            EXPECT_GE(columns, viewport) << "the columns leave the view partly empty";
            EXPECT_LE(columns, viewport) << "a column is cut off at the right:" << widths;
            EXPECT_EQ(scrollBar, c.files > 1);
        }
    }
}

}  // namespace
}  // namespace pelm
