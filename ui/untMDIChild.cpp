/*
 * Carries out a document window's close in two steps. The query is FormCloseQuery, and QueryClose
 * keeps its yes. The close itself is FormClose, which marks the window Closed and tells the owner.
 * closeEvent skips the query once a yes is kept or the window is already Closed.
 */
#include "ui/untMDIChild.h"

#include <QCloseEvent>

#include "ui/untColors.h"
#include "ui/untMDIMain.h"

namespace pelm {

TMDIMain* TMDIChild::Owner() const { return owner_; }

TMDIChild::TMDIChild(TMDIMain* owner, QWidget* parent)
    : QWidget(parent), DesignColor(clBtnFace), owner_(owner) {
    setAttribute(Qt::WA_DeleteOnClose);
    DesignFont = font();
}

void TMDIChild::FormActivate() {
    if (owner_) owner_->UpdateWindowSwitcher();
}

void TMDIChild::FormClose() {
    Closed = true;
    // The window leaves the window list only after its close: update a little later.
    if (owner_) {
        owner_->RestartSwitcherTimer();
        owner_->UpdateActions();
    }
}

bool TMDIChild::QueryClose() {
    // Short-circuits, so FormCloseQuery is not asked again once a yes is kept.
    closeAccepted_ = closeAccepted_ || FormCloseQuery();
    return closeAccepted_;
}

void TMDIChild::closeEvent(QCloseEvent* event) {
    if (Closed) {
        event->accept();
        return;
    }
    if (!closeAccepted_ && !FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

}  // namespace pelm
