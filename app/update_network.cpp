/*
 * Loads the network module on first need and hands out networks made by its entry point. One
 * process-wide NetworkState holds the chosen path, the loaded library, the resolved factory and
 * the time-out. NewUpdateNetwork fills it on the first successful load. SetUpdateNetworkModulePath
 * clears the factory so the next call looks again. A time-out set later reaches only networks made
 * afterwards.
 */
#include "app/update_network.h"

#include <QLibrary>

#include "core/qdUtils.h"
#include "ui/filenames.h"
#include "windows/row/plugin_host.h"

namespace pelm {

namespace {

// A non-null create means a module was loaded and resolved; module keeps that library, and so
// create's code, mapped.
struct NetworkState {
    QString modulePath;
    std::unique_ptr<QLibrary> module;
    PelmCreateUpdateNetwork* create = nullptr;
    int timeoutMs = 30000;
};

NetworkState& State() {
    static NetworkState state;
    return state;
}

// Takes the program path up to its last slash. For example, /opt/x/bin/pelm gives
// /opt/x/bin/pelm-network.so when PluginHost has no refusal for it, else
// /opt/x/bin/../lib/pelm/pelm-network.so, which the caller checks. A path without a slash gives
// the bare name.
QString DefaultModulePath() {
    const QString program = FileNameToQString(GetAppFileName());
    const int slash = program.lastIndexOf(QLatin1Char('/'));
    if (slash < 0) return QStringLiteral("pelm-network.so");
    const QString folder = program.left(slash + 1);
    const QString beside = folder + QStringLiteral("pelm-network.so");
    if (PluginHost::RefusalReason(FileNameToStd(beside)).empty()) return beside;
    return folder + QStringLiteral("../lib/pelm/pelm-network.so");
}

}  // namespace

std::unique_ptr<IUpdateNetwork> NewUpdateNetwork(QString* why) {
    NetworkState& state = State();
    // Used by both paths: a null from the factory sets why, and each network made gets the current
    // time-out.
    const auto made = [&]() -> std::unique_ptr<IUpdateNetwork> {
        std::unique_ptr<IUpdateNetwork> network(state.create());
        if (!network && why != nullptr) *why = QStringLiteral("The network module made no network");
        if (network) network->SetTransferTimeout(state.timeoutMs);
        return network;
    };
    if (state.create != nullptr) return made();
    // Looked for again at every check until found: a module installed meanwhile is used.
    const QString path = state.modulePath.isEmpty() ? DefaultModulePath() : state.modulePath;
    const auto fail = [&](const QString& reason) -> std::unique_ptr<IUpdateNetwork> {
        if (why != nullptr) *why = QStringLiteral("The network module \"%1\" cannot be used: %2").arg(path, reason);
        DebugLog("Network module " + FileNameToStd(path) + " not loaded: " + reason.toStdString());
        return nullptr;
    };
    // The refusal is checked before QLibrary is made, so a refused file is never loaded here.
    const std::string refusal = PluginHost::RefusalReason(FileNameToStd(path));
    if (!refusal.empty()) return fail(QString::fromStdString(refusal));
    auto library = std::make_unique<QLibrary>(path);
    // resolve both loads the file and looks up the entry; either failing gives null, with
    // errorString saying why.
    auto* create = reinterpret_cast<PelmCreateUpdateNetwork*>(library->resolve(kUpdateNetworkEntry));
    if (create == nullptr) return fail(library->errorString());
    // The module stays loaded for its networks' code; it is never unloaded while running.
    state.module = std::move(library);
    state.create = create;
    return made();
}

void SetUpdateTransferTimeout(int milliseconds) { State().timeoutMs = milliseconds; }

void SetUpdateNetworkModulePath(const QString& path) {
    NetworkState& state = State();
    if (path == state.modulePath) return;
    // Looked for again at the next use; a module loaded before stays loaded.
    state.modulePath = path;
    state.create = nullptr;
}

}  // namespace pelm
