// What discovery announces of a participant, writer or reader besides the
// policies matching reads: the members the built-in topics show (topic,
// group and user data, lifespan, names, propagated properties, product
// version, ...), so that an entity of another process is described as
// one of this process is.  Standard policies travel under their standard
// parameter ids; this system's own members under vendor-specific ids,
// which are read only when the list says this system's vendor wrote it.
//
// Reading never trusts a value: a parameter whose value does not hold
// together (a count past its length, a string without its terminator, a
// vendor-specific id of another vendor) is skipped and counted, and the
// member keeps its default.
#ifndef QOLVCORE_DISC_DESCRIBED_PARAMETERS_H
#define QOLVCORE_DISC_DESCRIBED_PARAMETERS_H

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "mig/parameter_list.h"
#include "qolvcore/base_types.h"
#include "qolvcore/ntp_time.h"

namespace zuv::disc {

using NamedValues = std::vector<std::pair<std::string, std::string>>;

// Standard parameter ids this file reads and writes.
enum DescribedParameterId : uint16_t {
    kPidTimeBasedFilter = 0x0004,
    kPidDurabilityService = 0x001e,
    kPidLifespan = 0x002b,
    kPidEndpointUserData = 0x002c,
    kPidGroupData = 0x002d,
    kPidTopicData = 0x002e,
    kPidTransportPriority = 0x0049,
    kPidGroupGuid = 0x0052,
    kPidPropertyList = 0x0059,
    kPidTypeMaxSizeSerialized = 0x0060,
    kPidName = 0x0062,
    kPidTypeConsistency = 0x0074,
    // This system's own (vendor-specific bit set).
    kPidRoleName = 0x8001,
    kPidProductVersion = 0x8002,
    kPidParticipantPartition = 0x8003,
    kPidTransportInfo = 0x8004,
    kPidVendorBuiltinEndpoints = 0x8005,
    kPidVirtualGuid = 0x8006,
    kPidServiceKind = 0x8007,
    kPidDisablePositiveAcks = 0x8008,
    kPidDataTags = 0x8009,
    kPidInstanceStateRecovery = 0x800a,
    kPidDropIncompleteCoherentSet = 0x800b,
    kPidLivelinessAssertions = 0x800c,
    kPidDestinationOrderScope = 0x800d,
};

// Bits of the vendor-specific built-in endpoint set: the service-request
// channel's writer and reader, which participants of this system match
// between processes without announcing them one by one (the lower bits
// are the monitoring endpoints').
constexpr uint32_t kVendorBuiltinServiceRequestWriter = 1u << 16;
constexpr uint32_t kVendorBuiltinServiceRequestReader = 1u << 17;
constexpr uint32_t kVendorBuiltinServiceRequestChannel =
    kVendorBuiltinServiceRequestWriter | kVendorBuiltinServiceRequestReader;

// A durability service as announced (the engine's record holds more).
struct AnnouncedDurabilityService {
    ZUVNtpTime cleanupDelay{0, 0};
    int32_t historyKind = 0;  // keep last
    int32_t historyDepth = 1;
    int32_t maxSamples = -1;  // -1: unlimited
    int32_t maxInstances = -1;
    int32_t maxSamplesPerInstance = -1;
};

// A reader's type consistency enforcement as announced.
struct AnnouncedTypeConsistency {
    int32_t kind = 1;  // 0 disallow, 1 allow type coercion, 2 automatic (this system's own)
    uint8_t ignoreSequenceBounds = 1;
    uint8_t ignoreStringBounds = 1;
    uint8_t ignoreMemberNames = 0;
    uint8_t preventTypeWidening = 0;
    uint8_t forceTypeValidation = 0;
    uint8_t ignoreEnumLiteralNames = 0;
};

// What a writer or reader announces besides what matching reads.
struct EndpointDetails {
    std::vector<uint8_t> userData;
    std::vector<uint8_t> topicData;
    std::vector<uint8_t> groupData;
    std::optional<std::string> name;
    std::optional<std::string> roleName;
    uint32_t groupObjectId = 0;  // of its publisher or subscriber (0: not told)
    int32_t maxSampleSerializedSize = 0;
    ZUVNtpTime lifespan = ZUV_NTP_TIME_INFINITE_INITIALIZER;  // writers
    ZUVNtpTime timeBasedFilter{0, 0};                         // readers
    AnnouncedDurabilityService durabilityService;
    int32_t transportPriority = 0;
    AnnouncedTypeConsistency typeConsistency;  // readers
    NamedValues properties;                    // the propagated ones
    NamedValues dataTags;
    PRESGuid virtualGuid{};
    int32_t serviceKind = 0;
    bool disablePositiveAcks = false;
    bool recoversInstanceStates = false;
    bool dropIncompleteCoherentSet = true;  // the presentation's member the standard parameter lacks
};

// What a participant announces besides its identity, leases and locators.
struct ParticipantDetails {
    std::optional<std::string> name;
    std::optional<std::string> roleName;
    NamedValues properties;  // the propagated ones
    std::string partition;   // names joined by ','
    uint8_t productVersion[4] = {};
    std::vector<PRESTransportInfo> transportInfo;
    uint32_t vendorBuiltinEndpoints = 0;
};

void putDurabilityService(mig::ParameterListWriter &w, const AnnouncedDurabilityService &s);
bool readAnnouncedDurabilityService(mig::ValueReader &r, AnnouncedDurabilityService *out);
void putEndpointDetails(mig::ParameterListWriter &w, const EndpointDetails &d, const PRESGuid &endpoint, bool writer);
void putParticipantDetails(mig::ParameterListWriter &w, const ParticipantDetails &d);

// Collects the described parameters of one list as it is walked: take()
// says whether the parameter is one of them (then it is read, or skipped
// when it does not hold together); finish() reads the vendor-specific
// ones, once the list told who wrote it, into the record.
class DetailReader {
public:
    explicit DetailReader(bool littleEndian) : little_(littleEndian) {}
    bool take(const mig::Parameter &q, EndpointDetails *d);
    bool take(const mig::Parameter &q, ParticipantDetails *d);
    void finish(const uint8_t vendor[2], EndpointDetails *d);
    void finish(const uint8_t vendor[2], ParticipantDetails *d);

private:
    bool keepVendorSpecific(const mig::Parameter &q);
    bool little_;
    std::vector<mig::Parameter> vendorSpecific_;
};

// Described parameters skipped since the process started because their
// value did not hold together or came from another vendor.
uint64_t skippedDescribedParameters();
void countSkippedDescribedParameter();
// Announcements refused whole (their list did not hold together, or a
// policy matching reads could not be read) since the process started.
uint64_t refusedAnnouncements();
void countRefusedAnnouncement();

}  // namespace zuv::disc

#endif
