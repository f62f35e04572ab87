#pragma once
// What a program hands the desktop when it opens a file: the file's address, checked
// against the URI rules worked out here byte by byte, and a stand-in for the desktop's
// opener that keeps the addresses it is given.
#include <QDesktopServices>
#include <QTextBrowser>
#include <QUrl>
#include <cstdio>
#include <cstring>
#include <string>

namespace pelm::test {

// "file://", then each byte of the path that is no unreserved character or "/" as %XX.
inline std::string FileAddress(const std::string& path) {
    std::string address = "file://";
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= '0' && byte <= '9') || std::strchr("-._~/", byte) != nullptr;
        if (plain) {
            address += c;
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
            address += escaped;
        }
    }
    return address;
}

// Stands in for the desktop's opener: QDesktopServices hands a file address to the
// handler's setSource slot, which keeps the address and loads nothing.
class DesktopOpener : public QTextBrowser {
public:
    DesktopOpener() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "setSource"); }
    ~DesktopOpener() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> opened;

protected:
    void doSetSource(const QUrl& url, QTextDocument::ResourceType) override { opened << url; }
};

}  // namespace pelm::test
