// GetMacAddress on Windows: ARP first; for the PC's own address, which ARP
// may not answer, the physical address of the adapter that holds it.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>

#include <cstring>
#include <vector>

#include "host/net/Discovery.h"
#include "host/net/Socket.h"

namespace qv {

namespace {

bool AskArp(uint32_t address, TMacAddress& mac) {
    // Two ULONGs give eight bytes, room for the six-byte address. A length of 0 with NO_ERROR
    // means no address came back.
    ULONG buffer[2] = {};
    ULONG length = 6;
    if (SendARP(htonl(address), 0, buffer, &length) != NO_ERROR || length == 0) return false;
    std::memcpy(mac.data(), buffer, 6);
    return true;
}

bool AskAdapters(uint32_t address, TMacAddress& mac) {
    // Starts at 16 KB. On ERROR_BUFFER_OVERFLOW the call writes the needed size into size, and the
    // loop retries with that.
    ULONG size = 16384;
    std::vector<uint8_t> buffer;
    ULONG result;
    do {
        buffer.resize(size);
        result = GetAdaptersAddresses(
            AF_INET, GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER,
            nullptr, reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
    } while (result == ERROR_BUFFER_OVERFLOW);
    if (result != NO_ERROR) return false;
    for (auto* a = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()); a; a = a->Next) {
        // Six bytes are copied below, so adapters with shorter physical addresses are skipped.
        if (a->PhysicalAddressLength < 6) continue;
        for (auto* u = a->FirstUnicastAddress; u; u = u->Next) {
            const sockaddr* sa = u->Address.lpSockaddr;
            if (sa->sa_family != AF_INET) continue;
            // Compared in host byte order, as ParseIPv4 produced it.
            if (ntohl(reinterpret_cast<const sockaddr_in*>(sa)->sin_addr.s_addr) != address)
                continue;
            std::memcpy(mac.data(), a->PhysicalAddress, 6);
            return true;
        }
    }
    return false;
}

} // namespace

TMacAddress GetMacAddress(const std::string& text) {
    TMacAddress mac{};
    uint32_t address = 0;
    if (!ParseIPv4(text, address) || address == 0) return mac;
    // Neither helper writes mac on failure, so when both fail the result stays all zeros.
    if (!AskArp(address, mac)) AskAdapters(address, mac);
    return mac;
}

} // namespace qv
