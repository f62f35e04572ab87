#pragma once
// Base of every document window (training, row, chart views, calendar, browse). It lives
// in a sub-window of the main window's MDI area and is deleted after it closes; until
// then Closed marks it so the window switcher passes it by.
#include <QFont>
#include <QPointer>
#include <QWidget>

#include "core/untTypes.h"

namespace pelm {

class TMDIMain;

class TMDIChild : public QWidget {
    Q_OBJECT
public:
    // The owner receives switcher updates; it may be nullptr (tests, stand-alone use).
    // The creator puts the window into the owner with TMDIMain::AddMDIChild.
    explicit TMDIChild(TMDIMain* owner, QWidget* parent = nullptr);

    bool Closed = false;   // the close was carried out; deletion follows
    TColor DesignColor;    // clBtnFace
    QFont DesignFont;      // the font at creation

    // Out of line: the pointer's conversion needs the whole TMDIMain.
    TMDIMain* Owner() const;

    // The close query alone, for an owner that asks every window before it closes any: a
    // yes is kept, so that the close itself does not ask again, until ForgetCloseAnswer.
    bool QueryClose();
    void ForgetCloseAnswer() { closeAccepted_ = false; }

    // Called by the owner when the window becomes the current one; descendants that
    // override it call the base first (it updates the switcher).
    virtual void FormActivate();

protected:
    // The close query: false keeps the window open.
    virtual bool FormCloseQuery() { return true; }
    // The close is carried out: sets Closed and restarts the owner's switcher timer.
    // Descendants that override it call the base first.
    virtual void FormClose();
    void closeEvent(QCloseEvent* event) override;

private:
    QPointer<TMDIMain> owner_;
    bool closeAccepted_ = false;
};

}  // namespace pelm
