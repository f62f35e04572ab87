/*
 * Converts between the settings' TColor values, their names and QColor, and maps system colour
 * indexes onto application palette roles through kRoles. It reads and writes font keys through
 * IniFile, and sets widget palettes so texts keep a readable contrast to their ground. The
 * readability helpers rest on ContrastRatio: ReadableText picks the first candidate that reaches
 * kReadableContrast, and ReadableTextOn offers it a picked colour, then the desktop's. The Set
 * functions use these to write the Active and Inactive groups, and leave or derive the Disabled
 * group on their own.
 */
#include "ui/untColors.h"

#include <QApplication>
#include <QFontDatabase>
#include <QTabWidget>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/qdUtils.h"
#include "platform/inifile.h"

namespace pelm {

namespace {

// One row of kRoles: a system colour index and the palette group and role read for it.
struct RoleOf {
    int index;
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

// The palette role nearest to each Windows system colour.
constexpr RoleOf kRoles[] = {
    {0, QPalette::Active, QPalette::Button},            // scroll bar
    {1, QPalette::Active, QPalette::Dark},              // desktop
    {2, QPalette::Active, QPalette::Highlight},         // active caption
    {3, QPalette::Inactive, QPalette::Mid},             // inactive caption
    {4, QPalette::Active, QPalette::Window},            // menu
    {5, QPalette::Active, QPalette::Base},              // window
    {6, QPalette::Active, QPalette::Shadow},            // window frame
    {7, QPalette::Active, QPalette::WindowText},        // menu text
    {8, QPalette::Active, QPalette::Text},              // window text
    {9, QPalette::Active, QPalette::HighlightedText},   // caption text
    {10, QPalette::Active, QPalette::Window},           // active border
    {11, QPalette::Inactive, QPalette::Window},         // inactive border
    {12, QPalette::Active, QPalette::Mid},              // application workspace
    {13, QPalette::Active, QPalette::Highlight},        // highlight
    {14, QPalette::Active, QPalette::HighlightedText},  // highlight text
    {15, QPalette::Active, QPalette::Window},           // button face (dialogs, forms)
    {16, QPalette::Active, QPalette::Mid},              // button shadow
    {17, QPalette::Disabled, QPalette::Text},           // grey text
    {18, QPalette::Active, QPalette::ButtonText},       // button text
    {19, QPalette::Inactive, QPalette::WindowText},     // inactive caption text
    {20, QPalette::Active, QPalette::Light},            // button highlight
    {21, QPalette::Active, QPalette::Shadow},           // 3D dark shadow
    {22, QPalette::Active, QPalette::Midlight},         // 3D light
    {23, QPalette::Active, QPalette::ToolTipText},      // info text
    {24, QPalette::Active, QPalette::ToolTipBase},      // info background
    {26, QPalette::Active, QPalette::Link},             // hot light
    {27, QPalette::Active, QPalette::Highlight},        // gradient active caption
    {28, QPalette::Inactive, QPalette::Mid},            // gradient inactive caption
    {29, QPalette::Active, QPalette::Highlight},        // menu highlight
    {30, QPalette::Active, QPalette::Window},           // menu bar
};

struct ColorIdent {
    TColor value;
    const char* name;
};

// ColorToString looks up values here and StringToColor looks up names, both in order, so the first
// matching entry wins.
constexpr ColorIdent kIdents[] = {
    {clBlack, "clBlack"}, {clMaroon, "clMaroon"}, {clGreen, "clGreen"},
    {clOlive, "clOlive"}, {clNavy, "clNavy"}, {clPurple, "clPurple"},
    {clTeal, "clTeal"}, {clGray, "clGray"}, {clSilver, "clSilver"},
    {clRed, "clRed"}, {clLime, "clLime"}, {clYellow, "clYellow"},
    {clBlue, "clBlue"}, {clFuchsia, "clFuchsia"}, {clAqua, "clAqua"},
    {clWhite, "clWhite"}, {clNone, "clNone"}, {clDefault, "clDefault"},
    {clScrollBar, "clScrollBar"}, {clBackground, "clBackground"},
    {clActiveCaption, "clActiveCaption"}, {clInactiveCaption, "clInactiveCaption"},
    {clMenu, "clMenu"}, {clWindow, "clWindow"}, {clWindowFrame, "clWindowFrame"},
    {clMenuText, "clMenuText"}, {clWindowText, "clWindowText"},
    {clCaptionText, "clCaptionText"}, {clActiveBorder, "clActiveBorder"},
    {clInactiveBorder, "clInactiveBorder"}, {clAppWorkSpace, "clAppWorkSpace"},
    {clHighlight, "clHighlight"}, {clHighlightText, "clHighlightText"},
    {clBtnFace, "clBtnFace"}, {clBtnShadow, "clBtnShadow"}, {clGrayText, "clGrayText"},
    {clBtnText, "clBtnText"}, {clInactiveCaptionText, "clInactiveCaptionText"},
    {clBtnHighlight, "clBtnHighlight"}, {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"}, {clInfoText, "clInfoText"}, {clInfoBk, "clInfoBk"},
    {clHotLight, "clHotLight"}, {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"},
    {clMenuHighlight, "clMenuHighlight"}, {clMenuBar, "clMenuBar"},
};

// Folds only ASCII A to Z, which covers every name in kIdents; strings of different length never
// match.
bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

}  // namespace

// A linear search of kRoles. group and role are written only on a match, so the caller's variables
// stay unset when it returns false.
bool SysColorRole(int index, QPalette::ColorGroup& group, QPalette::ColorRole& role) {
    for (const RoleOf& r : kRoles)
        if (r.index == index) {
            group = r.group;
            role = r.role;
            return true;
        }
    return false;
}

TColor ResolveSysColor(int index) {
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
    // Index 25 is unused and anything past 30 is no system colour: black, as the
    // built-in table has it.
    if (!SysColorRole(index, group, role)) return clBlack;
    // Example: index 15 maps to the Active Window role, so the palette's window colour comes back
    // as 0x00BBGGRR.
    return QColorToColor(QGuiApplication::palette().color(group, role));
}

void InstallSysColorResolver() { SetSysColorResolver(ResolveSysColor); }

QColor ColorToQColor(TColor color) {
    // Both special values give an invalid QColor, which callers such as SetWidgetColor take to
    // mean leave the colour unchanged.
    if (color == clNone || color == clDefault) return {};
    // A system colour keeps its index in the low byte. Any other value drops its top byte.
    // Example: 0x000080FF gives red 255, green 128, blue 0.
    const TColor rgb = IsSysColor(color) ? ResolveSysColor(color & 0xFF) : (color & 0x00FFFFFF);
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

TColor QColorToColor(const QColor& color) {
    // An invalid colour has no channels to pack.
    if (!color.isValid()) return clBlack;
    const QColor rgb = color.toRgb();
    // Red goes to the low byte and blue to the third. Example: QColor(255, 128, 0) gives
    // 0x000080FF.
    return rgb.red() | (rgb.green() << 8) | (rgb.blue() << 16);
}

std::string ColorToString(TColor color) {
    for (const ColorIdent& ident : kIdents)
        if (ident.value == color) return ident.name;
    char buffer[16];
    // Eight hex digits after a dollar sign, a form StringToColor reads back through the settings
    // file's integer rules.
    std::snprintf(buffer, sizeof buffer, "$%.8X", static_cast<unsigned>(color));
    return buffer;
}

bool StringToColor(std::string_view text, TColor& color) {
    for (const ColorIdent& ident : kIdents)
        if (EqualNoCase(text, ident.name)) {
            color = ident.value;
            return true;
        }
    // Numbers go through the settings file's own integer rules.
    IniFile ini;
    // The text is stored as a value in a local IniFile, so readInteger parses it just as it would
    // parse a setting.
    if (!ini.writeString("c", "v", text)) return false;
    // Two reads with different defaults tell a number from a failed parse: a number reads the same
    // both times, a failure gives 0 and then 1.
    const std::int32_t a = ini.readInteger("c", "v", 0);
    const std::int32_t b = ini.readInteger("c", "v", 1);
    if (a != b) return false;  // no number: each read gave its default
    color = a;
    return true;
}

QFont ToQFont(const TFontSpec& spec) {
    QFont font(QString::fromStdString(spec.name));
    // A size of zero or less leaves the family's default point size.
    if (spec.size > 0) font.setPointSize(spec.size);
    font.setBold(spec.bold);
    font.setItalic(spec.italic);
    font.setUnderline(spec.underline);
    font.setStrikeOut(spec.strikeOut);
    return font;
}

TFontSpec FromQFont(const QFont& font, TColor color, int charSet) {
    TFontSpec spec;
    spec.name = font.family().toStdString();
    // pointSize() is -1 for a font sized in pixels. The rounded pointSizeF() then stands in, and
    // any result below 1 becomes 9.
    spec.size = font.pointSize() > 0 ? font.pointSize()
                                     : static_cast<int>(font.pointSizeF() + 0.5);
    if (spec.size < 1) spec.size = 9;
    spec.color = color;
    spec.bold = font.bold();
    spec.italic = font.italic();
    spec.underline = font.underline();
    spec.strikeOut = font.strikeOut();
    spec.charSet = charSet;
    return spec;
}

QFont SystemMessageFont() {
    // qApp is null before the QApplication exists; the platform's general font stands in then.
    if (qApp) return QApplication::font("QMessageBox");
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont);
}

TFontSpec SystemFontSpec() { return FromQFont(SystemMessageFont()); }

void ReadFontKeys(const IniFile& ini, std::string_view section, TFontSpec& spec) {
    spec.name = ini.readString(section, "FontName", spec.name);
    const int size = ini.readInteger(section, "FontSize", spec.size);
    // Sizes outside 1 to 1000 keep spec.size, so a bad key cannot give a zero or enormous font.
    if (size >= 1 && size <= 1000) spec.size = size;
    // No range check is made: whatever integer is read becomes the colour.
    spec.color = ini.readInteger(section, "FontColor", spec.color);
    spec.bold = ini.readBool(section, "FontBold", spec.bold);
    spec.italic = ini.readBool(section, "FontItalic", spec.italic);
    spec.underline = ini.readBool(section, "FontUnderline", spec.underline);
    spec.strikeOut = ini.readBool(section, "FontStrikeOut", spec.strikeOut);
    const int charSet = ini.readInteger(section, "FontCharSet", spec.charSet);
    // A character set outside 0 to 255 keeps spec.charSet.
    if (charSet >= 0 && charSet <= 255) spec.charSet = charSet;
}

void WriteFontKeys(IniFile& ini, std::string_view section, const TFontSpec& spec) {
    // The same eight keys ReadFontKeys reads, charSet included, which only this write keeps.
    ini.writeString(section, "FontName", spec.name);
    ini.writeInteger(section, "FontSize", spec.size);
    ini.writeInteger(section, "FontColor", spec.color);
    ini.writeBool(section, "FontBold", spec.bold);
    ini.writeBool(section, "FontItalic", spec.italic);
    ini.writeBool(section, "FontUnderline", spec.underline);
    ini.writeBool(section, "FontStrikeOut", spec.strikeOut);
    ini.writeInteger(section, "FontCharSet", spec.charSet);
}

namespace {

// Undoes the sRGB transfer curve for one channel in 0 to 1, giving linear light. Below 0.04045 the
// curve is a straight line.
double Linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

// Relative luminance: the linear channels weighted with green highest. White gives 1 and black
// gives 0.
double Luminance(const QColor& c) {
    return 0.2126 * Linear(c.redF()) + 0.7152 * Linear(c.greenF()) + 0.0722 * Linear(c.blueF());
}

// An integer average per channel; alpha is not carried over.
QColor Halfway(const QColor& a, const QColor& b) {
    return QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2, (a.blue() + b.blue()) / 2);
}

// A colour the user picked, not one that follows the desktop.
QColor PickedColor(TColor color) {
    // System colours follow the desktop, so they count as not picked. The invalid colour returned
    // here is skipped by ReadableText.
    if (color == clNone || color == clDefault || IsSysColor(color)) return {};
    return ColorToQColor(color);
}

}  // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    // Adding 0.05 keeps the ratio finite for black. Example: white on black gives 1.05 / 0.05 =
    // 21, and two equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableText(std::initializer_list<QColor> texts, const QColor& ground) {
    // The first candidate that reaches kReadableContrast wins, so the order of texts is the order
    // of preference.
    for (const QColor& text : texts)
        if (text.isValid() && ContrastRatio(text, ground) >= kReadableContrast) return text.toRgb();
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    // On a tie, black is chosen.
    return ContrastRatio(black, ground) >= ContrastRatio(white, ground) ? black : white;
}

QColor ReadableInk(const QColor& ink, const QColor& ground) {
    // An invalid ink or ground returns ink unchanged, with no contrast check.
    if (!ink.isValid() || !ground.isValid()) return ink;
    const QColor c = ink.toRgb();
    if (ContrastRatio(c, ground) >= kVisibleLineContrast) return c;
    // An empty list makes ReadableText choose black or white for this ground.
    const QColor far = ReadableText({}, ground);
    // The least share of the far end that reads, in steps of a hundredth.
    for (int share = 1; share < 100; ++share) {
        // Integer mixing truncates toward zero. Example: a red channel of 200 moving towards black
        // at share 30 gives 200 + (-200 * 30) / 100 = 140.
        const auto channel = [share](int a, int b) { return a + (b - a) * share / 100; };
        const QColor mixed(channel(c.red(), far.red()), channel(c.green(), far.green()), channel(c.blue(), far.blue()));
        if (ContrastRatio(mixed, ground) >= kVisibleLineContrast) return mixed;
    }
    // No share up to 99 hundredths is seen, so the far end itself is used.
    return far;
}

QColor ReadableTextOn(const QColor& ground, TColor text, const QColor& desktop) {
    // A system colour passed as text counts as not picked, so the desktop's colour is tried first.
    return ReadableText({PickedColor(text), desktop}, ground);
}

QColor ReadableTextOn(const QColor& ground, TColor text, QPalette::ColorRole role) {
    return ReadableTextOn(ground, text, QGuiApplication::palette().color(QPalette::Active, role));
}

void KeepTextReadable(QWidget* widget, QPalette::ColorRole role, const QColor& ground, const QColor& preferred) {
    if (!widget || !ground.isValid()) return;
    QPalette palette = widget->palette();
    const QColor now = palette.color(QPalette::Active, role);
    // A present colour that already reads leaves the palette untouched, its disabled text
    // included.
    if (ContrastRatio(now, ground) >= kReadableContrast) return;
    // The desktop colour comes from the application palette for this widget, not from the widget's
    // own palette, which earlier calls may have changed.
    const QColor desktop = QApplication::palette(widget).color(QPalette::Active, role);
    const QColor text = ReadableText({preferred, desktop}, ground);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) palette.setColor(group, role, text);
    // Example: white text on a black ground gives a disabled grey of 127 in each channel.
    palette.setColor(QPalette::Disabled, role, Halfway(ground, text));
    widget->setPalette(palette);
}

void SetWidgetColor(QWidget* widget, TColor color, TColor text) {
    if (!widget) return;
    const QColor c = ColorToQColor(color);
    // clNone and clDefault leave the widget as it is.
    if (!c.isValid()) return;
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, c);
    widget->setPalette(palette);
    // The Window colour is only painted behind a child widget when auto-fill is on.
    widget->setAutoFillBackground(true);
    // With the default text of clNone, PickedColor gives an invalid colour, so only the present
    // colour and the desktop's are tried.
    KeepTextReadable(widget, QPalette::WindowText, c, PickedColor(text));
    // A tab widget's pane and tabs are drawn by the style from the desktop's colours, not
    // on this ground: the texts on them stay the desktop's.
    for (QTabWidget* tabs : widget->findChildren<QTabWidget*>()) {
        const QPalette desktop = QApplication::palette(tabs);
        QPalette own = tabs->palette();
        // The colours come from the application palette for the tab widget, and all three groups
        // are set, the disabled one included.
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            own.setColor(group, QPalette::WindowText, desktop.color(group, QPalette::WindowText));
        tabs->setPalette(own);
    }
}

void SetWidgetTextColor(QWidget* widget, TColor color) {
    if (!widget) return;
    const QColor c = ColorToQColor(color);
    if (!c.isValid()) return;
    QPalette palette = widget->palette();
    // The same colour goes to every group, disabled included, in the three roles that labels,
    // edits and buttons write their text in.
    palette.setColor(QPalette::WindowText, c);
    palette.setColor(QPalette::Text, c);
    palette.setColor(QPalette::ButtonText, c);
    widget->setPalette(palette);
}

void SetListColors(QWidget* widget, TColor listColor, TColor textColor) {
    if (!widget) return;
    const QColor list = ColorToQColor(listColor);
    if (!list.isValid()) return;
    QPalette palette = widget->palette();
    // The candidates are a picked textColor, then the desktop's Text colour, then black or white.
    const QColor text = ReadableTextOn(list, textColor, QApplication::palette(widget).color(QPalette::Active, QPalette::Text));
    // Only the Active and Inactive groups are set, so the Disabled group keeps the style's look.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Base, list);
        palette.setColor(group, QPalette::Text, text);
    }
    widget->setPalette(palette);
}

void SetFieldColors(QWidget* widget, TColor listColor, TColor textColor) {
    if (!widget) return;
    QPalette palette = widget->palette();
    const QColor list = ColorToQColor(listColor);
    QColor text = ColorToQColor(textColor);
    // A textColor of clNone or clDefault stays invalid and leaves the Text role alone. Otherwise
    // it is checked against the new ground, or against the present Base when listColor is left as
    // it is.
    if (text.isValid())
        text = ReadableTextOn(list.isValid() ? list : palette.color(QPalette::Active, QPalette::Base), textColor,
                              QApplication::palette(widget).color(QPalette::Active, QPalette::Text));
    // QPalette::setColor(role, ...) would set the disabled group too.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        if (list.isValid()) palette.setColor(group, QPalette::Base, list);
        if (text.isValid()) palette.setColor(group, QPalette::Text, text);
    }
    // Disabled fields take the window ground and the application's grey text, whether or not
    // either colour was given.
    palette.setColor(QPalette::Disabled, QPalette::Base, palette.color(QPalette::Disabled, QPalette::Window));
    palette.setColor(QPalette::Disabled, QPalette::Text,
                     QGuiApplication::palette().color(QPalette::Disabled, QPalette::Text));
    widget->setPalette(palette);
}

void SetBlackButtonText(QWidget* button) {
    if (!button) return;
    QPalette palette = button->palette();
    const QPalette desktop = QApplication::palette(button);
    // lightness() runs from 0 to 255; from 128 up the face counts as light and black text is used.
    const bool lightFace = desktop.color(QPalette::Button).lightness() >= 128;
    const QColor text = lightFace ? QColor(Qt::black) : desktop.color(QPalette::ButtonText);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        palette.setColor(group, QPalette::ButtonText, text);
    // The disabled text comes from the application palette for the button, not from any colour set
    // on it before.
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, desktop.color(QPalette::Disabled, QPalette::ButtonText));
    button->setPalette(palette);
}

void SetBarColors(QWidget* bar, TColor groundColor, TColor textColor) {
    if (!bar) return;
    const QColor ground = ColorToQColor(groundColor);
    // Both colours must be real; otherwise the bar keeps its palette.
    if (!ground.isValid() || !ColorToQColor(textColor).isValid()) return;
    const QColor text = ReadableTextOn(ground, textColor, QApplication::palette(bar).color(QPalette::Active, QPalette::ButtonText));
    // The same per-channel average as Halfway. Example: a ground of 240 and a text of 0 in each
    // channel give 120.
    const QColor dim((ground.red() + text.red()) / 2, (ground.green() + text.green()) / 2,
                     (ground.blue() + text.blue()) / 2);
    QPalette palette = bar->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        // Every group gets the same ground; only the Disabled group takes the dimmed ink.
        const QColor ink = group == QPalette::Disabled ? dim : text;
        palette.setColor(group, QPalette::Window, ground);
        // A tool button raised under the mouse or pressed shows a face: the bar's own ground,
        // so the texts and pictures that read on the bar read on it too.
        palette.setColor(group, QPalette::Button, ground);
        // Menu bar items and tool buttons write in the button text, labels in the window text.
        for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
            palette.setColor(group, role, ink);
    }
    bar->setPalette(palette);
}

void SetWidgetFont(QWidget* widget, const TFontSpec& spec) {
    if (!widget) return;
    widget->setFont(ToQFont(spec));
    // The colour goes through SetWidgetTextColor, so clNone or clDefault leaves the text colours
    // as they are.
    SetWidgetTextColor(widget, spec.color);
}

}  // namespace pelm
