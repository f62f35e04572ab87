#pragma once
// Base of the modal dialogs: a bottom panel with OK and Cancel at fixed places, and the
// appearance hook the main window calls with the user's font and colours.
#include <QDialog>
#include <QFont>
#include <optional>

#include "core/untTypes.h"

class QFrame;
class QHBoxLayout;
class QPushButton;

namespace pelm {

class TFormDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kButtonPanelHeight = 38;
    static constexpr int kCancelOkWidth = 190;

    explicit TFormDialog(QWidget* parent = nullptr);

    // Font: the user's font; FontColor: text of lists and edits; FormColor: the dialog;
    // ListColor: lists, grids and edits. The base applies Font and FormColor; both buttons
    // take the dialog's font with black text (on a dark desktop palette, whose button faces
    // are dark, the palette's own button text).
    virtual void UpdateAppearance(const QFont& font, TColor fontColor, TColor formColor,
                                  TColor listColor);

    // Puts a button of the dialog's own at the left of the button panel, at the height of
    // OK and Cancel. It sits in the panel's layout, so the dialog is never made narrower
    // than its buttons side by side and none of them covers another.
    void AddLeftButton(QPushButton* button);
    // The height of the button panel; OK, Cancel and the left buttons keep 4 px above
    // them and take the given height.
    void SetButtonPanelHeight(int panelHeight, int buttonHeight);

    QWidget* ClientArea = nullptr;   // the dialog's own controls go here
    QFrame* pnlButtons = nullptr;    // 38 px, bevel line at its top
    QWidget* pnlCancelOk = nullptr;  // 190 px, right-aligned
    QPushButton* btbOk = nullptr;    // 0,4 90x25, "Accept changes", default
    QPushButton* btbCancel = nullptr;  // 95,4 90x25, "&Cancel", "Cancel changes"
    TColor DesignColor;
    QFont DesignFont;

protected:
    // FormShow: OK takes the focus when enabled; with Cancel hidden OK moves to its place.
    void showEvent(QShowEvent* event) override;

private:
    QHBoxLayout* buttonRow_ = nullptr;
    QList<QWidget*> leftHolders_;
};

// The appearance the main window hands to a shared dialog. Such a dialog is made at its
// first use, not at start: what it was handed before it existed is kept here and applied
// when it is made, so it looks as if it had been there all along.
class TPendingAppearance {
public:
    // Applies to dialog when it exists and keeps the values for one made later.
    void Update(TFormDialog* dialog, const QFont& font, TColor fontColor, TColor formColor, TColor listColor);
    // Applies what was handed out so far (nothing when nothing was) to a dialog just made.
    void ApplyTo(TFormDialog& dialog) const;

private:
    struct Values {
        QFont font;
        TColor fontColor;
        TColor formColor;
        TColor listColor;
    };
    std::optional<Values> values_;
};

}  // namespace pelm
