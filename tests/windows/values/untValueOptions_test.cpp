/*
 * Tests for the value options dialog, opened directly against a fixture area and also through the
 * area's menu entry and a double-click on a cell. The fixture fills a TValueData with two items,
 * gives Rate a 20..40 scale with step 5, and lays out an area from an ini layout. Open then binds
 * a non-modal dialog to that area and hands it a copy of one item. The tests check three things:
 * the flag boxes, scale fields and colour buttons edit the dialog's Item and its preview; the
 * data's item changes only on OK; colour changes reach the data at once and stay after Cancel.
 * Paint and BarProbe find the pixel that shows whether a bar's filled part is drawn.
 */
#include "windows/values/untValueOptions.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <memory>
#include <vector>

#include "platform/inifile.h"
#include "support/accessible_toggle.h"
#include "support/dark_palette.h"
#include "support/qt_wait.h"
#include "support/value_options_driver.h"
#include "ui/untColors.h"
#include "windows/values/ValueArea.h"
#include "windows/values/value_cell_geometry.h"

namespace pelm {
namespace {

using test::AnsweringColorDialog;
using test::WhenValueOptionsShow;

// Item IDs; the layout text the fixture loads names both of them.
constexpr std::int32_t kRate = 5;
constexpr std::int32_t kPace = 12;

// Box positions in kValueFlagBoxes.
enum Box { Bar, BarGrid, BarAvg, History, HistoryGrid, HistoryAvg, HistoryLeft, MinMax };

class ValueOptions : public ::testing::Test {
protected:
    // Rate's limits are set on a copy and written back with SetItem, so the dialog and the area
    // read them from the data. Its "%2.0f" format then shows them as "20", "40" and " 5".
    void SetUp() override {
        data.AddItem(kRate, "Rate", "Strokes per minute", "%2.0f");
        data.AddItem(kPace, "Pace", "Pace per 500 m", "Tnn:ss");
        TValueItem rate = data.GetItem(kRate);
        rate.Min = 20;
        rate.Max = 40;
        rate.Step = 5;
        rate.Value = 22;
        data.SetItem(kRate, rate);
        area = std::make_unique<TValueArea>();
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(12);
        // A fixed 12-pixel font keeps the text height that BarProbe measures equal to the one the
        // cells paint with.
        area->UpdateAppearance(font, clBlack, clBtnFace, clWindow);
        area->resize(300, 200);
        // The area is shown so that its cells have real sizes that can be grabbed and probed.
        area->show();
        area->SetData(&data);
        IniFile ini;
        ini.writeString("ValueArea", "Items", "0.5 0.12");
        area->LoadItems(ini);
    }
    void TearDown() override {
        // The dialog was bound to the area with SetArea, so it is destroyed first. Flushing
        // DeferredDelete then frees any objects queued with deleteLater before the next test
        // starts.
        dialog.reset();
        area.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The dialog as the area makes it, shown (not modally) for one item.
    TfrmValueOptions& Open(std::int32_t id) {
        // The dialog is set up the way the area sets it up: its appearance is copied from the area
        // and its item from the data. Processing events lets showing and layout finish before the
        // checks run.
        dialog = std::make_unique<TfrmValueOptions>();
        dialog->SetArea(*area);
        dialog->UpdateAppearance(area->font(), area->FontColor(), area->Color(), area->ListColor());
        dialog->Item = data.GetItem(id);
        dialog->show();
        QApplication::processEvents();
        return *dialog;
    }
    // cbxFlags is indexed in the order of the Box enum.
    QCheckBox* Check(Box box) const { return dialog->cbxFlags[box]; }
    // A text typed into a field, then the focus leaves it.
    void Type(QLineEdit* edit, const char* text) {
        edit->setText(QString::fromUtf8(text));
        // setText alone does not emit editingFinished, so the signal is emitted here as a focus
        // change would emit it.
        emit edit->editingFinished();
    }
    // The value area's cell (0, 0) painted as it is now, and the point in it where this
    // item's bar, when shown, is filled with the left colour.
    static QImage Paint(TValueArea& painted) {
        // Pending repaints are handled first, so the grab shows the latest state.
        QApplication::processEvents();
        return painted.Cell(0, 0)->grab().toImage();
    }
    static QPoint BarProbe(TValueArea& painted, TValueItem item) {
        // vfBar is forced on the copy so that PlanValueBar plans the bar even when the item's own
        // bar is off. That gives the probe a position whether or not the bar is painted.
        item.Flags |= vfBar;
        const QSize cell = painted.Cell(0, 0)->size();
        const int textHeight = QFontMetrics(painted.font()).height();
        // The cell's frame is recomputed from the cell size minus kValueCellBorder on each side
        // and the font's line height, without the themed frame, as the painter would plan it.
        const ValueCellFrame frame = PlanCellFrame(cell.width() - 2 * kValueCellBorder,
                                                   cell.height() - 2 * kValueCellBorder, textHeight, false);
        const ValueBarPlan bar = PlanValueBar(item, frame.graph);
        // The probe sits 2 pixels into the filled part and halfway down the graph box, shifted by
        // the border back into cell coordinates.
        return {kValueCellBorder + bar.filled.left + 2, kValueCellBorder + (frame.graph.top + frame.graph.bottom) / 2};
    }

    TValueData data;
    std::unique_ptr<TValueArea> area;
    std::unique_ptr<TfrmValueOptions> dialog;
};

TEST_F(ValueOptions, ShowsTheItemWithTheCaptionsOfItsControls) {
    TValueItem rate = data.GetItem(kRate);
    // With these flags the expected checks are Bar, the history's Average and Min / Max, in Box
    // order.
    rate.Flags = vfBar | vfHistoryAverage | vfMinMax;
    data.SetItem(kRate, rate);
    Open(kRate);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Options"));
    EXPECT_EQ(dialog->gbxItem->title(), QStringLiteral("Rate : Strokes per minute"));
    const QStringList captions = {"&Bar", "&Grid", "A&verage", "&History", "Gri&d", "Av&erage", "&Left", "&Min / Max"};
    const std::vector<bool> checked = {true, false, false, false, false, true, false, true};
    for (int box = 0; box < 8; ++box) {
        EXPECT_EQ(Check(Box(box))->text(), captions[box]);
        EXPECT_EQ(Check(Box(box))->isChecked(), checked[std::size_t(box)]) << box;
    }
    EXPECT_EQ(dialog->edtLimits[0]->text(), QStringLiteral("20"));
    EXPECT_EQ(dialog->edtLimits[1]->text(), QStringLiteral("40"));
    // The step shows as " 5" because "%2.0f" pads the number to two characters.
    EXPECT_EQ(dialog->edtLimits[2]->text(), QStringLiteral(" 5"));
    QStringList labels;
    // Each scale field's caption is found through the label whose buddy is that field.
    for (QLineEdit* edit : dialog->edtLimits)
        for (QLabel* label : dialog->findChildren<QLabel*>())
            if (label->buddy() == edit) labels << label->text();
    EXPECT_EQ(labels, (QStringList{"M&inimum", "M&aximum", "&Step"}));
    EXPECT_EQ(dialog->gbxBar->title(), QStringLiteral("Ba&r colors"));
    EXPECT_EQ(dialog->gbxHistory->title(), QStringLiteral("Histor&y colors"));
    QStringList buttons;
    for (QPushButton* button : dialog->btnBarColors) buttons << button->text();
    for (QPushButton* button : dialog->btnHistoryColors) buttons << button->text();
    EXPECT_EQ(buttons, (QStringList{"Left", "Right", "Grid", "Avg.", "Graph", "Grid", "Avg."}));
    EXPECT_EQ(dialog->gbxPreview->title(), QStringLiteral("Preview"));
    EXPECT_EQ(dialog->btbOk->text(), QStringLiteral("&OK"));
    EXPECT_EQ(dialog->btbCancel->text(), QStringLiteral("&Cancel"));
    // Only the history's options wait for their box.
    EXPECT_TRUE(Check(BarGrid)->isEnabled());
    // History is unchecked, so its grid and left options are disabled, while Bar is checked and
    // its grid stays enabled.
    EXPECT_FALSE(Check(HistoryGrid)->isEnabled());
    EXPECT_FALSE(Check(HistoryLeft)->isEnabled());
    EXPECT_TRUE(Check(MinMax)->isEnabled());
}

TEST_F(ValueOptions, UncheckingAParentDisablesItsOptionsAndKeepsTheirBits) {
    TValueItem rate = data.GetItem(kRate);
    rate.Flags = vfBar | vfBarGrid | vfBarAverage | vfHistory | vfHistoryLeft;
    data.SetItem(kRate, rate);
    Open(kRate);

    // Unchecking Bar disables its grid and average boxes but keeps their check marks and their
    // bits in Item.Flags.
    Check(Bar)->click();
    EXPECT_FALSE(Check(BarGrid)->isEnabled());
    EXPECT_FALSE(Check(BarAvg)->isEnabled());
    EXPECT_TRUE(Check(BarGrid)->isChecked());
    EXPECT_EQ(dialog->Item.Flags, vfBarGrid | vfBarAverage | vfHistory | vfHistoryLeft);
    Check(History)->click();
    for (Box box : {HistoryGrid, HistoryAvg, HistoryLeft}) EXPECT_FALSE(Check(box)->isEnabled()) << box;
    EXPECT_EQ(dialog->Item.Flags, vfBarGrid | vfBarAverage | vfHistoryLeft);

    Check(Bar)->click();
    EXPECT_TRUE(Check(BarGrid)->isEnabled());
    EXPECT_TRUE(Check(BarAvg)->isEnabled());
    EXPECT_EQ(dialog->Item.Flags, vfBar | vfBarGrid | vfBarAverage | vfHistoryLeft);
    Check(MinMax)->click();
    EXPECT_EQ(dialog->Item.Flags, vfBar | vfBarGrid | vfBarAverage | vfHistoryLeft | vfMinMax);
    // The data's item still has the flags it was opened with: the clicks edit only the dialog's
    // copy.
    EXPECT_EQ(data.GetItem(kRate).Flags, vfBar | vfBarGrid | vfBarAverage | vfHistory | vfHistoryLeft);
}

// An accessibility tool toggles a flag without clicking it: the item, the dependent boxes
// and the preview follow as for a click.
TEST_F(ValueOptions, AFlagToggledByAnAccessibilityToolChangesTheItem) {
    TValueItem rate = data.GetItem(kRate);
    rate.Flags = 0;
    data.SetItem(kRate, rate);
    Open(kRate);
    const QColor barLeft = ColorToQColor(data.Color(ValueColor::BarLeft));
    struct Step {
        Box box;
        std::uint32_t flags;
        bool barOptions;
    };
    // The steps build on each other; each row holds the flags expected after its toggle. The last
    // row turns Bar off again, which disables the bar's options while vfBarGrid stays set.
    for (const Step& s : std::vector<Step>{{Bar, vfBar, true},
                                           {BarGrid, vfBar | vfBarGrid, true},
                                           {History, vfBar | vfBarGrid | vfHistory, true},
                                           {HistoryLeft, vfBar | vfBarGrid | vfHistory | vfHistoryLeft, true},
                                           {MinMax, vfBar | vfBarGrid | vfHistory | vfHistoryLeft | vfMinMax, true},
                                           {Bar, vfBarGrid | vfHistory | vfHistoryLeft | vfMinMax, false}}) {
        SCOPED_TRACE(s.box);
        test::ToggleByAccessibility(Check(s.box));
        EXPECT_EQ(static_cast<std::uint32_t>(dialog->Item.Flags), s.flags);
        // The probe pixel shows the left bar colour only while the edited item has vfBar, so the
        // preview follows every toggle.
        const bool barPainted = Paint(*dialog->Preview).pixelColor(BarProbe(*dialog->Preview, dialog->Item)) == barLeft;
        EXPECT_EQ(barPainted, (s.flags & vfBar) != 0) << "the preview shows the edited item";
        EXPECT_EQ(Check(BarGrid)->isEnabled(), s.barOptions);
        // HistoryLeft must be enabled in every step where vfHistory is set.
        EXPECT_TRUE(Check(HistoryLeft)->isEnabled() || !(s.flags & vfHistory));
    }
    EXPECT_EQ(static_cast<unsigned>(data.GetItem(kRate).Flags), 0u) << "the area's item changes only on OK";
}

TEST_F(ValueOptions, ScaleFieldsReadTypedTextAndPutTheOldValueBackForNoNumber) {
    Open(kRate);
    QLineEdit* min = dialog->edtLimits[0];
    QLineEdit* step = dialog->edtLimits[2];
    // Text that is not a number, and an empty field, put back the last good value "20" and leave
    // Min unchanged.
    Type(min, "abc");
    EXPECT_EQ(min->text(), QStringLiteral("20"));
    EXPECT_EQ(dialog->Item.Min, 20);
    Type(min, "");
    EXPECT_EQ(min->text(), QStringLiteral("20"));
    Type(min, "12.5");
    EXPECT_EQ(dialog->Item.Min, 12.5);
    EXPECT_EQ(min->text(), QStringLiteral("12.5"));
    // 1e40 overflows single precision, so it is rejected like text that is not a number. The field
    // is then rewritten from the kept 12.5 through the item's format.
    Type(min, "1e40");  // beyond single precision
    EXPECT_EQ(dialog->Item.Min, 12.5);
    EXPECT_EQ(min->text(), QStringLiteral("13"));  // as "%2.0f" shows 12.5
    Type(step, "2.5");
    EXPECT_EQ(dialog->Item.Step, 2.5);
    // None of the typing reaches the data's item.
    EXPECT_EQ(data.GetItem(kRate).Min, 20);
}

TEST_F(ValueOptions, UnchangedFieldsLeaveValuesTheFormatRounds) {
    TValueItem rate = data.GetItem(kRate);
    rate.Min = 0.4;
    data.SetItem(kRate, rate);
    Open(kRate);
    EXPECT_EQ(dialog->edtLimits[0]->text(), QStringLiteral(" 0"));
    // The field still holds " 0", which is Min rounded by the format. Because the text did not
    // change, Min keeps 0.4 instead of becoming 0.
    emit dialog->edtLimits[0]->editingFinished();
    EXPECT_EQ(dialog->Item.Min, 0.4);
}

TEST_F(ValueOptions, TimeFormatsReadHoursMinutesAndSeconds) {
    const struct {
        const char* text;
        double seconds;
    } cases[] = {
        {"1:30", 5400},      // an hour and a half
        {"0:01:45", 105},
        {"2", 7200},
        {"0:60", 0},         // no time: zero
        {"abc", 0},
    };
    Open(kPace);
    // Max is stored as a fraction of a day, so it is multiplied by 86400 to compare in seconds.
    // "1:30" reads as hours and minutes, and "2" alone as hours. "0:60" and text that is not a
    // number both give zero rather than the old value.
    for (const auto& c : cases) {
        Type(dialog->edtLimits[1], c.text);
        // Read at single precision, as the cells show it.
        EXPECT_NEAR(dialog->Item.Max * 86400, c.seconds, 1e-3) << c.text;
    }
}

TEST_F(ValueOptions, ColourChangeStaysOnCancelWhileTheItemDoesNot) {
    // Every colour dialog opened in this test answers red.
    AnsweringColorDialog colors(Qt::red);
    const TValueItem before = data.GetItem(kRate);
    // The callback runs when the dialog shows from ExecuteValueOptions, and ran records that it
    // did. It edits a flag, the maximum and the bar's right colour, then cancels.
    const auto ran = WhenValueOptionsShow([](TfrmValueOptions& shown) {
        shown.cbxFlags[Bar]->click();
        shown.edtLimits[1]->setText(QStringLiteral("90"));
        emit shown.edtLimits[1]->editingFinished();
        shown.btnBarColors[1]->click();
        shown.btbCancel->click();
    });
    // Cancel yields an empty optional, and the data's item is left as it was before.
    EXPECT_FALSE(ExecuteValueOptions(*area, before).has_value());
    EXPECT_TRUE(*ran);
    // The colour dialog opened with the right bar colour as it was, clAqua. Red stays in the data
    // even though the options dialog was cancelled.
    EXPECT_EQ(colors.openedWith, ColorToQColor(clAqua));
    EXPECT_EQ(data.Color(ValueColor::BarRight), clRed);
    EXPECT_EQ(data.GetItem(kRate), before);

    // In the second run the colour dialog is refused, so the history colour keeps its value. OK
    // returns the item unchanged because nothing in it was edited.
    colors.accept = false;  // the colour dialog cancelled: nothing changes
    WhenValueOptionsShow([](TfrmValueOptions& shown) {
        shown.btnHistoryColors[0]->click();
        shown.btbOk->click();
    });
    EXPECT_EQ(ExecuteValueOptions(*area, before), before);
    EXPECT_EQ(data.Colors(), (ValueColors{clYellow, clRed, clBtnFace, clGray, clRed, clGray, clBlue}));
}

TEST_F(ValueOptions, ColourButtonsOpenWithAndSetTheirOwnRole) {
    AnsweringColorDialog colors(QColor(1, 2, 3));
    Open(kRate);
    // The bar buttons followed by the history buttons line up with the roles of ValueColors, so
    // index role both opens and sets that colour.
    std::vector<QPushButton*> buttons(dialog->btnBarColors.begin(), dialog->btnBarColors.end());
    buttons.insert(buttons.end(), dialog->btnHistoryColors.begin(), dialog->btnHistoryColors.end());
    for (std::size_t role = 0; role < buttons.size(); ++role) {
        const ValueColors before = data.Colors();
        buttons[role]->click();
        // Each button opens the colour dialog with its role's current colour, and the answer
        // replaces only that role.
        EXPECT_EQ(colors.openedWith, ColorToQColor(before[role])) << role;
        ValueColors expected = before;
        expected[role] = QColorToColor(QColor(1, 2, 3));
        EXPECT_EQ(data.Colors(), expected) << role;
    }
}

TEST_F(ValueOptions, PreviewPaintsTheEditedCopy) {
    Open(kRate);
    TValueArea& preview = *dialog->Preview;
    // The preview's layout holds the edited item alone, so its cell (0, 0) is this item.
    ASSERT_EQ(preview.Layout().ToText(), "0.5");
    const QPoint probe = BarProbe(preview, dialog->Item);
    const QColor barLeft = ColorToQColor(data.Color(ValueColor::BarLeft));
    // Rate starts without vfBar, so the probe pixel is not yet the left bar colour.
    EXPECT_NE(Paint(preview).pixelColor(probe), barLeft);
    Check(Bar)->click();
    EXPECT_EQ(Paint(preview).pixelColor(probe), barLeft);
    // The area itself keeps painting the data's item, which has no bar.
    EXPECT_NE(Paint(*area).pixelColor(BarProbe(*area, data.GetItem(kRate))), barLeft);
    Check(Bar)->click();
    EXPECT_NE(Paint(preview).pixelColor(probe), barLeft);
}

// ---- From the area ---------------------------------------------------------------------

TEST_F(ValueOptions, AreaMenuEntryRunsTheDialogAndStoresTheItemOnOk) {
    AnsweringColorDialog colors(Qt::green);
    const auto ran = WhenValueOptionsShow([](TfrmValueOptions& shown) {
        EXPECT_EQ(shown.gbxItem->title(), QStringLiteral("Rate : Strokes per minute"));
        EXPECT_EQ(shown.Preview->Layout().ToText(), "0.5");
        shown.cbxFlags[Bar]->click();
        shown.btnBarColors[0]->click();
        shown.btbOk->click();
    });
    // The menu is prepared for the point at the centre of cell (0, 0), then its "&Options" entry
    // is looked up by text.
    area->PrepareMenu(area->Cell(0, 0)->geometry().center());
    QAction* options = nullptr;
    for (QAction* action : area->PopupMenu()->actions())
        if (action->text() == QStringLiteral("&Options")) options = action;
    ASSERT_NE(options, nullptr);
    // Triggering the entry runs the dialog; the callback has clicked OK by the time trigger
    // returns.
    options->trigger();
    EXPECT_TRUE(*ran);
    EXPECT_EQ(data.GetItem(kRate).Flags, vfBar);
    // Both the stored flag and the colour chosen during the dialog show in the area's painted bar.
    EXPECT_EQ(Paint(*area).pixelColor(BarProbe(*area, data.GetItem(kRate))), QColor(Qt::green));
}

// On a dark desktop the preview writes its digits in the area's light text on the dark
// ground, as the area's own cells do (they were black on black).
TEST_F(ValueOptions, OnADarkPaletteThePreviewsDigitsTakeTheAreasTextColour) {
    const test::DarkPalette dark;
    // The area's font colour becomes clWindowText, which is light under the dark palette.
    area->UpdateAppearance(area->font(), clWindowText, clBtnFace, clWindow);
    QImage preview;
    const auto ran = WhenValueOptionsShow([&preview](TfrmValueOptions& shown) {
        QApplication::processEvents();
        preview = shown.Preview->Cell(0, 0)->grab().toImage();
        shown.btbCancel->click();
    });
    TValueCell* cell = area->Cell(0, 0);
    const QPointF inside(20, 20);
    QMouseEvent click(QEvent::MouseButtonDblClick, inside, cell->mapToGlobal(inside), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(cell, &click);
    ASSERT_TRUE(*ran);
    ASSERT_FALSE(preview.isNull());
    const QImage own = Paint(*area);
    // Row 3 in the middle of the preview cell shows the dark window colour as the ground.
    EXPECT_EQ(preview.pixelColor(preview.width() / 2, 3), test::DarkPalette::Window());
    // More than 20 pixels near the light text colour show that the digits are drawn in it.
    EXPECT_GT(test::CountNear(preview, test::DarkPalette::Text(), 40), 20);
    // The preview has no more near-black pixels than the area's own cell, so no black digits are
    // added.
    EXPECT_EQ(test::CountNear(preview, Qt::black, 40), test::CountNear(own, Qt::black, 40));
}

TEST_F(ValueOptions, DoubleClickOnACellRunsTheDialogForThatCell) {
    const auto ran = WhenValueOptionsShow([](TfrmValueOptions& shown) {
        EXPECT_EQ(shown.gbxItem->title(), QStringLiteral("Pace : Pace per 500 m"));
        shown.edtLimits[1]->setText(QStringLiteral("2:00"));
        emit shown.edtLimits[1]->editingFinished();
        shown.btbOk->click();
    });
    // Cell (0, 1) holds Pace, which the dialog's title confirms. "2:00" is two hours, read back as
    // 7200 seconds.
    TValueCell* cell = area->Cell(0, 1);
    const QPointF inside(20, 20);
    QMouseEvent click(QEvent::MouseButtonDblClick, inside, cell->mapToGlobal(inside), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(cell, &click);
    EXPECT_TRUE(*ran);
    EXPECT_NEAR(data.GetItem(kPace).Max * 86400, 7200, 1e-3);
}

TEST_F(ValueOptions, DataGoneWhileTheDialogIsOpenCountsAsCancelled) {
    // The area is switched to data owned by this test, so that the callback can destroy it while
    // the dialog is open.
    auto values = std::make_unique<TValueData>();
    values->AddItem(kRate, "Rate", "", "");
    area->SetData(values.get());
    IniFile ini;
    ini.writeString("ValueArea", "Items", "0.5");
    area->LoadItems(ini);
    AnsweringColorDialog colors(Qt::red);
    WhenValueOptionsShow([&values](TfrmValueOptions& shown) {
        // Once the data is destroyed, the dialog's Data() reads null. The colour button then has
        // no data to set, and OK is treated as Cancel.
        values.reset();
        EXPECT_EQ(shown.Data(), nullptr);
        shown.btnBarColors[0]->click();  // nothing to colour
        shown.btbOk->click();
    });
    area->DoubleClickAt(area->Cell(0, 0)->geometry().center());
    // After the dialog closes, the area also reports no data.
    EXPECT_EQ(area->Data(), nullptr);
}

}  // namespace
}  // namespace pelm
