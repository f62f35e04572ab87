// The update check's settings, the program's place, one transfer and the check itself.
#include "app/untUpdate.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "core/qdUtils.h"
#include "core/qdVersion.h"
#include "platform/inifile.h"

namespace pelm {

namespace {

constexpr const char* kSection = "Update";

QString Q(const std::string& text) { return QString::fromStdString(text); }

// A folder passes only when stat succeeds, it is a directory, its owner is the effective user and
// access() grants write permission. A folder someone else owns fails even when its group or other
// bits allow writing.
bool OwnedWritableFolder(const QString& folder) {
    struct stat st {};
    const QByteArray path = QFile::encodeName(folder);
    return ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           ::access(path.constData(), W_OK) == 0;
}

}  // namespace

// ---- Settings ---------------------------------------------------------------------

TUpdateSettings ReadUpdateSettings(const IniFile& ini) {
    TUpdateSettings settings;
    settings.Address = ini.readString(kSection, "Address", GetVersionInfoValue("Website"));
    // A negative CheckDays in the file is clamped to 0, which StartupCheckDue reads as never
    // checking.
    settings.CheckDays = std::max(0, ini.readInteger(kSection, "CheckDays", 0));
    settings.LastCheck = ini.readString(kSection, "LastCheck", "");
    return settings;
}

void WriteUpdateSettings(IniFile& ini, const TUpdateSettings& settings) {
    ini.writeString(kSection, "Address", settings.Address);
    ini.writeInteger(kSection, "CheckDays", settings.CheckDays);
    ini.writeString(kSection, "LastCheck", settings.LastCheck);
}

bool StartupCheckDue(const TUpdateSettings& settings, const std::string& today) {
    if (settings.CheckDays <= 0) return false;
    const QDate now = QDate::fromString(Q(today), Qt::ISODate);
    const QDate last = QDate::fromString(Q(settings.LastCheck), Qt::ISODate);
    // An unreadable date on either side, or a last check later than today, makes the check due
    // rather than skipping it.
    if (!now.isValid() || !last.isValid() || last > now) return true;
    // daysTo counts whole calendar days. With CheckDays 7, a last check seven days ago gives 7 >=
    // 7 and is due; one six days ago is not.
    return last.daysTo(now) >= settings.CheckDays;
}

// ---- Where the program lies ----------------------------------------------------------

TUpdateEnvironment CurrentUpdateEnvironment(const std::string& lockFile) {
    TUpdateEnvironment environment;
    const QString program = QCoreApplication::applicationFilePath();
    environment.programFile = QFile::encodeName(program).toStdString();
    const QDir folder = QFileInfo(program).absoluteDir();
    // The folder beside the program is tried first, then ../libexec/pelm relative to it. The first
    // candidate that is an executable file wins.
    for (const QString& candidate :
         {folder.filePath(QStringLiteral("upswap")), folder.filePath(QStringLiteral("../libexec/pelm/upswap"))}) {
        const QFileInfo info(candidate);
        if (info.isFile() && info.isExecutable()) {
            environment.helperFile = QFile::encodeName(info.absoluteFilePath()).toStdString();
            break;
        }
    }
    environment.lockFile = lockFile;
    environment.publicKey = BuiltInUpdateKey();
    return environment;
}

TInstallFacts GatherInstallFacts(const TUpdateEnvironment& environment, const TUpdateInformation& information,
                                 TSignatureState signature) {
    TInstallFacts facts;
    const QFileInfo program(QFile::decodeName(QByteArray::fromStdString(environment.programFile)));
    const QString folder = program.absolutePath();
    // canonicalFilePath resolves symbolic links and is empty when the folder cannot be resolved.
    // Testing both the given path and the resolved one makes a link into a system folder count as
    // a system folder.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    // A signature reported valid counts only when a key is present. Otherwise it becomes
    // Unchecked, so DecideInstallMode gives the could-not-be-checked reason.
    facts.signatureValid = signature == TSignatureState::Valid && environment.publicKey.has_value();
    facts.signature = signature == TSignatureState::Valid && !facts.signatureValid ? TSignatureState::Unchecked
                                                                                    : signature;
    facts.sizeValid = information.InstallSize().has_value();
    facts.sha256Valid = information.InstallSha256().has_value();
    const QFileInfo helper(QFile::decodeName(QByteArray::fromStdString(environment.helperFile)));
    // The helper is tested here rather than taken from the environment, so an empty name, or a
    // name that is not an executable file, gives helperAvailable false.
    facts.helperAvailable = !environment.helperFile.empty() && helper.isFile() && helper.isExecutable();
    facts.systemFolder = IsSystemFolder(QFile::encodeName(folder).toStdString()) ||
                         (!canonical.isEmpty() && IsSystemFolder(QFile::encodeName(canonical).toStdString()));
    struct stat st {};
    // Both the program file itself and its folder must belong to the effective user before the
    // folder counts as writable.
    const bool programOwned = ::stat(environment.programFile.c_str(), &st) == 0 && st.st_uid == ::geteuid();
    facts.folderWritable = programOwned && OwnedWritableFolder(folder);
    facts.fileName = DownloadFileName(information.Value("Install"));
    facts.programName = QFile::encodeName(program.fileName()).toStdString();
    return facts;
}

// ---- One transfer -----------------------------------------------------------------------

TUpdateTransfer::TUpdateTransfer(TLazyUpdateNetwork& network, const QString& url, Sink sink, QObject* parent)
    : QObject(parent), sink_(std::move(sink)) {
    IUpdateNetwork* backend = network.Get(&error_);
    if (backend == nullptr) {
        if (error_.isEmpty()) error_ = QStringLiteral("No network");
        // Done never comes from inside the constructor: its receivers are not connected yet.
        QMetaObject::invokeMethod(this, [this] {
            // Abort may already have ended the transfer and emitted Done before this queued call
            // runs; the flag keeps Done from coming twice.
            if (finished_) return;
            finished_ = true;
            emit Done();
        }, Qt::QueuedConnection);
        return;
    }
    get_ = backend->Get(url, Q(GetProductName() + "/" + GetFileVersion()), [this] { ReadBlock(); }, [this] { Finish(); });
}

TUpdateTransfer::~TUpdateTransfer() = default;

void TUpdateTransfer::Abort() {
    if (finished_) return;
    cancelled_ = true;
    if (get_) {
        get_->Abort();  // its end runs Finish
        return;
    }
    // Without a request (no network), nothing else would emit Done, so the transfer ends here at
    // once. The queued call from the constructor then finds finished_ set.
    finished_ = true;
    emit Done();
}

void TUpdateTransfer::ReadBlock() {
    while (get_ && !stopped_ && !cancelled_ && get_->BytesAvailable() > 0) {
        const QByteArray block = get_->Read(64 * 1024);
        received_ += block.size();
        // The refused block is already counted in received_, but no Progress is emitted for it.
        // Aborting ends the request, and Finish then sees stopped_ and takes no error.
        if (!sink_(block)) {
            stopped_ = true;
            get_->Abort();
            return;
        }
        emit Progress(received_);
    }
}

void TUpdateTransfer::Finish() {
    if (finished_ || !get_) return;
    if (!stopped_ && !cancelled_) ReadBlock();
    if (finished_) return;
    // After a stop by the sink or a cancel, the error stays empty; callers tell these cases apart
    // through StoppedBySink and Cancelled.
    if (!stopped_ && !cancelled_) error_ = get_->ErrorText();
    finished_ = true;
    // Safe inside the transfer's own signal: the module deletes its reply later.
    get_.reset();
    emit Done();
}

TUpdateTransfer::Sink TextSink(std::string& buffer, std::size_t limit) {
    // The lambda holds a reference to buffer, so the buffer must live at least as long as the
    // transfer that uses this sink.
    return [&buffer, limit](const QByteArray& block) {
        return AppendLimited(buffer, std::string_view(block.constData(), static_cast<std::size_t>(block.size())),
                             limit);
    };
}

// ---- The check ---------------------------------------------------------------------------

TUpdateChecker::TUpdateChecker(QString url, std::optional<TUpdatePublicKey> key, QObject* parent)
    : QObject(parent), url_(std::move(url)), key_(key) {}

TUpdateChecker::~TUpdateChecker() { delete transfer_; }

void TUpdateChecker::Start() {
    // An address that is not http or https fails at once, so Finished is emitted inside Start:
    // connect to it before calling Start.
    if (!IsWebAddress(url_.toStdString())) {
        error_ = QStringLiteral("The update address \"%1\" is not an http or https address.").arg(url_);
        End(TCheckResult::Failed);
        return;
    }
    text_.clear();
    transfer_ = new TUpdateTransfer(network_, url_, TextSink(text_), this);
    connect(transfer_, &TUpdateTransfer::Done, this, &TUpdateChecker::InformationArrived);
}

void TUpdateChecker::Cancel() {
    if (result_ != TCheckResult::Running) return;
    // Abort may end the check itself through Done. If it did not, the check ends below as
    // Cancelled, and End ignores the result of any later Done.
    if (transfer_ != nullptr) transfer_->Abort();  // its Done ends the check
    if (result_ == TCheckResult::Running) End(TCheckResult::Cancelled);
}

void TUpdateChecker::InformationArrived() {
    // transfer_ is cleared first, so a Cancel from a Finished receiver finds nothing to abort.
    // deleteLater is used because this runs inside the transfer's own Done.
    TUpdateTransfer* transfer = std::exchange(transfer_, nullptr);
    transfer->deleteLater();
    if (transfer->Cancelled()) return End(TCheckResult::Cancelled);
    if (!transfer->ErrorText().isEmpty()) {
        error_ = transfer->ErrorText();
        return End(TCheckResult::Failed);
    }
    information_ = TUpdateInformation(text_);
    // An equal or older version ends the check before any signature is fetched.
    if (!IsNewerVersion(information_, GetProgramVersion())) return End(TCheckResult::NoUpdate);
    // Without a key, the signature is not fetched at all and counts as Unchecked.
    if (!key_) {
        signature_ = TSignatureState::Unchecked;
        return End(TCheckResult::Newer);
    }
    signatureText_.clear();
    // The signature lies beside the information file, at its address with ".sig" appended.
    transfer_ = new TUpdateTransfer(network_, url_ + QStringLiteral(".sig"),
                                    TextSink(signatureText_, kUpdateSignatureLimit), this);
    connect(transfer_, &TUpdateTransfer::Done, this, &TUpdateChecker::SignatureArrived);
}

void TUpdateChecker::SignatureArrived() {
    TUpdateTransfer* transfer = std::exchange(transfer_, nullptr);
    transfer->deleteLater();
    if (transfer->Cancelled()) return End(TCheckResult::Cancelled);
    // A missing or unreadable signature is no error: the update is then only saved.
    if (!transfer->ErrorText().isEmpty()) {
        signature_ = TSignatureState::Missing;
    } else if (transfer->StoppedBySink()) {
        signature_ = TSignatureState::Mismatch;  // far too long for a signature
    } else {
        const auto signature = ParseSignature(signatureText_);
        std::string why;
        // A signature that does not parse counts as a mismatch. Verification covers the
        // information text exactly as received, before any line-break normalising.
        const bool valid = signature && VerifyEd25519(*key_, text_, *signature, &why);
        signature_ = valid ? TSignatureState::Valid : TSignatureState::Mismatch;
        // A reason from VerifyEd25519 means the check could not run, and that outweighs the valid
        // or mismatch result just set.
        if (!why.empty()) {
            // Never taken as valid: the update is then only saved.
            signature_ = TSignatureState::Unchecked;
            verifyError_ = QString::fromStdString(why);
            DebugLog(why);
        }
    }
    End(TCheckResult::Newer);
}

void TUpdateChecker::End(TCheckResult result) {
    // Only the first End counts, so a late Done after Cancel cannot change the result, and
    // Finished is emitted once.
    if (result_ != TCheckResult::Running) return;
    result_ = result;
    emit Finished();
}

}  // namespace pelm
