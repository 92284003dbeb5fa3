// The phone finds the PC with a UDP probe: the datagram "QuorvaneScan"
// (nothing more) is answered with the PC's host name, the command server's
// port and the MAC address of its network adapter (for Wake-on-LAN).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

using TMacAddress = std::array<uint8_t, 6>;

// The five ports tried in turn for the responder.
constexpr uint16_t FirstDiscoveryPort = 56765;
constexpr int DiscoveryPortCount = 5;

// Looked up once when the main window is created.
struct THostIdentity {
    std::string FHostName;     // UTF-8
    TMacAddress FMacAddress{}; // all zero when unknown
};

// "QuorvaneServer<>name<>port<>00:1B:2C:0D:4E:5F", the name in the ANSI
// code page, no line end.
std::string FormatDiscoveryReply(const THostIdentity& identity, int32_t port);

// True for exactly the probe "QuorvaneScan".
bool IsDiscoveryProbe(std::string_view datagram);

// The reply to a datagram, or nothing when it is not exactly the probe.
std::optional<std::string> UDPServerUDPRead(std::string_view datagram,
                                            const THostIdentity& identity, int32_t port);

// The host name and the MAC address of its first IPv4 address.
THostIdentity LookUpHostIdentity();

// The first IPv4 address of the name in dotted decimal; empty for an empty
// name or a failed look-up.
std::string GetHostAddress(const std::string& hostName);
// The MAC address that ARP reports for the address; for the PC's own
// address, when ARP cannot tell, that of the adapter holding it. All zero
// when unknown or when the text is not a non-zero IPv4 address.
TMacAddress GetMacAddress(const std::string& address);

} // namespace qv
