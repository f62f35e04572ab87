// The update check and dialog against a loopback HTTP server of the test's own: no
// update, a newer version, what a bad signature, a wrong size or checksum and a hostile
// file name allow (never a start), network errors, a server that does not answer, and
// Help > Update of the main window opening the dialog.
#include <sys/stat.h>

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSslSocket>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/main_window_fixture.h"
#include "app/untMain.h"
#include "app/untUpdate.h"
#include "core/qdVersion.h"
#include "core/qdSettings.h"
#include "platform/inifile.h"
#include "support/qt_wait.h"
#include "support/test_support.h"
#include "update_peers.h"

namespace pelm {
namespace {

// The version one above the program's own, as text, so an offer built with it always counts as
// newer.
std::string NextVersion() {
    const std::uint32_t own = GetProgramVersion();
    return VersionIntToStr(own + 1);
}

// True when any of the texts contains part as a substring. Used to find one sentence inside longer
// host messages.
bool Contains(const std::vector<std::string>& texts, const std::string& part) {
    for (const std::string& text : texts)
        if (text.find(part) != std::string::npos) return true;
    return false;
}

// Returns the permission bits of path, such as 0755, or -1 when stat fails. A missing file
// therefore never matches an expected mode.
int FileMode(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

// A program of the test's own in a folder of its own, its helper beside it, and a
// server that offers a new version of it.
class UpdateTest : public ::testing::Test {
protected:
    // Puts an old program and a helper in a fresh folder, both as executable shell scripts. Points
    // the update environment at them, a lock file and the signer's public key. Makes the recording
    // host answer yes when asked to start a program.
    void SetUp() override {
        ASSERT_TRUE(signer.ok());
        test::PutText(folder.file("pelm"), "#!/bin/sh\necho old\n");
        std::filesystem::permissions(folder.file("pelm"), std::filesystem::perms(0755));
        test::PutText(folder.file("upswap"), "#!/bin/sh\n");
        std::filesystem::permissions(folder.file("upswap"), std::filesystem::perms(0755));
        environment.programFile = folder.file("pelm");
        environment.helperFile = folder.file("upswap");
        environment.lockFile = folder.file("pelm.lock");
        environment.publicKey = signer.PublicKey();
        host.executeAnswer = true;
    }

    // The defaults describe a correct, signed offer of a newer version. Each field lets a case
    // break one thing: a wrong stated size or hash, no signature or a damaged one, or bytes served
    // that differ from those described.
    struct Offer {
        std::string version = NextVersion();
        std::string installPath = "/files/pelm";
        std::string homepage = "https://www.vandro.nl/";
        QByteArray payload = "#!/bin/sh\necho new\n";
        std::optional<std::uint64_t> statedSize;  // InstallSize, else the payload's
        std::string statedSha;                    // InstallSha256, else the payload's
        bool sign = true;
        bool tamperSignature = false;
        QByteArray served;  // what the server sends, else the payload
    };
    // Puts pelm.txt (signed unless said otherwise), the download and release notes up.
    QByteArray Publish(const Offer& offer) { return Publish(offer, server); }
    // Writes the information with CRLF line ends. It states the payload's own size and SHA-256
    // unless the offer overrides them. It puts the text, its signature when signed, and the
    // download on the given server, and returns the text exactly as it was signed.
    QByteArray Publish(const Offer& offer, test::LoopbackHttp& site) {
        const std::string size =
            std::to_string(offer.statedSize.value_or(static_cast<std::uint64_t>(offer.payload.size())));
        const std::string sha = offer.statedSha.empty() ? test::ReferenceSha256(offer.payload) : offer.statedSha;
        const QByteArray text = QByteArray::fromStdString(
            "Version=" + offer.version + "\r\nName=PELM\r\nDescription=Rowing <b>faster</b>\r\nDate=2026-12-01\r\n" +
            "Releasenotes=" + site.Url("/notes.txt").toStdString() + "\r\nReleasenotesSize=20\r\n" +
            "Homepage=" + offer.homepage + "\r\nInstall=" +
            site.Url(QString::fromStdString(offer.installPath)).toStdString() + "\r\nInstallSize=" + size +
            "\r\nInstallSha256=" + sha + "\r\n");
        site.Put("/pelm.txt", text);
        if (offer.sign) {
            QByteArray signature = signer.Sign(text);
            // Flipping the low bit of the first byte keeps the signature's length but makes it
            // fail to verify.
            if (offer.tamperSignature) signature[0] = static_cast<char>(signature[0] ^ 1);
            site.Put("/pelm.txt.sig", signature);
        }
        // Serves the separate bytes when given, else the payload. The stated size and hash can
        // then disagree with what is actually downloaded.
        site.Put(QString::fromStdString(offer.installPath), offer.served.isEmpty() ? offer.payload : offer.served);
        return text;
    }

    // Runs a whole check and leaves its result.
    std::unique_ptr<TUpdateChecker> Check(const QString& url) {
        // The checker gets the same public key as the environment, so what it finds is verified
        // against the fixture's signer.
        auto checker = std::make_unique<TUpdateChecker>(url, environment.publicKey);
        checker->Start();
        // Pumps events until the check leaves Running. The returned checker keeps its result,
        // information and signature state for reading afterwards.
        EXPECT_TRUE(test::PumpUntil([&] { return checker->Result() != TCheckResult::Running; }));
        return checker;
    }

    // Publishes the offer, checks it, expects Newer and builds the dialog from what the check
    // found and whether its signature held. The save-name question is answered with a file in the
    // separate saved folder, and each suggested name is recorded.
    std::unique_ptr<TfrmUpdate> DialogFor(const Offer& offer) {
        Publish(offer);
        auto checker = Check(server.Url("/pelm.txt"));
        EXPECT_EQ(checker->Result(), TCheckResult::Newer);
        auto dialog = std::make_unique<TfrmUpdate>(checker->Information(), checker->SignatureValid(), environment);
        dialog->AskSaveName = [this](const QString& suggested) {
            suggestions << suggested;
            return QString::fromStdString(saved.file("saved-download"));
        };
        return dialog;
    }

    // Presses Install/Download and waits for the transfer to end.
    void Install(TfrmUpdate& dialog) {
        // The button must be enabled before the click. Otherwise no transfer would start and Busy
        // would be false at once, so the wait would prove nothing.
        ASSERT_TRUE(dialog.btnInstall->isEnabled());
        dialog.btnInstall->click();
        ASSERT_TRUE(test::PumpUntil([&] { return !dialog.Busy(); }));
    }

    // Each test gets its own folders, signing key, loopback server and recording host, so no state
    // carries over between tests.
    test::TempFolder folder;
    test::TempFolder saved;
    test::TestSigner signer;
    test::LoopbackHttp server;
    test::RecordingHost host;
    TUpdateEnvironment environment;
    QStringList suggestions;
};

// An offer at the program's own version gives NoUpdate. The signature file is never requested,
// because the version is compared first.
TEST_F(UpdateTest, FindsNoUpdateAtOurOwnVersion) {
    Offer offer;
    offer.version = GetFileVersion();
    Publish(offer);
    const auto checker = Check(server.Url("/pelm.txt"));
    EXPECT_EQ(checker->Result(), TCheckResult::NoUpdate);
    EXPECT_EQ(server.requests, QStringList{"/pelm.txt"}) << "no signature asked for without a newer version";
}

TEST_F(UpdateTest, ShowsTheNewerVersionAndOffersToInstallIt) {
    const auto dialog = DialogFor(Offer{});
    EXPECT_EQ(dialog->windowTitle(), "New version available");
    EXPECT_EQ(dialog->lblLatestVersion->text().toStdString(), NextVersion());
    EXPECT_EQ(dialog->lblCurrentVersion->text().toStdString(), GetFileVersion());
    // The server's markup must come through as literal text; PlainText format keeps the label from
    // rendering it.
    EXPECT_EQ(dialog->lblLatestDescription->text(), "Rowing <b>faster</b>") << "server text is shown as it is";
    EXPECT_EQ(dialog->lblLatestDescription->textFormat(), Qt::PlainText);
    EXPECT_EQ(dialog->Mode(), TInstallMode::SelfUpdate);
    EXPECT_EQ(dialog->btnInstall->text(), "&Install");
    for (QPushButton* b : {dialog->btnRelease, dialog->btnHomepage, dialog->btnInstall, dialog->btnClose})
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
}

// Self-update path: the verified download is written beside the program as pelm.$$$ with mode
// 0755, and the program itself stays as it was. Only the helper is started, the host is told the
// program will restart, no error is shown and QuitRequested is emitted.
TEST_F(UpdateTest, InstallsAVerifiedUpdateAndHandsItToTheHelper) {
    const auto dialog = DialogFor(Offer{});
    bool quit = false;
    QObject::connect(dialog.get(), &TfrmUpdate::QuitRequested, [&] { quit = true; });
    Install(*dialog);
    const std::string swap = folder.file("pelm.$$$");
    EXPECT_EQ(test::FileText(swap), "#!/bin/sh\necho new\n");
    EXPECT_EQ(FileMode(swap), 0755);
    EXPECT_EQ(test::FileText(folder.file("pelm")), "#!/bin/sh\necho old\n") << "the helper replaces it, later";
    ASSERT_EQ(host.executed, std::vector<std::string>{folder.file("upswap")});
    EXPECT_TRUE(Contains(host.infos, "will now quit and restart automatically"));
    EXPECT_TRUE(host.errors.empty());
    EXPECT_TRUE(quit);
}

// A download whose name differs from the program's switches to Installer mode. It is saved beside
// the program under its own name, made executable, and that file itself is started instead of the
// helper.
TEST_F(UpdateTest, StartsAnInstallerOfAnotherNameBesideTheProgram) {
    Offer offer;
    offer.installPath = "/files/setup.run";
    const auto dialog = DialogFor(offer);
    EXPECT_EQ(dialog->Mode(), TInstallMode::Installer);
    Install(*dialog);
    EXPECT_EQ(FileMode(folder.file("setup.run")), 0755);
    EXPECT_EQ(host.executed, std::vector<std::string>{folder.file("setup.run")});
    EXPECT_TRUE(Contains(host.infos, "will now quit and start Setup"));
}

// Three ways the information fails to verify: no signature file, a damaged signature, and a
// signature from another key. Each leaves only Download mode. The file is saved with the served
// bytes and without execute bits, and nothing is started.
TEST_F(UpdateTest, OnlySavesWhatIsNotSignedByOurKey) {
    struct Case {
        const char* what;
        bool sign;
        bool tamper;
        bool otherKey;
    };
    const Case cases[] = {{"no signature file", false, false, false},
                          {"a damaged signature", true, true, false},
                          {"signed by another key", true, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.executed.clear();
        host.infos.clear();
        // A 404 route replaces any signature the previous case published, so an unsigned case
        // really finds none.
        server.Put("/pelm.txt.sig", test::LoopbackHttp::Route{404, "gone"});
        test::TestSigner other;
        // Only the check made inside DialogFor sees the other key. The real key is put back right
        // after, for the next case.
        if (c.otherKey) environment.publicKey = other.PublicKey();
        Offer offer;
        offer.sign = c.sign;
        offer.tamperSignature = c.tamper;
        const auto dialog = DialogFor(offer);
        environment.publicKey = signer.PublicKey();
        EXPECT_EQ(dialog->Mode(), TInstallMode::Download);
        EXPECT_EQ(dialog->btnInstall->text(), "&Download");
        EXPECT_NE(dialog->lblMode->text().indexOf("not signed"), -1);
        // Saved over an executable file, it still ends up not executable.
        test::PutText(saved.file("saved-download"), "old");
        std::filesystem::permissions(saved.file("saved-download"), std::filesystem::perms(0755));
        Install(*dialog);
        EXPECT_TRUE(host.executed.empty());
        EXPECT_FALSE(std::filesystem::exists(folder.file("pelm.$$$")));
        EXPECT_EQ(test::FileText(saved.file("saved-download")), "#!/bin/sh\necho new\n");
        // Masking with 0111 tests the owner, group and other execute bits together.
        EXPECT_EQ(FileMode(saved.file("saved-download")) & 0111, 0) << "never made executable";
        EXPECT_TRUE(Contains(host.infos, "New version saved as \"" + saved.file("saved-download") + "\""));
        EXPECT_TRUE(Contains(host.infos, "Saved, not verified, not started."));
    }
}

// Four downloads that differ from what was signed: one byte more, one byte fewer, same size with
// other bytes, and far larger. Each starts nothing and does not quit. Each deletes pelm.$$$,
// reports exactly one error, and leaves the dialog in Download mode with its button enabled.
TEST_F(UpdateTest, StartsNothingWhenTheDownloadIsNotWhatWasSigned) {
    struct Case {
        const char* what;
        QByteArray served;
    };
    const Case cases[] = {{"one byte more than signed", "#!/bin/sh\necho new\nX"},
                          {"one byte fewer", "#!/bin/sh\necho new"},
                          {"same size, other bytes", "#!/bin/sh\necho bad\n"},
                          {"much larger", QByteArray(100000, 'x')}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.executed.clear();
        host.errors.clear();
        Offer offer;
        offer.served = c.served;
        const auto dialog = DialogFor(offer);
        ASSERT_EQ(dialog->Mode(), TInstallMode::SelfUpdate);
        bool quit = false;
        QObject::connect(dialog.get(), &TfrmUpdate::QuitRequested, [&] { quit = true; });
        Install(*dialog);
        EXPECT_TRUE(host.executed.empty());
        EXPECT_FALSE(quit);
        EXPECT_FALSE(std::filesystem::exists(folder.file("pelm.$$$"))) << "the rejected download is deleted";
        EXPECT_EQ(host.errors.size(), 1u);
        EXPECT_EQ(dialog->Mode(), TInstallMode::Download);
        EXPECT_EQ(dialog->btnInstall->text(), "&Download");
        EXPECT_TRUE(dialog->btnInstall->isEnabled());
    }
}

// Download only: what is saved is never started, and the stated size is all that bounds
// it. The size is checked before a block is written, so the block that would pass it is
// refused and the file saved before stays as it was.
TEST_F(UpdateTest, SavesADownloadOfTheStatedSizeButNotOneByteOrOneBlockMore) {
    // 64 KiB blocks, and a stated size of three of them: 3 × 65536 = 196608. That is the number
    // the error message repeats.
    constexpr qsizetype kBlock = 64 * 1024;  // what the transfer reads at a time
    constexpr qsizetype kStated = 3 * kBlock;
    struct Case {
        const char* what;
        qsizetype served;
        bool saved;
    };
    // The exact stated size is saved. One byte more is refused when the fourth read would pass
    // 196608. A whole extra block is refused before that block is written.
    const Case cases[] = {{"the stated size", kStated, true},
                          {"one byte more", kStated + 1, false},
                          {"one block more", kStated + kBlock, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.errors.clear();
        host.infos.clear();
        // "old" is written first, so a refused download shows that the earlier file stays as it
        // was.
        test::PutText(saved.file("saved-download"), "old");
        Offer offer;
        offer.sign = false;
        offer.payload = QByteArray(kStated, 'p');
        offer.served = QByteArray(c.served, 'p');
        // Marking the last served byte makes a save that drops or changes it differ from the bytes
        // served.
        offer.served[c.served - 1] = 'e';  // the last byte is the one that gets lost
        const auto dialog = DialogFor(offer);
        ASSERT_EQ(dialog->Mode(), TInstallMode::Download);
        Install(*dialog);
        if (c.saved) {
            const std::string kept = test::FileText(saved.file("saved-download"));
            EXPECT_EQ(kept.size(), static_cast<std::size_t>(kStated));
            EXPECT_TRUE(kept == offer.served.toStdString()) << "every byte as served";
            EXPECT_TRUE(host.errors.empty());
            EXPECT_TRUE(Contains(host.infos, "New version saved as"));
        } else {
            EXPECT_EQ(test::FileText(saved.file("saved-download")), "old");
            EXPECT_EQ(host.errors, std::vector<std::string>{"The download is larger than the update information "
                                                            "says (196608 bytes); it was stopped and deleted."});
            EXPECT_TRUE(host.infos.empty());
        }
        EXPECT_TRUE(host.executed.empty());
        EXPECT_EQ(dialog->Mode(), TInstallMode::Download);
        EXPECT_TRUE(dialog->btnInstall->isEnabled());
    }
}

// Install paths with encoded dots, an encoded newline, or no file name at all. Each falls back to
// Download mode with the suggested name pelm-update. Nothing is started, and the program folder
// still holds only its two files.
TEST_F(UpdateTest, NeverLetsTheAddressPickThePath) {
    for (const char* path : {"/files/..%2F..%2Fevil", "/files/%2E%2E", "/files/a%0Ab", "/files/"}) {
        SCOPED_TRACE(path);
        suggestions.clear();
        host.executed.clear();
        Offer offer;
        offer.installPath = path;
        const auto dialog = DialogFor(offer);
        EXPECT_EQ(dialog->Mode(), TInstallMode::Download);
        Install(*dialog);
        ASSERT_EQ(suggestions.size(), 1);
        EXPECT_EQ(std::filesystem::path(suggestions[0].toStdString()).filename(), "pelm-update");
        EXPECT_TRUE(host.executed.empty());
        EXPECT_EQ(test::FolderNames(folder.path()), (std::vector<std::string>{"pelm", "upswap"}));
    }
}

// A program under /usr/bin is not replaced in place. The dialog only offers to download and refers
// to the package manager.
TEST_F(UpdateTest, DoesNotReplaceAProgramInAFolderOfTheSystem) {
    environment.programFile = "/usr/bin/pelm";
    const auto dialog = DialogFor(Offer{});
    EXPECT_EQ(dialog->Mode(), TInstallMode::Download);
    EXPECT_NE(dialog->lblMode->text().indexOf("package manager"), -1);
}

// A refused connection on a closed port and a 404 from the server both give Failed with a
// non-empty error text.
TEST_F(UpdateTest, ReportsNetworkErrorsAsErrors) {
    for (const QString& url :
         {QStringLiteral("http://127.0.0.1:%1/pelm.txt").arg(test::ClosedPort()), server.Url("/missing.txt")}) {
        const auto checker = Check(url);
        EXPECT_EQ(checker->Result(), TCheckResult::Failed) << url.toStdString();
        EXPECT_FALSE(checker->ErrorText().isEmpty());
    }
}

// With the network module path set to a missing file, the check fails and says why. The build's
// own module path is restored before the checks, and a later check finds the update again.
TEST_F(UpdateTest, WithoutItsNetworkModuleACheckFailsAndSaysWhy) {
    Publish(Offer{});
    SetUpdateNetworkModulePath(QStringLiteral("/nonexistent/pelm-network.so"));
    const auto checker = Check(server.Url("/pelm.txt"));
    SetUpdateNetworkModulePath(QStringLiteral(PELM_NETWORK_MODULE));
    EXPECT_EQ(checker->Result(), TCheckResult::Failed);
    EXPECT_EQ(checker->ErrorText(),
              QStringLiteral("The network module \"/nonexistent/pelm-network.so\" cannot be used: no such file"));
    EXPECT_EQ(Check(server.Url("/pelm.txt"))->Result(), TCheckResult::Newer) << "found again";
}

// Without the crypto library the check still reports Newer, but never with a valid signature, and
// it names the missing library. Once the name is restored, the same offer verifies again with no
// error.
TEST_F(UpdateTest, WithoutLibcryptoASignedUpdateIsNeverTakenAsVerifiedAndTheCheckSaysWhy) {
    Publish(Offer{});
    SetCryptoLibraryName("libcrypto-not-here.so.3");
    const auto checker = Check(server.Url("/pelm.txt"));
    SetCryptoLibraryName("libcrypto.so.3");
    EXPECT_EQ(checker->Result(), TCheckResult::Newer);
    EXPECT_FALSE(checker->SignatureValid());
    EXPECT_EQ(checker->VerifyError(),
              QStringLiteral("Cannot verify the signature: libcrypto-not-here.so.3 was not found"));
    const auto found = Check(server.Url("/pelm.txt"));
    EXPECT_TRUE(found->SignatureValid());
    EXPECT_TRUE(found->VerifyError().isEmpty());
}

// With a self-signed certificate nobody trusts, the check fails with an error text. After Trust,
// the same server gives Newer with a valid signature.
TEST_F(UpdateTest, ChecksOverHttpsAndRefusesAServerItCannotTrust) {
    test::TestTls tls;
    ASSERT_TRUE(tls.ok());
    test::LoopbackHttp https(&tls.server);
    Publish(Offer{}, https);
    const auto untrusted = Check(https.Url("/pelm.txt"));
    EXPECT_EQ(untrusted->Result(), TCheckResult::Failed) << "a self-signed certificate nobody trusts";
    EXPECT_FALSE(untrusted->ErrorText().isEmpty());
    tls.Trust();
    const auto trusted = Check(https.Url("/pelm.txt"));
    EXPECT_EQ(trusted->Result(), TCheckResult::Newer) << trusted->ErrorText().toStdString();
    EXPECT_TRUE(trusted->SignatureValid());
}

TEST_F(UpdateTest, StaysResponsiveWithASilentServerAndCanBeCancelled) {
    // This route holds its answer back, so the check can only end by being cancelled.
    server.Put("/pelm.txt", test::LoopbackHttp::Route{200, {}, true});
    TUpdateChecker checker(server.Url("/pelm.txt"), environment.publicKey);
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(10);
    checker.Start();
    // Ten 10 ms ticks firing while the request is pending show that the event loop keeps running.
    // Cancel then sets Cancelled at once, without waiting for the transfer.
    ASSERT_TRUE(test::PumpUntil([&] { return server.requests.size() == 1 && ticks >= 10; }));
    EXPECT_EQ(checker.Result(), TCheckResult::Running);
    checker.Cancel();
    EXPECT_EQ(checker.Result(), TCheckResult::Cancelled);
}

TEST_F(UpdateTest, ShowsReleaseNotesAsPlainTextCutAtTheLimit) {
    // The notes use CRLF, a lone CR and LF-CR breaks, followed by 70000 bytes of x. Each break
    // becomes one LF, and the text is cut at kUpdateTextLimit bytes. The two two-byte breaks
    // shrink by one each, giving the limit minus 2 characters.
    QByteArray notes = "<h1>Title</h1>\r\nline two\rline three\n\rline four\n";
    notes += QByteArray(70000, 'x');
    server.Put("/notes.txt", test::LoopbackHttp::Route{200, notes, false, true});
    const auto dialog = DialogFor(Offer{});
    QString shown;
    QString caption;
    // The hook replaces showing the window, so its text, title and 665×500 size are read without
    // opening it.
    dialog->ShowReleaseNotes = [&](TfrmReleaseNotes& window) {
        shown = window.memNotes->toPlainText();
        caption = window.windowTitle();
        EXPECT_EQ(window.size(), QSize(665, 500));
    };
    dialog->btnRelease->click();
    ASSERT_TRUE(test::PumpUntil([&] { return !dialog->Busy(); }));
    EXPECT_EQ(caption, "Release notes : PELM");
    EXPECT_TRUE(shown.startsWith("<h1>Title</h1>\nline two\nline three\nline four\nxxx"));
    EXPECT_EQ(shown.size(), static_cast<qsizetype>(kUpdateTextLimit) - 2) << "two two-byte breaks became one each";
    EXPECT_TRUE(dialog->btnRelease->isEnabled());
}

// Homepage hands the address to the desktop's opener (the recording host) and downloads
// nothing; only an http or https address is handed over at all.
TEST_F(UpdateTest, HomepageOpensOnlyAWebAddressInTheBrowser) {
    struct Case {
        const char* homepage;
        bool opener;  // the desktop has a program to show it
        bool handedOver;
        std::string error;
    };
    // Two web addresses are handed over. One address is handed over, but the host finds no program
    // to show it, which gives an error. A file address and a plain path are never handed over,
    // each with its own error.
    const Case cases[] = {
        {"https://www.vandro.nl/pelm", true, true, ""},
        {"http://example.org/", true, true, ""},
        {"https://www.vandro.nl/", false, true,
         "Unable to open \"https://www.vandro.nl/\": no program to show it was found."},
        {"file:///etc/passwd", true, false,
         "The homepage address \"file:///etc/passwd\" is not an http or https address."},
        {"/usr/bin/xterm", true, false, "The homepage address \"/usr/bin/xterm\" is not an http or https address."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.homepage);
        host.opened.clear();
        host.errors.clear();
        // Decides whether the recording host reports a program that can show the address.
        host.openAnswer = c.opener;
        Offer offer;
        offer.homepage = c.homepage;
        const auto dialog = DialogFor(offer);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        ASSERT_TRUE(dialog->btnHomepage->isEnabled());
        // Cleared after the check, so any request seen afterwards can only come from the click.
        server.requests.clear();
        QTest::mouseClick(dialog->btnHomepage, Qt::LeftButton);
        EXPECT_EQ(host.opened, c.handedOver ? std::vector<std::string>{c.homepage} : std::vector<std::string>{});
        EXPECT_EQ(host.errors, c.error.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.error});
        EXPECT_FALSE(dialog->Busy()) << "nothing is downloaded";
        // Waits 50 ms so that a late request would still be counted.
        test::Pump(50);
        EXPECT_TRUE(server.requests.isEmpty());
        EXPECT_TRUE(host.executed.empty());
    }
}

// The default address is https: without Qt's TLS backend every check would fail.
TEST(UpdateTls, TheTlsBackendIsThere) {
    EXPECT_TRUE(QSslSocket::supportsSsl()) << QSslSocket::activeBackend().toStdString();
}

// A CheckDays of 0 is never due. An empty or unreadable last date is due. Otherwise a check is due
// once CheckDays days have passed: 2026-12-08 to 2026-12-15 is 7 days and due, 2026-12-09 is only
// 6 and not. A last date after today is also due.
TEST(UpdateSettings, ChecksAtStartOnlyWhenAskedAndDue) {
    struct Case {
        int days;
        const char* last;
        bool due;
    };
    const Case cases[] = {{0, "", false},           {0, "2020-01-01", false}, {7, "", true},
                          {7, "2026-12-08", true},  {7, "2026-12-09", false}, {1, "2026-12-14", true},
                          {1, "2026-12-15", false}, {7, "2027-01-01", true},  {7, "garbage", true}};
    for (const Case& c : cases) {
        TUpdateSettings settings;
        settings.CheckDays = c.days;
        settings.LastCheck = c.last;
        EXPECT_EQ(StartupCheckDue(settings, "2026-12-15"), c.due) << c.days << " " << c.last;
    }
}

// An empty file gives the Website address and 0 days. Written settings read back equal. A negative
// CheckDays reads back as 0.
TEST(UpdateSettings, DefaultsToTheWebsiteAndKeepsWhatWasWritten) {
    IniFile empty;
    const TUpdateSettings defaults = ReadUpdateSettings(empty);
    EXPECT_EQ(defaults.Address, GetVersionInfoValue("Website"));
    EXPECT_EQ(defaults.CheckDays, 0);
    TUpdateSettings settings{"http://127.0.0.1:1/beta.txt", 3, "2026-12-01"};
    IniFile ini;
    WriteUpdateSettings(ini, settings);
    EXPECT_EQ(ReadUpdateSettings(ini), settings);
    IniFile negative;
    negative.loadFromString("[Update]\r\nCheckDays=-4\r\n");
    EXPECT_EQ(ReadUpdateSettings(negative).CheckDays, 0);
}

// ---- Help > Update of the main window ------------------------------------------------

class MainUpdateTest : public test::MainWindowTest {
protected:
    // Here the program file is plain text and only the helper is executable. The environment is
    // handed to the main window before each test.
    void SetUp() override {
        test::MainWindowTest::SetUp();
        ASSERT_TRUE(signer.ok());
        test::PutText(program.file("pelm"), "old");
        test::PutText(program.file("upswap"), "#!/bin/sh\n");
        std::filesystem::permissions(program.file("upswap"), std::filesystem::perms(0755));
        TUpdateEnvironment environment;
        environment.programFile = program.file("pelm");
        environment.helperFile = program.file("upswap");
        environment.publicKey = signer.PublicKey();
        main_->SetUpdateEnvironment(environment);
    }
    // Publishes LF-ended, signed information for the given version. The install is the 3-byte text
    // "new" with its hash; the download itself is put up only by the test that needs it.
    void Offer(const std::string& version) {
        const QByteArray text = QByteArray::fromStdString(
            "Version=" + version + "\nName=PELM\nInstall=" + server.Url("/pelm").toStdString() +
            "\nInstallSize=3\nInstallSha256=" + test::ReferenceSha256("new") + "\n");
        server.Put("/pelm.txt", text);
        server.Put("/pelm.txt.sig", signer.Sign(text));
    }
    void Point(const QString& url) { main_->SetUpdateUrl(url.toStdString()); }

    test::TempFolder program;
    test::TestSigner signer;
    test::LoopbackHttp server;
};

TEST_F(MainUpdateTest, AsksTheVendorsSiteOverHttpsByDefault) {
    EXPECT_EQ(main_->UpdateUrl(), "https://www.vandro.nl/pelm.txt");
    EXPECT_TRUE(main_->HelpUpdate->isEnabled());
}

// At the same version the user gets exactly one info message naming the program and its version,
// and no error. Help > Update is enabled again afterwards.
TEST_F(MainUpdateTest, SaysSoWhenThereIsNoUpdate) {
    Offer(GetFileVersion());
    Point(server.Url("/pelm.txt"));
    main_->HelpUpdate->trigger();
    ASSERT_EQ(messages.infos.size(), 1u);
    EXPECT_EQ(messages.infos[0], "No update available.\nYou're already running the latest version\nof " +
                                     GetFileDescription() + " (" + GetFileVersion() + ").");
    EXPECT_TRUE(messages.errors.empty());
    EXPECT_TRUE(main_->HelpUpdate->isEnabled());
}

// The hook replaces showing the dialog. It reads the version shown and the mode, which must be
// SelfUpdate for a verified offer.
TEST_F(MainUpdateTest, OpensTheDialogForANewerVersion) {
    Offer(NextVersion());
    Point(server.Url("/pelm.txt"));
    QString shownVersion;
    TInstallMode mode = TInstallMode::Download;
    main_->UpdateDialogShow = [&](TfrmUpdate& dialog) {
        shownVersion = dialog.lblLatestVersion->text();
        mode = dialog.Mode();
    };
    main_->HelpUpdate->trigger();
    EXPECT_EQ(shownVersion.toStdString(), NextVersion());
    EXPECT_EQ(mode, TInstallMode::SelfUpdate);
    EXPECT_TRUE(messages.infos.empty());
}

// A refused connection gives exactly one error. The no-update info is never shown for it.
TEST_F(MainUpdateTest, ShowsANetworkErrorAndNeverNoUpdate) {
    Point(QStringLiteral("http://127.0.0.1:%1/pelm.txt").arg(test::ClosedPort()));
    main_->HelpUpdate->trigger();
    ASSERT_EQ(messages.errors.size(), 1u);
    EXPECT_NE(messages.errors[0].find("The check for a new version failed"), std::string::npos);
    EXPECT_TRUE(messages.infos.empty());
}

// The poll clicks the progress box's button once the box is visible and the request has reached
// the server. The trigger then returns well within 20 s, before any transfer time-out. Nothing is
// shown to the user, and Help > Update is enabled again.
TEST_F(MainUpdateTest, CancelsASlowCheckFromItsProgressBox) {
    server.Put("/pelm.txt", test::LoopbackHttp::Route{200, {}, true});
    Point(server.Url("/pelm.txt"));
    bool sawBox = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = main_->findChild<QProgressDialog*>(QStringLiteral("dlgUpdateCheck"));
        // Waiting for the request makes sure the cancel hits a check that is really waiting on the
        // server.
        if (box == nullptr || !box->isVisible() || server.requests.isEmpty()) return;
        sawBox = true;
        auto* cancel = box->findChild<QPushButton*>();
        ASSERT_NE(cancel, nullptr);
        cancel->click();
    });
    poll.start(20);
    QElapsedTimer clock;
    clock.start();
    main_->HelpUpdate->trigger();
    EXPECT_TRUE(sawBox);
    EXPECT_LT(clock.elapsed(), 20000) << "ended by the cancel, not by the transfer time-out";
    EXPECT_EQ(messages.calls(), 0) << "a cancelled check says nothing";
    EXPECT_TRUE(main_->HelpUpdate->isEnabled());
}

// The hook installs from inside the dialog. Only the helper is started, and pelm.$$$ holds "new".
// The window then closes without asking the exit question, which would have answered no.
TEST_F(MainUpdateTest, EndsWithoutTheExitQuestionOnceTheVerifiedUpdateStarted) {
    Offer(NextVersion());
    server.Put("/pelm", QByteArray("new"));
    Point(server.Url("/pelm.txt"));
    messages.executeAnswer = true;
    std::vector<QString> asked;
    main_->SetExitQuestion([&](const QString& text) {
        asked.push_back(text);
        return false;
    });
    main_->UpdateDialogShow = [&](TfrmUpdate& dialog) {
        dialog.btnInstall->click();
        ASSERT_TRUE(test::PumpUntil([&] { return !dialog.Busy(); }));
    };
    main_->HelpUpdate->trigger();
    ASSERT_EQ(messages.executed, std::vector<std::string>{program.file("upswap")});
    // Closing comes through the event loop, so it is awaited for up to 5000 ms.
    ASSERT_TRUE(test::PumpUntil([&] { return main_->AppClosing; }, 5000));
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(test::FileText(program.file("pelm.$$$")), "new");
}

// With CheckDays 0 no check starts. With 7, a check runs, shows the dialog once and records today
// as LastCheck; a second call the same day starts nothing.
TEST_F(MainUpdateTest, ChecksAtStartOnlyWhenTheSettingsAskAndOffersOnlyANewerVersion) {
    Offer(NextVersion());
    Point(server.Url("/pelm.txt"));
    int shown = 0;
    main_->UpdateDialogShow = [&](TfrmUpdate&) { ++shown; };
    main_->StartupUpdateCheck();
    EXPECT_EQ(main_->RunningStartupCheck(), nullptr) << "no check at start unless the settings ask";

    main_->UpdateSettings.CheckDays = 7;
    main_->StartupUpdateCheck();
    ASSERT_TRUE(test::PumpUntil([&] { return shown == 1 && main_->RunningStartupCheck() == nullptr; }));
    EXPECT_EQ(main_->UpdateSettings.LastCheck, QDate::currentDate().toString(Qt::ISODate).toStdString());
    main_->StartupUpdateCheck();
    EXPECT_EQ(main_->RunningStartupCheck(), nullptr) << "checked today already";

    // A failed check at start says nothing; a document window keeps the offer back.
    main_->UpdateSettings.LastCheck.clear();
    // With a document window open, the startup check still runs, but its newer offer is not shown.
    // A later check against a closed port says nothing either, so shown stays 1 and no message
    // appears.
    ASSERT_NE(main_->NewTraining(main_->GetSettingsFileName()), nullptr);
    main_->StartupUpdateCheck();
    ASSERT_TRUE(test::PumpUntil([&] { return main_->RunningStartupCheck() == nullptr; }));
    Point(QStringLiteral("http://127.0.0.1:%1/pelm.txt").arg(test::ClosedPort()));
    main_->UpdateSettings.LastCheck.clear();
    main_->StartupUpdateCheck();
    ASSERT_TRUE(test::PumpUntil([&] { return main_->RunningStartupCheck() == nullptr; }));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(messages.calls(), 0);
}

// While a document window is open, Help > Update only warns. The server gets no request.
TEST_F(MainUpdateTest, RefusesWhileADocumentWindowIsOpen) {
    Offer(NextVersion());
    Point(server.Url("/pelm.txt"));
    ASSERT_NE(main_->NewTraining(main_->GetSettingsFileName()), nullptr);
    main_->HelpUpdate->trigger();
    EXPECT_EQ(messages.warnings, std::vector<std::string>{"Please close all windows before updating"});
    EXPECT_TRUE(server.requests.isEmpty());
}

// ---- What a failed or doubtful check says ----------------------------------------------

// Help > Update chosen in the open Help menu by its mnemonic, as a user types it.
void ChooseHelpUpdate(TfrmMain& main) {
    // Opens the Help menu and sends it a U press and release, so Update is chosen by its mnemonic
    // as typed.
    main.Help1->popup(QPoint(20, 20));
    ASSERT_TRUE(test::PumpUntil([&] { return main.Help1->isVisible(); }));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_U, Qt::NoModifier, QStringLiteral("u"));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_U, Qt::NoModifier, QStringLiteral("u"));
    QApplication::sendEvent(main.Help1, &press);
    QApplication::sendEvent(main.Help1, &release);
}

// With a 300 ms transfer time-out, the silent server is reported as 0.3 seconds without an answer.
// The default 30000 ms is restored before the checks.
TEST_F(MainUpdateTest, ASilentServerIsReportedAsNotAnsweringInTime) {
    server.Put("/pelm.txt", test::LoopbackHttp::Route{200, {}, true});
    Point(server.Url("/pelm.txt"));
    SetUpdateTransferTimeout(300);
    ChooseHelpUpdate(*main_);
    SetUpdateTransferTimeout(30000);
    EXPECT_EQ(messages.errors, std::vector<std::string>{"The check for a new version failed:\nThe server did not "
                                                        "answer in time: nothing came for 0.3 seconds."});
    EXPECT_TRUE(messages.infos.empty());
}

// Missing signature and information changed after signing both give Download mode. Each gets its
// own message, and the two messages differ.
TEST_F(MainUpdateTest, SaysWhetherTheInformationIsUnsignedOrDoesNotMatchItsSignature) {
    const struct {
        const char* what;
        bool withSignature;
        bool changeText;
        const char* says;
    } cases[] = {
        {"no signature on the server", false, false, "The update information is not signed: the server has no"},
        {"information changed after signing", true, true, "The update information does not match its signature"},
    };
    QString shown[2];
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.what);
        Offer(NextVersion());
        // A 404 route takes away the signature that Offer just published.
        if (!c.withSignature) server.Put("/pelm.txt.sig", test::LoopbackHttp::Route{404, "gone"});
        // Stating 4 bytes and the hash of another text makes the served information differ from
        // the text that was signed.
        if (c.changeText)
            server.Put("/pelm.txt", QByteArray::fromStdString("Version=" + NextVersion() + "\nName=PELM\nInstall=" +
                                                              server.Url("/pelm").toStdString() +
                                                              "\nInstallSize=4\nInstallSha256=" +
                                                              test::ReferenceSha256("evil") + "\n"));
        Point(server.Url("/pelm.txt"));
        main_->UpdateDialogShow = [&](TfrmUpdate& dialog) {
            EXPECT_EQ(dialog.Mode(), TInstallMode::Download);
            shown[i] = dialog.lblMode->text();
        };
        ChooseHelpUpdate(*main_);
        EXPECT_TRUE(shown[i].startsWith(QString::fromUtf8(c.says))) << shown[i].toStdString();
    }
    EXPECT_NE(shown[0], shown[1]);
}

// A failed startup check leaves LastCheck at its old date, so the next start asks again. A
// successful check that finds no update records today. Neither shows anything.
TEST_F(MainUpdateTest, AFailedCheckAtStartIsNotRecordedAsTheLastCheck) {
    main_->UpdateSettings.CheckDays = 7;
    main_->UpdateSettings.LastCheck = "2020-01-01";
    Point(QStringLiteral("http://127.0.0.1:%1/pelm.txt").arg(test::ClosedPort()));
    main_->StartupUpdateCheck();
    ASSERT_NE(main_->RunningStartupCheck(), nullptr);
    ASSERT_TRUE(test::PumpUntil([&] { return main_->RunningStartupCheck() == nullptr; }));
    EXPECT_EQ(main_->UpdateSettings.LastCheck, "2020-01-01") << "the next start asks again";

    Offer(GetFileVersion());
    Point(server.Url("/pelm.txt"));
    main_->StartupUpdateCheck();
    ASSERT_TRUE(test::PumpUntil([&] { return main_->RunningStartupCheck() == nullptr; }));
    EXPECT_EQ(main_->UpdateSettings.LastCheck, QDate::currentDate().toString(Qt::ISODate).toStdString());
    EXPECT_EQ(messages.calls(), 0);
}

// An ftp address in the settings file makes a new main window grey out Help > Update. Its tooltip
// and status tip give the reason.
TEST_F(MainUpdateTest, AnAddressItWillNotUseSaysWhyOnTheGreyedUpdate) {
    test::PutText(GetIniFileName(1), "[Update]\r\nAddress=ftp://example.org/pelm/\r\n");
    NewMain();
    EXPECT_FALSE(main_->HelpUpdate->isEnabled());
    main_->Help1->popup(QPoint(20, 20));
    ASSERT_TRUE(test::PumpUntil([&] { return main_->Help1->isVisible(); }));
    // A tooltip event at the centre of the action's place in the opened menu asks the menu for
    // that action's tooltip.
    const QPoint at = main_->Help1->actionGeometry(main_->HelpUpdate).center();
    QHelpEvent hover(QEvent::ToolTip, at, main_->Help1->mapToGlobal(at));
    QApplication::sendEvent(main_->Help1, &hover);
    const QString expected = QStringLiteral(
        "The update address \"ftp://example.org/pelm/\" of the settings file is not used: only http and https "
        "addresses are asked.");
    EXPECT_EQ(QToolTip::text(), expected);
    EXPECT_EQ(main_->HelpUpdate->statusTip(), expected);
    main_->Help1->hide();
}

}  // namespace
}  // namespace pelm
