#pragma once
// What a training window needs of the main window: its options, the user's rights, the
// recent list, the counters and the registry calls. The main window implements it; tests
// hand the window a small fake, so a training window can be tested without a main window.
#include <string>

namespace pelm {

class TMDIChild;

class ITrainingHost {
public:
    virtual ~ITrainingHost() = default;
    // Options.
    virtual bool AutoSave() const = 0;
    virtual std::string AutoPath() const = 0;  // ";"-separated list of targets
    virtual bool AutoIncrement() const = 0;
    virtual bool InverseColor() const = 0;
    virtual std::string LastDir() const = 0;
    virtual void SetLastDir(const std::string& folder) = 0;
    // Rights.
    virtual bool CanOpenUserFiles() const = 0;
    virtual bool CanChangeOptions() const = 0;
    // A file was saved: recent list and the saved-files counter.
    virtual void AddRecentFile(const std::string& fileName) = 0;
    virtual void FileSaved() = 0;
    // The training's data or display flags changed; the window switcher caption too.
    virtual void TrainingsChanged(TMDIChild* sender) = 0;
    // The window accepted to close (it is marked closing already).
    virtual void CloseTraining(int id) = 0;
};

// A host for a training window shown on its own (tools and benchmarks): no auto save,
// every right granted, nothing remembered.
class StandaloneTrainingHost : public ITrainingHost {
public:
    bool AutoSave() const override { return false; }
    std::string AutoPath() const override { return {}; }
    bool AutoIncrement() const override { return false; }
    bool InverseColor() const override { return false; }
    std::string LastDir() const override { return {}; }
    void SetLastDir(const std::string&) override {}
    bool CanOpenUserFiles() const override { return true; }
    bool CanChangeOptions() const override { return true; }
    void AddRecentFile(const std::string&) override {}
    void FileSaved() override {}
    void TrainingsChanged(TMDIChild*) override {}
    void CloseTraining(int) override {}
};

}  // namespace pelm
