#pragma once
// Hands work from any thread to the thread that created the poster, through that
// thread's event loop. Work still queued when the poster goes is dropped.
#include <QObject>

#include <functional>

#include "devices/antlibrary.h"

namespace pelm {

class QtThreadPoster final : public IThreadPoster {
public:
    QtThreadPoster() = default;
    void post(std::function<void()> work) override;

private:
    QObject context_;  // lives on the creating thread; queued calls run there
};

}  // namespace pelm
