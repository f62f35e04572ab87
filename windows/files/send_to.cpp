/*
 * Builds the freedesktop link entries and clipboard text behind the file list's "Send To".
 * WriteDesktopLink formats the entry with DesktopLinkText, writes it to a hidden temporary file
 * and only then gives it a free name. ReadTextContents checks the file's kind and size before
 * reading it, then turns the bytes into UTF-8 text.
 */
#include "windows/files/send_to.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/cp1252.h"
#include "ui/filenames.h"
#include "windows/files/file_list_logic.h"

namespace pelm {

namespace {

// The path as the user reads it, in double quotes, for error messages.
std::string Quoted(const std::string& path) { return "\"" + FileNameToQString(path).toStdString() + "\""; }

bool IsUtf8(const std::string& bytes) {
    const QByteArray raw = QByteArray::fromStdString(bytes);
    // Invalid sequences would not come back the same after the round trip through QString, so the
    // bytes differ.
    return QString::fromUtf8(raw).toUtf8() == raw;
}

// A value of a desktop entry: its escapes, and text only (a name that is not UTF-8 shows
// its bytes as Windows-1252).
std::string EntryValue(const std::string& text) {
    // Backslash, newline, tab and carriage return become escapes, and a leading blank becomes \s
    // so that it is kept.
    const std::string utf8 = IsUtf8(text) ? text : Cp1252ToUtf8(text);
    std::string value;
    for (char c : utf8) {
        switch (c) {
            case '\\': value += "\\\\"; break;
            case '\n': value += "\\n"; break;
            case '\t': value += "\\t"; break;
            case '\r': value += "\\r"; break;
            default: value += c;
        }
    }
    if (!value.empty() && value.front() == ' ') value.replace(0, 1, "\\s");
    return value;
}

std::string WithoutExtension(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    // A leading dot is a hidden name, not an extension: ".profile" stays whole, "run.vtg" gives
    // "run" and "a.b.vtg" gives "a.b".
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

}  // namespace

std::string DesktopLinkText(const std::string& target, const std::string& name) {
    return "[Desktop Entry]\nVersion=1.0\nType=Link\nName=" + EntryValue(name) + "\nComment=" + EntryValue(name) +
           "\nURL=" + FileUrlOf(target).toString(QUrl::FullyEncoded).toStdString() + "\n";
}

FileOperationResult WriteDesktopLink(const std::string& target, const std::string& folder) {
    FileOperationResult result;
    const std::string name = WithoutExtension(PathName(target));
    const std::string dir = WithTrailingSlash(folder);
    if (!QDir().mkpath(FileNameToQString(dir))) {
        result.errors.push_back("Cannot create the desktop folder " + Quoted(dir));
        return result;
    }
    // Written whole under a hidden name first; it takes its name only when complete.
    std::string temp = dir + ".pelm-link-XXXXXX";
    // mkstemp fills in the XXXXXX of temp in place and creates the file, which no other file can
    // already hold.
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        result.errors.push_back("Cannot write into " + Quoted(dir) + ": " + std::strerror(errno));
        return result;
    }
    const std::string text = DesktopLinkText(target, name);
    bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    // Each step runs even after an earlier one failed, and errno is kept before close can change
    // it.
    written = ::fchmod(fd, 0755) == 0 && written;
    written = ::fsync(fd) == 0 && written;
    const int writeError = errno;
    if (::close(fd) != 0) written = false;
    if (!written) {
        ::unlink(temp.c_str());
        result.errors.push_back("Cannot write into " + Quoted(dir) + ": " + std::strerror(writeError));
        return result;
    }
    // Tries "run.desktop", then "run(2).desktop" and so on up to 999. RENAME_NOREPLACE fails with
    // EEXIST on a taken name instead of replacing it, and any other error ends the search.
    for (int n = 1; n < 1000; ++n) {
        const std::string link = dir + name + (n == 1 ? std::string() : "(" + std::to_string(n) + ")") + ".desktop";
        if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, link.c_str(), RENAME_NOREPLACE) == 0) {
            result.done.push_back(link);
            return result;
        }
        if (errno != EEXIST) break;
    }
    // After the loop, errno holds the last rename's error, which is EEXIST when every name was
    // taken.
    const int error = errno;
    ::unlink(temp.c_str());
    result.errors.push_back("Cannot name the link in " + Quoted(dir) + ": " + std::strerror(error));
    return result;
}

TextContents ReadTextContents(const std::string& path, std::size_t maxBytes) {
    TextContents contents;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        contents.error = "Cannot read " + Quoted(path) + ": " + std::strerror(errno);
        return contents;
    }
    if (!S_ISREG(st.st_mode)) {
        contents.error = Quoted(path) + " is no file";
        return contents;
    }
    // The size is checked before anything is read. For example, a maxBytes of 10485760 reports
    // "over 10 MB".
    if (static_cast<std::uint64_t>(st.st_size) > maxBytes) {
        contents.error = Quoted(path) + " is too large for the clipboard (over " + std::to_string(maxBytes / 1048576) +
                         " MB)";
        return contents;
    }
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Catches a stream that failed without reaching its end, such as a file that could not be
    // opened.
    if (!in.good() && !in.eof()) {
        contents.error = "Cannot read " + Quoted(path);
        return contents;
    }
    // A NUL byte marks the contents as not being text.
    if (bytes.find('\0') != std::string::npos) {
        contents.error = Quoted(path) + " holds no text or picture";
        return contents;
    }
    contents.text = IsUtf8(bytes) ? bytes : Cp1252ToUtf8(bytes);
    return contents;
}

}  // namespace pelm
