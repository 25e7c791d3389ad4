// Where the upload may send the login token, which travels in a header.
#pragma once
#include <string_view>

namespace lxappaware::cloud {

// True for an https:// address, and for a plain http:// one whose host is
// this machine: 127.0.0.0/8 as four decimal parts, [::1] (in any spelling)
// or localhost, with at most a port after it. Anything else is refused,
// including a plain address with user information, an encoded or unusual
// character in its host, or no scheme at all (a transport would guess http).
bool tokenMayTravelTo(std::string_view address);

}  // namespace lxappaware::cloud
