/*
 * Builds file URLs by percent-encoding a path's raw bytes, and reads local ones back by
 * percent-decoding the fully encoded path. The bytes never pass through a QString decode, so they
 * come back unchanged. LocalPaths filters a URL list through PathOfFileUrl, dropping every address
 * it refuses.
 */
#include "ui/file_urls.h"

#include <QByteArray>

namespace pelm {

QUrl FileUrlOf(const std::string& path) {
    const QByteArray bytes = QByteArray::fromStdString(path);
    // Only unreserved characters and "/" stay literal; a space becomes %20, and a byte E9 becomes
    // %E9.
    return QUrl::fromEncoded("file://" + bytes.toPercentEncoding("/"));
}

std::optional<std::string> PathOfFileUrl(const QUrl& url) {
    if (!url.isValid() || url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) != 0) return std::nullopt;
    const QString host = url.host();
    if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0) return std::nullopt;
    // The encoded form keeps a byte that is not UTF-8 as its %XX.
    const QByteArray path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    if (path.isEmpty() || path.front() != '/') return std::nullopt;
    return path.toStdString();
}

std::vector<std::string> LocalPaths(const QList<QUrl>& urls) {
    std::vector<std::string> paths;
    for (const QUrl& url : urls) {
        if (const std::optional<std::string> path = PathOfFileUrl(url)) paths.push_back(*path);
    }
    return paths;
}

}  // namespace pelm
