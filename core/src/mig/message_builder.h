// Builds one RTPS message (a datagram): the header, then submessages
// appended in order, little-endian.  Sample payloads are not copied: the
// message is a list of gather buffers, some of them the caller's, which
// must stay valid until the message is sent.
#ifndef QOLVCORE_MIG_MESSAGE_BUILDER_H
#define QOLVCORE_MIG_MESSAGE_BUILDER_H

#include <sys/uio.h>

#include <cstdint>
#include <vector>

#include "mig/rtps_wire.h"

namespace zuv::mig {

// One DATA submessage to append.
struct DataOut {
    uint32_t readerId = kEntityUnknown;
    uint32_t writerId = kEntityUnknown;
    int64_t sequenceNumber = 0;
    // The serialized payload, encapsulation header first (null: none).
    const uint8_t *payload = nullptr;
    uint32_t payloadSize = 0;
    bool keyOnly = false;  // the payload is the key form
    // The payload is a protected sample, not an encapsulated one: its
    // first four octets go as they are (they are no encapsulation header);
    // the padding after it is zero octets its opener ignores.
    bool encodedPayload = false;
    bool hasKeyHash = false;
    uint8_t keyHash[16] = {};
    uint32_t statusInfo = 0;  // 1 disposed, 2 unregistered; 0: not sent
    // The content-filter info's value (little-endian, a multiple of 4
    // octets; null: none).
    const uint8_t *filterInfo = nullptr;
    uint16_t filterInfoSize = 0;
    // Whole inline parameters more (a directed write's), little-endian, a
    // multiple of 4 octets (null: none).
    const uint8_t *extraQos = nullptr;
    uint16_t extraQosSize = 0;
};

// Fragments [start, start + count) of a sample, as DATA_FRAG.  On the
// wire the sample is its payload padded to 4 octets, the encapsulation
// options telling the padding (as in DATA).
struct DataFragOut {
    uint32_t readerId = kEntityUnknown;
    uint32_t writerId = kEntityUnknown;
    int64_t sequenceNumber = 0;
    const uint8_t *payload = nullptr;  // encapsulation header first
    uint32_t payloadSize = 0;
    uint32_t fragmentSize = 0;  // a multiple of 4
    uint32_t fragmentStart = 1;
    uint32_t fragmentCount = 1;
    bool keyOnly = false;
    bool encodedPayload = false;  // as in DataOut
    bool hasKeyHash = false;
    uint8_t keyHash[16] = {};
    uint32_t statusInfo = 0;
    const uint8_t *extraQos = nullptr;  // as DataOut's, with the first fragment
    uint16_t extraQosSize = 0;
};

// The size a payload has on the wire as fragments, and their number.
uint32_t fragmentedSampleSize(uint32_t payloadSize);
uint32_t fragmentCountOf(uint32_t payloadSize, uint32_t fragmentSize);

class MessageBuilder {
public:
    // At most this many gather buffers make one message.
    static constexpr size_t kMaxBuffers = 64;

    MessageBuilder(const GuidPrefix &source, size_t maxSize);

    // Back to the header alone.
    void clear();
    bool empty() const { return submessages_ == 0; }
    size_t size() const { return size_; }
    size_t maxSize() const { return limit_; }
    size_t room() const { return maxSize_ - size_; }
    // A new largest size, for what is appended from now on.
    void setMaxSize(size_t maxSize);

    // Each appends one submessage, or returns false (appending nothing)
    // when the message would grow beyond its largest size or its gather
    // buffers.  A DATA or DATA_FRAG whose body is beyond what a submessage
    // header counts (in a message larger than a datagram) runs to the end
    // of the message: nothing is appended after it.
    bool infoDst(const GuidPrefix &destination);
    bool infoTs(const ZUVNtpTime &time);
    bool data(const DataOut &d);
    bool heartbeat(uint32_t readerId, uint32_t writerId, int64_t first, int64_t last, int32_t count, bool final,
                   bool liveliness);
    bool ackNack(uint32_t readerId, uint32_t writerId, const SequenceNumberSet &state, int32_t count, bool final);
    bool gap(uint32_t readerId, uint32_t writerId, int64_t start, const SequenceNumberSet &list);
    bool dataFrag(const DataFragOut &d);
    bool heartbeatFrag(uint32_t readerId, uint32_t writerId, int64_t sn, uint32_t lastFragment, int32_t count);
    bool nackFrag(uint32_t readerId, uint32_t writerId, int64_t sn, const FragmentNumberSet &missing, int32_t count);
    // This system's locator ping (or its answer): the ping's number and
    // the locator it goes to (the answer repeats both).
    bool locatorPing(bool answer, uint32_t nonce, const PRESLocator &locator);

    // The message as gather buffers; the number written (at most max), 0
    // when more are needed.
    size_t gather(iovec *out, size_t max) const;
    size_t bufferCount() const { return segments_.size(); }
    // The message in one piece.
    std::vector<uint8_t> flatten() const;

private:
    struct Segment {
        const uint8_t *external = nullptr;  // null: own buffer at offset
        size_t offset = 0;
        size_t length = 0;
    };
    // Starts a submessage of the given body length (own octets follow).
    void begin(uint8_t id, uint8_t flags, size_t bodyLength);
    void put16(uint16_t v);
    void put32(uint32_t v);
    void putSequenceNumber(int64_t sn);
    void putSet(const SequenceNumberSet &set);
    // What a DATA or DATA_FRAG says besides its payload.
    struct InlineQos {
        bool hasKeyHash = false;
        const uint8_t *keyHash = nullptr;
        uint32_t statusInfo = 0;
        const uint8_t *filterInfo = nullptr;
        uint16_t filterInfoSize = 0;
        const uint8_t *extra = nullptr;
        uint16_t extraSize = 0;
        size_t bytes() const;
    };
    void putInlineQos(const InlineQos &q);
    void own(size_t from);  // own octets [from, end) become a segment

    std::vector<uint8_t> buffer_;
    std::vector<Segment> segments_;
    size_t size_ = 0;
    size_t limit_;    // the largest size
    size_t maxSize_;  // what may still be reached (the size, after a submessage to the end)
    int submessages_ = 0;
};

}  // namespace zuv::mig

#endif
