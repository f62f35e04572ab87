#pragma once
// The borderless wait window: an icon and one line of text, shown without waiting while
// the program waits for something the user may cancel with Esc. Waits poll
// IsMessageWindowVisible and take a hidden window as the cancel.
#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

class QLabel;

namespace pelm {

class TfrmMessage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kIconWidth = 50;

    explicit TfrmMessage(QWidget* parent = nullptr);

    void SetText(const QString& text);
    QString Text() const;

    int Tag = 0;  // 1 once the window was closed by HideMessageWindow
    QLabel* pnlMessage = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* icon_ = nullptr;
};

// Creates the window when there is none (centred, in the dialog colour and the main
// window's font), or changes the text of the one shown; its width follows the text.
void ShowMessageWindow(const QString& text);
// Closes and forgets the window (the next ShowMessageWindow creates a new one).
void HideMessageWindow();
// The window exists, was not closed and is visible (Esc hides it).
bool IsMessageWindowVisible();
// The current window, or nullptr.
TfrmMessage* MessageWindow();

// Font and colour of message windows created from now on (set by the main window).
void SetMessageWindowStyle(const QFont& font, const QColor& color);

}  // namespace pelm
