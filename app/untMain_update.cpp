// The main window's part of the update check: Help > Update, the check at start and
// the end of the program after a verified update was started.
#include <QApplication>
#include <QDate>
#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>
#include <cstdio>

#include "app/untMain.h"
#include "core/qdVersion.h"
#include "core/untHost.h"
#include "platform/inifile.h"

namespace pelm {

// Returns a copy of updateEnvironment_ when it holds one; otherwise builds the environment afresh
// on each call from the running instance's lock file name, or from an empty name when there is no
// instance.
TUpdateEnvironment TfrmMain::UpdateEnvironment() const {
    if (updateEnvironment_) return *updateEnvironment_;
    const QString lock = instance_ != nullptr ? instance_->LockFileName() : QString();
    return CurrentUpdateEnvironment(lock.toLocal8Bit().toStdString());
}

void TfrmMain::HelpUpdateExecute() {
    // Updating is refused while any MDI child is open, so the check never starts with documents in
    // use.
    if (MDIChildCount() > 0) {
        Host().showWarning("Please close all windows before updating");
        return;
    }
    // The menu item stays disabled while the check runs, because the nested event loop in
    // CheckForUpdate would otherwise let Help > Update start a second check on top of the first.
    HelpUpdate->setEnabled(false);
    QString error;
    switch (CheckForUpdate(UpdateUrl(), true, &error)) {
    case TCheckResult::NoUpdate:
        Host().showInfo("No update available.\nYou're already running the latest version\nof " + GetFileDescription() +
                        " (" + GetFileVersion() + ").");
        break;
    case TCheckResult::Failed:
        // Never reported as "no update": the user would believe a check that did not happen.
        Host().showError("The check for a new version failed:\n" + error.toStdString());
        break;
    // Newer needs no message here because CheckForUpdate has already shown the update dialog; a
    // cancel was the user's own choice.
    case TCheckResult::Newer:
    case TCheckResult::Cancelled:
    case TCheckResult::Running:
        break;
    }
    // Re-enabled only when an update URL is configured.
    HelpUpdate->setEnabled(!UpdateUrl().empty());
}

// Runs one check synchronously by spinning a local event loop until the checker's Finished signal.
// When interactive, a window-modal progress dialog with Cancel is shown, and its canceled signal
// goes to the checker. Only a Newer result opens TfrmUpdate, and Newer is returned after that
// dialog closes; every other result is returned as the checker left it.
TCheckResult TfrmMain::CheckForUpdate(const std::string& url, bool interactive, QString* error) {
    const TUpdateEnvironment environment = UpdateEnvironment();
    TUpdateChecker checker(QString::fromStdString(url), environment.publicKey);
    QEventLoop loop;
    connect(&checker, &TUpdateChecker::Finished, &loop, &QEventLoop::quit);
    std::unique_ptr<QProgressDialog> progress;
    if (interactive) {
        progress = std::make_unique<QProgressDialog>(QStringLiteral("Checking for a new version ..."),
                                                     QStringLiteral("&Cancel"), 0, 0, this);
        progress->setObjectName(QStringLiteral("dlgUpdateCheck"));
        progress->setWindowTitle(QStringLiteral("Update"));
        progress->setWindowModality(Qt::WindowModal);
        progress->setMinimumDuration(0);
        progress->setAutoClose(false);
        progress->setAutoReset(false);
        connect(progress.get(), &QProgressDialog::canceled, &checker, &TUpdateChecker::Cancel);
        progress->show();
    }
    checker.Start();
    // Start may finish before it returns; Finished would then already have fired and called quit
    // before exec, and exec would never return, so the loop is entered only while the result is
    // still Running.
    if (checker.Result() == TCheckResult::Running) loop.exec();
    progress.reset();
    // The error text is copied for every result, not only for Failed.
    if (error != nullptr) *error = checker.ErrorText();
    if (checker.Result() != TCheckResult::Newer) return checker.Result();
    TfrmUpdate dialog(checker.Information(), checker.Signature(), environment, this);
    // Queued, so QuitForUpdate runs from the event loop after the dialog's signal has returned,
    // not inside the dialog's own emission.
    connect(&dialog, &TfrmUpdate::QuitRequested, this, &TfrmMain::QuitForUpdate, Qt::QueuedConnection);
    if (UpdateDialogShow)
        UpdateDialogShow(dialog);
    else
        dialog.exec();
    return TCheckResult::Newer;
}

void TfrmMain::StartupUpdateCheck() {
    const std::string today = QDate::currentDate().toString(Qt::ISODate).toStdString();
    // The check runs at most once per due day: it is skipped without a URL, while startupCheck_
    // already holds a checker, or when StartupCheckDue says the day given as yyyy-MM-dd is not
    // due.
    if (UpdateUrl().empty() || startupCheck_ || !StartupCheckDue(UpdateSettings, today)) return;
    // Parented to the main window and freed by deleteLater in the handler; startupCheck_ remembers
    // it so a second call returns early.
    auto* checker = new TUpdateChecker(QString::fromStdString(UpdateUrl()), UpdateEnvironment().publicKey, this);
    startupCheck_ = checker;
    connect(
        checker, &TUpdateChecker::Finished, this,
        [this, checker, today] {
            // deleteLater only takes effect once control returns to the event loop, so the reads
            // of checker below still work.
            checker->deleteLater();
            // Only a check that got its answer counts: after a failure the next start asks again.
            if (checker->Result() == TCheckResult::NoUpdate || checker->Result() == TCheckResult::Newer)
                UpdateSettings.LastCheck = today;
            if (checker->Result() == TCheckResult::Failed)
                std::fprintf(stderr, "Update check failed: %s\n", checker->ErrorText().toLocal8Bit().constData());
            // Nothing interrupts the user's work: with a document or a dialog open the
            // offer waits for the next start or for Help > Update.
            if (checker->Result() != TCheckResult::Newer || AppClosing || MDIChildCount() > 0 ||
                QApplication::activeModalWidget() != nullptr)
                return;
            TfrmUpdate dialog(checker->Information(), checker->Signature(), UpdateEnvironment(), this);
            connect(&dialog, &TfrmUpdate::QuitRequested, this, &TfrmMain::QuitForUpdate, Qt::QueuedConnection);
            if (UpdateDialogShow)
                UpdateDialogShow(dialog);
            else
                dialog.exec();
        },
        Qt::QueuedConnection);
    checker->Start();
}

void TfrmMain::QuitForUpdate() {
    updateQuit_ = true;
    // updateQuit_ is set before close() so the close handling can tell this quit is for the
    // update; close() returns false when the close is refused, and the flag is then cleared again.
    if (!close()) updateQuit_ = false;
}

}  // namespace pelm
