// Parameter lists: the (id, length, value) records that carry inline QoS
// and discovery data.  The reader checks every length against what it was
// given and wants the sentinel; the writer pads every value to 4 octets.
#ifndef QOLVCORE_MIG_PARAMETER_LIST_H
#define QOLVCORE_MIG_PARAMETER_LIST_H

#include <cstdint>
#include <string>
#include <vector>

#include "qolvcore/base_types.h"

namespace zuv::mig {

enum ParameterId : uint16_t {
    kPidPad = 0x0000,
    kPidSentinel = 0x0001,
    kPidParticipantLeaseDuration = 0x0002,
    kPidTopicName = 0x0005,
    kPidOwnershipStrength = 0x0006,
    kPidTypeName = 0x0007,
    kPidDomainId = 0x000f,
    kPidProtocolVersion = 0x0015,
    kPidVendorId = 0x0016,
    kPidReliability = 0x001a,
    kPidLiveliness = 0x001b,
    kPidDurability = 0x001d,
    kPidOwnership = 0x001f,
    kPidPresentation = 0x0021,
    kPidDeadline = 0x0023,
    kPidDestinationOrder = 0x0025,
    kPidLatencyBudget = 0x0027,
    kPidPartition = 0x0029,
    kPidUserData = 0x002c,
    kPidUnicastLocator = 0x002f,
    kPidMulticastLocator = 0x0030,
    kPidDefaultUnicastLocator = 0x0031,
    kPidMetatrafficUnicastLocator = 0x0032,
    kPidMetatrafficMulticastLocator = 0x0033,
    kPidHistory = 0x0040,
    kPidResourceLimits = 0x0041,
    kPidExpectsInlineQos = 0x0043,
    kPidDefaultMulticastLocator = 0x0048,
    kPidParticipantGuid = 0x0050,
    kPidBuiltinEndpointSet = 0x0058,
    kPidEndpointGuid = 0x005a,
    kPidEntityName = 0x0062,
    kPidKeyHash = 0x0070,
    kPidStatusInfo = 0x0071,
    kPidDataRepresentation = 0x0073,
    // A secure participant's identity and permissions tokens (data
    // holders).
    kPidIdentityToken = 0x1001,
    kPidPermissionsToken = 0x1002,
    kPidDirectedWrite = 0x0057,
    // Two words: the endpoint's security attributes and its plug-in's.
    kPidEndpointSecurityInfo = 0x1004,
    // Two words: the participant's security attributes and its plug-in's.
    kPidParticipantSecurityInfo = 0x1005,
    kPidDomainTag = 0x4014,
};

// The flags a parameter id carries besides its number.
constexpr uint16_t kPidVendorSpecific = 0x8000;
constexpr uint16_t kPidMustUnderstand = 0x4000;
// This system's own inline parameter: a sample answers a topic query (the
// query's GUID, then the sequence number of the kept sample it copies).
constexpr uint16_t kPidTopicQueryAnswer = 0x8010;
// This system's own inline parameter: the reader a request names (the
// service-request channel's samples).
constexpr uint16_t kPidRelatedReaderGuid = 0x8011;
// This system's own inline parameter: a reader that must not deliver the
// sample (it takes it as a topic query's answer instead).
constexpr uint16_t kPidExcludedReader = 0x8012;

struct Parameter {
    uint16_t id = 0;
    const uint8_t *value = nullptr;
    uint16_t length = 0;
};

// Reads values in the list's byte order.
class ValueReader {
public:
    ValueReader(const uint8_t *data, size_t size, bool littleEndian)
        : data_(data), size_(size), little_(littleEndian) {}
    bool u8(uint8_t *v);
    bool u16(uint16_t *v);
    bool u32(uint32_t *v);
    bool i32(int32_t *v) { return u32(reinterpret_cast<uint32_t *>(v)); }
    bool octets(uint8_t *out, size_t n);
    // A CDR string (length with the terminator, the characters, the
    // terminator); false unless it is exactly that.
    bool string(std::string *out);
    bool align(size_t n);
    size_t remaining() const { return size_ - at_; }

private:
    const uint8_t *data_;
    size_t size_;
    size_t at_ = 0;
    bool little_;
};

// Walks a parameter list.  Each next() gives one parameter (pads skipped)
// until the sentinel; malformed() tells a list that ended early, a length
// beyond the data or not a multiple of 4.
class ParameterListReader {
public:
    ParameterListReader(const uint8_t *data, size_t size, bool littleEndian)
        : data_(data), size_(size), little_(littleEndian) {}
    bool next(Parameter *parameter);
    bool malformed() const { return malformed_; }
    // Octets the list took, sentinel included (valid once next() returned
    // false without malformed()).
    size_t consumed() const { return at_; }
    bool littleEndian() const { return little_; }

private:
    const uint8_t *data_;
    size_t size_;
    size_t at_ = 0;
    bool little_;
    bool malformed_ = false;
    bool done_ = false;
};

// Builds a little-endian parameter list; it must start at a multiple of 4
// octets from the start of out (values align from there).
class ParameterListWriter {
public:
    explicit ParameterListWriter(std::vector<uint8_t> *out) : out_(out) {}
    // Opens a parameter; the values that follow are its value until close().
    void open(uint16_t id);
    void close();
    void u8(uint8_t v) { out_->push_back(v); }
    void u16(uint16_t v);
    void u32(uint32_t v);
    void i32(int32_t v) { u32(uint32_t(v)); }
    void octets(const uint8_t *data, size_t n) { out_->insert(out_->end(), data, data + n); }
    void string(const std::string &text);
    void align(size_t n);
    void sentinel();

    // Whole parameters.
    void guid(uint16_t id, const PRESGuid &guid);
    void word(uint16_t id, uint32_t value);
    void duration(uint16_t id, int32_t seconds, uint32_t fraction);
    void stringParameter(uint16_t id, const std::string &text);
    void locator(uint16_t id, const PRESLocator &locator);

private:
    std::vector<uint8_t> *out_;
    size_t open_ = 0;  // where the open parameter's header starts
};

// Reads a 24-octet locator; false for a kind this system cannot reach.
// Locators of UDPv4, UDPv6 and shared memory (whose address says which
// host's); those of other kinds are not read.
constexpr int32_t kLocatorKindShmem = 0x01000000;
bool readLocator(const Parameter &p, bool littleEndian, PRESLocator *out);
bool readGuid(const Parameter &p, PRESGuid *out);

}  // namespace zuv::mig

#endif
