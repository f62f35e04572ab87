#include "app/untInstance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "core/qdUtils.h"
#include "ui/filenames.h"

namespace pelm {

namespace {

constexpr char kMagic[] = "PELM-HANDOVER-1";
constexpr qsizetype kMagicSize = sizeof(kMagic) - 1;

void AppendUInt32(QByteArray& out, quint32 value) {
    for (int i = 0; i < 4; ++i) {
        out.append(static_cast<char>((value >> (8 * i)) & 0xFFu));
    }
}

void AppendText(QByteArray& out, const QString& text) {
    const QByteArray bytes = EncodeFileName(text);
    AppendUInt32(out, static_cast<quint32>(bytes.size()));
    out.append(bytes);
}

// Reads the frame front to back; every length is checked against the bytes present
// and against the limits before anything is allocated.
class FrameReader {
public:
    explicit FrameReader(const QByteArray& data) : data_(data) {}

    TFrameResult UInt32(quint32& value) {
        if (data_.size() - pos_ < 4) return TFrameResult::Incomplete;
        value = 0;
        for (int i = 0; i < 4; ++i) {
            value |= static_cast<quint32>(static_cast<unsigned char>(data_[pos_ + i])) << (8 * i);
        }
        pos_ += 4;
        return TFrameResult::Complete;
    }

    TFrameResult Text(QString& text) {
        quint32 length = 0;
        if (const TFrameResult r = UInt32(length); r != TFrameResult::Complete) return r;
        if (static_cast<qsizetype>(length) > kMaxHandOverBytes - pos_) return TFrameResult::Malformed;
        if (data_.size() - pos_ < static_cast<qsizetype>(length)) return TFrameResult::Incomplete;
        text = DecodeFileName(QByteArrayView(data_).sliced(pos_, length));
        pos_ += length;
        return TFrameResult::Complete;
    }

    qsizetype pos_ = 0;

private:
    const QByteArray& data_;
};

bool IsSafeFolder(const char* path, uid_t uid) {
    struct stat st {};
    if (lstat(path, &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == uid && (st.st_mode & 077) == 0;
}

}  // namespace

QByteArray EncodeHandOver(const THandOver& handOver) {
    QByteArray out(kMagic, kMagicSize);
    AppendText(out, handOver.folder);
    AppendUInt32(out, static_cast<quint32>(handOver.items.size()));
    for (const QString& item : handOver.items) AppendText(out, item);
    return out;
}

namespace {

TFrameResult DecodeFrame(const QByteArray& data, THandOver& handOver, qsizetype& used) {
    const qsizetype magicPart = std::min(data.size(), kMagicSize);
    if (std::memcmp(data.constData(), kMagic, static_cast<std::size_t>(magicPart)) != 0) {
        return TFrameResult::Malformed;
    }
    if (data.size() < kMagicSize) return TFrameResult::Incomplete;
    FrameReader reader(data);
    reader.pos_ = kMagicSize;
    THandOver result;
    if (const TFrameResult r = reader.Text(result.folder); r != TFrameResult::Complete) return r;
    quint32 count = 0;
    if (const TFrameResult r = reader.UInt32(count); r != TFrameResult::Complete) return r;
    if (count > kMaxHandOverItems) return TFrameResult::Malformed;
    for (quint32 i = 0; i < count; ++i) {
        QString item;
        if (const TFrameResult r = reader.Text(item); r != TFrameResult::Complete) return r;
        result.items.append(item);
    }
    handOver = std::move(result);
    used = reader.pos_;
    return TFrameResult::Complete;
}

}  // namespace

TFrameResult DecodeHandOver(const QByteArray& data, THandOver& handOver, qsizetype& used) {
    THandOver result;
    qsizetype size = 0;
    switch (DecodeFrame(data, result, size)) {
    case TFrameResult::Malformed:
        return TFrameResult::Malformed;
    case TFrameResult::Incomplete:
        // Whatever follows, the frame would be longer than a frame may be.
        return data.size() >= kMaxHandOverBytes ? TFrameResult::Malformed : TFrameResult::Incomplete;
    case TFrameResult::Complete:
        break;
    }
    if (size > kMaxHandOverBytes) return TFrameResult::Malformed;
    handOver = std::move(result);
    used = size;
    return TFrameResult::Complete;
}

QStringList ExpandCommandLineItems(const QStringList& items, const QString& folder) {
    QStringList result;
    result.reserve(items.size());
    const QDir dir(folder);
    for (const QString& item : items) {
        // Items shorter than three characters are never opened as files; expanded they
        // would become long enough to be.
        const bool relativeFile = item.size() >= 3 && !item.startsWith(u'/') && !item.startsWith(u'-');
        result.append(relativeFile ? dir.filePath(item) : item);
    }
    return result;
}

QString RuntimeFolder(QString* error) {
    const uid_t uid = getuid();
    if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg != nullptr && xdg[0] == '/') {
        if (IsSafeFolder(xdg, uid)) return QString::fromLocal8Bit(xdg);
    }
    const std::string fallback = "/tmp/pelm-" + std::to_string(uid);
    if (mkdir(fallback.c_str(), 0700) != 0 && errno != EEXIST) {
        if (error) *error = QStringLiteral("Cannot create folder \"%1\": %2")
                                .arg(QString::fromStdString(fallback), QString::fromLocal8Bit(std::strerror(errno)));
        return {};
    }
    if (!IsSafeFolder(fallback.c_str(), uid)) {
        if (error) *error = QStringLiteral("Folder \"%1\" is not a private folder of this user")
                                .arg(QString::fromStdString(fallback));
        return {};
    }
    return QString::fromStdString(fallback);
}

bool PeerIsSameUser(qintptr socketDescriptor) {
    struct ucred cred {};
    socklen_t length = sizeof(cred);
    if (getsockopt(static_cast<int>(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0) {
        return false;
    }
    return length == sizeof(cred) && cred.uid == getuid();
}

// What the running copy keeps of one connection until it is answered or gone.
struct SingleInstance::Client {
    QPointer<QLocalSocket> socket;
    QByteArray buffer;
    QTimer idle;
};

SingleInstance::SingleInstance(QString name, QString folder, QObject* parent)
    : QObject(parent), name_(std::move(name)), folder_(std::move(folder)) {}

SingleInstance::~SingleInstance() { Done(); }

QString SingleInstance::LockFileName() const {
    return QDir(folder_).filePath(QStringLiteral("pelm-%1.lock").arg(name_));
}

QString SingleInstance::SocketName() const {
    return QDir(folder_).filePath(QStringLiteral("pelm-%1.sock").arg(name_));
}

TInstanceRole SingleInstance::Init(bool multipleCopies, const QStringList& items,
                                   const QString& workingFolder, int waitMs) {
    Done();
    error_.clear();
    if (folder_.isEmpty()) folder_ = RuntimeFolder(&error_);
    if (folder_.isEmpty()) return role_ = TInstanceRole::Failed;
    if (static_cast<std::size_t>(SocketName().toLocal8Bit().size()) >= sizeof(sockaddr_un::sun_path)) {
        error_ = QStringLiteral("The socket name \"%1\" is too long").arg(SocketName());
        return role_ = TInstanceRole::Failed;
    }
    if (TakeLock()) return role_ = Listen() ? TInstanceRole::First : TInstanceRole::Failed;
    if (!error_.isEmpty()) return role_ = TInstanceRole::Failed;
    if (multipleCopies) return role_ = TInstanceRole::Further;
    return role_ = HandOver(items, workingFolder, waitMs);
}

bool SingleInstance::TakeLock() {
    const QByteArray path = LockFileName().toLocal8Bit();
    const int fd = open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        error_ = QStringLiteral("Cannot open lock file \"%1\": %2")
                     .arg(LockFileName(), QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        close(fd);
        if (err != EWOULDBLOCK) {
            error_ = QStringLiteral("Cannot lock \"%1\": %2")
                         .arg(LockFileName(), QString::fromLocal8Bit(std::strerror(err)));
        }
        return false;
    }
    lockFd_ = fd;
    return true;
}

bool SingleInstance::Listen() {
    // Only the lock holder gets here, so a socket file left by a crashed copy is stale.
    QLocalServer::removeServer(SocketName());
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::NewConnection);
    if (!server_->listen(SocketName())) {
        error_ = QStringLiteral("Cannot listen on \"%1\": %2").arg(SocketName(), server_->errorString());
        return false;
    }
    return true;
}

TInstanceRole SingleInstance::HandOver(const QStringList& items, const QString& workingFolder,
                                       int waitMs) {
    const QByteArray frame =
        EncodeHandOver({workingFolder, ExpandCommandLineItems(items, workingFolder)});
    if (frame.size() > kMaxHandOverBytes) {
        error_ = QStringLiteral("The command line is too long to hand over to the running %1 (more than %2 bytes)")
                     .arg(name_)
                     .arg(kMaxHandOverBytes);
        return TInstanceRole::Failed;
    }
    QElapsedTimer clock;
    clock.start();
    QLocalSocket socket;
    for (;;) {
        socket.connectToServer(SocketName());
        if (socket.waitForConnected(std::max(0, waitMs - static_cast<int>(clock.elapsed())))) break;
        socket.abort();
        // The running copy may have ended meanwhile: then this start is the first.
        if (TakeLock()) return Listen() ? TInstanceRole::First : TInstanceRole::Failed;
        if (!error_.isEmpty()) return TInstanceRole::Failed;
        if (clock.elapsed() >= waitMs) {
            error_ = QStringLiteral("%1 is running but did not answer").arg(name_);
            DebugLog(error_.toStdString());
            return TInstanceRole::Failed;
        }
        QThread::msleep(50);
    }
    socket.write(frame);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(-1)) break;
    }
    // No time-out here: the running copy answers after it carried out every item, which
    // may include dialogs the user has to close.
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(-1)) {
            error_ = QStringLiteral("%1 is running but did not answer").arg(name_);
            DebugLog(error_.toStdString());
            return TInstanceRole::Failed;
        }
    }
    char reply = 0;
    socket.read(&reply, 1);
    socket.disconnectFromServer();
    return reply == 1 ? TInstanceRole::HandedOver : TInstanceRole::Further;
}

void SingleInstance::NewConnection() {
    while (server_ != nullptr && server_->hasPendingConnections()) {
        QLocalSocket* socket = server_->nextPendingConnection();
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!PeerIsSameUser(socket->socketDescriptor())) {
            DebugLog("Hand-over from another user refused");
            socket->abort();
            socket->deleteLater();
            continue;
        }
        if (OpenConnections() >= kMaxHandOverConnections) {
            DebugLog("Hand-over refused: too many connections are open");
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // Qt would otherwise buffer whatever the peer sends.
        socket->setReadBufferSize(kMaxHandOverBytes);
        auto client = std::make_unique<Client>();
        client->socket = socket;
        client->idle.setSingleShot(true);
        connect(&client->idle, &QTimer::timeout, socket, [socket] {
            DebugLog("Hand-over connection closed: no command line arrived in time");
            socket->abort();
            socket->deleteLater();
        });
        client->idle.start(idleMs_);
        Client& ref = *client;
        clients_.push_back(std::move(client));
        connect(socket, &QObject::destroyed, this, [this, socket] { DropClient(socket); });
        connect(socket, &QLocalSocket::readyRead, this, [this, &ref] { ReadClient(ref); });
        if (socket->bytesAvailable() > 0) ReadClient(ref);
    }
}

void SingleInstance::DropClient(QLocalSocket* socket) {
    std::erase_if(clients_, [socket](const std::unique_ptr<Client>& client) {
        return client->socket.isNull() || client->socket.data() == socket;
    });
}

void SingleInstance::ReadClient(Client& client) {
    QLocalSocket* socket = client.socket;
    if (socket == nullptr) return;
    // Never more than one frame's worth: the decoder refuses a frame that needs more.
    client.buffer += socket->read(kMaxHandOverBytes - client.buffer.size());
    THandOver handOver;
    qsizetype used = 0;
    switch (DecodeHandOver(client.buffer, handOver, used)) {
    case TFrameResult::Incomplete:
        return;
    case TFrameResult::Malformed:
        DebugLog("Malformed hand-over refused");
        client.buffer.clear();
        socket->abort();
        socket->deleteLater();
        return;
    case TFrameResult::Complete:
        break;
    }
    // One frame per connection: further bytes are not read. The items are carried out
    // after this signal returned: they may open boxes, whose event loops may see the
    // sender go away and this socket deleted.
    client.buffer = QByteArray();
    client.idle.stop();
    disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
    pending_.push_back({QPointer<QLocalSocket>(socket), std::move(handOver)});
    SchedulePending();
}

void SingleInstance::SetHandler(Handler handler) {
    handler_ = std::move(handler);
    SchedulePending();
}

void SingleInstance::SchedulePending() {
    if (scheduled_ || pending_.empty()) return;
    scheduled_ = true;
    QMetaObject::invokeMethod(this, [this] {
        scheduled_ = false;
        RunPending();
    }, Qt::QueuedConnection);
}

void SingleInstance::RunPending() {
    // A handler that opens a dialog runs a nested event loop; hand-overs arriving then
    // wait for the running one instead of interleaving with it.
    if (!handler_ || running_) return;
    running_ = true;
    while (!pending_.empty() && handler_) {
        Pending next = std::move(pending_.front());
        pending_.erase(pending_.begin());
        handler_(next.handOver);
        // The sender may have ended while a box was open: then there is nobody to answer.
        QLocalSocket* socket = next.socket.data();
        if (socket != nullptr && socket->state() == QLocalSocket::ConnectedState) {
            const char reply = replyAllowsCopies_ ? 0 : 1;
            socket->write(&reply, 1);
            // The answer is all the sender waits for; closing frees the connection's slot
            // even when the sender never closes its end.
            socket->disconnectFromServer();
        }
    }
    running_ = false;
}

void SingleInstance::Done() {
    if (server_ != nullptr) {
        server_->close();
        clients_.clear();
        delete server_;
        server_ = nullptr;
        QLocalServer::removeServer(SocketName());
    }
    if (lockFd_ >= 0) {
        // The lock file stays: removing it would let two starts lock different files.
        close(lockFd_);
        lockFd_ = -1;
    }
    pending_.clear();
}

}  // namespace pelm
