/*
 * Stores the facts of the emulated device behind one mutex and hands them out by value, so a
 * caller's copy is unaffected by later sets. The setters store what they are given without
 * checking it. The host machine's type is the exception to the fixed defaults: it is asked from
 * the system when the object is constructed.
 */
#include "platform/foundation/DeviceFacts.h"

#include "platform/foundation/SharedInstance.h"
#include "platform/foundation/Strings.h"

#include <sys/utsname.h>

namespace ns {

std::shared_ptr<DeviceFacts> DeviceFacts::shared() {
    return ns::sharedInstance<DeviceFacts>().get();
}

std::shared_ptr<DeviceFacts> DeviceFacts::exchangeShared(std::shared_ptr<DeviceFacts> replacement) {
    return ns::sharedInstance<DeviceFacts>().exchange(std::move(replacement));
}

std::string DeviceFacts::systemVersion() const {
    std::lock_guard lock(mutex_);
    return systemVersion_;
}

void DeviceFacts::setSystemVersion(std::string version) {
    std::lock_guard lock(mutex_);
    systemVersion_ = std::move(version);
}

std::string DeviceFacts::systemName() const {
    return "iOS";
}

std::string DeviceFacts::model() const {
    std::lock_guard lock(mutex_);
    return model_;
}

// Takes no lock of its own: model() locks, and std::mutex is not recursive, so locking here as
// well would deadlock. The same holds for name() and systemVersionAtLeast().
std::string DeviceFacts::localizedModel() const {
    return model();
}
std::string DeviceFacts::name() const {
    return model();
}

void DeviceFacts::setModel(std::string model) {
    std::lock_guard lock(mutex_);
    model_ = std::move(model);
}

std::string DeviceFacts::hardwareName() const {
    std::lock_guard lock(mutex_);
    return hardwareName_;
}

void DeviceFacts::setHardwareName(std::string machine) {
    std::lock_guard lock(mutex_);
    hardwareName_ = std::move(machine);
}

std::string DeviceFacts::hostMachine() const {
    std::lock_guard lock(mutex_);
    return hostMachine_;
}

void DeviceFacts::setHostMachine(std::string machine) {
    std::lock_guard lock(mutex_);
    hostMachine_ = std::move(machine);
}

std::string DeviceFacts::unameMachine() {
    // Used as the initial value of hostMachine_; a failing uname leaves that empty.
    utsname names{};
    return ::uname(&names) == 0 ? std::string(names.machine) : std::string();
}

int DeviceFacts::idiom() const {
    std::lock_guard lock(mutex_);
    return idiom_;
}

void DeviceFacts::setIdiom(int idiom) {
    std::lock_guard lock(mutex_);
    idiom_ = idiom;
}

double DeviceFacts::screenWidth() const {
    std::lock_guard lock(mutex_);
    return width_;
}

double DeviceFacts::screenHeight() const {
    std::lock_guard lock(mutex_);
    return height_;
}

double DeviceFacts::scale() const {
    std::lock_guard lock(mutex_);
    return scale_;
}

// The three values change under one lock, but their getters lock separately, so a reader gets a
// matching set only if no setScreen runs between its calls.
void DeviceFacts::setScreen(double widthPoints, double heightPoints, double scale) {
    std::lock_guard lock(mutex_);
    width_ = widthPoints;
    height_ = heightPoints;
    scale_ = scale;
}

std::vector<std::string> DeviceFacts::preferredLanguages() const {
    std::lock_guard lock(mutex_);
    return languages_;
}

void DeviceFacts::setPreferredLanguages(std::vector<std::string> languages) {
    std::lock_guard lock(mutex_);
    languages_ = std::move(languages);
}

bool DeviceFacts::systemVersionAtLeast(std::string_view version) const {
    // Zero means equal, so a version counts as at least itself; systemVersionBelow is the exact
    // opposite.
    return compareNumeric(systemVersion(), version) >= 0;
}

} // namespace ns
