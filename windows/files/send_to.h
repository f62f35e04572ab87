#pragma once
// What the file list's "Send To" entries need without a screen: the freedesktop link
// entry ("Type=Link") that stands for a Windows shortcut on the desktop, and a file's
// contents as clipboard text. The file addresses of drags, drops and the clipboard are in
// ui/file_urls.h.
#include <string>

#include "ui/file_urls.h"
#include "windows/files/file_operations.h"

namespace pelm {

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
