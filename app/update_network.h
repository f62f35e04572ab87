#pragma once
// The network of the update check. Qt Network and the libraries under it (Kerberos, the
// proxy look-up, ...) are a module of their own, pelm-network.so, loaded the first time a
// transfer starts: a start of the program that checks for no update maps none of them.
#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

namespace pelm {

// One GET under way. Destroying it stops the transfer; no handler runs after that.
class IUpdateGet {
public:
    virtual ~IUpdateGet() = default;
    virtual qint64 BytesAvailable() const = 0;
    virtual QByteArray Read(qint64 maxSize) = 0;
    // Stops the transfer; the finished handler runs before this returns.
    virtual void Abort() = 0;
    // Once finished: empty when the whole body arrived, else what went wrong.
    virtual QString ErrorText() const = 0;
};

// Every transfer: a time-out without data (30 s unless set otherwise), redirects followed
// but never from https to http. A transfer that timed out says so in its ErrorText.
class IUpdateNetwork {
public:
    virtual ~IUpdateNetwork() = default;
    virtual void SetTransferTimeout(int milliseconds) = 0;
    // readyRead: more of the body can be read; finished: the transfer ended (also after
    // Abort). Both run from the event loop or inside Abort, never inside Get.
    virtual std::unique_ptr<IUpdateGet> Get(const QString& url, const QString& userAgent,
                                            std::function<void()> readyRead, std::function<void()> finished) = 0;
};

// The entry point of the network module: a new network, owned by the caller.
extern "C" using PelmCreateUpdateNetwork = IUpdateNetwork*();
inline constexpr const char* kUpdateNetworkEntry = "pelm_create_update_network";

// A new network from the module (loaded on first use and kept for the program's run);
// nothing, with why set, when the module is missing or unusable.
std::unique_ptr<IUpdateNetwork> NewUpdateNetwork(QString* why);

// A network made when the first transfer asks for it.
class TLazyUpdateNetwork {
public:
    IUpdateNetwork* Get(QString* why) {
        if (!network_) network_ = NewUpdateNetwork(why);
        return network_.get();
    }

private:
    std::unique_ptr<IUpdateNetwork> network_;
};
// The time-out of the networks made from now on; 30000 ms unless set.
void SetUpdateTransferTimeout(int milliseconds);

// Where the module is looked for. Empty: next to the program, or in ../lib/pelm/ beside
// its folder.
void SetUpdateNetworkModulePath(const QString& path);

}  // namespace pelm
