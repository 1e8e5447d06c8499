#pragma once
// ns::DeviceFacts: the fixed facts of the emulated pad (PLATFORM.md "Fixed device facts"), in one settable place
// so tests and --config can change them (system versions "5.0", "6.1", ... exercise the version branches).
// ui::Device and ui::Screen read them from here.
//
// Threads: any thread; reads and sets are guarded. Changes are not announced: set them before the code under
// test reads them.

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace ns {

class DeviceFacts {
public:
    static std::shared_ptr<DeviceFacts> shared();
    static std::shared_ptr<DeviceFacts> exchangeShared(std::shared_ptr<DeviceFacts> replacement);

    std::string systemVersion() const; // "7.0"
    void setSystemVersion(std::string version);
    std::string systemName() const; // "iOS"
    std::string model() const;      // "zAze"
    std::string localizedModel() const;
    std::string name() const;
    void setModel(std::string model); // model, localized model and name together
    std::string hardwareName() const; // hw.machine: "zAze4,1"
    void setHardwareName(std::string machine);
    // The machine the app really runs on (uname's machine: "x86_64"), not the emulated pad's: what this computer
    // can decode is judged by it.
    std::string hostMachine() const;
    void setHostMachine(std::string machine);
    int idiom() const; // the platform's numbers: 0 phone, 1 pad
    void setIdiom(int idiom);

    // Portrait-native screen in points (768 x 1024) and its scale (2).
    double screenWidth() const;
    double screenHeight() const;
    double scale() const;
    void setScreen(double widthPoints, double heightPoints, double scale);

    std::vector<std::string> preferredLanguages() const; // ["zh-Hans", "en"]
    void setPreferredLanguages(std::vector<std::string> languages);

    // "system version >= 6" branches, compared as ns::compareNumeric does: "7.0" >= "6", "5.1" < "5.10".
    bool systemVersionAtLeast(std::string_view version) const;
    bool systemVersionBelow(std::string_view version) const { return !systemVersionAtLeast(version); }

private:
    static std::string unameMachine();

    mutable std::mutex mutex_;
    std::string systemVersion_ = "7.0";                      // mutex_
    std::string model_ = "zAze";                             // mutex_
    std::string hardwareName_ = "zAze4,1";                   // mutex_
    std::string hostMachine_ = unameMachine();               // mutex_
    int idiom_ = 1;                                          // mutex_
    double width_ = 768, height_ = 1024, scale_ = 2;         // mutex_
    std::vector<std::string> languages_ = {"zh-Hans", "en"}; // mutex_
};

} // namespace ns
