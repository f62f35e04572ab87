#include "app/untInstance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <algorithm>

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

// The socket's address; false when the name does not fit.
bool SocketAddress(const QString& name, sockaddr_un& address) {
    const QByteArray path = name.toLocal8Bit();
    if (static_cast<std::size_t>(path.size()) >= sizeof(address.sun_path)) return false;
    address = {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    return true;
}

// Every byte, or false (the peer went away or the socket failed).
bool SendAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        data += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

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

// What the running copy keeps of one connection until it is answered or gone. The
// notifier and the timer are deleted later, never inside their own signals.
struct SingleInstance::Client {
    quint64 id = 0;
    int fd = -1;
    QByteArray buffer;
    QSocketNotifier* notifier = nullptr;
    QTimer* idle = nullptr;
    bool complete = false;  // its command line arrived; it waits for the answer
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
    const QByteArray path = SocketName().toLocal8Bit();
    sockaddr_un address{};
    if (!SocketAddress(SocketName(), address)) return false;
    // Only the lock holder gets here, so a socket file left by a crashed copy is stale.
    ::unlink(path.constData());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error_ = QStringLiteral("Cannot listen on \"%1\": %2").arg(SocketName(), QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // The file is made with the socket's own mode: closed to others from its first moment.
    ::fchmod(fd, S_IRUSR | S_IWUSR);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        ::chmod(path.constData(), S_IRUSR | S_IWUSR) != 0 || ::listen(fd, kMaxHandOverConnections) != 0) {
        const int err = errno;
        ::close(fd);
        error_ = QStringLiteral("Cannot listen on \"%1\": %2").arg(SocketName(), QString::fromLocal8Bit(std::strerror(err)));
        return false;
    }
    listenFd_ = fd;
    listener_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(listener_, &QSocketNotifier::activated, this, &SingleInstance::NewConnection);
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
    sockaddr_un address{};
    SocketAddress(SocketName(), address);  // its length was checked by Init
    const auto noAnswer = [this] {
        error_ = QStringLiteral("%1 is running but did not answer").arg(name_);
        DebugLog(error_.toStdString());
        return TInstanceRole::Failed;
    };
    QElapsedTimer clock;
    clock.start();
    int fd = -1;
    for (;;) {
        // Not blocking: a running copy with all its connections taken refuses at once
        // instead of holding this start.
        fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) break;
        if (fd >= 0) ::close(fd);
        fd = -1;
        // The running copy may have ended meanwhile: then this start is the first.
        if (TakeLock()) return Listen() ? TInstanceRole::First : TInstanceRole::Failed;
        if (!error_.isEmpty()) return TInstanceRole::Failed;
        if (clock.elapsed() >= waitMs) return noAnswer();
        QThread::msleep(50);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // No time-out for the answer: the running copy answers after it carried out every
    // item, which may include dialogs the user has to close.
    char reply = 0;
    bool answered = SendAll(fd, frame.constData(), static_cast<std::size_t>(frame.size()));
    if (answered) {
        ssize_t got = 0;
        do {
            got = ::recv(fd, &reply, 1, 0);
        } while (got < 0 && errno == EINTR);
        answered = got == 1;
    }
    ::close(fd);
    if (!answered) return noAnswer();
    return reply == 1 ? TInstanceRole::HandedOver : TInstanceRole::Further;
}

void SingleInstance::NewConnection() {
    while (listenFd_ >= 0) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK && listener_ != nullptr) {
                // Out of descriptors or the like: the waiting connection would wake this
                // again and again; look again a little later.
                DebugLog(std::string("Hand-over not accepted: ") + std::strerror(errno));
                listener_->setEnabled(false);
                QTimer::singleShot(200, listener_, [listener = listener_] { listener->setEnabled(true); });
            }
            return;
        }
        if (!PeerIsSameUser(fd)) {
            DebugLog("Hand-over from another user refused");
            ::close(fd);
            continue;
        }
        if (OpenConnections() >= kMaxHandOverConnections) {
            DebugLog("Hand-over refused: too many connections are open");
            ::close(fd);
            continue;
        }
        auto client = std::make_unique<Client>();
        const quint64 id = nextClient_++;
        client->id = id;
        client->fd = fd;
        client->notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(client->notifier, &QSocketNotifier::activated, this, [this, id] { ReadClient(id); });
        client->idle = new QTimer(this);
        client->idle->setSingleShot(true);
        connect(client->idle, &QTimer::timeout, this, [this, id] {
            DebugLog("Hand-over connection closed: no command line arrived in time");
            DropClient(id);
        });
        client->idle->start(idleMs_);
        clients_.push_back(std::move(client));
    }
}

SingleInstance::Client* SingleInstance::FindClient(quint64 id) {
    const auto it = std::find_if(clients_.begin(), clients_.end(),
                                 [id](const std::unique_ptr<Client>& client) { return client->id == id; });
    return it == clients_.end() ? nullptr : it->get();
}

void SingleInstance::DropClient(quint64 id) {
    const auto it = std::find_if(clients_.begin(), clients_.end(),
                                 [id](const std::unique_ptr<Client>& client) { return client->id == id; });
    if (it == clients_.end()) return;
    Client& client = **it;
    client.notifier->setEnabled(false);
    client.notifier->deleteLater();
    client.idle->stop();
    client.idle->deleteLater();
    ::close(client.fd);
    clients_.erase(it);
}

void SingleInstance::ReadClient(quint64 id) {
    Client* client = FindClient(id);
    if (client == nullptr) return;
    if (client->complete) {
        // One frame per connection: whatever comes after it, the end included, closes it.
        DropClient(id);
        return;
    }
    char block[64 * 1024];
    for (;;) {
        // Never more than one frame's worth: the decoder refuses a frame that needs more.
        const auto room = static_cast<std::size_t>(kMaxHandOverBytes - client->buffer.size());
        const ssize_t got = ::read(client->fd, block, std::min(sizeof(block), room));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        if (got <= 0) {
            // Gone (or failed) before a whole command line arrived.
            DropClient(id);
            return;
        }
        client->buffer.append(block, got);
        THandOver handOver;
        qsizetype used = 0;
        switch (DecodeHandOver(client->buffer, handOver, used)) {
        case TFrameResult::Incomplete:
            continue;
        case TFrameResult::Malformed:
            DebugLog("Malformed hand-over refused");
            DropClient(id);
            return;
        case TFrameResult::Complete:
            break;
        }
        if (used != client->buffer.size()) {
            DebugLog("Malformed hand-over refused: more than one command line");
            DropClient(id);
            return;
        }
        // The items are carried out after this returned: they may open boxes, whose event
        // loops may see the sender go away and this connection closed.
        client->buffer = QByteArray();
        client->complete = true;
        client->idle->stop();
        pending_.push_back({id, std::move(handOver)});
        SchedulePending();
        return;
    }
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
        // Looked up again: the sender may have ended while a box was open, and then
        // there is nobody to answer.
        if (Client* client = FindClient(next.client)) {
            const char reply = replyAllowsCopies_ ? 0 : 1;
            SendAll(client->fd, &reply, 1);
            // The answer is all the sender waits for; closing frees the connection's slot
            // even when the sender never closes its end.
            DropClient(next.client);
        }
    }
    running_ = false;
}

void SingleInstance::Done() {
    if (listenFd_ >= 0) {
        delete listener_;
        listener_ = nullptr;
        ::close(listenFd_);
        listenFd_ = -1;
        while (!clients_.empty()) DropClient(clients_.back()->id);
        ::unlink(SocketName().toLocal8Bit().constData());
    }
    if (lockFd_ >= 0) {
        // The lock file stays: removing it would let two starts lock different files.
        close(lockFd_);
        lockFd_ = -1;
    }
    pending_.clear();
}

}  // namespace pelm
