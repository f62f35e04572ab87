/*
 * Builds the synchronised-connect dialog, polls the sync server for waiting row clients once a
 * second while the dialog is visible, and asks the server to start them all on Connect. The list
 * box and the Connect button follow each poll: names the server no longer reports are removed, and
 * Connect is enabled only while the list holds a client. Showing the dialog clears old markers
 * before the first poll. The timer stops at each tick and restarts only while the dialog is
 * visible, so hiding the dialog ends the polling. Connect closes the dialog only when at least one
 * client started and none failed; otherwise the dialog shows the reason and keeps polling.
 */
#include "windows/row/untSynchronise.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QShowEvent>
#include <QVBoxLayout>

#include "ui/untColors.h"
#include "ui/untFormMain.h"

namespace pelm {

TfrmSynchronise::TfrmSynchronise(const std::string& folder, QWidget* parent)
    : TFormDialog(parent), server_(folder) {
    setObjectName(QStringLiteral("frmSynchronise"));
    setWindowTitle(QStringLiteral("Synchronised connect"));
    setSizeGripEnabled(true);
    setMinimumSize(300, 300);
    auto* layout = new QVBoxLayout(ClientArea);
    layout->setContentsMargins(8, 8, 8, 8);
    lblSelect = new QLabel(QStringLiteral("Select \"Connect : Synchronised\" on all row clients."), ClientArea);
    lblSelect->setObjectName(QStringLiteral("lblSelect"));
    lblSelect->setWordWrap(true);
    layout->addWidget(lblSelect);
    lbxClients = new QListWidget(ClientArea);
    lbxClients->setObjectName(QStringLiteral("lbxClients"));
    // With sorting on, addItem places each name in alphabetical order, so the list does not depend
    // on the order in which clients were found.
    lbxClients->setSortingEnabled(true);
    SetHint(lbxClients, "List of waiting row clients");
    layout->addWidget(lbxClients, 1);
    lblThen = new QLabel(QStringLiteral("Then, click connect below."), ClientArea);
    lblThen->setObjectName(QStringLiteral("lblThen"));
    lblThen->setWordWrap(true);
    layout->addWidget(lblThen);
    lblError = new QLabel(ClientArea);
    lblError->setObjectName(QStringLiteral("lblError"));
    lblError->setWordWrap(true);
    // Client names, errors and folder paths come from the file system, so they are shown as typed
    // and never read as rich text.
    lblError->setTextFormat(Qt::PlainText);
    lblError->hide();
    layout->addWidget(lblError);

    btbOk->setText(QStringLiteral("C&onnect"));
    SetHint(btbOk, "Connect all interfaces");
    // Stays disabled until a tick finds a client.
    btbOk->setEnabled(false);
    SetHint(btbCancel, "Cancel synchronised connect");

    // Only the interval is set here; showEvent starts the timer.
    tmrSearch.setInterval(1000);
    connect(&tmrSearch, &QTimer::timeout, this, [this] { tmrSearchTimer(); });
    resize(320, 340);
}

void TfrmSynchronise::DeleteMarkerFiles() { server_.DeleteMarkerFiles(); }

void TfrmSynchronise::showEvent(QShowEvent* event) {
    TFormDialog::showEvent(event);
    // The rowers look at it from across the room: the middle of the screen, wherever the
    // main window is. Only when it appears, not when it comes back from an icon.
    if (!event->spontaneous()) {
        if (const QScreen* desktop = screen(); desktop != nullptr)
            move(desktop->availableGeometry().center() - rect().center());
    }
    // Old markers are deleted before the timer starts, so the first tick sees only clients that
    // arrived after the dialog appeared.
    DeleteMarkerFiles();
    tmrSearch.start();
}

void TfrmSynchronise::tmrSearchTimer() {
    // accept also calls this method directly, so the timer is stopped first and then restarted
    // once, at the end.
    tmrSearch.stop();
    // Collecting the names in a set makes a name reported twice count once.
    QSet<QString> waiting;
    for (const std::string& name : server_.WaitingClients()) waiting.insert(QString::fromStdString(name));
    for (const QString& name : waiting) {
        if (lbxClients->findItems(name, Qt::MatchExactly).isEmpty()) lbxClients->addItem(name);
    }
    // Walks from the back so that takeItem does not shift the rows still to be checked: with rows
    // 0..2, removing row 2 and then row 1 leaves row 0 where it was.
    for (int i = lbxClients->count() - 1; i >= 0; --i) {
        if (!waiting.contains(lbxClients->item(i)->text())) delete lbxClients->takeItem(i);
    }
    const bool wasEnabled = btbOk->isEnabled();
    btbOk->setEnabled(lbxClients->count() > 0);
    // The focus moves only when this tick enabled the button, so a user who moved the focus
    // elsewhere is not pulled back every second.
    if (btbOk->isEnabled() && !wasEnabled) btbOk->setFocus();
    if (isVisible()) tmrSearch.start();
}

void TfrmSynchronise::accept() {
    // No poll runs while the server renames the markers.
    tmrSearch.stop();
    std::vector<SyncServer::Failure> failures;
    const int started = server_.ConnectAll(&failures);
    const QString folder = QString::fromStdString(server_.Folder());
    QString text;
    if (!failures.empty()) {
        text = failures.size() == 1 ? QStringLiteral("Could not start 1 client:")
                                    : QStringLiteral("Could not start %1 clients:").arg(failures.size());
        for (const SyncServer::Failure& failure : failures)
            text += QStringLiteral("\n%1: %2").arg(QString::fromStdString(failure.client),
                                                   QString::fromStdString(failure.error));
        text += QStringLiteral("\nCheck that this PC may write to \"%1\", then click Connect again.").arg(folder);
    } else if (started == 0) {
        // The listed clients were there a moment ago: the folder went (a share lost).
        text = QStringLiteral("No waiting client was found in \"%1\" any more. Check that the folder is "
                              "still there, then click Connect again.")
                   .arg(folder);
    } else {
        // Only this case closes the dialog: every listed client started.
        TFormDialog::accept();
        return;
    }
    lblError->setText(text);
    lblError->show();
    // The tick also restarts the polling, since the dialog is still visible.
    tmrSearchTimer();  // the clients that did start leave the list
}

void TfrmSynchronise::UpdateAppearance(const QFont& font, TColor fontColor, TColor formColor, TColor listColor) {
    TFormDialog::UpdateAppearance(font, fontColor, formColor, listColor);
    lbxClients->setFont(font);
    SetWidgetColor(lbxClients, listColor);
    SetListColors(lbxClients, listColor, fontColor);
}

}  // namespace pelm
