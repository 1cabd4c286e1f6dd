// Process and host identity, random numbers.
#include "qolvcore/osapi_thread.h"

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <random>

namespace {

std::atomic<uint32_t> g_processId{0};
std::mutex g_randomMutex;
std::mt19937 &randomEngine() {
    static std::mt19937 engine(std::random_device{}());
    return engine;
}

}  // namespace

extern "C" {

uint32_t ZUVOsapiProcess_getId(void) {
    uint32_t id = g_processId.load(std::memory_order_acquire);
    if (id == 0) {
        id = static_cast<uint32_t>(getpid());
        g_processId.store(id, std::memory_order_release);
    }
    return id;
}

void ZUVOsapiProcess_resetId(void) { g_processId.store(0, std::memory_order_release); }

uint32_t ZUVOsapiHost_getHostId(void) {
    const long id = gethostid();
    if (id != 0 && id != -1) return static_cast<uint32_t>(id);
    char name[256] = {0};
    gethostname(name, sizeof(name) - 1);
    uint32_t hash = 2166136261u;  // FNV-1a of the host name
    for (const char *p = name; *p != '\0'; ++p) {
        hash ^= static_cast<uint8_t>(*p);
        hash *= 16777619u;
    }
    return hash;
}

int ZUVOsapiHost_getHWAddress(uint8_t address[8]) {
    if (address == nullptr) return 0;
    std::memset(address, 0, 8);
    ifaddrs *list = nullptr;
    if (getifaddrs(&list) != 0) return 0;
    int found = 0;
    for (ifaddrs *it = list; it != nullptr && !found; it = it->ifa_next) {
        if (it->ifa_addr == nullptr || it->ifa_addr->sa_family != AF_PACKET) continue;
        if ((it->ifa_flags & IFF_LOOPBACK) != 0) continue;
        const auto *ll = reinterpret_cast<const sockaddr_ll *>(it->ifa_addr);
        if (ll->sll_halen < 6) continue;
        bool zero = true;
        for (int i = 0; i < 6; ++i) zero = zero && ll->sll_addr[i] == 0;
        if (zero) continue;
        std::memcpy(address, ll->sll_addr, 6);
        found = 1;
    }
    freeifaddrs(list);
    return found;
}

// Identifiers of participants come from here: they must differ between
// processes whatever the seed of the random generator (processes seeded
// alike, as by their ids and start times, would otherwise take one
// identity and ignore each other's messages as their own).
void ZUVOsapiHost_generate_uuid(uint8_t uuid[16]) {
    if (uuid == nullptr) return;
    std::random_device entropy;
    for (int i = 0; i < 16; i += 4) {
        const uint32_t word = entropy();
        std::memcpy(uuid + i, &word, 4);
    }
    uuid[6] = static_cast<uint8_t>((uuid[6] & 0x0f) | 0x40);
    uuid[8] = static_cast<uint8_t>((uuid[8] & 0x3f) | 0x80);
}

void ZUVOsapi_seedRandom(uint32_t seed) {
    std::lock_guard<std::mutex> lock(g_randomMutex);
    randomEngine().seed(seed);
}

uint32_t ZUVOsapi_random(void) {
    std::lock_guard<std::mutex> lock(g_randomMutex);
    return randomEngine()();
}

}  // extern "C"
