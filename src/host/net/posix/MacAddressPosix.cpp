// GetMacAddress on Linux (native tests and tools): the hardware address of
// the interface that holds the address; other hosts' addresses give zeros.
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <netinet/in.h>
#include <arpa/inet.h>

#include <cstring>
#include <string>

#include "host/net/Discovery.h"
#include "host/net/Socket.h"

namespace qv {

TMacAddress GetMacAddress(const std::string& text) {
    TMacAddress mac{};
    uint32_t address = 0;
    if (!ParseIPv4(text, address) || address == 0) return mac;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return mac;
    std::string name;
    for (ifaddrs* a = list; a && name.empty(); a = a->ifa_next)
        if (a->ifa_addr && a->ifa_addr->sa_family == AF_INET &&
            ntohl(reinterpret_cast<const sockaddr_in*>(a->ifa_addr)->sin_addr.s_addr) == address)
            name = a->ifa_name;
    for (ifaddrs* a = list; a && !name.empty(); a = a->ifa_next) {
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_PACKET || name != a->ifa_name) continue;
        const auto* ll = reinterpret_cast<const sockaddr_ll*>(a->ifa_addr);
        if (ll->sll_halen >= 6) std::memcpy(mac.data(), ll->sll_addr, 6);
        break;
    }
    freeifaddrs(list);
    return mac;
}

} // namespace qv
