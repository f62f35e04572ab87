#pragma once
// The machine's end of a serial line for the tests over pseudo-terminals; the waits come
// from the shared Qt wait helper.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cerrno>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include "support/qt_wait.h"

namespace pelm::test {

using Bytes = std::vector<std::uint8_t>;

// The rowing machine's end of the line.
class PtyPeer {
public:
    PtyPeer() {
        if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) return;
        termios tio{};
        tcgetattr(slave_, &tio);
        cfmakeraw(&tio);
        tcsetattr(slave_, TCSANOW, &tio);
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
        path_ = ttyname(slave_);
    }
    ~PtyPeer() {
        if (master_ >= 0) ::close(master_);
        if (slave_ >= 0) ::close(slave_);
    }
    PtyPeer(const PtyPeer&) = delete;
    PtyPeer& operator=(const PtyPeer&) = delete;

    bool ok() const { return master_ >= 0 && !path_.empty(); }
    const std::string& path() const { return path_; }

    // Writes everything, letting the reader drain the line whenever it is full.
    void send(const std::uint8_t* data, std::size_t size) {
        std::size_t done = 0;
        while (done < size) {
            const ssize_t n = ::write(master_, data + done, size - done);
            if (n > 0) {
                done += static_cast<std::size_t>(n);
            } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                ADD_FAILURE() << "pty write: " << std::strerror(errno);
                return;
            } else {
                QCoreApplication::processEvents();
            }
        }
    }
    void send(const Bytes& data) { send(data.data(), data.size()); }
    void send(const std::string& text) { send(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()); }

    // The machine goes away: its end of the line closes, the port's reads fail.
    void hangUp() {
        if (master_ >= 0) ::close(master_);
        master_ = -1;
    }

    // What the interface wrote so far (never blocks).
    std::string receive() {
        std::string got;
        char buffer[256];
        ssize_t n = 0;
        while ((n = ::read(master_, buffer, sizeof buffer)) > 0) got.append(buffer, static_cast<std::size_t>(n));
        return got;
    }

    // The stream in chunks of 1..maxChunk bytes, with the event loop running between.
    void sendUneven(const Bytes& data, std::size_t firstChunk, std::size_t maxChunk, unsigned seed) {
        std::mt19937 rng(seed);
        std::size_t at = 0, chunk = firstChunk;
        while (at < data.size()) {
            const std::size_t n = std::min(chunk, data.size() - at);
            send(data.data() + at, n);
            at += n;
            if (rng() % 3 == 0) QCoreApplication::processEvents();
            chunk = 1 + rng() % maxChunk;
        }
    }

private:
    int master_ = -1;
    int slave_ = -1;
    std::string path_;
};

}  // namespace pelm::test
