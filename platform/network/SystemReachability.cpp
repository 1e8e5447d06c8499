/*
 * Answers reachability questions from a stored network setting or, when that is System, from the
 * kernel's route tables, read afresh when needed. The first observer starts a monitor thread,
 * which waits on a netlink socket and turns link, route and address messages into change notices.
 * monitoring_ is both the stop signal and the mark that a monitor is running.
 */
#include "platform/network/SystemReachability.h"

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

namespace net {

namespace {

std::string readProc(const char* path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

SystemReachability::~SystemReachability() {
    monitoring_ = false; // the monitor checks it at least twice a second
    std::lock_guard lock(threadMutex_);
    // Joined before the base class goes, because the monitor calls notifyChanged, which uses the
    // base's members.
    if (monitor_.joinable()) {
        monitor_.join();
    }
}

bool SystemReachability::hasUsableDefaultRoute(std::string_view ipv4Routes, std::string_view ipv6Routes) {
    std::istringstream v4{std::string(ipv4Routes)};
    std::string line;
    std::getline(v4, line); // header
    while (std::getline(v4, line)) {
        std::istringstream fields(line);
        std::string iface, destination, gateway, flags, refcnt, use, metric, mask;
        if (!(fields >> iface >> destination >> gateway >> flags >> refcnt >> use >> metric >> mask)) {
            continue;
        }
        unsigned long f = std::strtoul(flags.c_str(), nullptr, 16);
        // Zero destination with zero mask is the default route, and bit 0x1 of the hexadecimal
        // flags means up: "0003" passes, "0002" does not.
        if (iface != "lo" && destination == "00000000" && mask == "00000000" && (f & 0x1)) {
            return true;
        }
    }
    std::istringstream v6{std::string(ipv6Routes)};
    while (std::getline(v6, line)) {
        std::istringstream fields(line);
        std::string dest, destLen, src, srcLen, nextHop, metric, refcnt, use, flags, iface;
        if (!(fields >> dest >> destLen >> src >> srcLen >> nextHop >> metric >> refcnt >> use >> flags >> iface)) {
            continue;
        }
        unsigned long f = std::strtoul(flags.c_str(), nullptr, 16);
        constexpr unsigned long kUp = 0x1, kReject = 0x200;
        // A default entry can also be a reject route, so that bit is tested too: flags "00000003"
        // pass, "00000201" do not, since 0x200 is set.
        if (iface != "lo" && destLen == "00" && dest == std::string(32, '0') && (f & kUp) && !(f & kReject)) {
            return true;
        }
    }
    return false;
}

std::uint32_t SystemReachability::flagsFor(const std::string& target) const {
    Network network = network_.load();
    if (network == Network::None) {
        return 0;
    }
    std::uint32_t local = ReachabilityReachable | ReachabilityIsLocalAddress | ReachabilityIsDirect;
    if (network == Network::Cellular) {
        // A remote target gets 2 + 262144 = 262146 here, a loopback one 2 + 65536 + 131072 =
        // 196610.
        return isLoopbackTarget(target) ? local : (ReachabilityReachable | ReachabilityIsWWAN);
    }
    if (isLoopbackTarget(target)) {
        return local;
    }
    bool up = network == Network::Wifi ||
              hasUsableDefaultRoute(readProc("/proc/net/route"), readProc("/proc/net/ipv6_route"));
    if (!up) {
        return 0;
    }
    std::uint32_t flags = ReachabilityReachable;
    if (target == "169.254.0.0") {
        flags |= ReachabilityIsDirect;
    }
    return flags;
}

void SystemReachability::setNetwork(Network network) {
    // exchange returns the old value, so setting the same network again posts no notice.
    if (network_.exchange(network) != network) {
        notifyChanged();
    }
}

bool SystemReachability::setNetworkFromText(std::string_view text) {
    if (text == "wifi") {
        setNetwork(Network::Wifi);
    } else if (text == "cellular") {
        setNetwork(Network::Cellular);
    } else if (text == "none") {
        setNetwork(Network::None);
    } else if (text == "system" || text.empty()) {
        setNetwork(Network::System);
    } else {
        return false;
    }
    return true;
}

void SystemReachability::observersChanged(size_t count) {
    // Only the caller that turns monitoring_ from false to true goes on to start a thread.
    if (count == 0 || monitoring_.exchange(true)) {
        return;
    }
    std::lock_guard lock(threadMutex_);
    // The old thread must be joined first: assigning over a joinable std::thread calls
    // std::terminate.
    if (monitor_.joinable()) {
        monitor_.join(); // an earlier monitor that gave up
    }
    monitor_ = std::thread([this] { monitor(); });
}

void SystemReachability::monitor() {
    int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (fd < 0) {
        // Cleared so that a later observer change can try again with a new thread.
        monitoring_ = false;
        return;
    }
    sockaddr_nl addr{};
    addr.nl_family = AF_NETLINK;
    addr.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_ROUTE | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        monitoring_ = false;
        return;
    }
    char buffer[8192];
    while (monitoring_) {
        pollfd p{fd, POLLIN, 0};
        // Returns after 500 ms at the latest, so a cleared monitoring_ is noticed even when no
        // message comes.
        if (::poll(&p, 1, 500) != 1) {
            continue;
        }
        // The message is only a signal and is not parsed, so its contents and length do not
        // matter. Under a fixed network setting the routes do not affect flagsFor, and no notice
        // is sent.
        if (::recv(fd, buffer, sizeof buffer, 0) > 0 && monitoring_ && network_.load() == Network::System) {
            notifyChanged();
        }
    }
    ::close(fd);
}

} // namespace net
