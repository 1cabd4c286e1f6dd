// Address lists: ',' separated addresses and IPv4 ranges.
#include <arpa/inet.h>

#include <cctype>
#include <cstring>
#include <string>
#include <string_view>

#include "qolvcore/netio.h"

namespace {

std::string trimmed(std::string_view s) {
    // The cast is needed because isspace is undefined for negative values, which a plain char
    // above 0x7f may have.
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) {
        s.remove_prefix(1);
    }
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) {
        s.remove_suffix(1);
    }
    return std::string(s);
}

// Gives the address in host byte order, so that ranges can be compared, subtracted and counted as
// plain numbers.
bool ipv4(const std::string &text, uint32_t *host) {
    in_addr a{};
    if (inet_pton(AF_INET, text.c_str(), &a) != 1) {
        return false;
    }
    *host = ntohl(a.s_addr);
    return true;
}

// One entry: first and count of an IPv4 range, or a single address.
struct Entry {
    bool range = false;
    uint32_t first = 0;
    uint64_t count = 1;
    std::string text;
};

bool parseEntry(std::string_view raw, Entry *e) {
    e->text = trimmed(raw);
    // A dash marks a range, and both of its ends must then be IPv4. Spaces around each end are
    // allowed, and equal ends make a range of one.
    const size_t dash = e->text.find('-');
    if (dash != std::string::npos) {
        uint32_t last = 0;
        if (!ipv4(trimmed(std::string_view(e->text).substr(0, dash)), &e->first) ||
            !ipv4(trimmed(std::string_view(e->text).substr(dash + 1)), &last) || last < e->first) {
            return false;
        }
        e->range = true;
        // Both ends count, so a range from .1 to .3 gives 3. The 64-bit type is needed because the
        // full IPv4 space holds 2^32 addresses, one more than 32 bits can express.
        e->count = uint64_t{last} - e->first + 1;
        return true;
    }
    uint8_t address[16];
    return QOLV_Transport_Address_from_string(address, e->text.c_str()) != 0;
}

// Calls visit(entry) for each entry; false on a malformed one.
template <class Visit>
bool forEach(const char *list, Visit visit) {
    if (list == nullptr || list[0] == '\0') {
        return false;
    }
    std::string_view rest = list;
    while (true) {
        const size_t comma = rest.find(',');
        Entry e;
        if (!parseEntry(rest.substr(0, comma), &e)) {
            return false;
        }
        // A visitor that returns false ends the walk with success, so entries after that point are
        // not parsed.
        if (!visit(e)) {
            return true;
        }
        if (comma == std::string_view::npos) {
            return true;
        }
        rest.remove_prefix(comma + 1);
    }
}

}  // namespace

extern "C" {

int QOLV_Transport_get_number_of_addresses_in_string(const char *list, uint32_t *count) {
    uint64_t total = 0;
    const bool ok = forEach(list, [&](const Entry &e) {
        total += e.count;
        return true;
    });
    // The sum is kept in 64 bits and refused when the caller's 32-bit count cannot hold it. A
    // malformed entry anywhere also gives a count of 0.
    if (!ok || total > UINT32_MAX) {
        *count = 0;
        return 0;
    }
    *count = static_cast<uint32_t>(total);
    return 1;
}

// Indexes run through the entries in order, with each range counted as all its addresses. For a
// range of three followed by a single address, index 1 is the second of the range, while index 3
// uses up the range and leaves 0, which picks the single one.
int QOLV_Transport_get_address(const char *list, uint32_t index, char *out, size_t outSize) {
    uint64_t remaining = index;
    bool found = false;
    bool fits = true;
    const bool ok = forEach(list, [&](const Entry &e) {
        if (remaining >= e.count) {
            remaining -= e.count;
            return true;
        }
        std::string text = e.text;
        if (e.range) {
            in_addr a{};
            // remaining is below e.count here, so the sum never passes the end of the range.
            a.s_addr = htonl(e.first + static_cast<uint32_t>(remaining));
            char buffer[INET_ADDRSTRLEN];
            inet_ntop(AF_INET, &a, buffer, sizeof buffer);
            text = buffer;
        }
        // Strictly less, to leave room for the terminator. If the text does not fit, out is left
        // untouched and the call returns 0.
        fits = text.size() < outSize;
        if (fits) {
            std::memcpy(out, text.c_str(), text.size() + 1);
        }
        found = true;
        return false;
    });
    return ok && found && fits ? 1 : 0;
}

}  // extern "C"
