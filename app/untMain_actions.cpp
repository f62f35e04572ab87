// The main window's own actions: charts, the switch to the row window's training, the
// help documents beside the program, the screen-saver hold and closing the program.
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <algorithm>
#include <filesystem>

#include "app/untMain.h"
#include "core/qdSettings.h"
#include "core/qdUtils.h"
#include "core/qdVersion.h"
#include "core/untHost.h"
#include "ui/MBar.h"
#include "ui/untMDIChild.h"
#include "windows/row/untSynchronise.h"

namespace pelm {

namespace {

// One help document that may lie beside the program. The suffix is handed to GetManualFileName to
// build its path. The caption carries the menu accelerator, and the hint goes to the status bar.
// The tag is stored on the menu item so that HelpPDFExecute can find this entry again when the
// item is clicked.
struct HelpDocument {
    const char* suffix;
    const char* caption;
    const char* hint;
    int tag;
};

// In menu order; the tag names the document when the item is clicked.
constexpr HelpDocument kHelpDocuments[] = {
    {"f", "&Flyer", "Opens the promo flyer", 3},
    {"q", "&Quick Start Guide", "Opens the Quick Start Guide", 2},
    {"m", "&Manual", "Opens the manual", 1},
};

// The error_code overload turns an unreadable or missing path into false instead of an exception.
// A folder of that name also counts as no file.
bool IsFile(const std::string& name) {
    std::error_code ec;
    return std::filesystem::is_regular_file(name, ec);
}

}  // namespace

// Save chart and Copy chart share ChartExecute, which is told whether to write a file. Every
// Analyse item opens its window with the settings of GetIniFileName(0).
void TfrmMain::ConnectMainActions() {
    connect(FileSaveChart, &QAction::triggered, this, [this] { ChartExecute(true); });
    connect(EditCopyChart, &QAction::triggered, this, [this] { ChartExecute(false); });
    connect(ViewTraining, &QAction::triggered, this, [this] { ViewTrainingExecute(); });
    connect(ViewOptions, &QAction::triggered, this, [this] { ViewOptionsExecute(); });
    connect(ViewSynchronise, &QAction::triggered, this, [this] { ViewSynchroniseExecute(); });
    connect(AnalyseSummary, &QAction::triggered, this, [this] { ShowSummary(GetIniFileName(0)); });
    connect(AnalyseStrokeData, &QAction::triggered, this, [this] { ShowStrokeData(GetIniFileName(0)); });
    connect(AnalyseSession, &QAction::triggered, this, [this] { ShowSession(GetIniFileName(0)); });
    connect(AnalyseRace, &QAction::triggered, this, [this] { ShowRace(GetIniFileName(0)); });
    connect(AnalyseForceCurves, &QAction::triggered, this, [this] { ShowForceCurves(GetIniFileName(0)); });
    connect(AnalyseIntervals, &QAction::triggered, this, [this] { ShowIntervals(GetIniFileName(0)); });
}

// Only an active child that implements IChartWindow reacts. With any other window active, or none,
// the action does nothing.
void TfrmMain::ChartExecute(bool toFile) {
    if (auto* chart = dynamic_cast<IChartWindow*>(ActiveMDIChild())) chart->CopyChart(toFile);
}

// The training window shown is the one whose id the row window reports as its session training.
// Without a row window, or without a training window of that id, nothing changes.
void TfrmMain::ViewTrainingExecute() {
    auto* row = dynamic_cast<IRowWindow*>(RowWindow.data());
    if (row == nullptr) return;
    auto* training = dynamic_cast<QWidget*>(TrainingWindowById(row->SessionTrainingId()));
    if (training == nullptr) return;
    QMdiSubWindow* sub = SubWindowOf(training);
    // The minimised state is read before ActivateMDIChild. This way the client area is filled only
    // for a window that was minimised when the action started.
    const bool minimised = sub != nullptr && sub->isMinimized();
    ActivateMDIChild(training);
    if (minimised) FillClientArea(training);
}

void TfrmMain::ViewSynchroniseExecute() {
    // The dialog is modal and lives only for this call. Its folder is the sync path from the
    // settings, or a default built with the user data folder.
    TfrmSynchronise dialog(SyncFolderOrDefault(Settings.SyncPath, GetUserDataFolder()), this);
    dialog.UpdateAppearance(font(), Settings.TextColor, AppearanceFormColor(), Settings.WindowColor);
    dialog.exec();
}

// ---- Help documents ------------------------------------------------------------------

void TfrmMain::BuildHelpDocuments() {
    // Items of an earlier build are taken out and deleted first, including the separator, which
    // was also stored in helpItems_. Otherwise a rebuild would list each document twice.
    for (QAction* item : helpItems_) {
        Help1->removeAction(item);
        delete item;
    }
    helpItems_.clear();
    // The current first item of the Help menu. QList::value gives nullptr for an empty menu, and
    // insertions before nullptr go to the end.
    QAction* first = Help1->actions().value(0);
    // Each found document is inserted before the same first item, so they appear in table order at
    // the top: Flyer, Quick Start Guide, Manual.
    for (const HelpDocument& document : kHelpDocuments) {
        const std::string name = GetManualFileName(document.suffix);
        // A document that is not on disk gets no menu item at all.
        if (!IsFile(name)) continue;
        QAction* item = InsertAction(Help1, first, QStringLiteral("HelpPDF%1").arg(document.tag),
                                     QString::fromUtf8(document.caption), document.hint, {},
                                     ActionIcon(QStringLiteral("x-office-document-symbolic")));
        SetMenuOnly(item);  // the help documents have no toolbar buttons
        SetTag(item, document.tag);
        connect(item, &QAction::triggered, this, [this, item] { HelpPDFExecute(item); });
        helpItems_.push_back(item);
    }
    // With no document found, no separator is added either.
    if (helpItems_.isEmpty()) return;
    // The separator goes between the last document and the menu's former first item. It is stored
    // with the items so the next rebuild removes it too.
    QAction* separator = Help1->insertSeparator(first);
    separator->setObjectName(QStringLiteral("HelpPDFN1"));
    helpItems_.push_back(separator);
}

// The item's tag leads back to its table entry. Existence is checked again at click time, because
// the file may have gone since the menu was built. A tag matching no entry does nothing.
void TfrmMain::HelpPDFExecute(QAction* item) {
    for (const HelpDocument& document : kHelpDocuments) {
        if (document.tag != Tag(item)) continue;
        const std::string name = GetManualFileName(document.suffix);
        if (!IsFile(name)) {
            Host().showError("File \"" + name + "\" not found.");
        } else if (!OpenDocument(name)) {
            Host().showError("Unable to open \"" + name + "\".");
        }
        return;
    }
}

// ---- Screen saver ----------------------------------------------------------------------

void TfrmMain::HoldScreenSaver() {
    // While the hold is active, no second Acquire is made, so the status text is written only
    // once.
    if (screenSaver_.Active()) return;
    // The status bar reports the time of the hold only when Acquire succeeds.
    if (screenSaver_.Acquire(QString::fromStdString(GetProductName()), QStringLiteral("Rowing program running"))) {
        SetStatusText(QStringLiteral("Screen saver blocked at %1").arg(QString::fromStdString(NowTimeStr())));
    }
}

// ---- Closing -------------------------------------------------------------------------

QString TfrmMain::ExitQuestionText() {
    return QString::fromStdString("This will exit " + GetFileDescription() + ". Are you sure? ");
}

bool TfrmMain::AskExit(const QString& text) {
    // When a question callback is installed, it answers instead of the message box.
    if (exitQuestion_) return exitQuestion_(text);
    // Enter takes OK, the box's first button, as the confirmation always has.
    return QMessageBox::question(this, QString::fromStdString(GetFileDescription()), text,
                                 QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok) == QMessageBox::Ok;
}

// Returns true only when every window has closed. First every open child except the row window is
// asked through QueryClose. Only after all of them agree are the subwindows closed.
bool TfrmMain::FormCloseQuery() {
    // Every question is asked before any window closes: a Cancel or a No anywhere leaves
    // every window as it was.
    if (Settings.ConfirmExit && !AskExit(ExitQuestionText())) return false;
    // AppClosing is set for the whole query and close sequence. giveUp clears it again.
    AppClosing = true;
    // QPointer is used so that a child deleted during the questions reads as null instead of
    // dangling.
    std::vector<QPointer<TMDIChild>> asked;
    // Every child already asked forgets its answer, so the next close attempt asks it again. The
    // closing state is then undone and the actions refreshed. The result is always false.
    const auto giveUp = [&] {
        for (const QPointer<TMDIChild>& child : asked) {
            if (child) child->ForgetCloseAnswer();
        }
        AppClosing = false;
        UpdateActions();
        return false;
    };
    // A copy of the list is iterated, since closing removes subwindows from the area.
    const QList<QMdiSubWindow*> subs = MdiArea()->subWindowList();
    for (QMdiSubWindow* sub : subs) {
        auto* child = qobject_cast<TMDIChild*>(sub->widget());
        // The row window asks nothing: its query ends the session, so it goes with the closing.
        if (child == nullptr || child->Closed || dynamic_cast<IRowWindow*>(child) != nullptr) continue;
        asked.emplace_back(child);
        if (!child->QueryClose()) return giveUp();
    }
    // The row window first: while it is busy it refuses, and then no window has closed.
    std::vector<QPointer<QMdiSubWindow>> order(subs.begin(), subs.end());
    std::stable_partition(order.begin(), order.end(), [](const QPointer<QMdiSubWindow>& sub) {
        return sub && dynamic_cast<IRowWindow*>(sub->widget()) != nullptr;
    });
    for (const QPointer<QMdiSubWindow>& sub : order) {
        // Subwindows already deleted are skipped. The first close that is refused ends the loop
        // through giveUp.
        if (sub && !sub->close()) return giveUp();
    }
    return true;
}

// Settings are saved only once the close has been agreed. Then the screen saver hold is released
// and FormDestroy runs before the event is accepted. A refused query ignores the event, and the
// program keeps running.
void TfrmMain::closeEvent(QCloseEvent* event) {
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    SaveSettings();
    screenSaver_.Release();
    FormDestroy();
    event->accept();
}

}  // namespace pelm
