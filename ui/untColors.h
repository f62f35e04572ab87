#pragma once
// Colours and fonts as the settings files keep them: a TColor is 0x00BBGGRR, or with the
// top byte 0xFF a system colour index resolved through the application palette. The
// font keys keep a character set that Qt has no use for, so it survives a round trip.
#include <QColor>
#include <QFont>
#include <QPalette>
#include <array>
#include <string>
#include <string_view>

#include "core/untTypes.h"

class QWidget;

namespace pelm {

class IniFile;

constexpr TColor SysColor(int index) { return static_cast<TColor>(0xFF000000u | static_cast<unsigned>(index)); }
constexpr bool IsSysColor(TColor color) {
    return (static_cast<std::uint32_t>(color) & 0xFF000000u) == 0xFF000000u;
}

// System colours (the Windows colour indexes).
inline constexpr TColor clScrollBar = SysColor(0);
inline constexpr TColor clBackground = SysColor(1);
inline constexpr TColor clActiveCaption = SysColor(2);
inline constexpr TColor clInactiveCaption = SysColor(3);
inline constexpr TColor clMenu = SysColor(4);
inline constexpr TColor clWindow = SysColor(5);
inline constexpr TColor clWindowFrame = SysColor(6);
inline constexpr TColor clMenuText = SysColor(7);
inline constexpr TColor clWindowText = SysColor(8);
inline constexpr TColor clCaptionText = SysColor(9);
inline constexpr TColor clActiveBorder = SysColor(10);
inline constexpr TColor clInactiveBorder = SysColor(11);
inline constexpr TColor clAppWorkSpace = SysColor(12);
inline constexpr TColor clHighlight = SysColor(13);
inline constexpr TColor clHighlightText = SysColor(14);
inline constexpr TColor clBtnFace = SysColor(15);
inline constexpr TColor clBtnShadow = SysColor(16);
inline constexpr TColor clGrayText = SysColor(17);
inline constexpr TColor clBtnText = SysColor(18);
inline constexpr TColor clInactiveCaptionText = SysColor(19);
inline constexpr TColor clBtnHighlight = SysColor(20);
inline constexpr TColor cl3DDkShadow = SysColor(21);
inline constexpr TColor cl3DLight = SysColor(22);
inline constexpr TColor clInfoText = SysColor(23);
inline constexpr TColor clInfoBk = SysColor(24);
inline constexpr TColor clHotLight = SysColor(26);
inline constexpr TColor clGradientActiveCaption = SysColor(27);
inline constexpr TColor clGradientInactiveCaption = SysColor(28);
inline constexpr TColor clMenuHighlight = SysColor(29);
inline constexpr TColor clMenuBar = SysColor(30);

// The sixteen standard colours.
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;

// The colours handed out to opened trainings when each is to get a colour not yet in use.
inline constexpr std::array<TColor, 14> UniqueColors = {
    clRed, clLime, clYellow, clBlue, clFuchsia, clAqua, clWhite,
    clBlack, clMaroon, clGreen, clOlive, clNavy, clPurple, clTeal};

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

// The widget's background (Window role, auto-filled) and text colours.
void SetWidgetColor(QWidget* widget, TColor color);
void SetWidgetTextColor(QWidget* widget, TColor color);
// Font and text colour from the given font settings.
void SetWidgetFont(QWidget* widget, const TFontSpec& spec);

}  // namespace pelm
