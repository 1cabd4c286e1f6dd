// Small values shared by the data engine's units: key hashes, GUIDs,
// times, the kinds of a sample, an endpoint's lock, and a lock-free stack
// for returns from other threads.
#ifndef QOLVCORE_PRES_ENGINE_COMMON_H
#define QOLVCORE_PRES_ENGINE_COMMON_H

#include <atomic>
#include <cstdint>
#include <cstring>

#include "qolvcore/core_types.h"
#include "qolvcore/ntp_time.h"
#include "qolvcore/osapi.h"
#include "qolvcore/osapi_spin_lock.h"
#include "qolvcore/pres_sample_info.h"
#include "qolvcore/pres_types.h"
#include "qolvcore/result.h"
#include "osapi/watched_mutex.h"

namespace zuv::pres {

// ---- Key hashes ------------------------------------------------------------
struct KeyHash {
    uint8_t value[16];

    bool operator==(const KeyHash &o) const { return std::memcmp(value, o.value, 16) == 0; }
    bool operator!=(const KeyHash &o) const { return !(*this == o); }
    // Instance-handle order: the octets compared as unsigned numbers.
    bool operator<(const KeyHash &o) const { return std::memcmp(value, o.value, 16) < 0; }

    // Spreads the 16 octets over 64 bits (padded small keys differ in few
    // octets, so every octet takes part).
    uint64_t mix() const {
        uint64_t a, b;
        std::memcpy(&a, value, 8);
        std::memcpy(&b, value + 8, 8);
        uint64_t h = a * 0x9E3779B97F4A7C15ull ^ (b + 0x632BE59BD9B4E019ull);
        h ^= h >> 31;
        h *= 0xBF58476D1CE4E5B9ull;
        h ^= h >> 29;
        return h;
    }
};

inline KeyHash keyHashOf(const PRESInstanceHandle &h) {
    KeyHash k;
    std::memcpy(k.value, h.keyHash, 16);
    return k;
}

inline PRESInstanceHandle handleOf(const KeyHash &k, uint32_t kind) {
    PRESInstanceHandle h;
    std::memcpy(h.keyHash, k.value, 16);
    h.length = 16;
    h.isValid = kind;
    return h;
}

inline PRESInstanceHandle nilHandle() {
    PRESInstanceHandle h{};
    h.length = 16;
    return h;
}

// ---- GUIDs ------------------------------------------------------------------
inline bool operator==(const PRESGuid &a, const PRESGuid &b) {
    return a.hostId == b.hostId && a.appId == b.appId && a.instanceId == b.instanceId && a.objectId == b.objectId;
}
inline bool operator!=(const PRESGuid &a, const PRESGuid &b) { return !(a == b); }

// Whether two GUIDs are of one participant.
inline bool samePrefix(const PRESGuid &a, const PRESGuid &b) {
    return a.hostId == b.hostId && a.appId == b.appId && a.instanceId == b.instanceId;
}

// The octet form: each word big-endian.
inline void toOctetGuid(PRESOctetGuid *o, const PRESGuid &g) {
    const uint32_t words[4] = {__builtin_bswap32(g.hostId), __builtin_bswap32(g.appId), __builtin_bswap32(g.instanceId),
                               __builtin_bswap32(g.objectId)};
    std::memcpy(o->value, words, 16);
}
inline PRESOctetGuid octetGuid(const PRESGuid &g) {
    PRESOctetGuid o;
    toOctetGuid(&o, g);
    return o;
}

// Orders GUIDs by their octet form.
inline int compareGuid(const PRESGuid &a, const PRESGuid &b) {
    const uint32_t x[4] = {a.hostId, a.appId, a.instanceId, a.objectId};
    const uint32_t y[4] = {b.hostId, b.appId, b.instanceId, b.objectId};
    for (int i = 0; i < 4; ++i) {
        if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
    }
    return 0;
}

// The instance handle naming an endpoint: its GUID octets.
inline PRESInstanceHandle endpointHandle(const PRESGuid &g) {
    PRESInstanceHandle h;
    std::memcpy(h.keyHash, octetGuid(g).value, 16);
    h.length = 16;
    h.isValid = 1;
    return h;
}

// ---- Sequence numbers --------------------------------------------------------
inline REDASequenceNumber toSequenceNumber(int64_t sn) { return REDASequenceNumber{int32_t(sn >> 32), uint32_t(sn)}; }
// Whether a sequence number is one (not the unknown one, high -1, low all ones).
inline bool sequenceKnown(const REDASequenceNumber &sn) { return !(sn.high == -1 && sn.low == 0xffffffffu); }
inline int64_t fromSequenceNumber(const REDASequenceNumber &sn) { return (int64_t(sn.high) << 32) | sn.low; }

// ---- Times (NTP: seconds and 2^-32 fractions) ---------------------------------
inline constexpr ZUVNtpTime kTimeInfinite{ZUV_NTP_TIME_INFINITE_SEC, ZUV_NTP_TIME_INFINITE_FRAC};
inline constexpr ZUVNtpTime kTimeZero{0, 0};

inline bool isInfinite(const ZUVNtpTime &t) { return t.sec >= ZUV_NTP_TIME_INFINITE_SEC; }
inline bool operator<(const ZUVNtpTime &a, const ZUVNtpTime &b) { return ZUVNtpTime_compare(&a, &b) < 0; }
inline bool operator<=(const ZUVNtpTime &a, const ZUVNtpTime &b) { return ZUVNtpTime_compare(&a, &b) <= 0; }
inline bool operator==(const ZUVNtpTime &a, const ZUVNtpTime &b) { return a.sec == b.sec && a.frac == b.frac; }

// a + b; infinite when either is (or the sum overflows the seconds).
inline ZUVNtpTime addTime(const ZUVNtpTime &a, const ZUVNtpTime &b) {
    if (isInfinite(a) || isInfinite(b)) return kTimeInfinite;
    uint64_t frac = uint64_t(a.frac) + b.frac;
    ZUVNtpTime r{a.sec + b.sec + int64_t(frac >> 32), uint32_t(frac)};
    return r.sec >= ZUV_NTP_TIME_INFINITE_SEC ? kTimeInfinite : r;
}

// a - b for a >= b (zero otherwise).
inline ZUVNtpTime subtractTime(const ZUVNtpTime &a, const ZUVNtpTime &b) {
    if (a <= b) return kTimeZero;
    int64_t sec = a.sec - b.sec;
    uint32_t frac = a.frac - b.frac;
    if (a.frac < b.frac) --sec;
    return ZUVNtpTime{sec, frac};
}

inline int64_t toNanoseconds(const ZUVNtpTime &t) {
    if (isInfinite(t)) return INT64_MAX;
    return t.sec * 1000000000LL + int64_t((uint64_t(t.frac) * 1000000000ull) >> 32);
}

inline ZUVNtpTime fromNanoseconds(int64_t ns) {
    if (ns < 0) ns = 0;
    return ZUVNtpTime{ns / 1000000000LL, ZUVNtpTime_fractionFromNanosec(uint32_t(ns % 1000000000LL))};
}

inline ZUVNtpTime now() {
    ZUVNtpTime t;
    ZUVOsapi_getSystemTime(&t);
    return t;
}

inline PRESSampleInfoTime infoTime(const ZUVNtpTime &t) {
    if (t.sec < 0) return PRESSampleInfoTime{-1, 0xffffffffu};
    uint32_t ns = ZUVNtpTime_nanosecFromFraction(t.frac);
    int64_t sec = t.sec;
    if (ns >= 1000000000u) {
        ns -= 1000000000u;
        ++sec;
    }
    return PRESSampleInfoTime{sec, ns};
}

// ---- Sample kinds ---------------------------------------------------------------
// What a sample carries besides (or instead of) data.
enum SampleKind : uint8_t {
    kSampleData = 0,
    kSampleDispose = 1,
    kSampleUnregister = 2,
    kSampleDisposeUnregister = 3,
    // No sample: the end of the writer's coherent set (never stored).
    kSampleCoherentSetEnd = 0x10,
};

// History kinds, durability, ownership, destination order: the core's
// numbers (those of the libraries' policies).
enum : int32_t { kKeepLast = 0, kKeepAll = 1 };
enum : int32_t { kVolatile = 0, kTransientLocal = 1, kTransient = 2, kPersistent = 3 };
enum : int32_t { kSharedOwnership = 0, kExclusiveOwnership = 1 };
enum : int32_t { kInstanceAccessScope = 0, kTopicAccessScope = 1, kGroupAccessScope = 2 };
enum : int32_t { kByReceptionTimestamp = 0, kBySourceTimestamp = 1 };
enum : int32_t { kBestEffort = 1, kReliable = 2 };
enum : int32_t { kKeepInstanceStates = 0, kRecoverInstanceStates = 1 };
enum : int32_t { kAutomaticLiveliness = 0, kManualByParticipantLiveliness = 1, kManualByTopicLiveliness = 2 };
constexpr int32_t kUnlimited = -1;
// When a reader may drop an instance to make room for a new one at its
// instance limit: never, once it holds no sample, once every sample it
// holds was read, or always (its samples go with it).
enum : int32_t {
    kNoInstanceRemoval = 0,
    kEmptyInstanceRemoval = 1,
    kFullyProcessedInstanceRemoval = 2,
    kAnyInstanceRemoval = 3
};

// ---- A lock for a few instructions ----------------------------------------------
using SpinLock = zuv::osapi::SpinLock;

// ---- A lock for an endpoint's state -------------------------------------------
// Taken on every write and take, nearly always uncontended, and held a
// few microseconds: where a reader's receive thread and its taking thread
// meet, the one that finds it held watches it rather than sleeping, and
// neither makes a system call (see osapi/watched_mutex.h).  Waits on it
// use std::condition_variable_any.
using EndpointMutex = zuv::osapi::WatchedMutex;

// ---- A stack other threads push onto -------------------------------------------
// push() from any thread; takeAll() detaches the whole chain at once, so
// the popping side never sees a node twice (no ABA problem).  T has a
// `T *nextFree` member.
template <typename T>
class ReturnStack {
public:
    void push(T *first, T *last) {
        T *head = head_.load(std::memory_order_relaxed);
        do {
            last->nextFree = head;
        } while (!head_.compare_exchange_weak(head, first, std::memory_order_release, std::memory_order_relaxed));
    }
    void push(T *one) { push(one, one); }
    T *takeAll() {
        if (head_.load(std::memory_order_relaxed) == nullptr) return nullptr;
        return head_.exchange(nullptr, std::memory_order_acquire);
    }
    bool empty() const { return head_.load(std::memory_order_relaxed) == nullptr; }

private:
    std::atomic<T *> head_{nullptr};
};

}  // namespace zuv::pres

#endif
