// File names as the file system's bytes: every name comes back from its QString to the
// same bytes, and a name Qt's dialogs decoded into U+FFFD is found again on disk.
#include "ui/filenames.h"

#include <QFile>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/test_support.h"

namespace pelm {
namespace {

TEST(FileNameBytes, EveryNameComesBackToItsExactBytes) {
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // The cases cover valid UTF-8 and malformed bytes: lone continuation bytes, a truncated
    // sequence, an overlong form, an encoded surrogate and a code point past U+10FFFF. Each must
    // come back byte for byte.
    const Case cases[] = {
        {"ASCII", QByteArray("/home/u/x.vtg")},
        {"UTF-8 text", QByteArray("/home/u/Roeien \xC3\xBC" "ber 2000 m.vtg")},
        {"four-byte UTF-8", QByteArray("/\xF0\x9F\x9A\xA3.vtg")},
        {"a Windows-1252 byte", QByteArray("/data/caf\xE9.vtg")},
        {"a lone continuation byte", QByteArray("/data/a\x80" "b.vtg")},
        {"a sequence cut short at the end", QByteArray("/data/x\xE2\x82")},
        {"an overlong slash", QByteArray("/data/\xC0\xAF.vtg")},
        {"an encoded surrogate", QByteArray("/data/\xED\xB2\x80.vtg")},
        {"beyond U+10FFFF", QByteArray("/data/\xF4\x90\x80\x80")},
        {"every high byte", [] {
             QByteArray all;
             // Builds bytes 0x80 to 0xFF once each, in rising order, so every lead byte is
             // followed by another lead byte rather than a continuation byte.
             for (int b = 0x80; b <= 0xFF; ++b) all.append(static_cast<char>(b));
             return all;
         }()},
    };
    for (const Case& c : cases) {
        const QString name = DecodeFileName(c.bytes);
        EXPECT_EQ(EncodeFileName(name), c.bytes) << c.name;
        // Runs the same round trip through the std::string entry points, so both paths must keep
        // the bytes.
        EXPECT_EQ(FileNameToStd(FileNameToQString(c.bytes.toStdString())), c.bytes.toStdString()) << c.name;
    }
}

TEST(FileNameBytes, UTF8NamesReadAsQtReadsThem) {
    for (const QByteArray& bytes : {QByteArray("/home/u/x.vtg"), QByteArray("/d/\xC3\xA9t\xC3\xA9.vtg"),
                                   QByteArray("/\xF0\x9F\x9A\xA3.vtg")}) {
        // For well-formed UTF-8 the decoded name must equal Qt's, so names shown in or returned
        // from Qt dialogs match.
        EXPECT_EQ(DecodeFileName(bytes), QFile::decodeName(bytes)) << bytes.constData();
    }
    // A byte that is not UTF-8 is kept, where Qt's own decoding loses it.
    EXPECT_NE(DecodeFileName("caf\xE9"), QFile::decodeName("caf\xE9"));
    // Only the invalid byte is decoded differently; the ASCII prefix still reads as plain text.
    EXPECT_EQ(DecodeFileName("caf\xE9").left(3), QStringLiteral("caf"));
}

TEST(DialogFileNames, ANameQtDecodedIntoReplacementCharactersIsFoundOnDisk) {
    test::TempFolder folder;
    const std::string root = folder.path().string();
    const std::string sub = root + "/d\xE9j\xE0";
    // The folder name itself is not UTF-8, so the lookup must resolve a directory component as
    // well as the file name.
    ASSERT_EQ(::mkdir(sub.c_str(), 0700), 0);
    const std::string file = sub + "/caf\xE9.vtg";
    std::ofstream(file) << "x";
    // Two names that Qt shows alike cannot be told apart.
    std::ofstream(root + "/a\xE9.vtg") << "x";
    std::ofstream(root + "/a\xE8.vtg") << "x";

    struct Case {
        const char* name;
        QString asQtGivesIt;
        QByteArray expected;
    };
    const QByteArray rootBytes = QByteArray::fromStdString(root);
    // The first three cases resolve to the real bytes on disk. When two files match or none does,
    // the expected value is just Qt's string re-encoded, meaning the name is returned unchanged.
    const Case cases[] = {
        {"folder and file not UTF-8", QFile::decodeName(QByteArray::fromStdString(file)), QByteArray::fromStdString(file)},
        {"a name that exists as it is", QFile::decodeName(rootBytes), rootBytes},
        {"a new name in such a folder (save dialog)",
         QFile::decodeName(QByteArray::fromStdString(sub + "/new.vtg")), QByteArray::fromStdString(sub + "/new.vtg")},
        {"two candidates: left as it was", QFile::decodeName(rootBytes + "/a\xE9.vtg"),
         EncodeFileName(QFile::decodeName(rootBytes + "/a\xE9.vtg"))},
        {"nothing there", QFile::decodeName(rootBytes + "/gone\xE9.vtg"),
         EncodeFileName(QFile::decodeName(rootBytes + "/gone\xE9.vtg"))},
    };
    for (const Case& c : cases) {
        // The resolved name is compared after encoding, because the bytes passed to the file
        // system are what must match.
        EXPECT_EQ(EncodeFileName(ResolveDecodedFileName(c.asQtGivesIt)), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace pelm
