#pragma once
// The Qt side of the core's host seam: message boxes, waits that keep the program
// responsive, the keyboard state, beeps, the clipboard and the desktop.
#include <QObject>
#include <QPointer>
#include <QString>
#include <string>
#include <vector>

#include "core/untHost.h"

class QEventLoop;
class QWidget;

namespace pelm {

class QtHost : public QObject, public IHost {
    Q_OBJECT
public:
    explicit QtHost(QObject* parent = nullptr);
    ~QtHost() override;

    // Message boxes carry the program's description as their title and belong to the
    // active window.
    void showError(const std::string& text) override;
    void showWarning(const std::string& text) override;
    void showInfo(const std::string& text) override;
    bool confirm(const std::string& text) override;  // Yes/No, Yes is the default button
    bool confirmDefaultNo(const std::string& text) override;  // Yes/No, No is the default button
    // There is no tone generator: a tone is the system beep.
    void tone(unsigned frequencyHz, int durationMs) override;
    void beep() override;
    // Runs a local event loop until the time is up, Esc is pressed in any window, a
    // top-level window receives a close request or the application is asked to quit
    // (closing a document window inside the main window does not count). Waits may
    // nest (a timer handler may wait again); Esc and close end every running wait.
    // A wait of 0 processes the pending events once.
    void delay(unsigned milliseconds) override;
    bool isShiftDown() override;
    void setClipboardText(const std::string& text) override;
    // A text with a scheme ("http://", "mailto:") is opened as an address, anything else
    // as a local file.
    bool openDocument(const std::string& fileName) override;
    // The operation "open" (or empty) on a file that is not executable opens it as a
    // document. Otherwise the file is started as a program; the parameters are split
    // into an argument list (blanks separate, double quotes group), never handed to a
    // shell. folder is the working folder when not empty. showCmd has no meaning here.
    bool executeFile(const std::string& fileName, const std::string& operation,
                     const std::string& parameters, const std::string& folder,
                     int showCmd) override;

    // True when the last finished wait was ended by Esc or a close request.
    bool lastDelayCancelled() const { return lastCancelled_; }
    // Ends every running wait as if Esc had been pressed.
    void cancelDelays();
    int delayDepth() const { return static_cast<int>(loops_.size()); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* dialogParent() const;
    QString title() const;

    struct Wait {
        QEventLoop* loop;
        bool cancelled;
    };
    std::vector<Wait*> loops_;  // innermost last
    bool lastCancelled_ = false;
};

// Creates the host (owned by qApp), installs it with SetHost and installs the system
// colour resolver of untColors. Call once after the QApplication exists.
QtHost* InstallQtHost();

// Splits a parameter text into arguments: blanks separate, double quotes group (a
// doubled quote inside quotes is a quote character). No other character is special.
QStringList SplitParameters(const QString& parameters);

}  // namespace pelm
