#pragma once
// File addresses (file:// URLs) made from and read back into the exact bytes of a path.
// Every place that hands a file to another program (the clipboard, a drag, the desktop's
// opener, a link entry) or takes one from it (a paste, a drop) goes through these two, so
// that a name that is not UTF-8 means the same file on both sides. Qt's own
// QUrl::fromLocalFile and toLocalFile go through QString and lose such a name.
#include <QList>
#include <QUrl>
#include <optional>
#include <string>
#include <vector>

namespace pelm {

// "file:///..." with every byte that is no plain URL character percent-encoded.
QUrl FileUrlOf(const std::string& path);
// The path bytes of a local file address ("file:///..." or "file://localhost/...");
// nothing for any other address, a file on another host included.
std::optional<std::string> PathOfFileUrl(const QUrl& url);
// The local paths among the addresses, in order.
std::vector<std::string> LocalPaths(const QList<QUrl>& urls);

}  // namespace pelm
