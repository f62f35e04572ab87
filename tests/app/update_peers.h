#pragma once
// The update check's peers: a loopback HTTP server in the test's own event loop, and a
// signing key made by the openssl command for this test run only.
#include <QByteArray>
#include <QFile>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/update_verify.h"
#include "support/test_support.h"

namespace pelm::test {

// Serves fixed answers by path, one request per connection.
class LoopbackHttp : public QObject {
public:
    struct Route {
        int status = 200;
        QByteArray body;
        bool stall = false;    // accepts the request and never answers
        bool chunked = false;  // "Transfer-Encoding: chunked", 4 KiB chunks
    };

    // tls: serve https with this configuration (certificate and key), else plain http.
    explicit LoopbackHttp(const QSslConfiguration* tls = nullptr) {
        // With a configuration a QSslServer is used, which offers a connection only after its
        // handshake, so Serve reads decrypted bytes either way.
        if (tls != nullptr) {
            auto* secure = new QSslServer(this);
            secure->setSslConfiguration(*tls);
            server_ = secure;
            scheme_ = QStringLiteral("https");
        } else {
            server_ = new QTcpServer(this);
        }
        // Port 0 lets the system choose a free port, and Url reads it back through serverPort.
        server_->listen(QHostAddress::LocalHost, 0);
        connect(server_, &QTcpServer::pendingConnectionAvailable, this, [this] {
            // The loop takes every queued connection; parenting each socket to this object ties
            // its lifetime to the server.
            while (QTcpSocket* socket = server_->nextPendingConnection()) {
                socket->setParent(this);
                // readyRead can fire several times before the header is complete, so Serve gathers
                // the bytes per socket.
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Serve(socket); });
            }
        });
    }
    void Put(const QString& path, Route route) { routes_[path] = std::move(route); }
    // A body alone makes a plain 200 route; either form replaces any route already at that path.
    void Put(const QString& path, const QByteArray& body) { routes_[path] = Route{200, body}; }
    QString Url(const QString& path) const {
        return QStringLiteral("%1://127.0.0.1:%2%3").arg(scheme_).arg(server_->serverPort()).arg(path);
    }
    // Paths in the order they were asked for.
    QStringList requests;

private:
    void Serve(QTcpSocket* socket) {
        QByteArray& data = pending_[socket];
        data += socket->readAll();
        const qsizetype end = data.indexOf("\r\n\r\n");
        // Nothing is answered until the blank line ending the header arrives; any request body is
        // ignored.
        if (end < 0) return;
        // The path is the second word of the request line: "GET /pelm.txt HTTP/1.1" gives
        // "/pelm.txt", with any query kept, so routes must match it exactly.
        const QList<QByteArray> first = data.left(data.indexOf("\r\n")).split(' ');
        const QString path = first.size() > 1 ? QString::fromLatin1(first[1]) : QString();
        pending_.erase(socket);
        requests << path;
        const auto found = routes_.find(path);
        // An unknown path gets 404 with "not here"; a stalled route gets no answer and its socket
        // stays open.
        if (found == routes_.end()) {
            Answer(socket, Route{404, "not here"});
        } else if (!found->second.stall) {
            Answer(socket, found->second);
        }
    }
    static void Answer(QTcpSocket* socket, const Route& route) {
        // The reason text is " OK" for 200 and " Error" for every other status; "Connection:
        // close" keeps it to one request per connection.
        QByteArray head = "HTTP/1.1 " + QByteArray::number(route.status) + (route.status == 200 ? " OK" : " Error") +
                          "\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n";
        if (route.chunked) {
            socket->write(head + "Transfer-Encoding: chunked\r\n\r\n");
            // Each chunk size is written in hex: a 10000-byte body goes out as "1000", "1000" and
            // "710" (4096, 4096, 1808), and an empty body sends only the closing "0" chunk.
            for (qsizetype at = 0; at < route.body.size(); at += 4096) {
                const QByteArray chunk = route.body.mid(at, 4096);
                socket->write(QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n");
            }
            socket->write("0\r\n\r\n");
        } else {
            socket->write(head + "Content-Length: " + QByteArray::number(route.body.size()) + "\r\n\r\n" + route.body);
        }
        // disconnectFromHost closes only once the pending writes have gone out.
        socket->disconnectFromHost();
    }

    QTcpServer* server_ = nullptr;
    QString scheme_ = QStringLiteral("http");
    std::map<QString, Route> routes_;
    std::map<QTcpSocket*, QByteArray> pending_;
};

// A port on 127.0.0.1 where nothing listens: connections are refused.
inline quint16 ClosedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

// A self-signed certificate for 127.0.0.1 made by the openssl command, the server's
// configuration with it, and, for its lifetime, trust in it as the clients' default.
class TestTls {
public:
    TestTls() {
        int status = 0;
        CommandOutput(
            "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 "
            "-subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout '" +
                folder_.file("key.pem") + "' -out '" + folder_.file("cert.pem") + "' 2>&1",
            status);
        const QList<QSslCertificate> certificates =
            QSslCertificate::fromPath(QString::fromStdString(folder_.file("cert.pem")));
        QFile keyFile(QString::fromStdString(folder_.file("key.pem")));
        // Any failure returns early, leaving ok false and the server configuration unset.
        if (status != 0 || certificates.size() != 1 || !keyFile.open(QIODevice::ReadOnly)) return;
        const QSslKey key(&keyFile, QSsl::Ec);
        if (key.isNull()) return;
        certificate_ = certificates[0];
        // Starting from the default keeps every setting except certificate and key at the process
        // defaults.
        server = QSslConfiguration::defaultConfiguration();
        server.setLocalCertificate(certificate_);
        server.setPrivateKey(key);
        ok_ = true;
    }
    ~TestTls() { Distrust(); }
    bool ok() const { return ok_; }
    void Trust() {
        // The default is saved only once, so a second Trust does nothing; Distrust restores it and
        // forgets it, and does nothing when nothing was saved.
        if (saved_) return;
        saved_ = QSslConfiguration::defaultConfiguration();
        QSslConfiguration trusting = *saved_;
        trusting.addCaCertificate(certificate_);
        QSslConfiguration::setDefaultConfiguration(trusting);
    }
    void Distrust() {
        if (saved_) QSslConfiguration::setDefaultConfiguration(*saved_);
        saved_.reset();
    }
    QSslConfiguration server;

private:
    TempFolder folder_;
    QSslCertificate certificate_;
    std::optional<QSslConfiguration> saved_;
    bool ok_ = false;
};

// An Ed25519 key pair made by the openssl command in a folder of its own.
class TestSigner {
public:
    TestSigner() {
        int status = 0;
        CommandOutput("openssl genpkey -algorithm ed25519 -out '" + folder_.file("key.pem") + "' 2>&1", status);
        // ok needs both commands to succeed and the public key to have the expected 44 bytes; the
        // raw key is the last 32 of them.
        ok_ = status == 0;
        CommandOutput("openssl pkey -in '" + folder_.file("key.pem") + "' -pubout -outform DER -out '" +
                          folder_.file("pub.der") + "' 2>&1",
                      status);
        const std::vector<std::uint8_t> der = FileBytes(folder_.file("pub.der"));
        ok_ = ok_ && status == 0 && der.size() == 44;  // SubjectPublicKeyInfo: 12 bytes, then the key
        if (ok_) std::copy(der.end() - 32, der.end(), key_.begin());
    }
    bool ok() const { return ok_; }
    const TUpdatePublicKey& PublicKey() const { return key_; }
    // The 64-byte detached signature of text.
    QByteArray Sign(const QByteArray& text) const {
        PutText(folder_.file("msg"), std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
        // Removing the old signature first keeps a failed signing from returning the previous
        // message's signature.
        std::filesystem::remove(folder_.file("sig"));
        int status = 0;
        CommandOutput("openssl pkeyutl -sign -rawin -inkey '" + folder_.file("key.pem") + "' -in '" +
                          folder_.file("msg") + "' -out '" + folder_.file("sig") + "' 2>&1",
                      status);
        const std::vector<std::uint8_t> sig = FileBytes(folder_.file("sig"));
        return QByteArray(reinterpret_cast<const char*>(sig.data()), static_cast<qsizetype>(sig.size()));
    }

private:
    TempFolder folder_;
    TUpdatePublicKey key_{};
    bool ok_ = false;
};

// The SHA-256 of data, written by the sha256sum command (an independent source).
inline std::string ReferenceSha256(const QByteArray& data) {
    TempFolder folder;
    PutText(folder.file("data"), std::string_view(data.constData(), static_cast<std::size_t>(data.size())));
    int status = 0;
    const std::string out = CommandOutput("sha256sum '" + folder.file("data") + "'", status);
    // sha256sum prints the hash before the file name, so the first 64 characters are the hex
    // digest.
    return out.substr(0, 64);
}

}  // namespace pelm::test
