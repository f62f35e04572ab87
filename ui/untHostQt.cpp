/*
 * Implements the Qt host: message boxes, waits, and the launching of addresses, files and
 * programs. Boxes take the program's description as title and go above the active modal dialog,
 * else the active window. Waits can nest. delay pushes a Wait onto loops_, installs the
 * application-wide event filter for the first wait, and removes it when the last one ends.
 * eventFilter turns Esc, spontaneous top-level close requests and Quit into cancelDelays, which
 * marks and quits every running loop. executeFile hands folders, addresses and non-executable
 * files to openDocument, and splits parameters with SplitParameters.
 */
#include "ui/untHostQt.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <climits>
#include <filesystem>

#include "core/qdVersion.h"
#include "ui/file_urls.h"
#include "ui/filenames.h"
#include "ui/untColors.h"
#include "ui/url_handler.h"

namespace pelm {

namespace {

// Messages separate their lines with CR (the stored convention); a box wants LF.
QString BoxText(const std::string& text) {
    QString s = QString::fromStdString(text);
    // "\r\n" must be replaced before lone CRs: done the other way, "a\r\nb" would become "a\n\nb",
    // an empty line too many.
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

// "http://...", "mailto:..." but not "C:\..." (a one-letter scheme is a drive).
bool HasScheme(const QString& text) {
    // The scheme needs at least two characters before the colon, so "ab:x" matches but "C:\x" does
    // not.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    return scheme.match(text).hasMatch();
}

}  // namespace

QtHost::QtHost(QObject* parent) : QObject(parent) {}

QtHost::~QtHost() {
    // Clears the global host only when it is this object, so deleting another QtHost leaves the
    // installed one in place.
    if (&Host() == this) SetHost(nullptr);
    // The filter is still installed only when a wait is running while the host is destroyed.
    if (!loops_.empty() && qApp) qApp->removeEventFilter(this);
}

QWidget* QtHost::dialogParent() const {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    return QApplication::activeWindow();
}

QString QtHost::title() const {
    const std::string description = GetFileDescription();
    return description.empty() ? QCoreApplication::applicationName()
                               : QString::fromStdString(description);
}

void QtHost::showError(const std::string& text) {
    QMessageBox::critical(dialogParent(), title(), BoxText(text));
}

void QtHost::showWarning(const std::string& text) {
    QMessageBox::warning(dialogParent(), title(), BoxText(text));
}

void QtHost::showInfo(const std::string& text) {
    QMessageBox::information(dialogParent(), title(), BoxText(text));
}

bool QtHost::confirm(const std::string& text) {
    return QMessageBox::question(dialogParent(), title(), BoxText(text),
                                 QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::Yes) == QMessageBox::Yes;
}

bool QtHost::confirmDefaultNo(const std::string& text) {
    return QMessageBox::question(dialogParent(), title(), BoxText(text),
                                 QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

void QtHost::tone(unsigned, int) { QApplication::beep(); }

void QtHost::beep() { QApplication::beep(); }

void QtHost::delay(unsigned milliseconds) {
    // A zero wait runs no loop and installs no filter, so nothing can cancel it; the flag is reset
    // for that reason.
    if (milliseconds == 0) {
        QCoreApplication::processEvents();
        lastCancelled_ = false;
        return;
    }
    QEventLoop loop;
    Wait wait{&loop, false};
    loops_.push_back(&wait);
    // Nested waits share one filter: it is installed only for the first wait on the stack.
    if (loops_.size() == 1) qApp->installEventFilter(this);

    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    // The clamp keeps a large unsigned value from turning negative in the int cast; for example,
    // 3,000,000,000 becomes INT_MAX, about 24.8 days.
    timer.start(static_cast<int>(std::min<unsigned>(milliseconds, INT_MAX)));
    loop.exec();

    // The wait is erased by its address, so the stack stays correct even if loops finish out of
    // order.
    loops_.erase(std::remove(loops_.begin(), loops_.end(), &wait), loops_.end());
    if (loops_.empty()) qApp->removeEventFilter(this);
    // Each finishing wait overwrites the flag, so after nested waits it reflects the last one to
    // return, normally the outermost.
    lastCancelled_ = wait.cancelled;
}

void QtHost::cancelDelays() {
    // Every running wait ends: an inner loop returns first, then each outer one finds
    // its own quit already requested.
    for (Wait* wait : loops_) {
        wait->cancelled = true;
        wait->loop->quit();
    }
}

bool QtHost::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) cancelDelays();
        break;
    case QEvent::Close:
        // A close request for a top-level window, from the user or the program: both
        // reach the platform window (spontaneously). Document windows and other child
        // widgets closing inside a window do not end a wait.
        if (event->spontaneous() && watched->isWindowType()) cancelDelays();
        break;
    case QEvent::Quit:
        cancelDelays();
        break;
    default:
        break;
    }
    // Returning false lets Esc and close requests still reach their receivers after cancelling the
    // waits.
    return false;  // the event goes on to its receiver
}

bool QtHost::isShiftDown() {
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
}

void QtHost::setClipboardText(const std::string& text) {
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(QString::fromStdString(text));
}

bool QtHost::openDocument(const std::string& fileName) {
    const QString name = QString::fromStdString(fileName);
    if (name.isEmpty()) return false;
    if (HasScheme(name)) {
        const QUrl url(name, QUrl::StrictMode);
        // Qt reports success once xdg-open starts, even when xdg-open then finds no
        // browser; without one the caller must be able to say so.
        const QString scheme = url.scheme().toLower();
        if ((scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !HasUrlHandler(scheme))
            return false;
        return QDesktopServices::openUrl(url);
    }
    // The name's own bytes, also those that are not UTF-8.
    std::error_code error;
    // A relative name is resolved against the current working folder. lexically_normal removes "."
    // and ".." parts without touching the file system.
    const std::filesystem::path absolute = std::filesystem::absolute(fileName, error);
    if (error) return false;
    return QDesktopServices::openUrl(FileUrlOf(absolute.lexically_normal().string()));
}

bool QtHost::executeFile(const std::string& fileName, const std::string& operation,
                         const std::string& parameters, const std::string& folder, int) {
    const QString program = QString::fromStdString(fileName);
    if (program.isEmpty()) return false;
    const QString op = QString::fromStdString(operation).toLower();
    // Any other operation, such as "print", is refused with false rather than run.
    if (!op.isEmpty() && op != QLatin1String("open") && op != QLatin1String("runas"))
        return false;
    // Looked at by its bytes: a name that is not UTF-8 is found too.
    struct stat st {};
    const bool exists = ::stat(fileName.c_str(), &st) == 0;
    const bool isFolder = exists && S_ISDIR(st.st_mode);
    const bool executable = exists && ::access(fileName.c_str(), X_OK) == 0;
    // Only without parameters is a folder, an address or an existing non-executable file opened as
    // a document. A name not found on disk goes to startDetached as a program.
    if (parameters.empty() && (HasScheme(program) || (exists && !executable) || isFolder))
        return openDocument(fileName);
    return QProcess::startDetached(program, SplitParameters(QString::fromStdString(parameters)),
                                   QString::fromStdString(folder));
}

// Traced: `a "b c" ""` gives ["a", "b c", ""]. haveItem is set by a quote, so an empty quoted pair
// still yields an empty argument, and runs of blanks yield none.
QStringList SplitParameters(const QString& parameters) {
    QStringList result;
    QString current;
    bool inQuotes = false;
    bool haveItem = false;
    for (qsizetype i = 0; i < parameters.size(); ++i) {
        const QChar c = parameters.at(i);
        if (c == QLatin1Char('"')) {
            // A doubled quote counts as a literal only inside quotes. `"x""y"` gives x"y, while a
            // bare `""` outside quotes toggles twice and gives an empty item.
            if (inQuotes && i + 1 < parameters.size() && parameters.at(i + 1) == QLatin1Char('"')) {
                current += c;
                ++i;
            } else {
                inQuotes = !inQuotes;
            }
            haveItem = true;
        } else if (c == QLatin1Char(' ') && !inQuotes) {
            if (haveItem) result << current;
            current.clear();
            haveItem = false;
        } else {
            current += c;
            haveItem = true;
        }
    }
    if (haveItem) result << current;
    return result;
}

QtHost* InstallQtHost() {
    // Parented to qApp, the host is deleted with the application, and its destructor then
    // unregisters it.
    auto* host = new QtHost(qApp);
    SetHost(host);
    InstallSysColorResolver();
    return host;
}

}  // namespace pelm
