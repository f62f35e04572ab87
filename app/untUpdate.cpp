// The dialog "New version available" and the release notes window.
#include "app/untUpdate.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/qdVersion.h"
#include "core/untHost.h"
#include "ui/untFileDialog.h"

namespace pelm {

namespace {

// Converts the UTF-8 std::string into a QString.
QString Q(const std::string& text) { return QString::fromStdString(text); }

// A parameter for the host's argument splitter: double quotes around, inner ones doubled.
std::string QuoteParameter(const std::string& text) {
    // For example, a"b becomes "a""b", with the outer quotes included.
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

}  // namespace

// ---- Release notes --------------------------------------------------------------------

TfrmReleaseNotes::TfrmReleaseNotes(const TUpdateInformation& information, const std::string& text, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("frmReleaseNotes"));
    // The title carries the new version's Name entry.
    setWindowTitle(QStringLiteral("Release notes : ") + Q(information.Value("Name")));
    resize(665, 500);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    pnlTop = new QLabel(
        Q(information.Value("Description") + "   " + information.Value("Version") + "   " + information.Value("Date")),
        this);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    pnlTop->setTextFormat(Qt::PlainText);
    pnlTop->setFixedHeight(25);
    pnlTop->setContentsMargins(6, 0, 6, 0);
    layout->addWidget(pnlTop);
    memNotes = new QPlainTextEdit(this);
    memNotes->setObjectName(QStringLiteral("memNotes"));
    memNotes->setReadOnly(true);
    memNotes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont mono(QStringLiteral("Courier New"), 10);
    mono.setStyleHint(QFont::TypeWriter);
    memNotes->setFont(mono);
    // Plain text only: nothing from the server is read as markup.
    memNotes->setPlainText(QString::fromUtf8(NormaliseLineBreaks(text)));
    layout->addWidget(memNotes);
}

// ---- The dialog -----------------------------------------------------------------------

TfrmUpdate::TfrmUpdate(const TUpdateInformation& information, bool signatureValid, TUpdateEnvironment environment,
                       QWidget* parent)
    : TfrmUpdate(information, signatureValid ? TSignatureState::Valid : TSignatureState::Missing,
                 std::move(environment), parent) {}

// Controls are built before anything else here, because ShowMode, EnableButtons and the labels
// below all use them. The install mode comes from the facts about the environment, the update
// information and the signature state.
TfrmUpdate::TfrmUpdate(const TUpdateInformation& information, TSignatureState signature,
                       TUpdateEnvironment environment, QWidget* parent)
    : QDialog(parent),
      information_(information),
      signature_(signature),
      signatureValid_(signature == TSignatureState::Valid),
      environment_(std::move(environment)) {
    setObjectName(QStringLiteral("frmUpdate"));
    setWindowTitle(QStringLiteral("New version available"));
    BuildControls();
    decision_ = DecideInstallMode(GatherInstallFacts(environment_, information_, signature_));
    lblCurrentName->setText(Q(GetFileDescription()));
    lblCurrentVersion->setText(Q(GetFileVersion()));
    lblLatestName->setText(Q(information_.Value("Name")));
    lblLatestDescription->setText(Q(information_.Value("Description")));
    lblLatestVersion->setText(Q(information_.Value("Version")));
    lblLatestDate->setText(Q(information_.Value("Date")));
    // Each button needs a newer version and its own entries: release notes and install each need
    // an address and a size, while the homepage needs only an address.
    const bool newer = IsNewerVersion(information_, GetProgramVersion());
    canRelease_ =
        newer && !information_.Value("Releasenotes").empty() && !information_.Value("ReleasenotesSize").empty();
    canHomepage_ = newer && !information_.Value("Homepage").empty();
    canInstall_ = newer && !information_.Value("Install").empty() && !information_.Value("InstallSize").empty();
    // Close stays enabled as BuildControls left it; ShowMode then sets the Install caption for the
    // decided mode.
    EnableButtons(true);
    ShowMode();
}

TfrmUpdate::~TfrmUpdate() {
    // The transfer holds the WriteBlock callback, so it goes before the file it writes into is
    // dropped.
    delete transfer_;
    transfer_ = nullptr;
    DropInstallTarget();
}

void TfrmUpdate::BuildControls() {
    auto* layout = new QVBoxLayout(this);
    const auto valueLabel = [this](const char* name) {
        auto* label = new QLabel(QStringLiteral("-"), this);
        label->setObjectName(QLatin1String(name));
        label->setTextFormat(Qt::PlainText);  // server text is never markup
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return label;
    };
    // Both groups put their values in one column: the captions take the widest one's room.
    const int captionWidth = fontMetrics().horizontalAdvance(QStringLiteral("Date (yyyy-mm-dd)")) + 8;
    const auto addRow = [this, captionWidth](QFormLayout* rows, const QString& caption, QLabel* value) {
        auto* label = new QLabel(caption, this);
        label->setMinimumWidth(captionWidth);
        rows->addRow(label, value);
    };
    auto* current = new QGroupBox(QStringLiteral("Current version"), this);
    auto* currentRows = new QFormLayout(current);
    lblCurrentName = valueLabel("lblCurrentName");
    lblCurrentVersion = valueLabel("lblCurrentVersion");
    addRow(currentRows, QStringLiteral("Name"), lblCurrentName);
    addRow(currentRows, QStringLiteral("Version"), lblCurrentVersion);
    layout->addWidget(current);

    auto* latest = new QGroupBox(QStringLiteral("Latest version"), this);
    auto* latestRows = new QFormLayout(latest);
    lblLatestName = valueLabel("lblLatestName");
    lblLatestDescription = valueLabel("lblLatestDescription");
    lblLatestVersion = valueLabel("lblLatestVersion");
    lblLatestDate = valueLabel("lblLatestDate");
    addRow(latestRows, QStringLiteral("Name"), lblLatestName);
    addRow(latestRows, QStringLiteral("Description"), lblLatestDescription);
    addRow(latestRows, QStringLiteral("Version"), lblLatestVersion);
    addRow(latestRows, QStringLiteral("Date (yyyy-mm-dd)"), lblLatestDate);
    layout->addWidget(latest);

    lblMode = new QLabel(this);
    lblMode->setObjectName(QStringLiteral("lblMode"));
    lblMode->setTextFormat(Qt::PlainText);
    lblMode->setWordWrap(true);
    layout->addWidget(lblMode);

    auto* buttons = new QHBoxLayout;
    const auto button = [this, buttons](const char* name, const QString& caption, const QString& hint) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(hint);
        b->setStatusTip(hint);
        b->setAutoDefault(false);
        b->setEnabled(false);
        // At least 90 pixels, or the caption's own width plus 8.
        b->setMinimumWidth(std::max(90, b->sizeHint().width() + 8));
        buttons->addWidget(b);
        return b;
    };
    btnRelease = button("btnRelease", QStringLiteral("&Release notes"),
                        QStringLiteral("View release notes of the latest version"));
    btnHomepage = button("btnHomepage", QStringLiteral("&Homepage"), QStringLiteral("Visit the website"));
    btnInstall = button("btnInstall", QStringLiteral("&Install"), QStringLiteral("Install the latest version"));
    buttons->addStretch(1);
    btnClose = button("btnClose", QStringLiteral("&Close"), QStringLiteral("Close this window"));
    // Only Close starts enabled; the other buttons wait for EnableButtons.
    btnClose->setEnabled(true);
    btnClose->setDefault(true);
    layout->addLayout(buttons);

    Progress = new QProgressBar(this);
    Progress->setObjectName(QStringLiteral("Progress"));
    Progress->setRange(0, 100);
    Progress->setValue(0);
    Progress->setTextVisible(false);
    layout->addWidget(Progress);
    setMinimumWidth(460);

    connect(btnRelease, &QPushButton::clicked, this, &TfrmUpdate::btnReleaseClick);
    connect(btnHomepage, &QPushButton::clicked, this, &TfrmUpdate::btnHomepageClick);
    connect(btnInstall, &QPushButton::clicked, this, &TfrmUpdate::btnInstallClick);
    // Close goes through reject and so through done below.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmUpdate::ShowMode() {
    // Self-update and installer keep the Install caption and explain the check. The download mode
    // turns the button into Download and shows the decision's reason.
    switch (decision_.mode) {
    case TInstallMode::SelfUpdate:
        btnInstall->setText(QStringLiteral("&Install"));
        btnInstall->setToolTip(QStringLiteral("Install the latest version"));
        lblMode->setText(
            QStringLiteral("The download is checked against the signed update information before "
                           "the program replaces itself and restarts."));
        break;
    case TInstallMode::Installer:
        btnInstall->setText(QStringLiteral("&Install"));
        btnInstall->setToolTip(QStringLiteral("Install the latest version"));
        lblMode->setText(
            QStringLiteral("The download is checked against the signed update information before "
                           "it is started."));
        break;
    case TInstallMode::Download:
        btnInstall->setText(QStringLiteral("&Download"));
        btnInstall->setToolTip(QStringLiteral("Download latest version"));
        lblMode->setText(Q(decision_.reason));
        break;
    }
    // The status tip follows whichever tooltip the mode set.
    btnInstall->setStatusTip(btnInstall->toolTip());
}

void TfrmUpdate::EnableButtons(bool enabled) {
    btnRelease->setEnabled(enabled && canRelease_);
    btnHomepage->setEnabled(enabled && canHomepage_);
    btnInstall->setEnabled(enabled && canInstall_);
}

void TfrmUpdate::done(int result) {
    // Closing during a transfer stops it; a half download never stays behind.
    if (transfer_ != nullptr) {
        // transfer_ is cleared and the transfer disconnected from this dialog before it is
        // deleted, so no Done or Progress slot here runs on a half-destroyed transfer; the partial
        // file goes after that.
        TUpdateTransfer* transfer = std::exchange(transfer_, nullptr);
        transfer->disconnect(this);
        delete transfer;
        DropInstallTarget();
    }
    QDialog::done(result);
}

// Release notes -------------------------------------------------------------------------

void TfrmUpdate::btnReleaseClick() {
    const std::string url = information_.Value("Releasenotes");
    if (!IsWebAddress(url)) {
        Host().showError("The release notes address \"" + url + "\" is not an http or https address.");
        return;
    }
    // The button stays disabled until ReleaseNotesEnd, and the buffer starts empty for each
    // reading.
    btnRelease->setEnabled(false);
    buffer_.clear();
    // The range is the announced size capped at kUpdateTextLimit; with no size it is 0..0.
    const auto size = information_.ReleaseNotesSize();
    // Without a usable size the bar only shows that something is going on.
    Progress->setRange(0, size ? static_cast<int>(std::min<std::uint64_t>(*size, kUpdateTextLimit)) : 0);
    // TextSink collects the received text in buffer_, which ReleaseNotesEnd then shows.
    transfer_ = new TUpdateTransfer(network_, Q(url), TextSink(buffer_), this);
    connect(transfer_, &TUpdateTransfer::Progress, this, [this](qint64 received) {
        // Only a bar with a real range moves, and never past its maximum.
        if (Progress->maximum() > 0)
            Progress->setValue(static_cast<int>(std::min<qint64>(received, Progress->maximum())));
    });
    connect(transfer_, &TUpdateTransfer::Done, this, &TfrmUpdate::ReleaseNotesEnd);
}

void TfrmUpdate::ReleaseNotesEnd() {
    // The transfer is freed with deleteLater because this slot runs from the transfer's own Done
    // signal. transfer_ is cleared first, so done() no longer sees a running transfer.
    TUpdateTransfer* transfer = std::exchange(transfer_, nullptr);
    transfer->deleteLater();
    // The bar goes back to 0..100 at 0 and the button to its first state, whether or not the
    // reading failed.
    Progress->setRange(0, 100);
    Progress->setValue(0);
    btnRelease->setEnabled(canRelease_);
    if (!transfer->ErrorText().isEmpty()) {
        Host().showError("The release notes could not be read:\n" + transfer->ErrorText().toStdString());
        return;
    }
    // ShowReleaseNotes, when set, takes the window instead of a modal exec; the window lives only
    // until this method returns.
    TfrmReleaseNotes window(information_, buffer_, this);
    if (ShowReleaseNotes)
        ShowReleaseNotes(window);
    else
        window.exec();
}

void TfrmUpdate::btnHomepageClick() {
    const std::string url = information_.Value("Homepage");
    // The address is checked first, so only http or https addresses are handed to the host.
    if (!IsWebAddress(url)) {
        Host().showError("The homepage address \"" + url + "\" is not an http or https address.");
        return;
    }
    if (!Host().openDocument(url)) Host().showError("Unable to open \"" + url + "\": no program to show it was found.");
}

// Download ------------------------------------------------------------------------------

void TfrmUpdate::btnInstallClick() {
    const std::string url = information_.Value("Install");
    if (!IsWebAddress(url)) {
        Host().showError("The download address \"" + url + "\" is not an http or https address.");
        return;
    }
    // The announced install size, if any; it sets the write limit and the bar's range below.
    const auto size = information_.InstallSize();
    const QString folder =
        QFileInfo(QFile::decodeName(QByteArray::fromStdString(environment_.programFile))).absolutePath();
    hash_.Finish();  // starts over
    // All per-download state starts over, so flags from an earlier failed try do not carry into
    // this one.
    written_ = 0;
    tooLarge_ = false;
    writeFailed_ = false;
    writeError_ = 0;
    // For a plain download the user picks the name, and QSaveFile writes to a temporary file that
    // replaces the target only on commit in SavedEnd.
    if (decision_.mode == TInstallMode::Download) {
        std::string suggested = DownloadFileName(url);
        // An address without a usable file name still gets a proposal in the home folder.
        if (suggested.empty()) suggested = "pelm-update";
        const QString proposal = QDir::home().filePath(QFile::decodeName(QByteArray::fromStdString(suggested)));
        // AskSaveName, when set, takes the place of the file dialog.
        const QString name = AskSaveName
                                 ? AskSaveName(proposal)
                                 : FileDialogs().getSaveFileName(this, QStringLiteral("Save new version"), proposal,
                                                                 QStringLiteral("All files (*)"), nullptr, {});
        // A cancelled dialog returns with nothing opened and the buttons unchanged.
        if (name.isEmpty()) return;
        target_ = name;
        saveFile_ = new QSaveFile(target_, this);
        if (!saveFile_->open(QIODevice::WriteOnly)) {
            Host().showError("Cannot create \"" + target_.toStdString() +
                             "\": " + saveFile_->errorString().toStdString());
            // Drops the QSaveFile that could not be opened.
            DropInstallTarget();
            return;
        }
        // Without an announced size the limit is kUpdateDownloadLimit.
        limit_ = size.value_or(kUpdateDownloadLimit);
    } else {
        // Self-update writes to the name SwapFileName gives for the program file; the installer
        // goes into the program's folder under the name taken from the address.
        target_ = decision_.mode == TInstallMode::SelfUpdate
                      ? QFile::decodeName(QByteArray::fromStdString(SwapFileName(environment_.programFile)))
                      : QDir(folder).filePath(QFile::decodeName(QByteArray::fromStdString(DownloadFileName(url))));
        limit_ = *size;
        // A failed open has already shown its error, and nothing has been disabled yet.
        if (!OpenInstallTarget()) return;
    }
    // Release, Homepage and Install stay disabled until DownloadEnd; Close stays usable and ends
    // the transfer through done.
    EnableButtons(false);
    // With no size the bar runs as a busy indicator.
    Progress->setRange(0, size ? static_cast<int>(*size) : 0);
    Progress->setValue(0);
    transfer_ = new TUpdateTransfer(
        network_, Q(url), [this](const QByteArray& block) { return WriteBlock(block); }, this);
    connect(transfer_, &TUpdateTransfer::Progress, this, [this](qint64 received) {
        if (Progress->maximum() > 0)
            Progress->setValue(static_cast<int>(std::min<qint64>(received, Progress->maximum())));
    });
    connect(transfer_, &TUpdateTransfer::Done, this, &TfrmUpdate::DownloadEnd);
}

bool TfrmUpdate::OpenInstallTarget() {
    const QByteArray path = QFile::encodeName(target_);
    // The old file goes first; O_EXCL|O_NOFOLLOW then makes sure we write a new file of
    // our own and never through a link someone put there.
    if (::unlink(path.constData()) != 0 && errno != ENOENT) {
        Host().showError("Cannot replace \"" + target_.toStdString() + "\": " + std::strerror(errno));
        return false;
    }
    // The file is readable and writable by its owner only; it is made executable in InstallEnd,
    // after it has been checked.
    targetFd_ = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (targetFd_ < 0) {
        Host().showError("Cannot create \"" + target_.toStdString() + "\": " + std::strerror(errno));
        return false;
    }
    return true;
}

bool TfrmUpdate::WriteBlock(const QByteArray& block) {
    const auto size = static_cast<std::uint64_t>(block.size());
    // The limit is checked before any of the block is hashed or written. With a limit of 1000, 900
    // bytes written and a 200-byte block, the total of 1100 exceeds the limit and the whole block
    // is refused.
    if (written_ + size > limit_) {
        tooLarge_ = true;
        return false;
    }
    hash_.Add(std::string_view(block.constData(), static_cast<std::size_t>(block.size())));
    if (saveFile_ != nullptr) {
        // QSaveFile gives no errno, so a short write is reported as EIO.
        if (saveFile_->write(block) != block.size()) {
            writeFailed_ = true;
            writeError_ = EIO;
        }
    } else {
        const char* bytes = block.constData();
        std::size_t left = static_cast<std::size_t>(block.size());
        // Loops over partial writes: EINTR retries, a write of 0 bytes counts as ENOSPC, and any
        // other error keeps its errno.
        while (left > 0 && !writeFailed_) {
            const ssize_t n = ::write(targetFd_, bytes, left);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                writeFailed_ = true;
                writeError_ = n < 0 ? errno : ENOSPC;
            } else {
                bytes += n;
                left -= static_cast<std::size_t>(n);
            }
        }
    }
    // The block is counted even when writing failed; writeFailed_ decides the result.
    written_ += size;
    return !writeFailed_;
}

void TfrmUpdate::DropInstallTarget() {
    // Each branch resets its handle, so a second call finds nothing to drop.
    if (saveFile_ != nullptr) {
        // cancelWriting discards the temporary file of the QSaveFile and leaves any existing
        // target as it was.
        saveFile_->cancelWriting();
        delete saveFile_;
        saveFile_ = nullptr;
    }
    // The descriptor is closed, and the unfinished file is then removed by its name.
    if (targetFd_ >= 0) {
        ::close(targetFd_);
        targetFd_ = -1;
        ::unlink(QFile::encodeName(target_).constData());
    }
}

void TfrmUpdate::FallBackToDownload(const std::string& why) {
    // The next Install click then saves the file instead of starting it.
    decision_ = {TInstallMode::Download, why};
    ShowMode();
}

void TfrmUpdate::DownloadEnd() {
    TUpdateTransfer* transfer = std::exchange(transfer_, nullptr);
    transfer->deleteLater();
    Progress->setRange(0, 100);
    Progress->setValue(0);
    btnRelease->setEnabled(canRelease_);
    btnHomepage->setEnabled(canHomepage_);
    std::string failure;
    // Only the first cause counts: a size overrun, then a write error, then the transfer's own
    // error.
    if (tooLarge_)
        failure = DownloadTooLargeText(information_.InstallSize());
    else if (writeFailed_)
        failure = "Cannot write \"" + target_.toStdString() + "\": " + std::strerror(writeError_);
    else if (!transfer->ErrorText().isEmpty())
        failure = "The download of the new version failed:\n" + transfer->ErrorText().toStdString();
    if (!failure.empty()) {
        DropInstallTarget();
        // Only a size overrun in the self-update or installer mode switches to plain download;
        // other failures keep the mode for another try.
        if (decision_.mode != TInstallMode::Download && tooLarge_)
            FallBackToDownload("The download did not match the signed update information, so nothing was started.");
        // Release and Homepage were re-enabled above; Install comes back so the user can try
        // again.
        btnInstall->setEnabled(true);
        Host().showError(failure);
        return;
    }
    if (decision_.mode == TInstallMode::Download)
        SavedEnd();
    else
        InstallEnd();
}

void TfrmUpdate::SavedEnd() {
    const auto digest = hash_.Finish();
    const auto size = information_.InstallSize();
    const auto sha = information_.InstallSha256();
    // The file counts as verified only when everything agrees: a valid signature, a public key, an
    // announced size and SHA-256, a byte count equal to that size and a digest equal to that hash.
    // The result only changes the message; the file is kept either way.
    const bool verified =
        signatureValid_ && environment_.publicKey && size && sha && written_ == *size && digest == *sha;
    // Never executable, also where it replaces a file that was (QSaveFile keeps the old
    // file's permissions): what was not verified is not made ready to run either.
    saveFile_->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                              QFileDevice::ReadOther);
    // The error text is read before the QSaveFile is deleted.
    const bool committed = saveFile_->commit();
    const QString error = saveFile_->errorString();
    delete saveFile_;
    saveFile_ = nullptr;
    btnInstall->setEnabled(true);
    if (!committed) {
        Host().showError("Cannot write \"" + target_.toStdString() + "\": " + error.toStdString());
        return;
    }
    // A saved file is always reported; only the second line says whether it was verified.
    Host().showInfo("New version saved as \"" + target_.toStdString() + "\"\n" +
                    (verified ? "It matches the signed update information. It was not started."
                              : "Saved, not verified, not started."));
}

void TfrmUpdate::InstallEnd() {
    const auto digest = hash_.Finish();
    // Size and digest both have to match what the signed information announced; a mismatch deletes
    // the file.
    if (written_ != *information_.InstallSize() || digest != *information_.InstallSha256()) {
        DropInstallTarget();
        const std::string why =
            "The download did not match the size and SHA-256 of the signed update information: it was "
            "deleted and nothing was started.";
        FallBackToDownload(why);
        btnInstall->setEnabled(true);
        Host().showError(why);
        return;
    }
    // Executable only now that it is known to be what was signed.
    const bool ready = ::fchmod(targetFd_, 0755) == 0 && ::fsync(targetFd_) == 0;
    ::close(targetFd_);
    targetFd_ = -1;
    // Whatever fchmod and fsync returned, the descriptor is already closed, so a failure only has
    // to remove the file by its name.
    if (!ready) {
        ::unlink(QFile::encodeName(target_).constData());
        btnInstall->setEnabled(true);
        Host().showError("Cannot finish \"" + target_.toStdString() + "\": " + std::strerror(errno));
        return;
    }
    const std::string product = GetProductName();
    // The folder of the written file, which is given to the host as the folder to start in.
    const std::string folder = QFile::encodeName(QFileInfo(target_).absolutePath()).toStdString();
    bool started = false;
    if (decision_.mode == TInstallMode::SelfUpdate) {
        Host().showInfo(product + " will now quit and restart automatically in a moment. Please click [OK] and wait.");
        // The helper gets the program file and, when there is one, the lock file, each quoted for
        // the host's splitter.
        std::string parameters = QuoteParameter(environment_.programFile);
        if (!environment_.lockFile.empty()) parameters += " " + QuoteParameter(environment_.lockFile);
        started = Host().executeFile(environment_.helperFile, "open", parameters, folder, 7);
    } else {
        Host().showInfo(product +
                        " will now quit and start Setup automatically in a moment. Please click [OK] and wait.");
        // The installer itself is started, without parameters.
        started = Host().executeFile(QFile::encodeName(target_).toStdString(), "open", "", folder, 1);
    }
    // A start that fails leaves the written file in place and enables Install again.
    if (!started) {
        btnInstall->setEnabled(true);
        Host().showError(
            "Cannot start \"" +
            (decision_.mode == TInstallMode::SelfUpdate ? environment_.helperFile : target_.toStdString()) + "\".");
        return;
    }
    // QuitRequested goes out before the dialog is accepted.
    emit QuitRequested();
    accept();
}

}  // namespace pelm
