/*
 * Checks TFormDialog's bottom button panel and how its appearance is set. The tests cover the
 * fixed geometry, hints and captions of the Ok and Cancel buttons, and what UpdateAppearance does
 * to the font and palettes. They also check how TPendingAppearance keeps the last appearance it
 * was given, for a dialog created afterwards. Each test builds its own dialog; the last one swaps
 * the application palette and puts it back before it returns.
 */
#include "ui/untDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QPushButton>

#include "ui/untColors.h"
#include "ui_test_util.h"

namespace pelm {
namespace {

TEST(FormDialog, TheButtonPanelHasItsFixedGeometryAndHints) {
    TFormDialog dialog;
    // The panel sits on the dialog's bottom edge, 38 px high, so geometry().bottom() is height() -
    // 1.
    dialog.resize(500, 300);
    dialog.show();
    test::ProcessEvents();
    EXPECT_EQ(dialog.pnlButtons->height(), 38);
    EXPECT_EQ(dialog.pnlButtons->geometry().bottom(), dialog.height() - 1);
    EXPECT_EQ(dialog.pnlCancelOk->width(), 190);
    // Mapping the panel's x of 190, its full width, into dialog coordinates must land on the
    // dialog width: the 190 px Cancel/Ok panel ends exactly at the dialog's right edge.
    EXPECT_EQ(dialog.pnlCancelOk->mapTo(&dialog, QPoint(190, 0)).x(), dialog.width());  // right-aligned
    EXPECT_EQ(dialog.btbOk->geometry(), QRect(0, 4, 90, 25));
    EXPECT_EQ(dialog.btbCancel->geometry(), QRect(95, 4, 90, 25));
    EXPECT_EQ(dialog.btbOk->toolTip(), QStringLiteral("Accept changes"));
    EXPECT_EQ(dialog.btbCancel->toolTip(), QStringLiteral("Cancel changes"));
    EXPECT_EQ(dialog.btbCancel->text(), QStringLiteral("&Cancel"));
    EXPECT_TRUE(dialog.btbOk->isDefault());
}

TEST(FormDialog, WithCancelHiddenOkTakesItsPlace) {
    TFormDialog dialog;
    dialog.btbCancel->hide();
    dialog.show();
    test::ProcessEvents();
    // Ok moves to x 95, the slot Cancel has when it is shown, so the visible button stays at the
    // right.
    EXPECT_EQ(dialog.btbOk->geometry(), QRect(95, 4, 90, 25));
}

TEST(FormDialog, UpdateAppearanceTakesTheFontAndTheDialogColour) {
    TFormDialog dialog;
    QFont font(QStringLiteral("DejaVu Serif"), 14);
    dialog.UpdateAppearance(font, clRed, 0x00203040, clWhite);
    EXPECT_EQ(dialog.font().pointSize(), 14);
    // The colour value 0x00203040 is expected to come out as red 0x40, green 0x30, blue 0x20, so
    // its lowest byte is read as red.
    EXPECT_EQ(dialog.palette().color(QPalette::Window), QColor(0x40, 0x30, 0x20));
    EXPECT_EQ(dialog.btbOk->font().pointSize(), 14);
    // Button text is expected to be black even though clRed is the first colour passed, and
    // DesignColor stays clBtnFace.
    EXPECT_EQ(dialog.btbOk->palette().color(QPalette::ButtonText), QColor(Qt::black));
    EXPECT_EQ(dialog.DesignColor, clBtnFace);
    // A disabled button keeps the desktop's greyed text rather than looking usable.
    const QColor greyed = QApplication::palette(dialog.btbOk).color(QPalette::Disabled, QPalette::ButtonText);
    ASSERT_NE(greyed, QColor(Qt::black));
    EXPECT_EQ(dialog.btbOk->palette().color(QPalette::Disabled, QPalette::ButtonText), greyed);
    EXPECT_EQ(dialog.btbOk->palette().color(QPalette::Inactive, QPalette::ButtonText), QColor(Qt::black));
}

// A shared dialog made at its first use looks as if it had been there when the main window
// handed out its appearance.
TEST(PendingAppearance, ADialogMadeLaterTakesTheLastAppearanceHandedOut) {
    const QFont first(QStringLiteral("DejaVu Serif"), 14);
    const QFont last(QStringLiteral("DejaVu Sans"), 16);
    TPendingAppearance pending;
    {
        // Scoped so this dialog is gone before the first Update; with nothing stored yet, ApplyTo
        // must leave the design font untouched.
        TFormDialog made;  // nothing handed out yet: the design stays
        const QFont design = made.font();
        pending.ApplyTo(made);
        EXPECT_EQ(made.font(), design);
    }
    // With a null dialog, Update only stores the values, and the second call replaces the first;
    // the later dialog then gets 16 pt and window colour 0x00605040, which reads as red 0x40,
    // green 0x50, blue 0x60.
    pending.Update(nullptr, first, clRed, 0x00203040, clWhite);
    pending.Update(nullptr, last, clRed, 0x00605040, clWhite);
    TFormDialog later;
    pending.ApplyTo(later);
    EXPECT_EQ(later.font().pointSize(), 16);
    EXPECT_EQ(later.palette().color(QPalette::Window), QColor(0x40, 0x50, 0x60));
    // Once it exists it follows every change at once.
    pending.Update(&later, first, clRed, 0x00203040, clWhite);
    EXPECT_EQ(later.font().pointSize(), 14);
    EXPECT_EQ(later.palette().color(QPalette::Window), QColor(0x40, 0x30, 0x20));
}

TEST(FormDialog, ButtonTextStaysReadableOnADarkPalette) {
    // The application palette is saved here and restored after the inner block, so the dark
    // palette does not leak into later tests.
    const QPalette before = QApplication::palette();
    QPalette dark = before;
    dark.setColor(QPalette::Button, QColor(60, 60, 64));
    dark.setColor(QPalette::ButtonText, QColor(230, 230, 230));
    QApplication::setPalette(dark);
    {
        TFormDialog dialog;
        dialog.UpdateAppearance(dialog.font(), clWindowText, clBtnFace, clWindow);
        // On a dark palette the buttons keep the palette's light ButtonText of 230, 230, 230
        // rather than being forced to black.
        for (QPushButton* b : {dialog.btbOk, dialog.btbCancel})
            EXPECT_EQ(b->palette().color(QPalette::ButtonText), QColor(230, 230, 230));
    }
    QApplication::setPalette(before);
}

}  // namespace
}  // namespace pelm
