#include "sync/server_address.h"

#include <cstdint>
#include <vector>

namespace lxappaware::cloud {

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsNoCase(std::string_view text, std::string_view other) {
    if (text.size() != other.size()) return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (lower(text[i]) != lower(other[i])) return false;
    return true;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && equalsNoCase(text.substr(0, prefix.size()), prefix);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexValue(char c) {
    if (isDigit(c)) return c - '0';
    c = lower(c);
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// Four decimal parts of 0 to 255, the first 127. No leading zeros and no
// shorter forms: a transport may read those as octal or as other addresses.
bool isLoopbackIpv4(std::string_view host) {
    int parts = 0;
    size_t start = 0;
    while (true) {
        const size_t dot = host.find('.', start);
        const std::string_view part = host.substr(start, dot == std::string_view::npos ? dot : dot - start);
        if (part.empty() || part.size() > 3 || (part.size() > 1 && part[0] == '0')) return false;
        int value = 0;
        for (char c : part) {
            if (!isDigit(c)) return false;
            value = value * 10 + (c - '0');
        }
        if (value > 255 || (parts == 0 && value != 127)) return false;
        ++parts;
        if (dot == std::string_view::npos) return parts == 4;
        start = dot + 1;
    }
}

// Groups of one to four hex digits separated by single colons ("" is none).
bool readGroups(std::string_view text, std::vector<uint16_t>& groups) {
    if (text.empty()) return true;
    for (size_t start = 0;;) {
        const size_t colon = text.find(':', start);
        const std::string_view group = text.substr(start, colon == std::string_view::npos ? colon : colon - start);
        if (group.empty() || group.size() > 4) return false;
        unsigned value = 0;
        for (char c : group) {
            const int digit = hexValue(c);
            if (digit < 0) return false;
            value = value * 16 + static_cast<unsigned>(digit);
        }
        groups.push_back(static_cast<uint16_t>(value));
        if (colon == std::string_view::npos) return true;
        start = colon + 1;
    }
}

// ::1 however it is written ("::1", "0::1", "0:0:0:0:0:0:0:1", ...).
bool isLoopbackIpv6(std::string_view host) {
    std::vector<uint16_t> head;
    std::vector<uint16_t> tail;
    const size_t gap = host.find("::");
    if (gap == std::string_view::npos) {
        if (!readGroups(host, head) || head.size() != 8) return false;
    } else {
        if (host.find("::", gap + 1) != std::string_view::npos) return false;
        if (!readGroups(host.substr(0, gap), head) || !readGroups(host.substr(gap + 2), tail)) return false;
        if (head.size() + tail.size() > 7) return false;
        head.resize(8 - tail.size(), 0);
        head.insert(head.end(), tail.begin(), tail.end());
    }
    for (size_t i = 0; i < 7; ++i)
        if (head[i] != 0) return false;
    return head[7] == 1;
}

// Nothing, or a colon and a decimal port.
bool isPortOrNothing(std::string_view text) {
    if (text.empty()) return true;
    if (text[0] != ':' || text.size() < 2 || text.size() > 6) return false;
    for (char c : text.substr(1))
        if (!isDigit(c)) return false;
    return true;
}

}  // namespace

bool tokenMayTravelTo(std::string_view address) {
    if (startsWithNoCase(address, "https://")) return true;
    if (!startsWithNoCase(address, "http://")) return false;
    std::string_view authority = address.substr(7);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    if (!authority.empty() && authority[0] == '[') {
        const size_t close = authority.find(']');
        if (close == std::string_view::npos) return false;
        return isLoopbackIpv6(authority.substr(1, close - 1)) && isPortOrNothing(authority.substr(close + 1));
    }
    const size_t colon = authority.find(':');
    const std::string_view host = authority.substr(0, colon);
    const std::string_view port = colon == std::string_view::npos ? std::string_view() : authority.substr(colon);
    return isPortOrNothing(port) && (equalsNoCase(host, "localhost") || isLoopbackIpv4(host));
}

}  // namespace lxappaware::cloud
