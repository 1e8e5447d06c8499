#pragma once

// Facts about the device: disk space, system version, the app's device identifier, screen resolution and the
// hardware model as a number. Static operations only, no state of its own.
//
// Threads: any thread, except getIOSDeviceUUID (main thread: it reads ui::Device).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class DeviceManager {
public:
    DeviceManager() = delete;

    // Bytes of the volume that holds the app's data; -1 (never 0) when the statistics cannot be read.
    static std::int64_t freeSpace();
    // Free space of the volume holding `path`.
    static std::int64_t freeSpace(const std::string& path);
    static std::int64_t totalSpace();
    // Size of the volume holding `path`.
    static std::int64_t totalSpace(const std::string& path);

    // -2 for a blank text; else -1, 0 or 1 as the system version is lower, the same or higher, comparing
    // numeric segments by value ("5.10" is above "5.9").
    static int sysVersionCompareWith(const std::string& version);

    // The vendor identifier of the device (made once and kept by the platform).
    static std::string getIOSDeviceUUID();

    // The app's own device identifier, kept in the keychain item "UUID" (and copied under "QIROUUID" of the
    // user defaults): made once, when the item does not exist yet. When the keychain cannot answer, the copy is
    // answered, and when that is blank too a new identifier is made and kept, so the answer is never blank.
    static std::string getDeviceUUID();

    // YES when the screen's scale, truncated, is above 1.
    static bool isRetina();
    // "long*short" in pixels, whatever the orientation: "2048*1536" on the pad.
    static std::string getDeviceResolution();
    // "width*height" of the screen's bounds in pixels (the bounds stay portrait-native).
    static std::string getResolution();

    // The text of a named system value; only "hw.machine" is known here, anything else answers "".
    static std::string getSysInfoByName(const std::string& name);
    // The model code of the hardware name (27 test board, 5-19 phones, players and pads by generation, 20-21
    // television boxes, 23-26 later generations, 2 or 3 simulator, 0 unknown).
    static int getDevicePlatform();
    // The same table's code for the machine the app runs on (DeviceFacts::hostMachine): what the software player
    // can decode here. The service is still told the pad's model.
    static int hostPlatform();
    // Whether the machine the app runs on is a computer (uname names its architecture: "x86_64", "aarch64") rather
    // than one of the devices of the model table, whose names carry a generation ("zAze4,1"): a computer plays what
    // its engine decodes, whatever the architecture.
    static bool hostIsComputer();
    static bool isDeviceModelName(const std::string& machine);
    static int devicePlatformForMachine(const std::string& machine, double screenWidthPoints);

    // One IPv4 address of a network interface, in the system's interface order.
    struct InterfaceAddress {
        std::string name;
        bool up = false;
        bool loopback = false;
        std::string ipv4; // dotted text
    };
    static std::vector<InterfaceAddress> interfaceAddresses();
    // The address of the first interface that is up and not the loopback: the desktop has no cellular link, so
    // any such route is the "Wi-Fi" one, as the network state counts it. nullopt when there is none.
    static std::optional<std::string> localWiFiIPAddress();
    // The address of the second interface that is up (the loopback normally comes first); "" when there is none.
    static std::string localIPAddress();
    static std::optional<std::string> localWiFiIPAddressAmong(const std::vector<InterfaceAddress>& list);
    static std::string localIPAddressAmong(const std::vector<InterfaceAddress>& list);

    // The model prefix of the platform's television box in the hardware name.
    static constexpr const char* kTelevisionBoxModel = "TVBox";
};
