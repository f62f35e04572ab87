#pragma once
// Accessibility switched on as an assistive technology does, and a client that reads
// every object of a window. Header only, without the test framework, so that the
// benchmarks use it too.
#include <QAccessible>

// Qt's widgets keep their accessible objects up to date only while the platform's
// accessibility is active: on Linux when the AT-SPI bus says a client listens. The
// offscreen platform has no bus, and QAccessible::setActive only tells observers; the
// switch is the platform accessibility object's, reached through Qt's own exported entry
// points (QtGui's platform API, whose headers are not installed).
class QPlatformAccessibility {
public:
    void setActive(bool active);
};
class QPlatformIntegration {
public:
    QPlatformAccessibility* accessibility() const;
};
class QGuiApplicationPrivate {
public:
    static QPlatformIntegration* platform_integration;
};

namespace pelm::test {

// Accessibility on, as while a screen reader runs, with a listener that takes every
// event; off again at the end.
class AccessibilityOn {
public:
    AccessibilityOn() {
        previous_ = QAccessible::installUpdateHandler([](QAccessibleEvent*) { ++events_; });
        Switch(true);
    }
    ~AccessibilityOn() {
        Switch(false);
        QAccessible::installUpdateHandler(previous_);
    }
    AccessibilityOn(const AccessibilityOn&) = delete;
    AccessibilityOn& operator=(const AccessibilityOn&) = delete;
    static long Events() { return events_; }

private:
    static void Switch(bool on) {
        QPlatformIntegration* platform = QGuiApplicationPrivate::platform_integration;
        if (platform == nullptr) return;
        if (QPlatformAccessibility* accessibility = platform->accessibility()) accessibility->setActive(on);
    }
    static inline long events_ = 0;
    QAccessible::UpdateHandler previous_ = nullptr;
};

// A client's review of a window: every object asked for, down to each cell of a table.
// Returns how many it visited.
inline long WalkAccessibleTree(QAccessibleInterface* face) {
    if (face == nullptr) return 0;
    long visited = 1;
    const int children = face->childCount();
    for (int i = 0; i < children; ++i) visited += WalkAccessibleTree(face->child(i));
    return visited;
}

}  // namespace pelm::test
