// The main window's own actions: charts, the switch to the row window's training, the
// help documents beside the program, the screen-saver hold and closing the program.
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <filesystem>

#include "app/untMain.h"
#include "core/qdSettings.h"
#include "core/qdUtils.h"
#include "core/qdVersion.h"
#include "core/untHost.h"
#include "ui/MBar.h"

namespace pelm {

namespace {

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

bool IsFile(const std::string& name) {
    std::error_code ec;
    return std::filesystem::is_regular_file(name, ec);
}

}  // namespace

void TfrmMain::ConnectMainActions() {
    connect(FileSaveChart, &QAction::triggered, this, [this] { ChartExecute(true); });
    connect(EditCopyChart, &QAction::triggered, this, [this] { ChartExecute(false); });
    connect(ViewTraining, &QAction::triggered, this, [this] { ViewTrainingExecute(); });
    connect(ViewOptions, &QAction::triggered, this, [this] { ViewOptionsExecute(); });
    connect(AnalyseSummary, &QAction::triggered, this, [this] { ShowSummary(GetIniFileName(0)); });
    connect(AnalyseStrokeData, &QAction::triggered, this, [this] { ShowStrokeData(GetIniFileName(0)); });
    connect(AnalyseSession, &QAction::triggered, this, [this] { ShowSession(GetIniFileName(0)); });
}

void TfrmMain::ChartExecute(bool toFile) {
    if (auto* chart = dynamic_cast<IChartWindow*>(ActiveMDIChild())) chart->CopyChart(toFile);
}

void TfrmMain::ViewTrainingExecute() {
    auto* row = dynamic_cast<IRowWindow*>(RowWindow.data());
    if (row == nullptr) return;
    auto* training = dynamic_cast<QWidget*>(TrainingWindowById(row->SessionTrainingId()));
    if (training == nullptr) return;
    QMdiSubWindow* sub = SubWindowOf(training);
    const bool minimised = sub != nullptr && sub->isMinimized();
    ActivateMDIChild(training);
    if (minimised) FillClientArea(training);
}

// ---- Help documents ------------------------------------------------------------------

void TfrmMain::BuildHelpDocuments() {
    for (QAction* item : helpItems_) {
        Help1->removeAction(item);
        delete item;
    }
    helpItems_.clear();
    QAction* first = Help1->actions().value(0);
    for (const HelpDocument& document : kHelpDocuments) {
        const std::string name = GetManualFileName(document.suffix);
        if (!IsFile(name)) continue;
        QAction* item = InsertAction(Help1, first, QStringLiteral("HelpPDF%1").arg(document.tag),
                                     QString::fromUtf8(document.caption), document.hint, {},
                                     ActionIcon(QStringLiteral("x-office-document-symbolic")));
        SetMenuOnly(item);  // the help documents have no toolbar buttons
        SetTag(item, document.tag);
        connect(item, &QAction::triggered, this, [this, item] { HelpPDFExecute(item); });
        helpItems_.push_back(item);
    }
    if (helpItems_.isEmpty()) return;
    QAction* separator = Help1->insertSeparator(first);
    separator->setObjectName(QStringLiteral("HelpPDFN1"));
    helpItems_.push_back(separator);
}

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
    if (screenSaver_.Active()) return;
    if (screenSaver_.Acquire(QString::fromStdString(GetProductName()), QStringLiteral("Rowing program running"))) {
        SetStatusText(QStringLiteral("Screen saver blocked at %1").arg(QString::fromStdString(NowTimeStr())));
    }
}

// ---- Closing -------------------------------------------------------------------------

QString TfrmMain::ExitQuestionText() {
    return QString::fromStdString("This will exit " + GetFileDescription() + ". Are you sure? ");
}

bool TfrmMain::AskExit(const QString& text) {
    if (exitQuestion_) return exitQuestion_(text);
    return QMessageBox::question(this, QString::fromStdString(GetFileDescription()), text,
                                 QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel) == QMessageBox::Ok;
}

bool TfrmMain::FormCloseQuery() {
    // Asked before any document window is touched: a Cancel leaves every window as it was.
    if (Settings.ConfirmExit && !AskExit(ExitQuestionText())) return false;
    AppClosing = true;
    // Every document window is asked in turn; one refusal keeps the program running.
    for (QMdiSubWindow* sub : MdiArea()->subWindowList()) {
        if (!sub->close()) {
            AppClosing = false;
            UpdateActions();
            return false;
        }
    }
    return true;
}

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
