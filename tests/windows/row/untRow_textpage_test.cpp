// The row window's Text page and language: the lines of the checked parameters, the
// highlight step, the language choice program-wide and the page's layout keys.
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>

#include <cctype>
#include <fstream>

#include "platform/inifile.h"
#include "row_window_fixture.h"
#include "windows/row/row_textpage.h"
#include "windows/row/row_texts.h"

namespace pelm::rowtest {
namespace {

// Fixture on the row window for the Text page: it adds a name lookup for the page's lines and a
// writer for layout files to load.
class RowTextPageTest : public RowWindowTest {
protected:
    // The test body may switch the language, which renames entries such as StrokeParameters[11].
    // gtest destroys the fixture after every test, even one stopped by a failed ASSERT, so the
    // rebuild always runs.
    ~RowTextPageTest() override {
        // The catalogues are program-wide: the next test starts from the built-in names.
        BuildStrokeParameters();
        BuildTrainingParameters();
    }
    // Maps a check box position, which counts only visible stroke parameters, to the lower-cased
    // short name of its parameter. A line with no value yet is expected to read as this name
    // alone. The cast to unsigned char keeps std::tolower defined for bytes above 127.
    std::string Lower(int visiblePosition) const {
        std::string name = StrokeParameters[static_cast<std::size_t>(VisibleStrokeParams()[static_cast<std::size_t>(visiblePosition)])].ShortName;
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return name;
    }
    // Each call overwrites the same file with a [Row] section and the given body, using CRLF line
    // ends. The temporary stream closes at the end of the statement, so the file is complete
    // before its name is returned.
    std::string WriteLayout(const std::string& body) {
        const std::string name = folder.file("text.vrl");
        std::ofstream(name) << "[Row]\r\n" << body;
        return name;
    }
};

TEST_F(RowTextPageTest, CheckedParametersBecomeLinesThatTheTimerHighlightsInTurn) {
    Make();
    RowTextPage* page = row->tshText;
    ASSERT_NE(page, nullptr);
    // The Text page is expected to sit directly after the Action page in the page control.
    EXPECT_EQ(row->pgcRow->indexOf(page), row->pgcRow->indexOf(row->tshAction) + 1);
    ASSERT_EQ(page->cbxCheckParams.size(), VisibleStrokeParams().size());
    EXPECT_TRUE(page->DisplayEdits.empty());
    page->tmrParamsTimer();  // nothing checked: nothing to step
    EXPECT_EQ(page->Highlighted(), -1);

    // Checking boxes 0 and 2 gives two lines in check order, and box 1 is skipped.
    page->cbxCheckParams[0]->click();
    page->cbxCheckParams[2]->click();
    EXPECT_EQ(page->Lines(), (std::vector<std::string>{Lower(0), Lower(2)}));
    // Lines stack 4 px apart, each as wide as the box less 8 px.
    const QRect first = page->DisplayEdits[0]->geometry(), second = page->DisplayEdits[1]->geometry();
    EXPECT_EQ(first.topLeft(), QPoint(4, 4));
    // QRect::bottom() is top + height - 1, so adding 1 and then 4 expects exactly a 4 px gap
    // between the lines.
    EXPECT_EQ(second.top(), first.bottom() + 1 + 4);
    // The width is taken from the scroll area's viewport, not from the area itself.
    EXPECT_EQ(first.width(), page->sbxDisplayParams->viewport()->width() - 8);

    // Not shown: the lines are renewed but the highlight stays.
    page->tmrParamsTimer();
    EXPECT_EQ(page->Highlighted(), -1);
    // Only once the page is current does a timer tick move the highlight.
    row->pgcRow->setCurrentWidget(page);
    std::vector<int> steps;
    for (int i = 0; i < 3; ++i) {
        page->tmrParamsTimer();
        steps.push_back(page->Highlighted());
    }
    // With two lines the highlight goes 0, 1 and then wraps back to 0.
    EXPECT_EQ(steps, (std::vector<int>{0, 1, 0}));
    const QPalette lit = page->DisplayEdits[0]->palette(), plain = page->DisplayEdits[1]->palette();
    // The lit line swaps the text and base colours of a plain line.
    EXPECT_EQ(lit.color(QPalette::Text), plain.color(QPalette::Base));
    EXPECT_EQ(lit.color(QPalette::Base), plain.color(QPalette::Text));

    // The scale multiplies the box's font; the interval sets the step.
    const qreal base = page->sbxDisplayParams->font().pointSizeF();
    page->sbrScaleParams->setValue(15);
    // With a scale of 15 the line's point size is the box's size times 15.
    EXPECT_DOUBLE_EQ(page->DisplayEdits[0]->font().pointSizeF(), base * 15);
    EXPECT_EQ(page->edtScaleParams->text(), QStringLiteral("x 15 (use up and down arrows)"));
    page->sbrUpdateParams->setValue(30);
    // The interval is set in seconds and held in milliseconds, so 30 becomes 30000. The test
    // expects that setting it does not start the timer.
    EXPECT_EQ(page->tmrParams.interval(), 30000);
    EXPECT_FALSE(page->tmrParams.isActive());
    // Arrow keys on the read-only edits move their scroll bar within its range.
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier), down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    // 30 is the top of the range, so Up leaves it at 30 and Down then gives 29.
    QApplication::sendEvent(page->edtUpdateParams, &up);
    EXPECT_EQ(page->UpdateInterval(), 30);
    QApplication::sendEvent(page->edtUpdateParams, &down);
    EXPECT_EQ(page->UpdateInterval(), 29);
    EXPECT_EQ(page->edtUpdateParams->text(), QStringLiteral("29 seconds (use up and down arrows)"));
}

TEST_F(RowTextPageTest, ARowedSessionShowsTheLastStrokesValuesAndStartsTheStep) {
    Make();
    RowTextPage* page = row->tshText;
    page->cbxCheckParams[0]->click();  // the stroke number
    EXPECT_EQ(page->Lines(), std::vector<std::string>{Lower(0)});
    // The session must be rowing for the timer to run and for the lines to gain values.
    ConnectAndRun();
    ASSERT_TRUE(PumpUntil([&] { return row->Logic().LastStroke() >= 2; }));
    EXPECT_TRUE(page->tmrParams.isActive());
    page->tmrParamsTimer();
    // No events are pumped after the direct timer call, so the last stroke read here is the one
    // the step showed.
    const int shown = row->Logic().LastStroke();
    EXPECT_EQ(page->Lines(), std::vector<std::string>{Lower(0) + " " + std::to_string(shown)});
}

// A choice acts on the check, whatever made it: here an accessibility tool's action,
// which toggles a button without clicking it.
TEST_F(RowTextPageTest, AnAccessibilityToolsToggleChoosesAsAClickDoes) {
    Make();
    RowTextPage* page = row->tshText;
    // A failed ASSERT inside this lambda returns from the lambda only, and the test goes on.
    const auto toggle = [](QWidget* w) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
        ASSERT_NE(face, nullptr);
        ASSERT_NE(face->actionInterface(), nullptr);
        ASSERT_TRUE(face->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
        face->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    };
    toggle(page->cbxCheckParams[0]);
    EXPECT_EQ(page->Lines(), std::vector<std::string>{Lower(0)});
    // Button 1 is the second language. Choosing it is expected to switch the flow, the connect
    // caption, the group title and the catalogues together.
    toggle(page->languageGroup->button(1));
    EXPECT_TRUE(page->languageGroup->button(1)->isChecked());
    EXPECT_EQ(page->Language(), 1);
    EXPECT_EQ(row->Flow().Language, 1);
    EXPECT_EQ(row->btnConnect->text(), QStringLiteral("&Verbinden"));
    EXPECT_EQ(page->rgpLanguageParams->title(), QStringLiteral("Taa&l"));
    EXPECT_EQ(StrokeParameters[11].ShortName, "Energie totaal");
    // A second toggle unchecks the box, and its line is removed.
    toggle(page->cbxCheckParams[0]);
    EXPECT_TRUE(page->Lines().empty());
}

TEST_F(RowTextPageTest, TheLanguageRenamesThePageTheButtonAndTheCataloguesAndALayoutOutOfRangeMeansEnglish) {
    Make();
    RowTextPage* page = row->tshText;
    page->cbxCheckParams[0]->click();
    page->languageGroup->button(1)->click();
    EXPECT_EQ(StrokeParameters[11].ShortName, "Energie totaal");
    EXPECT_EQ(TrainingParameters[5].ShortName, "500 meter tijd");
    EXPECT_EQ(row->btnConnect->text(), QStringLiteral("&Verbinden"));
    EXPECT_EQ(row->Flow().Language, 1);
    EXPECT_EQ(page->rgpLanguageParams->title(), QStringLiteral("Taa&l"));
    EXPECT_EQ(page->gbxCheckParams->title(), QStringLiteral("C&heck parameters om te tonen"));
    EXPECT_EQ(page->gbxScaleParams->title(), QStringLiteral("&Schaal factor"));
    EXPECT_EQ(page->edtScaleParams->text(), QStringLiteral("x 1 (gebruik pijltes omhoog en omlaag)"));
    EXPECT_EQ(page->cbxCheckParams[0]->text().toStdString(), StrokeParameters[static_cast<std::size_t>(VisibleStrokeParams()[0])].ShortName);
    EXPECT_EQ(page->Lines(), std::vector<std::string>{Lower(0)});
    // The row window's value list takes up the renamed catalogue name as well.
    EXPECT_EQ(row->Values().GetItem(11).Name, "Energie totaal");

    // Each case gives the layout value, the expected language index, the expected name of stroke
    // parameter 11 and the expected connect caption.
    struct Row {
        const char* value;
        int language;
        const char* energy;
        const char* button;
    };
    // The values alternate between 1 and values out of range (2, 255, -1), so the switch is
    // checked in both directions, and any value out of range gives English (0).
    for (const Row& r : std::vector<Row>{{"1", 1, "Energie totaal", "&Verbinden"},
                                         {"2", 0, "Energy total", "&Connect"},
                                         {"1", 1, "Energie totaal", "&Verbinden"},
                                         {"255", 0, "Energy total", "&Connect"},
                                         {"-1", 0, "Energy total", "&Connect"}}) {
        SCOPED_TRACE(r.value);
        row->LoadLayout(WriteLayout(std::string("LanguageParams=") + r.value + "\r\n"), wsmDefault);
        EXPECT_EQ(page->Language(), r.language);
        EXPECT_TRUE(page->languageGroup->button(r.language)->isChecked());
        EXPECT_EQ(StrokeParameters[11].ShortName, r.energy);
        EXPECT_EQ(row->btnConnect->text(), QString::fromLatin1(r.button));
        // After any switch, no catalogue name is left as "?".
        for (const ParameterType& p : StrokeParameters) EXPECT_NE(p.ShortName, "?");
        for (const ParameterType& p : TrainingParameters) EXPECT_NE(p.ShortName, "?");
    }
}

TEST_F(RowTextPageTest, LayoutKeysRoundTripAndOutOfRangeValuesKeepTheirDefaults) {
    Make();
    RowTextPage* page = row->tshText;
    page->cbxCheckParams[1]->click();
    page->sbrScaleParams->setValue(3);
    page->sbrUpdateParams->setValue(7);
    page->languageGroup->button(1)->click();
    const std::string saved = folder.file("saved.vrl");
    { std::ofstream(saved) << "[Row]\r\n"; }
    row->SaveLayout(saved);
    const IniFile ini(saved);
    // One character per visible parameter, with '1' for checked. With box 1 alone checked and, for
    // example, five visible parameters, this gives "01000".
    const std::string flags = std::string("01") + std::string(VisibleStrokeParams().size() - 2, '0');
    EXPECT_EQ(ini.readString("Row", "CheckParams", ""), flags);
    EXPECT_EQ(ini.readInteger("Row", "ScaleParams", 0), 3);
    EXPECT_EQ(ini.readInteger("Row", "UpdateParams", 0), 7);
    EXPECT_EQ(ini.readInteger("Row", "LanguageParams", 0), 1);

    struct Row {
        std::string body;
        int scale;
        int update;
        std::vector<bool> firstFlags;
    };
    // The order matters: a refused or missing CheckParams keeps the flags of the row before. A
    // refused or missing scale or interval falls back to 1 and 15, not to the previous value. A
    // shorter text such as "101" is accepted and sets the first three boxes.
    const std::vector<Row> rows = {
        {"CheckParams=" + flags + "\r\nScaleParams=3\r\nUpdateParams=7\r\n", 3, 7, {false, true, false}},
        {"CheckParams=101\r\nScaleParams=15\r\nUpdateParams=30\r\n", 15, 30, {true, false, true}},
        // A refused text keeps the flags shown, as the Log page says.
        {"CheckParams=0x1\r\nScaleParams=16\r\nUpdateParams=0\r\n", 1, 15, {true, false, true}},
        {"ScaleParams=0\r\nUpdateParams=31\r\n", 1, 15, {true, false, true}},  // flags stay as they were
        {"ScaleParams=abc\r\nUpdateParams=-3\r\n", 1, 15, {true, false, true}},
        {"", 1, 15, {true, false, true}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.body);
        // Each load reads only this row's keys, because WriteLayout overwrites the file.
        row->LoadLayout(WriteLayout(r.body), wsmDefault);
        EXPECT_EQ(page->Scale(), r.scale);
        EXPECT_EQ(page->UpdateInterval(), r.update);
        // The timer follows the interval in milliseconds, for example 15 becomes 15000.
        EXPECT_EQ(page->tmrParams.interval(), r.update * 1000);
        // Only the first three flags are compared, since the shortest accepted text sets only
        // three.
        EXPECT_EQ(std::vector<bool>(page->Flags().begin(), page->Flags().begin() + 3), r.firstFlags);
        for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(page->cbxCheckParams[i]->isChecked(), r.firstFlags[i]);
    }
}

}  // namespace
}  // namespace pelm::rowtest
