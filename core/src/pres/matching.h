// Matching rules between a writer and a reader, as pure functions over
// their descriptors: same topic, same (or assignable) type, requested and
// offered QoS compatible, a partition in common.
#ifndef QOLVCORE_PRES_MATCHING_H
#define QOLVCORE_PRES_MATCHING_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "disc/described_parameters.h"
#include "pres/engine_common.h"
#include "qolvcore/pres_qos.h"

namespace zuv::pres {

// Data representations (the first a writer lists is the one it offers; a
// reader accepts any it lists; none listed means XCDR).
enum : int16_t { kAutoRepresentation = -1, kXcdrRepresentation = 0, kXmlRepresentation = 1, kXcdr2Representation = 2 };

// The request/offer policies of an endpoint, in the core's numbering.
struct EndpointQos {
    int32_t reliability = kBestEffort;
    int32_t durability = kVolatile;
    ZUVNtpTime deadline = kTimeInfinite;
    ZUVNtpTime latencyBudget = kTimeZero;
    int32_t livelinessKind = 0;  // automatic, by participant, by topic
    ZUVNtpTime livelinessLeaseDuration = kTimeInfinite;
    int32_t ownership = kSharedOwnership;
    int32_t destinationOrder = kByReceptionTimestamp;
    PRESPresentationQosPolicy presentation{0, 0, 0, 0};
    std::vector<int16_t> representations;
};

// Whether a reader may read the writer's type under another name; the
// opaque type descriptions come from the descriptors.
struct TypeMatcher {
    bool (*assignable)(void *context, const void *writerType, const void *readerType) = nullptr;
    void *context = nullptr;
};

struct EndpointDescriptor {
    std::string topicName;
    std::string typeName;
    const void *type = nullptr;           // for the type matcher
    bool allowTypeCoercion = false;       // reader: accept assignable types
    std::vector<std::string> partitions;  // empty: the default partition
    EndpointQos qos;
    PRESGuid participantGuid{};
    uint32_t securityAttributes = 0;        // access control's word; 0 when open
    uint32_t securityPluginAttributes = 0;  // the plug-in's own word
    // Reliable, keyed and asking to recover instance states: a reader and
    // a writer that both do exchange their instance states on matching.
    bool recoversInstanceStates = false;
    uint32_t groupObjectId = 0;  // of the endpoint's publisher or subscriber
    // A built-in reader that discovery feeds: its participant's own view.
    bool discoveryView = false;
    // What the built-in topics show of it besides (matching never reads
    // it); shared, as it changes only with the endpoint's QoS.
    std::shared_ptr<const disc::EndpointDetails> details;
};

enum class MatchOutcome {
    kMatch,
    kDifferentTopic,
    kDifferentType,
    kIncompatibleQos,
    kDifferentPartition,
    // One side asks for protection and the other belongs to a participant
    // that has not authenticated.
    kUnauthenticatedPeer,
};

struct MatchResult {
    MatchOutcome outcome = MatchOutcome::kMatch;
    int32_t policyId = 0;  // the first incompatible policy
};

// The first policy whose offer does not satisfy the request (a core
// policy number), or 0 when all do.  Checked in this order: reliability,
// durability, presentation, deadline, latency budget, ownership,
// liveliness, destination order, data representation.
int32_t firstIncompatiblePolicy(const EndpointQos &offered, const EndpointQos &requested);

// Two partition names match when equal, or when one is a pattern ('*',
// '?', '[...]') and the other a name it matches.  Lists match when a pair
// does; an empty list is the default partition "".
bool partitionNamesMatch(const std::string &a, const std::string &b);
bool partitionsMatch(const std::vector<std::string> &a, const std::vector<std::string> &b);
// The names of a ','-separated partition text.
std::vector<std::string> splitPartitions(const char *text);

// Whether an endpoint asks for protection, so that it pairs only with
// endpoints of participants it trusts: its own participant, and those
// authenticated with its participant whose permissions admit the pair.
bool asksForProtection(const EndpointDescriptor &endpoint);

MatchResult matchEndpoints(const EndpointDescriptor &writer, const EndpointDescriptor &reader,
                           const TypeMatcher &types);

}  // namespace zuv::pres

#endif
