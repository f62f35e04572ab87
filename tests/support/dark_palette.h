#pragma once
// A dark desktop palette for the tests of the windows' colours: light text on dark
// windows and buttons, as a dark desktop theme gives. The palette the application had
// comes back when the object goes; counting pixels of a colour in a picture.
#include <QApplication>
#include <QColor>
#include <QImage>
#include <QPalette>

#include <cstdlib>
#include <functional>

namespace pelm::test {

class DarkPalette {
public:
    static QColor Window() { return {0x35, 0x35, 0x35}; }
    static QColor Base() { return {0x24, 0x24, 0x24}; }
    static QColor Text() { return {0xe8, 0xe8, 0xe8}; }

    DarkPalette() : before_(QApplication::palette()) {
        QPalette dark = before_;
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            dark.setColor(group, QPalette::Window, Window());
            dark.setColor(group, QPalette::Button, Window());
            dark.setColor(group, QPalette::Base, Base());
            dark.setColor(group, QPalette::AlternateBase, Window());
            for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
                dark.setColor(group, role, Text());
        }
        QApplication::setPalette(dark);
    }
    ~DarkPalette() { QApplication::setPalette(before_); }
    DarkPalette(const DarkPalette&) = delete;
    DarkPalette& operator=(const DarkPalette&) = delete;

private:
    QPalette before_;
};

// How many pixels of the image satisfy the test.
inline int CountPixels(const QImage& image, const std::function<bool(const QColor&)>& test) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (test(image.pixelColor(x, y))) ++count;
    return count;
}

// Pixels within a few steps of the colour in every channel (text is drawn smoothed).
inline int CountNear(const QImage& image, const QColor& color, int tolerance = 24) {
    return CountPixels(image, [&](const QColor& c) {
        return std::abs(c.red() - color.red()) <= tolerance && std::abs(c.green() - color.green()) <= tolerance &&
               std::abs(c.blue() - color.blue()) <= tolerance;
    });
}

}  // namespace pelm::test
