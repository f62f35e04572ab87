#pragma once
// The start-up splash: the picture, the program's title, a status line and a progress
// bar that advances once per command-line item carried out. Shown modally for its display
// time at a start without items, or without waiting while items are carried out.
#include <QDialog>
#include <QFont>

#include "core/untTypes.h"

class QLabel;
class QProgressBar;
class QTimer;

namespace pelm {

class TfrmSplash : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSplash(QWidget* parent = nullptr);

    // Modal display time: 3000 ms (the timer is off until then).
    void SetDisplayTime();
    // Advances the progress by one step (up to its maximum) and shows text at once.
    void SetStatus(const QString& text);
    void SetSteps(int steps);
    int Steps() const { return steps_; }
    int Position() const;
    void UpdateAppearance(const QFont& font);
    // Shown modally until the display timer ends it (or forever when the timer is off).
    int ShowModal();

    QLabel* imgSplash = nullptr;
    QLabel* imgIcon = nullptr;
    QLabel* pnlName = nullptr;  // the title (lblname)
    QLabel* pnlParam = nullptr;
    QProgressBar* pbrParam = nullptr;
    QLabel* lblVersion = nullptr;
    QTimer* tmrSplash = nullptr;
    QTimer* tmrVersion = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void SplashTimer();
    int steps_ = 0;
    bool waiting_ = false;
};

}  // namespace pelm
