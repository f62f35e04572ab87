#pragma once
// A quick host and a serial port in memory for the fuzz targets that drive a whole
// interface: clusters are handed in by the target, what the interface sends is kept.
#include <cstdint>
#include <deque>
#include <span>
#include <string>

#include "core/untHost.h"
#include "devices/untInterface.h"

namespace pelm::fuzz {

class QuickHost : public SilentHost {
public:
    void delay(unsigned) override {}
};

class MemoryPort : public ISerialPort {
public:
    SerialSettings& settings() override { return settings_; }
    bool open() override { return active_ = true; }
    void close() override { active_ = false; }
    bool isActive() const override { return active_; }
    void clearRx() override { queue_.clear(); }
    void clearTx() override {}
    void setRts(bool) override {}
    void setDtr(bool) override {}
    std::size_t pendingClusters() const override { return queue_.size(); }
    bool readCluster(Bytes& out) override {
        if (queue_.empty()) return false;
        out = std::move(queue_.front());
        queue_.pop_front();
        return true;
    }
    bool peekCluster(Bytes& out) const override {
        if (queue_.empty()) return false;
        out = queue_.front();
        return true;
    }
    bool write(const Bytes& data) override {
        written.append(data.begin(), data.end());
        return active_;
    }
    void deliver(std::span<const std::uint8_t> cluster) {
        queue_.emplace_back(cluster.begin(), cluster.end());
        if (onRxCluster) onRxCluster();
    }

    std::string written;

private:
    SerialSettings settings_;
    std::deque<Bytes> queue_;
    bool active_ = false;
};

}  // namespace pelm::fuzz
