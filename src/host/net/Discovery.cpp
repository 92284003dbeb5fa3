/*
 * Answers the phone's UDP discovery probe. A datagram equal to the keyword gets a reply built from
 * the host identity and the command server's port; any other datagram gets none. The identity
 * comes from the local host name and the MAC address found for its first IPv4 address.
 */
#include "host/net/Discovery.h"

#include <cstdio>

#include "base/TextConv.h"
#include "host/net/Socket.h"
#include "platform/AnsiCodePage.h"

namespace qv {

namespace {
constexpr std::string_view ProbeKeyword = "QuorvaneScan";
} // namespace

std::string FormatDiscoveryReply(const THostIdentity& identity, int32_t port) {
    char mac[18];
    const TMacAddress& m = identity.FMacAddress;
    // Six bytes of two upper-case hex digits, joined by five colons, make 17 characters; the
    // eighteenth holds the terminating zero.
    std::snprintf(mac, sizeof mac, "%.2X:%.2X:%.2X:%.2X:%.2X:%.2X", m[0], m[1], m[2], m[3], m[4],
                  m[5]);
    return "QuorvaneServer<>" + Utf8ToAnsi(identity.FHostName) + "<>" + std::to_string(port) +
           "<>" + mac;
}

bool IsDiscoveryProbe(std::string_view datagram) {
    return datagram == ProbeKeyword;
}

std::optional<std::string> UDPServerUDPRead(std::string_view datagram,
                                            const THostIdentity& identity, int32_t port) {
    if (!IsDiscoveryProbe(datagram)) return std::nullopt;
    return FormatDiscoveryReply(identity, port);
}

std::string GetHostAddress(const std::string& hostName) {
    return hostName.empty() ? std::string() : ResolveFirstIPv4(hostName);
}

THostIdentity LookUpHostIdentity() {
    THostIdentity identity;
    identity.FHostName = LocalHostName();
    identity.FMacAddress = GetMacAddress(GetHostAddress(identity.FHostName));
    return identity;
}

} // namespace qv
