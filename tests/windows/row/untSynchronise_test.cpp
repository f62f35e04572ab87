// The server dialog of the synchronised start when Connect cannot start the waiting
// clients: it stays open and says why, so that nobody waits at a client for nothing.
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "support/test_support.h"
#include "windows/row/row_sync.h"
#include "windows/row/untSynchronise.h"

namespace pelm {
namespace {

namespace fs = std::filesystem;

// Sends a left press and then a release straight to the centre of the control. The release carries
// no held buttons, as a real release would. sendEvent delivers both before returning, so the
// button's handling runs inside this call.
void Click(QWidget* control) {
    const QPointF at = QRectF(control->rect()).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, control->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, control->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(control, &press);
    QApplication::sendEvent(control, &release);
}

TEST(SynchroniseDialog, AConnectThatStartsNoClientSaysWhyAndStaysOpen) {
    const struct {
        const char* what;
        // Spoils the folder after the client was listed; the same as a share that turned
        // read-only, also for a test running as root: the rename itself fails.
        std::function<void(const fs::path& folder)> spoil;
        std::string says;
    } cases[] = {
        {"the marker cannot be renamed",
         [](const fs::path& folder) {
             // A non-empty folder is put under the marker name, so renaming onto it fails whatever
             // the user's rights. The expected text then names the client and gives the reason
             // after the colon.
             fs::create_directory(folder / "Team A.go");
             std::ofstream(folder / "Team A.go" / "inside");
         },
         "Could not start 1 client:\nTeam A: "},
        {"the folder is gone", [](const fs::path& folder) { fs::remove_all(folder); },
         "No waiting client was found in \""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempFolder root;
        const fs::path folder = root.path() / "sync";
        fs::create_directory(folder);
        TfrmSynchronise dialog(folder.string());
        dialog.show();
        SyncClient client;
        // The client registers in the folder, and one search pass lists it, which enables OK and
        // keeps the error hidden.
        ASSERT_EQ(client.Begin(folder.string(), "Team A"), SyncClient::BeginResult::Started);
        dialog.tmrSearchTimer();
        ASSERT_TRUE(dialog.btbOk->isEnabled());
        EXPECT_FALSE(dialog.lblError->isVisible());

        c.spoil(folder);
        Click(dialog.btbOk);
        // The dialog is expected to stay shown and give a message that starts with the case's text
        // and includes the folder path.
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(dialog.lblError->isVisible());
        EXPECT_TRUE(dialog.lblError->text().startsWith(QString::fromStdString(c.says)))
            << dialog.lblError->text().toStdString();
        EXPECT_NE(dialog.lblError->text().indexOf(QString::fromStdString(folder.string())), -1);
        dialog.tmrSearch.stop();
    }
}

TEST(SynchroniseDialog, ConnectAgainStartsTheClientOnceTheFolderIsWritable) {
    test::TempFolder folder;
    TfrmSynchronise dialog(folder.path().string());
    dialog.show();
    SyncClient client;
    ASSERT_EQ(client.Begin(folder.path().string(), "Team A"), SyncClient::BeginResult::Started);
    dialog.tmrSearchTimer();
    fs::create_directory(folder.path() / "Team A.go");
    std::ofstream(folder.path() / "Team A.go" / "inside");
    Click(dialog.btbOk);
    ASSERT_TRUE(dialog.isVisible());
    // The failed start leaves the client listed as waiting.
    EXPECT_EQ(dialog.lbxClients->count(), 1) << "still waiting";

    // Removing the blocking folder lets the next Connect rename the marker, so the dialog closes
    // as accepted and the client sees Go.
    fs::remove_all(folder.path() / "Team A.go");
    Click(dialog.btbOk);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(client.Check(), SyncClient::Status::Go);
}

}  // namespace
}  // namespace pelm
