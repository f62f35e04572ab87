/*
 * Converts file names between raw bytes and QString without loss. DecodeFileName keeps each valid
 * UTF-8 sequence as its code point and maps every other byte b to U+DC00+b; EncodeFileName
 * reverses that mapping. ResolveDecodedFileName repairs a name whose stray bytes became U+FFFD by
 * matching each such path level against the real directory entries, read with opendir and readdir
 * and checked with lstat.
 */
#include "ui/filenames.h"

#include <QFile>
#include <QStringList>

#include <dirent.h>
#include <sys/stat.h>

namespace pelm {

namespace {

// Bytes below 0x80 are always valid UTF-8, so escapes only ever lie in U+DC80..U+DCFF.
constexpr char16_t kEscapeBase = 0xDC00;

// The length of the valid UTF-8 sequence at bytes[i], or 0 when it is not one: no
// overlong forms, no encoded surrogates, nothing above U+10FFFF.
qsizetype Utf8SequenceLength(QByteArrayView bytes, qsizetype i, char32_t& codePoint) {
    const auto byte = [&](qsizetype k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char lead = byte(i);
    qsizetype length = 0;
    // min is the smallest code point each length may carry; C0 80 decodes to 0, below 0x80, and is
    // refused as overlong.
    char32_t min = 0;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    if ((lead & 0xE0) == 0xC0) {
        length = 2, codePoint = lead & 0x1F, min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, codePoint = lead & 0x0F, min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, codePoint = lead & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the bytes is invalid, so each of its bytes escapes on its
    // own.
    if (bytes.size() - i < length) return 0;
    for (qsizetype k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        codePoint = (codePoint << 6) | (byte(i + k) & 0x3F);
    }
    if (codePoint < min || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return 0;
    return length;
}

void AppendUtf8(QByteArray& out, char32_t c) {
    if (c < 0x80) {
        out.append(static_cast<char>(c));
    } else if (c < 0x800) {
        out.append(static_cast<char>(0xC0 | (c >> 6)));
        out.append(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.append(static_cast<char>(0xE0 | (c >> 12)));
        out.append(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.append(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.append(static_cast<char>(0xF0 | (c >> 18)));
        out.append(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.append(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.append(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// lstat does not follow links, so a dangling symbolic link still counts as existing.
bool Exists(const QByteArray& path) {
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0;
}

// The one entry of folder whose name Qt decodes to wanted; empty when none or several.
QByteArray FindEntryDecodedAs(const QByteArray& folder, const QString& wanted) {
    DIR* dir = ::opendir(folder.constData());
    if (dir == nullptr) return {};
    QByteArray found;
    int matches = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        // Every match is counted but only the first is kept; a second match makes the name
        // ambiguous.
        if (QFile::decodeName(name) == wanted && ++matches == 1) found = name;
    }
    ::closedir(dir);
    return matches == 1 ? found : QByteArray();
}

}  // namespace

QString DecodeFileName(QByteArrayView bytes) {
    QString out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size();) {
        char32_t codePoint = 0;
        const qsizetype length = Utf8SequenceLength(bytes, i, codePoint);
        if (length == 0) {
            // Only the lead byte escapes, and decoding resumes at the next byte, which may start a
            // valid sequence: bytes E9 41 give U+DCE9 then 'A'.
            out.append(QChar(static_cast<char16_t>(kEscapeBase + static_cast<unsigned char>(bytes[i]))));
            ++i;
            continue;
        }
        // Code points above U+FFFF take a surrogate pair, e.g. U+1F600 becomes D83D DE00.
        if (codePoint < 0x10000) {
            out.append(QChar(static_cast<char16_t>(codePoint)));
        } else {
            out.append(QChar(QChar::highSurrogate(codePoint)));
            out.append(QChar(QChar::lowSurrogate(codePoint)));
        }
        i += length;
    }
    return out;
}

QByteArray EncodeFileName(QStringView name) {
    QByteArray out;
    out.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t unit = name[i].unicode();
        // A high surrogate followed by a low one is one real character and is written as its
        // 4-byte UTF-8 form.
        if (QChar::isHighSurrogate(unit) && i + 1 < name.size() && QChar::isLowSurrogate(name[i + 1].unicode())) {
            AppendUtf8(out, QChar::surrogateToUcs4(unit, name[i + 1].unicode()));
            ++i;
        } else if (unit >= kEscapeBase + 0x80 && unit <= kEscapeBase + 0xFF) {
            out.append(static_cast<char>(unit - kEscapeBase));
        } else if (QChar::isSurrogate(unit)) {
            // Any other lone surrogate has no UTF-8 form, so it is written as U+FFFD's bytes EF BF
            // BD.
            AppendUtf8(out, QChar::ReplacementCharacter);
        } else {
            AppendUtf8(out, unit);
        }
    }
    return out;
}

QString FileNameToQString(const std::string& name) {
    return DecodeFileName(QByteArrayView(name.data(), static_cast<qsizetype>(name.size())));
}

std::string FileNameToStd(QStringView name) { return EncodeFileName(name).toStdString(); }

QString ResolveDecodedFileName(const QString& name) {
    // Nothing needs repair when the name is empty, already names an existing entry, or holds no
    // U+FFFD.
    if (name.isEmpty() || Exists(EncodeFileName(name)) || !name.contains(QChar::ReplacementCharacter)) return name;
    const QStringList parts = name.split(QLatin1Char('/'));
    QByteArray path;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0) path.append('/');
        const QByteArray part = EncodeFileName(parts[i]);
        // A level that is empty (a leading or doubled "/"), exists as encoded, or holds no U+FFFD
        // is kept as its bytes.
        if (part.isEmpty() || Exists(path + part) || !parts[i].contains(QChar::ReplacementCharacter)) {
            path.append(part);
            continue;
        }
        // path ends with the "/" just appended (or is empty for a relative name's first level).
        const QByteArray folder = path.isEmpty() ? QByteArray(".") : path.size() == 1 ? path : path.chopped(1);
        const QByteArray found = FindEntryDecodedAs(folder, parts[i]);
        // When no entry or several entries match, the level keeps its U+FFFD bytes, so that part
        // still reads as the input.
        path.append(found.isEmpty() ? part : found);
    }
    return DecodeFileName(path);
}

}  // namespace pelm
