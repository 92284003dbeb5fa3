// Browsers on the LAN are clients of the command server too, since it serves
// the browser remote; a page of any other site could then make them press
// buttons. Such requests are refused before anything is done:
//   - a request the browser marks "Sec-Fetch-Site" other than "same-origin"
//     (the page itself) or "none" (the user): "cross-site", and "same-site",
//     which another port of the same host gets;
//   - an "Origin" other than this server as the request's "Host" names it;
//   - a "Host" that is neither an IP address literal, "localhost", nor this
//     computer's name with or without a domain suffix: a site whose name was
//     re-pointed at the PC's address (DNS rebinding).
// The phone app sends neither of the first two headers and addresses the PC
// by its IP address, so its requests always pass.
#pragma once

#include <string_view>

#include "host/net/HttpRequest.h"

namespace qv {

// Why the request must be refused, or null when it may pass. computerName is
// this PC's host name (only its first label counts); empty matches nothing.
const char* BrowserRequestRefusal(const THttpRequest& request, std::string_view computerName);

// The "Host" field's host part (port and brackets included as sent) names
// this PC: an IPv4 or bracketed IPv6 literal, "localhost", or the computer's
// name, alone or followed by a domain suffix. Letter case is ignored.
bool IsOwnHostField(std::string_view hostField, std::string_view computerName);

} // namespace qv
