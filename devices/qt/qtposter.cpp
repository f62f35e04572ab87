/*
 * Posts work as a queued call on context_, running on the creating thread.
 */
#include "devices/qt/qtposter.h"

#include <QMetaObject>

namespace pelm {

void QtThreadPoster::post(std::function<void()> work) {
    QMetaObject::invokeMethod(&context_, std::move(work), Qt::QueuedConnection);
}

}  // namespace pelm
