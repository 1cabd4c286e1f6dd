// What topic discovery announces of a topic between processes: its name,
// type and the topic-level QoS the built-in topic readers show, in a
// parameter list (PL_CDR_LE) keyed by the topic's GUID.  The reader checks
// every value and refuses a list that does not hold together.
#ifndef QOLVCORE_DISC_TOPIC_ANNOUNCEMENT_H
#define QOLVCORE_DISC_TOPIC_ANNOUNCEMENT_H

#include <cstdint>
#include <string>
#include <vector>

#include "disc/described_parameters.h"
#include "qolvcore/base_types.h"
#include "qolvcore/ntp_time.h"

namespace zuv::disc {

struct TopicAnnouncement {
    PRESGuid guid{};  // the topic's (its participant's prefix)
    std::string topicName;
    std::string typeName;
    int32_t durability = 0;
    AnnouncedDurabilityService durabilityService;
    ZUVNtpTime deadline = ZUV_NTP_TIME_INFINITE_INITIALIZER;
    ZUVNtpTime latencyBudget{0, 0};
    int32_t livelinessKind = 0;
    ZUVNtpTime livelinessLease = ZUV_NTP_TIME_INFINITE_INITIALIZER;
    int32_t livelinessAssertions = 0;  // per lease (this system's own)
    int32_t reliability = 1;           // 1 best effort, 2 reliable
    ZUVNtpTime maxBlockingTime{0, 429496730u};
    int32_t transportPriority = 0;
    ZUVNtpTime lifespan = ZUV_NTP_TIME_INFINITE_INITIALIZER;
    int32_t destinationOrder = 0;
    int32_t destinationOrderScope = 0;             // this system's own
    ZUVNtpTime sourceTimestampTolerance = {0, 0};  // this system's own
    int32_t historyKind = 0;
    int32_t historyDepth = 1;
    int32_t maxSamples = -1;
    int32_t maxInstances = -1;
    int32_t maxSamplesPerInstance = -1;
    int32_t ownership = 0;
    std::vector<uint8_t> topicData;
    std::vector<int16_t> representations;
};

std::vector<uint8_t> encodeTopic(const TopicAnnouncement &topic);
bool decodeTopic(const uint8_t *payload, size_t size, TopicAnnouncement *out);

}  // namespace zuv::disc

#endif
