#pragma once
// TfrmSynchronise: the server's side of the synchronised start. While it is open it lists
// the row clients waiting in the sync folder (polled every second) and, on "C&onnect",
// renames all their markers at once, which starts them together. A marker it cannot rename
// keeps the dialog open and says so: its client would otherwise wait until its user gives
// up. The file work is SyncServer's (row_sync).
#include <QTimer>

#include <string>

#include "ui/untDialog.h"
#include "windows/row/row_sync.h"

class QLabel;
class QListWidget;

namespace pelm {

class TfrmSynchronise : public TFormDialog {
    Q_OBJECT
public:
    // folder: the sync folder (the SyncPath option).
    explicit TfrmSynchronise(const std::string& folder, QWidget* parent = nullptr);

    // Deletes every waiting and go marker of the folder; done when the dialog is shown,
    // so that markers of earlier runs do not count.
    void DeleteMarkerFiles();
    // One tick of the search: the list follows the waiting markers, OK is enabled while
    // it holds a client and takes the focus when it was enabled by this tick.
    void tmrSearchTimer();
    void UpdateAppearance(const QFont& font, TColor fontColor, TColor formColor, TColor listColor) override;

    const SyncServer& Server() const { return server_; }
    QListWidget* lbxClients = nullptr;
    QLabel* lblSelect = nullptr;
    QLabel* lblThen = nullptr;
    // What went wrong at the last Connect; hidden until something did.
    QLabel* lblError = nullptr;
    QTimer tmrSearch;

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    SyncServer server_;
};

}  // namespace pelm
