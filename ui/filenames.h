#pragma once
// File names are bytes on Linux, and not every name is UTF-8 (a name written by an old
// program or copied from a Windows-1252 disk). Qt decodes such bytes into U+FFFD, which
// loses the name: a file found on the command line or in a dialog could then no longer
// be opened. Here a name that is UTF-8 becomes its text, and every byte that is not part
// of valid UTF-8 becomes the lone surrogate U+DC80 + byte, so that the QString always
// comes back to the exact bytes. std::string file names hold those bytes.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <string>

namespace pelm {

QString DecodeFileName(QByteArrayView bytes);
QByteArray EncodeFileName(QStringView name);

// The same for the std::string names the core reads and writes files with.
QString FileNameToQString(const std::string& name);
std::string FileNameToStd(QStringView name);

// A name as Qt's own file dialogs return it: a byte that is not UTF-8 was turned into
// U+FFFD on the way. Each folder level that does not exist is looked up among the
// entries of its folder whose decoded name reads the same; when exactly one does, its
// bytes take the place. Names that exist, and those that cannot be told apart, stay as
// they are.
QString ResolveDecodedFileName(const QString& name);

}  // namespace pelm
