#pragma once
// Colours and fonts as the settings files keep them: a TColor is 0x00BBGGRR, or with the
// top byte 0xFF a system colour index resolved through the application palette. The
// font keys keep a character set that Qt has no use for, so it survives a round trip.
#include <QColor>
#include <QFont>
#include <QPalette>
#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

#include "core/colornames.h"
#include "core/untTypes.h"

class QWidget;

namespace pelm {

class IniFile;


// The palette role standing for a system colour index, with the colour group (grey text
// is the disabled text colour). False for an index without a role (black then).
bool SysColorRole(int index, QPalette::ColorGroup& group, QPalette::ColorRole& role);
// The 0x00BBGGRR value of a system colour index from the application palette.
TColor ResolveSysColor(int index);
// Makes the core's ColorToRGB and InvertColor resolve through the application palette.
void InstallSysColorResolver();

// System colours resolved; clNone and clDefault give an invalid QColor.
QColor ColorToQColor(TColor color);
// 0x00BBGGRR; the alpha channel is dropped. An invalid colour gives clBlack.
TColor QColorToColor(const QColor& color);

// "clRed", "clBtnFace", ... for the named colours, otherwise "$00BBGGRR".
std::string ColorToString(TColor color);
// A colour name ("clRed", letter case ignored), "$hex" or a decimal number. False (and
// color unchanged) for anything else.
bool StringToColor(std::string_view text, TColor& color);

// The user's font as the settings keep it.
struct TFontSpec {
    std::string name = "Sans Serif";
    int size = 9;                 // points
    TColor color = clWindowText;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    int charSet = 1;              // 0..255, kept only to be written back

    bool operator==(const TFontSpec&) const = default;
};

QFont ToQFont(const TFontSpec& spec);
// The name, size and styles of font; color and charSet as given.
TFontSpec FromQFont(const QFont& font, TColor color = clWindowText, int charSet = 1);
// The system's message font (what message boxes use).
QFont SystemMessageFont();
TFontSpec SystemFontSpec();

// "FontName", "FontSize", "FontColor", "FontBold", "FontItalic", "FontUnderline",
// "FontStrikeOut", "FontCharSet": each read with the current value of spec as its
// default. A size below 1 and a character set outside 0..255 keep the current value.
void ReadFontKeys(const IniFile& ini, std::string_view section, TFontSpec& spec);
void WriteFontKeys(IniFile& ini, std::string_view section, const TFontSpec& spec);

// Small texts need this much contrast to their ground to be read at a glance.
constexpr double kReadableContrast = 4.5;
// Lines and marks, which are not read letter by letter, need this much to be seen.
constexpr double kVisibleLineContrast = 3.0;
// The contrast of two colours as the ratio of their relative luminances (1 to 21).
double ContrastRatio(const QColor& a, const QColor& b);
// The first of the texts (invalid ones skipped) that reads on the ground; when none does,
// black or white, whichever reads better.
QColor ReadableText(std::initializer_list<QColor> texts, const QColor& ground);
// The one rule for a text drawn on a ground the user may have picked: the text colour the
// user picked (not a system colour) where it reads, else the desktop's text colour where
// it reads, else black or white, whichever reads better.
QColor ReadableTextOn(const QColor& ground, TColor text, const QColor& desktop);
// The same with the desktop's colour of the text role.
QColor ReadableTextOn(const QColor& ground, TColor text, QPalette::ColorRole role = QPalette::WindowText);
// A line or mark drawn on the ground in its own colour (a training's, say): the colour
// while it is seen (kVisibleLineContrast), else the same colour taken just so far towards
// black or white (whichever reads better on the ground) that it is seen, so lines stay
// told apart by their hue.
QColor ReadableInk(const QColor& ink, const QColor& ground);
// The widget's text role, where it is drawn on ground: its present colour while that
// reads, else preferred, else the desktop's, else black or white. Disabled, the text
// stands halfway between its ground and the enabled text. Only a role that would not
// read is changed, so a text that already reads keeps following the desktop.
void KeepTextReadable(QWidget* widget, QPalette::ColorRole role, const QColor& ground,
                      const QColor& preferred = {});

// The widget's background (Window role, auto-filled); the texts written on it (window
// text) stay readable on the new ground: a picked text colour (not a system colour) is
// taken when the present one would not read. Its tab widgets, which the style draws in
// the desktop's colours, keep the desktop's text.
void SetWidgetColor(QWidget* widget, TColor color, TColor text = clNone);
void SetWidgetTextColor(QWidget* widget, TColor color);
// The list colours of the appearance on an edit, list or grid: listColor as its ground
// and textColor as its text while it is enabled. Disabled, it shows the window's ground
// and the grey text, so a field the user cannot change does not look editable.
// clNone or clDefault leaves that colour as it is.
void SetFieldColors(QWidget* widget, TColor listColor, TColor textColor);
// A list, grid or edit on the list colour: listColor as its ground and, while it is
// enabled, its text by the rule above; its disabled look stays the style's, so a field
// the user cannot change does not look editable. clNone or clDefault changes nothing.
void SetListColors(QWidget* widget, TColor listColor, TColor textColor);
// The black button text the program's windows were drawn with, on a button face where
// black reads: on the dark faces of a dark desktop palette the palette's own button text
// stays. A disabled button keeps the desktop's greyed text.
void SetBlackButtonText(QWidget* button);
// A bar standing on the ground colour (menu bar, toolbar, status bar): its ground and its
// texts and pictures, enabled by the rule above (textColor where the desktop's text would
// not read) and disabled halfway between text and ground, so the bar reads whatever
// colours the user picks. clNone or clDefault changes nothing.
void SetBarColors(QWidget* bar, TColor groundColor, TColor textColor);
// Font and text colour from the given font settings.
void SetWidgetFont(QWidget* widget, const TFontSpec& spec);

}  // namespace pelm
