#pragma once
// The update check and the dialog "New version available" (TfrmUpdate).
//
// TUpdateChecker fetches the information file (and, for a newer version, its signature)
// without blocking: the program stays responsive and the check can be cancelled.
// TfrmUpdate shows both versions and offers the release notes, the homepage and the
// download. What the download may become is decided once, in DecideInstallMode: the
// program's own file swapped in by the helper "upswap", an installer started beside the
// program, or a file saved where the user says and never started.
#include <QDialog>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "app/update_logic.h"
#include "app/update_network.h"
#include "app/update_verify.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSaveFile;

namespace pelm {

class IniFile;

// Section "Update" of the settings file.
struct TUpdateSettings {
    // The website (or the information file's own address) the check asks.
    std::string Address;
    // A check at start when the last one is at least this many days ago; 0 never.
    std::int32_t CheckDays = 0;
    std::string LastCheck;  // yyyy-mm-dd of the last check at start

    bool operator==(const TUpdateSettings&) const = default;
};

// Address defaults to the version block's website.
TUpdateSettings ReadUpdateSettings(const IniFile& ini);
void WriteUpdateSettings(IniFile& ini, const TUpdateSettings& settings);
// A start-up check is due: CheckDays > 0 and LastCheck is missing, unreadable or at least
// CheckDays before today (yyyy-mm-dd).
bool StartupCheckDue(const TUpdateSettings& settings, const std::string& today);

// Where the running program lies and whom it trusts.
struct TUpdateEnvironment {
    std::string programFile;  // the program's full file name
    std::string helperFile;   // the swap helper; empty when none was found
    std::string lockFile;     // the single-instance lock the helper waits for
    std::optional<TUpdatePublicKey> publicKey;
};

// The running program's: its own file, "upswap" beside it or in ../libexec/pelm, the
// given lock file and the key built into the program.
TUpdateEnvironment CurrentUpdateEnvironment(const std::string& lockFile);

// The facts of DecideInstallMode that the file system and the information give.
TInstallFacts GatherInstallFacts(const TUpdateEnvironment& environment, const TUpdateInformation& information,
                                 TSignatureState signature);

// One GET whose body goes block by block to a sink; the sink returns false to stop
// (a size limit). Without a network (its module missing) the transfer ends at once, from
// the event loop, with the reason as its error.
class TUpdateTransfer : public QObject {
    Q_OBJECT
public:
    using Sink = std::function<bool(const QByteArray& block)>;
    TUpdateTransfer(TLazyUpdateNetwork& network, const QString& url, Sink sink, QObject* parent = nullptr);
    ~TUpdateTransfer() override;
    void Abort();
    bool Finished() const { return finished_; }
    // Empty when the whole body arrived; else what went wrong.
    const QString& ErrorText() const { return error_; }
    bool StoppedBySink() const { return stopped_; }
    bool Cancelled() const { return cancelled_; }
    qint64 Received() const { return received_; }

signals:
    void Progress(qint64 received);
    void Done();

private:
    void ReadBlock();
    void Finish();

    std::unique_ptr<IUpdateGet> get_;
    Sink sink_;
    QString error_;
    qint64 received_ = 0;
    bool finished_ = false;
    bool stopped_ = false;
    bool cancelled_ = false;
};

// A sink that collects text up to limit bytes and stops the transfer there.
TUpdateTransfer::Sink TextSink(std::string& buffer, std::size_t limit = kUpdateTextLimit);

enum class TCheckResult { Running, NoUpdate, Newer, Failed, Cancelled };

class TUpdateChecker : public QObject {
    Q_OBJECT
public:
    TUpdateChecker(QString url, std::optional<TUpdatePublicKey> key, QObject* parent = nullptr);
    ~TUpdateChecker() override;
    void Start();
    void Cancel();
    TCheckResult Result() const { return result_; }
    const QString& ErrorText() const { return error_; }
    const TUpdateInformation& Information() const { return information_; }
    bool SignatureValid() const { return signature_ == TSignatureState::Valid; }
    TSignatureState Signature() const { return signature_; }
    // Why the signature could not be checked at all; empty when it was (valid or not) or
    // when there was none.
    const QString& VerifyError() const { return verifyError_; }

signals:
    void Finished();

private:
    void InformationArrived();
    void SignatureArrived();
    void End(TCheckResult result);

    QString url_;
    std::optional<TUpdatePublicKey> key_;
    TLazyUpdateNetwork network_;
    TUpdateTransfer* transfer_ = nullptr;
    std::string text_;
    std::string signatureText_;
    TUpdateInformation information_;
    TSignatureState signature_ = TSignatureState::Missing;
    TCheckResult result_ = TCheckResult::Running;
    QString error_;
    QString verifyError_;
};

// The release notes: 665 x 500, a 25-pixel line with description, version and date,
// the text in a fixed-pitch font as plain text.
class TfrmReleaseNotes : public QDialog {
    Q_OBJECT
public:
    TfrmReleaseNotes(const TUpdateInformation& information, const std::string& text, QWidget* parent = nullptr);
    QLabel* pnlTop = nullptr;
    QPlainTextEdit* memNotes = nullptr;
};

class TfrmUpdate : public QDialog {
    Q_OBJECT
public:
    TfrmUpdate(const TUpdateInformation& information, TSignatureState signature, TUpdateEnvironment environment,
               QWidget* parent = nullptr);
    // A signature that is not valid counts as missing.
    TfrmUpdate(const TUpdateInformation& information, bool signatureValid, TUpdateEnvironment environment,
               QWidget* parent = nullptr);
    ~TfrmUpdate() override;

    TInstallMode Mode() const { return decision_.mode; }
    const QString& TargetFile() const { return target_; }
    bool Busy() const { return transfer_ != nullptr; }

    // Seams: the save dialog of download mode (empty: cancelled) and the modal showing
    // of the release notes.
    std::function<QString(const QString& suggested)> AskSaveName;
    std::function<void(TfrmReleaseNotes& window)> ShowReleaseNotes;

    QLabel* lblCurrentName = nullptr;
    QLabel* lblCurrentVersion = nullptr;
    QLabel* lblLatestName = nullptr;
    QLabel* lblLatestDescription = nullptr;
    QLabel* lblLatestVersion = nullptr;
    QLabel* lblLatestDate = nullptr;
    QLabel* lblMode = nullptr;
    QPushButton* btnRelease = nullptr;
    QPushButton* btnHomepage = nullptr;
    QPushButton* btnInstall = nullptr;
    QPushButton* btnClose = nullptr;
    QProgressBar* Progress = nullptr;

    void btnReleaseClick();
    void btnHomepageClick();
    void btnInstallClick();

signals:
    // A verified new version was started (the helper or the installer): the program ends.
    void QuitRequested();

protected:
    void done(int result) override;

private:
    void BuildControls();
    void ShowMode();
    void EnableButtons(bool enabled);
    void ReleaseNotesEnd();
    bool OpenInstallTarget();
    bool WriteBlock(const QByteArray& block);
    void DownloadEnd();
    void InstallEnd();
    void SavedEnd();
    void DropInstallTarget();
    void FallBackToDownload(const std::string& why);

    TUpdateInformation information_;
    TSignatureState signature_;
    bool signatureValid_;
    TUpdateEnvironment environment_;
    TInstallDecision decision_;
    TLazyUpdateNetwork network_;
    TUpdateTransfer* transfer_ = nullptr;
    std::string buffer_;
    QString target_;
    int targetFd_ = -1;
    QSaveFile* saveFile_ = nullptr;
    Sha256 hash_;
    std::uint64_t limit_ = 0;
    std::uint64_t written_ = 0;
    bool tooLarge_ = false;
    bool writeFailed_ = false;
    int writeError_ = 0;
    // What the information offers, so the buttons come back as they were.
    bool canRelease_ = false;
    bool canHomepage_ = false;
    bool canInstall_ = false;
};

}  // namespace pelm
