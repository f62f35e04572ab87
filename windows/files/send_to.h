#pragma once
// What the file list's "Send To" entries and its drags need without a screen: file
// addresses (file:// URLs) made from and read back into the exact bytes of a path, and the
// freedesktop link entry ("Type=Link") that stands for a Windows shortcut on the desktop.
#include <QByteArray>
#include <QList>
#include <QUrl>
#include <optional>
#include <string>
#include <vector>

#include "windows/files/file_operations.h"

namespace pelm {

// "file:///..." with every byte that is no plain URL character percent-encoded, so that a
// name that is not UTF-8 comes back whole.
QUrl FileUrlOf(const std::string& path);
// The path bytes of a local file address; nothing for any other address.
std::optional<std::string> PathOfFileUrl(const QUrl& url);
// The local paths among the addresses, in order.
std::vector<std::string> LocalPaths(const QList<QUrl>& urls);

// The text of a link entry named name that opens target.
std::string DesktopLinkText(const std::string& target, const std::string& name);
// Writes a link entry for target into folder (made when missing), named after the target
// without its extension plus ".desktop", or "(2)", "(3)", ... after that name when it is
// taken. Nothing existing is replaced and no half-written entry is left.
FileOperationResult WriteDesktopLink(const std::string& target, const std::string& folder);

// The contents of a file to go on the clipboard as text: UTF-8 as it is, any other text
// read as Windows-1252. Refused (with the reason) for what is no text or over maxBytes.
struct TextContents {
    std::string text;
    std::string error;
};
TextContents ReadTextContents(const std::string& path, std::size_t maxBytes);

}  // namespace pelm
