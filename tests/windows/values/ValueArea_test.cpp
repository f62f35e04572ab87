/*
 * Tests TValueArea, a Qt widget that lays value cells out in rows from a layout text, builds a
 * right-click menu that follows the TValueData switches, edits the layout through that menu, and
 * passes an item to an options handler on a double click. A layout text is a list of "row.ID"
 * tokens, so "0.5 0.12 1.-2" puts items 5 and 12 in row 0 and the logo cell in row 1. The fixture
 * registers three items, sets a fixed 12-pixel font and a 300 by 200 size, and shows the area
 * before giving it the data. Menu tests call PrepareMenu for a point and then inspect PopupMenu's
 * actions by their texts.
 */
#include "windows/values/ValueArea.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QMenu>
#include <QMouseEvent>
#include <memory>

#include "platform/inifile.h"
#include "support/test_support.h"
#include "ui/untColors.h"
#include "windows/values/value_cell_geometry.h"

namespace pelm {
namespace {

class ValueArea : public ::testing::Test {
protected:
    void SetUp() override {
        data.AddItem(5, "Rate", "Strokes per minute", "%2.0f");
        data.AddItem(12, "Pace", "Pace per 500 m", "Tnn:ss");
        data.AddItem(7, "Power", "Watts", "%3.0f");
        area = std::make_unique<TValueArea>();
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(12);
        area->UpdateAppearance(font, clBlack, clBtnFace, clWindow);
        area->resize(300, 200);
        area->show();  // resize events reach hidden widgets only when they are shown
        area->SetData(&data);
    }

    // Writes the layout under Items in the section ValueArea, the one this fixture never changes,
    // and loads it from memory.
    void Load(const std::string& items) {
        IniFile ini;
        ini.writeString("ValueArea", "Items", items);
        area->LoadItems(ini);
    }
    // The menu prepared for a right click at this point of the area.
    QMenu* MenuAt(QPoint point) {
        area->PrepareMenu(point);
        return area->PopupMenu();
    }
    static QAction* Entry(QMenu* menu, const QString& text) {
        for (QAction* action : menu->actions())
            if (action->text() == text) return action;
        return nullptr;
    }

    TValueData data;
    std::unique_ptr<TValueArea> area;
};

// Rows share the height and cells share the row's width: 200 / 2 gives rows of 100 and 300 / 2
// gives cells of 150. After a third cell and a resize to 301 by 301, row 1 gets 151 of the height
// and its last cell gets 101, so the leftover pixel goes to the last row and the last cell.
TEST_F(ValueArea, SettingsLayoutPlacesRowsAndCellsByHand) {
    Load("0.5 0.12 1.-2 1.9");
    ASSERT_EQ(area->RowCount(), 2);
    EXPECT_EQ(area->Row(0)->geometry(), QRect(0, 0, 300, 100));
    EXPECT_EQ(area->Row(1)->geometry(), QRect(0, 100, 300, 100));
    EXPECT_EQ(area->Cell(0, 1)->geometry(), QRect(150, 0, 150, 100));
    EXPECT_EQ(area->Cell(0, 0)->toolTip(), QStringLiteral("Strokes per minute"));
    EXPECT_EQ(area->Cell(1, 0)->ID(), kLogoCellID);
    EXPECT_EQ(area->Cell(1, 1)->ID(), kEmptyCellID);  // no item 9

    area->AddCellToRow(1, 7);
    area->resize(301, 301);
    EXPECT_EQ(area->Row(1)->geometry(), QRect(0, 150, 301, 151));
    EXPECT_EQ(area->Cell(1, 0)->geometry(), QRect(0, 0, 100, 151));
    EXPECT_EQ(area->Cell(1, 2)->geometry(), QRect(200, 0, 101, 151));
}

// SetDefaultItems is used when the settings hold no Items key. An area with no data builds no
// rows, and AddCellToRow then changes nothing.
TEST_F(ValueArea, DefaultItemsServeWhenTheSettingsHoldNone) {
    area->SetDefaultItems("0.7 0.5");
    area->LoadItems(IniFile());
    EXPECT_EQ(area->Layout().ToText(), "0.7 0.5");

    TValueArea bare;
    bare.SetDefaultItems("0.7");
    bare.LoadItems(IniFile());
    bare.AddCellToRow(0, 5);
    EXPECT_EQ(bare.RowCount(), 0);  // without data nothing is built
}

// LoadItems returns 0 when the layout was read.
TEST_F(ValueArea, LayoutSurvivesTheSettingsFileAndIsKeptOnlyWhenChangesAreAllowed) {
    test::TempFolder folder;
    const std::string file = folder.file("pelm.ini");
    Load("0.5 0.12 1.-2 2.7");
    area->SetIniSection("RowArea");
    area->SaveItems(file);

    TValueArea other;
    other.SetData(&data);
    other.SetIniSection("RowArea");
    EXPECT_EQ(other.LoadItems(file), 0);
    EXPECT_EQ(other.Layout().Rows(), area->Layout().Rows());

    // With CanChange off, SaveItems writes nothing, so the file still holds the layout saved
    // before DeleteRow.
    data.SetCanChange(false);
    area->DeleteRow(0);
    area->SaveItems(file);
    EXPECT_EQ(IniFile(file).readString("RowArea", "Items", ""), "0.5 0.12 1.-2 2.7");
}

// ---- Menu ---------------------------------------------------------------------------

TEST_F(ValueArea, MenuEntriesFollowTheDataSwitches) {
    // Empty texts are the two separators.
    const QStringList texts = {"&Add row", "&Delete row", "", "Add &cell", "C&hange cell", "D&elete cell", "", "&Options"};
    const struct {
        bool add, change, options;
        std::vector<bool> visible;
    } cases[] = {
        {true, true, true, {true, true, true, true, true, true, true, true}},
        {true, false, false, {true, true, true, true, false, true, false, false}},
        {false, true, false, {false, false, false, false, true, false, false, false}},
        {false, false, true, {false, false, false, false, false, false, false, true}},
        {false, true, true, {false, false, false, false, true, false, true, true}},
    };
    // Add row, Delete row, the first separator, Add cell and Delete cell follow CanAdd; Change
    // cell follows CanChange; the second separator and Options follow CanOptions. Options is the
    // default action only while it is shown, and with every switch off there is no menu at all.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.add << c.change << c.options);
        data.SetCanAdd(c.add);
        data.SetCanChange(c.change);
        data.SetCanOptions(c.options);  // each change rebuilds the menu
        QMenu* menu = area->PopupMenu();
        ASSERT_NE(menu, nullptr);
        const QList<QAction*> actions = menu->actions();
        ASSERT_EQ(actions.size(), texts.size());
        for (int i = 0; i < actions.size(); ++i) {
            EXPECT_EQ(actions[i]->text(), texts[i]) << i;
            EXPECT_EQ(actions[i]->isVisible(), c.visible[static_cast<std::size_t>(i)]) << i;
        }
        EXPECT_EQ(menu->defaultAction() == actions[7], c.options);
    }
    data.SetCanChange(false);
    data.SetCanOptions(false);
    EXPECT_EQ(area->PopupMenu(), nullptr);
}

// At (200, 50) the click is in row 0, cell 1 (x 150 to 300), which shows Pace. The Change cell
// submenu lists Empty, Logo and a separator, then the items in the order they were added, each
// with its description as status tip. The entry for the item the cell shows is checked.
TEST_F(ValueArea, MenuAtACellEnablesCellEntriesAndChecksWhatItShows) {
    Load("0.5 0.12 1.-2");
    QMenu* menu = MenuAt({200, 50});
    EXPECT_EQ(area->LastHit(), (ValueHit{0, 1}));
    QMenu* change = Entry(menu, "C&hange cell")->menu();
    MenuAt({200, 50});  // the item entries come once
    QStringList names;
    for (QAction* action : change->actions()) names << action->text();
    EXPECT_EQ(names, (QStringList{"Empty", "Logo", "", "Rate", "Pace", "Power"}));
    EXPECT_TRUE(Entry(change, "Pace")->isChecked());
    EXPECT_FALSE(Entry(change, "Rate")->isChecked());
    EXPECT_TRUE(Entry(menu, "&Options")->isEnabled());
    EXPECT_EQ(Entry(change, "Pace")->statusTip(), QStringLiteral("Pace per 500 m"));

    // Options is enabled only for a cell that shows an item.
    MenuAt({50, 150});  // the logo cell: no options
    EXPECT_TRUE(Entry(change, "Logo")->isChecked());
    EXPECT_FALSE(Entry(change, "Pace")->isChecked());
    EXPECT_FALSE(Entry(menu, "&Options")->isEnabled());

    // A point on the border hits no cell, so only Add row stays enabled.
    MenuAt({50, 100});  // the border between the rows
    EXPECT_EQ(area->LastHit(), ValueHit{});
    EXPECT_FALSE(Entry(menu, "&Delete row")->isEnabled());
    EXPECT_FALSE(Entry(menu, "Add &cell")->isEnabled());
    EXPECT_FALSE(Entry(menu, "D&elete cell")->isEnabled());
    EXPECT_TRUE(Entry(menu, "&Add row")->isEnabled());
}

// A renaming (a language choice) reaches the cells and the item entries of a menu that
// was already filled; an empty name keeps the old one.
TEST_F(ValueArea, RenamedItemsShowInCellsAndInTheFilledMenu) {
    Load("0.5 0.12 1.-2");
    MenuAt({200, 50});
    ASSERT_NE(Entry(Entry(area->PopupMenu(), "C&hange cell")->menu(), "Rate"), nullptr);
    // The callback returns the new name, or an empty string to keep the old one. The cells and
    // both item submenus of the menu that is already built take the new name.
    data.RenameItems([](std::int32_t id) { return id == 5 ? std::string("Haaltempo") : std::string(); });
    EXPECT_EQ(area->CellItem(5).Name, "Haaltempo");
    EXPECT_EQ(area->CellItem(12).Name, "Pace");
    QMenu* menu = MenuAt({200, 50});
    for (const char* sub : {"C&hange cell", "Add &cell"}) {
        QStringList names;
        for (QAction* action : Entry(menu, sub)->menu()->actions()) names << action->text();
        EXPECT_EQ(names, (QStringList{"Empty", "Logo", "", "Haaltempo", "Pace", "Power"})) << sub;
    }
}

// At (200, 150), Add cell appends the logo, then Power, to row 1. Then the cell at (10, 10)
// becomes Empty (-1) and the last cell of row 1, Power, is deleted. Add row appends an empty row,
// which adds no token to the text. Deleting row 0 moves the two logo cells up to row 0 and leaves
// the new row empty as row 1.
TEST_F(ValueArea, MenuEntriesEditTheLayoutUnderTheMouse) {
    Load("0.5 0.12 1.-2");
    QMenu* menu = MenuAt({200, 150});
    Entry(Entry(menu, "Add &cell")->menu(), "Logo")->trigger();
    MenuAt({200, 150});
    Entry(Entry(menu, "Add &cell")->menu(), "Power")->trigger();
    EXPECT_EQ(area->Layout().ToText(), "0.5 0.12 1.-2 1.-2 1.7");
    EXPECT_EQ(area->Cell(1, 2)->ID(), 7);

    MenuAt({10, 10});
    Entry(Entry(menu, "C&hange cell")->menu(), "Empty")->trigger();
    MenuAt({290, 190});
    Entry(menu, "D&elete cell")->trigger();
    MenuAt({10, 10});
    Entry(menu, "&Add row")->trigger();
    EXPECT_EQ(area->Layout().ToText(), "0.-1 0.12 1.-2 1.-2");
    EXPECT_EQ(area->RowCount(), 3);
    MenuAt({10, 10});
    Entry(menu, "&Delete row")->trigger();
    EXPECT_EQ(area->Layout().ToText(), "0.-2 0.-2");
    EXPECT_EQ(area->Row(1)->CellCount(), 0);
}

// ---- Options request ----------------------------------------------------------------

TEST_F(ValueArea, DoubleClickOnAValueCellHandsTheItemToTheOptionsHandler) {
    Load("0.5 0.-2");
    std::vector<std::int32_t> asked;
    std::optional<TValueItem> answer;
    area->SetOptionsHandler([&](TValueArea&, const TValueItem& item) {
        asked.push_back(item.ID);
        return answer;
    });
    TValueCell* cell = area->Cell(0, 0);
    const QPointF inside(20, 20);
    QMouseEvent click(QEvent::MouseButtonDblClick, inside, cell->mapToGlobal(inside), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(cell, &click);
    EXPECT_EQ(asked, std::vector<std::int32_t>{5});
    EXPECT_EQ(data.GetItem(5).Max, 0);  // cancelled

    answer = data.GetItem(5);
    answer->Max = 50;
    area->DoubleClickAt({20, 20});
    EXPECT_EQ(data.GetItem(5).Max, 50);
    area->DoubleClickAt({200, 20});  // logo cell: no item
    EXPECT_EQ(asked.size(), 2u);

    data.SetCanOptions(false);
    area->DoubleClickAt({20, 20});
    data.SetCanOptions(true);
    area->SetPreview(true);
    area->DoubleClickAt({20, 20});
    EXPECT_EQ(asked.size(), 2u);
}

// When its data is destroyed first, the area drops its pointer, offers no menu, still paints, and
// can take new data.
TEST_F(ValueArea, DataGoingFirstLeavesAnEmptyAreaBehind) {
    auto values = std::make_unique<TValueData>();
    values->AddItem(5, "Rate", "", "");
    area->SetData(values.get());
    Load("0.5");
    values.reset();
    EXPECT_EQ(area->Data(), nullptr);
    EXPECT_EQ(area->PopupMenu(), nullptr);
    EXPECT_FALSE(area->grab().isNull());
    area->SetData(&data);  // and it can take another
    EXPECT_NE(area->PopupMenu(), nullptr);
}

// Value 10 on a 0 to 100 scale with vfBar draws a bar. The expected pixels come from the same
// geometry helpers the cell uses, offset by the border and by 2 so each sample lies inside its
// part. The filled part is yellow and the rest aqua, the first two default colours, while x = 1
// lies in the border and shows btnface.
TEST_F(ValueArea, CellsPaintTheirItemInsideTheirBorder) {
    TValueItem rate = data.GetItem(5);
    rate.Min = 0;
    rate.Max = 100;
    rate.Flags = vfBar;
    data.SetItem(5, rate);
    data.SetValue(5, false, 10);
    Load("0.5");
    const QImage image = area->Cell(0, 0)->grab().toImage();
    const QSize client = area->Cell(0, 0)->size() - QSize(2 * kValueCellBorder, 2 * kValueCellBorder);
    const int textHeight = QFontMetrics(area->font()).height();
    const ValueRect g = PlanCellFrame(client.width(), client.height(), textHeight, false).graph;
    const ValueBarPlan bar = PlanValueBar(data.GetItem(5), g);
    const int y = kValueCellBorder + (g.top + g.bottom) / 2;
    EXPECT_EQ(image.pixelColor(kValueCellBorder + bar.filled.left + 2, y), ColorToQColor(clYellow));
    EXPECT_EQ(image.pixelColor(kValueCellBorder + bar.rest.left + 2, y), ColorToQColor(clAqua));
    EXPECT_EQ(image.pixelColor(1, y), ColorToQColor(clBtnFace));
    EXPECT_EQ(area->Cell(0, 0)->toolTip(), QStringLiteral("Strokes per minute"));
}

// In preview mode the area has no menu, and the cell paints the copy given to SetPreviewItem while
// the stored item keeps its flags. With Value equal to Max the bar is full, so a pixel near the
// left edge is yellow.
TEST_F(ValueArea, APreviewPaintsTheEditedCopyNotTheStoredItem) {
    Load("0.5");
    area->SetPreview(true);
    EXPECT_EQ(area->PopupMenu(), nullptr);
    TValueItem edited = data.GetItem(5);
    edited.Max = 100;
    edited.Value = 100;
    edited.Flags = vfBar;
    area->SetPreviewItem(edited);
    EXPECT_EQ(area->CellItem(5), edited);
    EXPECT_EQ(data.GetItem(5).Flags, 0);
    const QImage image = area->Cell(0, 0)->grab().toImage();
    const int y = area->Cell(0, 0)->height() / 2;
    EXPECT_EQ(image.pixelColor(kValueCellBorder + 6, y), ColorToQColor(clYellow));
}

}  // namespace
}  // namespace pelm
