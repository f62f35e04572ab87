#pragma once
// The row window's seams for a session on the built-in demonstration data that rows at
// once: the demonstration chosen without the connect dialog, no plugin, and no question
// at the session's end. Header only, for the benchmarks and tools as well as the tests.
#include <optional>

#include "windows/row/untRow.h"

namespace pelm::test {

inline RowWindowSeams DemoRowSeams() {
    RowWindowSeams seams;
    seams.PluginPath = "/nonexistent/plugin.so";
    seams.ReadSettings = [] {
        RowConnectSettings settings;
        settings.Source = "DEMO";
        settings.InterfaceType = 1;
        settings.Tuning.DemoFast = true;
        return settings;
    };
    seams.ConnectDialog = [](const ConnectChoice& choice) {
        ConnectChoice answer = choice;
        answer.StartMode = StartDirect;
        answer.InterfaceType = 1;
        return std::optional<ConnectChoice>(answer);
    };
    seams.SessionEnd = [](const SessionEndRequest&) {};
    return seams;
}

}  // namespace pelm::test
