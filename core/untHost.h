#pragma once
// What the core asks of the program around it: message boxes, tones, waits, the
// clipboard and the shell. The core never shows anything itself; the Qt layer installs
// its own host at start, tests install one that records what was asked.
#include <cstdint>
#include <string>

namespace pelm {

class IHost {
public:
    virtual ~IHost() = default;
    virtual void showError(const std::string& text) = 0;        // modal error box, OK
    virtual void showWarning(const std::string& text) = 0;
    virtual void showInfo(const std::string& text) = 0;         // information box, OK
    virtual bool confirm(const std::string& text) = 0;          // Yes/No; true for Yes
    // The same question where Yes destroys what the user cannot get back: Enter answers No.
    virtual bool confirmDefaultNo(const std::string& text) { return confirm(text); }
    virtual void tone(unsigned frequencyHz, int durationMs) = 0;
    virtual void beep() = 0;                                    // the system's default beep
    virtual void delay(unsigned milliseconds) = 0;              // wait, keeping the program responsive
    virtual bool isShiftDown() = 0;
    virtual void setClipboardText(const std::string& text) = 0;
    virtual bool openDocument(const std::string& fileName) = 0; // the desktop's default action
    // Starts a program with an argument vector; never through a shell.
    virtual bool executeFile(const std::string& fileName, const std::string& operation,
                             const std::string& parameters, const std::string& folder,
                             int showCmd) = 0;
};

// The silent host: shows nothing, answers No to every question (nothing is destroyed
// without a real yes), waits by sleeping.
class SilentHost : public IHost {
public:
    void showError(const std::string&) override {}
    void showWarning(const std::string&) override {}
    void showInfo(const std::string&) override {}
    bool confirm(const std::string&) override { return false; }
    void tone(unsigned, int) override {}
    void beep() override {}
    void delay(unsigned milliseconds) override;
    bool isShiftDown() override { return false; }
    void setClipboardText(const std::string&) override {}
    bool openDocument(const std::string&) override { return false; }
    bool executeFile(const std::string&, const std::string&, const std::string&,
                     const std::string&, int) override { return false; }
};

// The installed host (the silent one until SetHost is called). SetHost(nullptr)
// restores the silent host. The host is not owned.
IHost& Host();
void SetHost(IHost* host);

}  // namespace pelm
