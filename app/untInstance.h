#pragma once
// One running copy per user: the first start takes a lock file for its whole run and
// listens on a user-only local socket; a later start hands its command line over through
// that socket and ends, unless several copies are allowed.
//
// The lock (flock) is released by the kernel when the first copy dies, so a crashed
// copy never blocks the next start, and only the lock holder replaces the socket file.
// The command line crosses as a framed list of items, never as joined text, so a file
// name holding a line break stays one item; items are file-system bytes, so a name that
// is not UTF-8 arrives as it was given. Relative file names are expanded by the
// sender, in its own working folder, and the folder travels along for the switches that
// carry relative paths.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QSocketNotifier;

namespace pelm {

// ---- The hand-over frame -------------------------------------------------------------
//
// "PELM-HANDOVER-1", then little-endian 32-bit lengths: the sender's folder (length,
// bytes), the number of items, and each item (length, bytes). The bytes are those of
// EncodeFileName: UTF-8 where the text is, a file name's own bytes where it is not.

struct THandOver {
    QString folder;
    QStringList items;
    bool operator==(const THandOver&) const = default;
};

enum class TFrameResult { Complete, Incomplete, Malformed };

// Frames beyond these limits are refused rather than allocated. A command line is small
// (the system's own limit for all arguments together is 2 MiB); so is what one
// connection may make the running copy hold.
inline constexpr qsizetype kMaxHandOverBytes = 1024 * 1024;
inline constexpr quint32 kMaxHandOverItems = 65536;
// Connections open at once; a further one is closed at once.
inline constexpr int kMaxHandOverConnections = 8;
// A connection that has not sent a whole frame after this long is closed.
inline constexpr int kHandOverIdleMs = 10000;

QByteArray EncodeHandOver(const THandOver& handOver);
// Decodes one frame from the start of data. Complete: handOver is filled and used is the
// frame's size. Incomplete: more bytes are needed. Malformed: wrong magic, a length
// beyond the limits.
TFrameResult DecodeHandOver(const QByteArray& data, THandOver& handOver, qsizetype& used);

// The items as a second start sends them: an item that names a file by a relative path
// (three or more characters, not starting with "/" or "-") gets the folder put in front;
// switches, absolute names and shorter items stay as they are.
QStringList ExpandCommandLineItems(const QStringList& items, const QString& folder);

// ---- Where the lock and the socket live --------------------------------------------

// $XDG_RUNTIME_DIR when it is an absolute folder owned by this user and closed to
// others; otherwise /tmp/pelm-<uid>, created with mode 0700. The fallback is refused
// (empty result, error set) when it exists but is not a real folder of this user with
// mode 0700, because another user could then reach the socket.
QString RuntimeFolder(QString* error = nullptr);

// True when the peer of a connected local socket runs as this user.
bool PeerIsSameUser(qintptr socketDescriptor);

// ---- The guard --------------------------------------------------------------------

enum class TInstanceRole {
    First,       // lock held, listening for hand-overs
    Further,     // another copy runs; this one goes on (several copies allowed, or the
                 // running copy answered that it allows them)
    HandedOver,  // the running copy carried out the command line: end with exit code 0
    Failed,      // see errorString(): end with a non-zero exit code
};

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // name: the product name, part of the lock and socket names. folder: where they go
    // (RuntimeFolder() when empty).
    explicit SingleInstance(QString name, QString folder = {}, QObject* parent = nullptr);
    ~SingleInstance() override;

    // multipleCopies: this start's own setting. items: the command line without the
    // program name, workingFolder: this process's current folder. waitMs bounds the
    // wait for the running copy's socket (it may still be starting).
    TInstanceRole Init(bool multipleCopies, const QStringList& items,
                       const QString& workingFolder, int waitMs = 5000);
    // Releases the lock and removes the socket (also done by the destructor).
    void Done();

    // The first copy's reply: 1 makes the sender end, 0 lets it go on as a further copy.
    void SetAnswersMultipleCopies(bool multipleCopies) { replyAllowsCopies_ = multipleCopies; }

    // Runs for each received command line on the GUI thread, from the event loop (never
    // inside a socket's signal), before the sender gets its answer. Hand-overs received
    // before a handler is set wait for it.
    using Handler = std::function<void(const THandOver& handOver)>;
    void SetHandler(Handler handler);
    // How long a connection may stay without a whole frame (kHandOverIdleMs unless set).
    void SetIdleTimeout(int milliseconds) { idleMs_ = milliseconds; }
    // Connections that are open now, answered or not.
    int OpenConnections() const { return static_cast<int>(clients_.size()); }

    TInstanceRole Role() const { return role_; }
    const QString& errorString() const { return error_; }
    QString LockFileName() const;
    QString SocketName() const;

private:
    struct Client;
    // A received command line waiting for its handler; the connection is named by its
    // number, so one that went away meanwhile is simply not found.
    struct Pending {
        quint64 client = 0;
        THandOver handOver;
    };
    bool TakeLock();
    bool Listen();
    TInstanceRole HandOver(const QStringList& items, const QString& workingFolder, int waitMs);
    void NewConnection();
    void ReadClient(quint64 id);
    void DropClient(quint64 id);
    Client* FindClient(quint64 id);
    void SchedulePending();
    void RunPending();

    QString name_;
    QString folder_;
    QString error_;
    int lockFd_ = -1;
    int listenFd_ = -1;
    QSocketNotifier* listener_ = nullptr;
    quint64 nextClient_ = 1;
    TInstanceRole role_ = TInstanceRole::Failed;
    bool replyAllowsCopies_ = false;
    bool running_ = false;
    bool scheduled_ = false;
    int idleMs_ = kHandOverIdleMs;
    Handler handler_;
    std::vector<Pending> pending_;
    std::vector<std::unique_ptr<Client>> clients_;
};

}  // namespace pelm
