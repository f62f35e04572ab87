/*
 * Tests the Qt side of colours and fonts: system colours answered by the application palette's
 * roles once the resolver is installed, conversion between QColor and 0x00BBGGRR values,
 * inversion, keeping a text role readable on a ground, colour names, the unique colour table and
 * font keys in an ini file. The fixture sets a known palette and installs the resolver in SetUp,
 * then removes the resolver and restores the palette in TearDown, so each test starts from the
 * desktop's palette again.
 */
#include "ui/untColors.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPalette>
#include <QWidget>

#include "core/qdUtils.h"
#include "platform/inifile.h"

namespace pelm {
namespace {

// A palette with a distinct colour in each role, so every system colour shows which
// role answered.
class WithKnownPalette : public ::testing::Test {
protected:
    void SetUp() override {
        // Kept so TearDown can put back exactly what the desktop had.
        saved_ = QGuiApplication::palette();
        QPalette palette = saved_;
        palette.setColor(QPalette::Window, QColor(1, 2, 3));
        palette.setColor(QPalette::Base, QColor(10, 20, 30));
        palette.setColor(QPalette::Text, QColor(40, 50, 60));
        palette.setColor(QPalette::Highlight, QColor(70, 80, 90));
        // The disabled text role gets its own colour, which clGrayText is expected to answer with.
        palette.setColor(QPalette::Disabled, QPalette::Text, QColor(100, 110, 120));
        QApplication::setPalette(palette);
        // With the resolver in place the core's own functions, ColorToRGB and InvertColor, see
        // this palette too.
        InstallSysColorResolver();
    }
    void TearDown() override {
        // Undone in reverse order of SetUp: the resolver goes first, then the palette.
        SetSysColorResolver(nullptr);
        QApplication::setPalette(saved_);
    }
    QPalette saved_;
};

TEST_F(WithKnownPalette, SystemColoursResolveThroughThePaletteRoles) {
    struct Case {
        TColor color;
        QColor expected;
    };
    // Plain colours pass through unchanged; 0x00336699 read as 0x00BBGGRR gives red 0x99, green
    // 0x66, blue 0x33.
    const Case cases[] = {
        {clBtnFace, QColor(1, 2, 3)},      {clWindow, QColor(10, 20, 30)},
        {clWindowText, QColor(40, 50, 60)}, {clHighlight, QColor(70, 80, 90)},
        {clGrayText, QColor(100, 110, 120)}, {clRed, QColor(255, 0, 0)},
        {clNavy, QColor(0, 0, 128)},        {0x00336699, QColor(0x99, 0x66, 0x33)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ColorToQColor(c.color), c.expected) << ColorToString(c.color);
        // Back to 0x00BBGGRR: what the core's ColorToRGB gives with the palette installed.
        EXPECT_EQ(QColorToColor(ColorToQColor(c.color)), ColorToRGB(c.color)) << ColorToString(c.color);
    }
    // Red lands in the low byte: red 0x12, green 0x34, blue 0x56 give 0x00563412.
    EXPECT_EQ(QColorToColor(QColor(0x12, 0x34, 0x56)), 0x00563412);
}

TEST_F(WithKnownPalette, TheCoreInvertsASystemColourFromThePalette) {
    // clWindow is (10, 20, 30): inverted (245, 235, 225) = $00E1EBF5.
    EXPECT_EQ(InvertColor(clWindow), 0x00E1EBF5);
}

// A text role on a ground: its colour stays while it reads at 4.5:1, whatever was
// picked, and so does its disabled colour; only a text that would not read takes the
// picked colour (where that reads, else black or white), disabled halfway to the ground.
// The boundary from both sides: black on the greys 117 (4.56:1) and 116 (4.49:1), the
// greys 118 (4.54:1) and 119 (4.48:1) on white.
TEST(KeepTextReadable, ATextThatReadsKeepsItsColoursAndOnlyOneThatDoesNotGivesWay) {
    // Restored after every case, so each case's widget starts from the same palette.
    const QPalette saved = QGuiApplication::palette();
    const QColor desktopDisabled(150, 40, 40);
    const QColor white(255, 255, 255);
    const QColor black(0, 0, 0);
    const QColor navy(0, 0, 128);
    const QColor ivory(255, 255, 240);
    const auto grey = [](int level) { return QColor(level, level, level); };
    // Integer division truncates: halfway(white, navy) is (127, 127, 191).
    const auto halfway = [](const QColor& a, const QColor& b) {
        return QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2, (a.blue() + b.blue()) / 2);
    };
    struct Case {
        const char* what;
        QColor ground;
        QColor desktop;    // the desktop's text, which the widget has
        QColor preferred;  // picked, or none
        bool reads;        // the desktop's text reads on the ground
        QColor text;       // active and inactive afterwards
        QColor disabled;
    };
    // The last two cases fall back to black or white: navy on grey 116 reads worse than white
    // does, and with nothing picked white on white gives black.
    const Case cases[] = {
        {"black on white, navy picked", white, black, navy, true, black, desktopDisabled},
        {"black on grey 117, ivory picked", grey(117), black, ivory, true, black, desktopDisabled},
        {"black on grey 116, ivory picked", grey(116), black, ivory, false, ivory, halfway(grey(116), ivory)},
        {"grey 118 on white, navy picked", white, grey(118), navy, true, grey(118), desktopDisabled},
        {"grey 119 on white, navy picked", white, grey(119), navy, false, navy, halfway(white, navy)},
        {"black on grey 116, navy picked (reads worse)", grey(116), black, navy, false, white,
         halfway(grey(116), white)},
        {"white on white, nothing picked", white, white, QColor(), false, black, halfway(white, black)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The reads flag is checked against the same ratio and threshold the function uses, so
        // each boundary case really sits on the side it claims.
        EXPECT_EQ(ContrastRatio(c.desktop, c.ground) >= kReadableContrast, c.reads)
            << ContrastRatio(c.desktop, c.ground);
        QPalette desktop = saved;
        // Only the active and inactive groups get the case's text; the disabled group gets a
        // colour used nowhere else, so a kept disabled colour is recognisable.
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            desktop.setColor(group, QPalette::WindowText, c.desktop);
        desktop.setColor(QPalette::Disabled, QPalette::WindowText, desktopDisabled);
        QApplication::setPalette(desktop);
        QWidget widget;
        KeepTextReadable(&widget, QPalette::WindowText, c.ground, c.preferred);
        // Compared by name(), which is #rrggbb, so a failure prints readable colours and alpha
        // plays no part.
        const QPalette now = widget.palette();
        const auto name = [&now](QPalette::ColorGroup group) {
            return now.color(group, QPalette::WindowText).name().toStdString();
        };
        EXPECT_EQ(name(QPalette::Active), c.text.name().toStdString());
        EXPECT_EQ(name(QPalette::Inactive), c.text.name().toStdString());
        EXPECT_EQ(name(QPalette::Disabled), c.disabled.name().toStdString());
        QApplication::setPalette(saved);
    }
}

TEST(ColorNames, NamesAndNumbersRoundTrip) {
    struct Case {
        TColor color;
        const char* text;
    };
    const Case cases[] = {
        {clBtnFace, "clBtnFace"}, {clWindowText, "clWindowText"}, {clRed, "clRed"},
        {clTeal, "clTeal"},       {clNone, "clNone"},             {0x00123456, "$00123456"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ColorToString(c.color), c.text);
        // Preset to a value no case parses to, so a parse that left it untouched would show.
        TColor parsed = 7;
        ASSERT_TRUE(StringToColor(c.text, parsed)) << c.text;
        EXPECT_EQ(parsed, c.color) << c.text;
    }
    TColor color = 7;
    // Names are matched regardless of case.
    EXPECT_TRUE(StringToColor("CLBTNFACE", color));
    EXPECT_EQ(color, static_cast<TColor>(0xFF00000F));
    // The signed 32-bit reading of 0xFF00000F is -16777201, so both spellings give the same
    // colour.
    EXPECT_TRUE(StringToColor("-16777201", color));  // how the settings store clBtnFace
    EXPECT_EQ(color, clBtnFace);
    // A parse that fails must leave the output as it was.
    color = 7;
    EXPECT_FALSE(StringToColor("reddish", color));
    EXPECT_FALSE(StringToColor("", color));
    EXPECT_EQ(color, 7);
}

TEST(ColorNames, TheUniqueColourTableHoldsTheFourteenColoursInOrder) {
    const TColor expected[] = {0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF,
                               0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000};
    // Asserted first, so the loop below cannot index past either table.
    ASSERT_EQ(UniqueColors.size(), std::size(expected));
    for (std::size_t i = 0; i < UniqueColors.size(); ++i) EXPECT_EQ(UniqueColors[i], expected[i]) << i;
}

TEST(FontKeys, RoundTripKeepingTheCharacterSet) {
    TFontSpec written;
    written.name = "DejaVu Sans";
    written.size = 11;
    written.color = clWindowText;
    written.bold = true;
    written.strikeOut = true;
    written.charSet = 186;  // Baltic: meaningless here, but it must survive
    IniFile ini;
    WriteFontKeys(ini, "Options", written);
    // System colours are written as signed decimals, as clBtnFace is read back above.
    EXPECT_EQ(ini.readString("Options", "FontColor", ""), "-16777208");
    // Booleans are written as "1".
    EXPECT_EQ(ini.readString("Options", "FontBold", ""), "1");

    IniFile reread;
    // Read from a second ini loaded from the first one's text, so the round trip goes through the
    // written form.
    reread.loadFromString(ini.toString());
    TFontSpec read;
    ReadFontKeys(reread, "Options", read);
    EXPECT_EQ(read.name, written.name);
    EXPECT_EQ(read.size, 11);
    EXPECT_EQ(read.color, clWindowText);
    EXPECT_TRUE(read.bold);
    // Never set on the written spec, so they read back false.
    EXPECT_FALSE(read.italic);
    EXPECT_FALSE(read.underline);
    EXPECT_TRUE(read.strikeOut);
    EXPECT_EQ(read.charSet, 186);

    // The read spec still carries size, bold and strike-out into a QFont.
    const QFont font = ToQFont(read);
    EXPECT_EQ(font.pointSize(), 11);
    EXPECT_TRUE(font.bold());
    EXPECT_TRUE(font.strikeOut());
}

TEST(FontKeys, MalformedValuesKeepTheCurrentFont) {
    IniFile ini;
    // Every key is malformed for its kind: a word for a size, a character set above 255, "yes" for
    // a boolean.
    ini.loadFromString("[Options]\r\nFontSize=big\r\nFontCharSet=300\r\nFontBold=yes\r\n");
    TFontSpec spec;
    spec.size = 10;
    spec.charSet = 0;
    spec.bold = true;
    ReadFontKeys(ini, "Options", spec);
    // Each malformed value is ignored and the value set before the read stays.
    EXPECT_EQ(spec.size, 10);
    EXPECT_EQ(spec.charSet, 0);
    EXPECT_TRUE(spec.bold);
    // With no FontName key in the file, the name comes out as "Sans Serif".
    EXPECT_EQ(spec.name, "Sans Serif");
}

}  // namespace
}  // namespace pelm
