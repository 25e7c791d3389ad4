// Which server addresses the login token may be sent to.
#include <string>

#include <gtest/gtest.h>

#include "sync/server_address.h"

namespace {

using lxappaware::cloud::tokenMayTravelTo;

TEST(TokenMayTravelTo, HttpsAnywherePlainHttpOnlyToThisMachine) {
    struct Case {
        const char* address;
        bool allowed;
    };
    for (const Case& c : {
             Case{"https://example.com", true},
             Case{"HTTPS://example.com:8443/base", true},
             Case{"https://10.0.0.1", true},
             Case{"http://127.0.0.1", true},
             Case{"http://127.0.0.1:8080", true},
             Case{"http://127.0.0.1:8080/base", true},
             Case{"http://127.0.0.1/", true},
             Case{"http://127.0.0.1?x", true},
             Case{"http://127.255.10.1", true},
             Case{"http://127.0.0.0", true},
             Case{"HTTP://127.0.0.1", true},
             Case{"http://localhost", true},
             Case{"http://LocalHost:9000", true},
             Case{"http://[::1]", true},
             Case{"http://[::1]:8080/base", true},
             Case{"http://[0:0:0:0:0:0:0:1]", true},
             Case{"http://[0::1]", true},
             Case{"http://[0000:0::0001]", true},
             Case{"http://example.com", false},
             Case{"http://example.com:80/base", false},
             Case{"http://10.0.0.1", false},
             Case{"http://128.0.0.1", false},
             Case{"http://127.evil.com", false},
             Case{"http://127.0.0.1.evil.com", false},
             Case{"http://127.0.0.evil", false},
             Case{"http://127.0.0", false},  // short forms are other addresses elsewhere
             Case{"http://127.1", false},
             Case{"http://127.0.0.1.", false},
             Case{"http://0177.0.0.1", false},  // octal to some readers
             Case{"http://127.0.0.01", false},
             Case{"http://127.0.0.256", false},
             Case{"http://2130706433", false},
             Case{"http://0x7f.0.0.1", false},
             Case{"http://127.0.0.1@evil.com", false},
             Case{"http://127.0.0.1:80@evil.com", false},
             Case{"http://user@127.0.0.1", false},
             Case{"http://evil.com#@127.0.0.1", false},
             Case{"http://evil.com?@127.0.0.1", false},
             Case{"http://127.0.0.1\\@evil.com", false},
             Case{"http://127.0.0.1%2eevil.com", false},
             Case{"http://127.0.0.1 evil.com", false},
             Case{"http://127.0.0.1:", false},
             Case{"http://127.0.0.1:80x", false},
             Case{"http://127.0.0.1:1234567", false},
             Case{"http://localhost.", false},
             Case{"http://localhost.evil.com", false},
             Case{"http://evil-localhost", false},
             Case{"http://[::2]", false},
             Case{"http://[::]", false},
             Case{"http://[1::1]", false},
             Case{"http://[::ffff:127.0.0.1]", false},
             Case{"http://[::1%25lo]", false},
             Case{"http://[::1", false},
             Case{"http://[::1]evil.com", false},
             Case{"http://[::1]@evil.com", false},
             Case{"http://[:::1]", false},
             Case{"http://[0:0:0:0:0:0:0:0:1]", false},
             Case{"http://[00000::1]", false},
             Case{"http://", false},
             Case{"http:127.0.0.1", false},
             Case{"127.0.0.1:8080", false},  // no scheme: a transport guesses http
             Case{"example.com", false},
             Case{"ftp://127.0.0.1", false},
             Case{" https://example.com", false},
             Case{"", false},
         }) {
        EXPECT_EQ(tokenMayTravelTo(c.address), c.allowed) << c.address;
    }
}

}  // namespace
