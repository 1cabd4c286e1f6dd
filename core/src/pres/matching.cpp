// Matching rules of writers and readers.
#include "pres/matching.h"
#include "pres/participant_trust.h"

#include <algorithm>

#include "qolvcore/pres_endpoint_property.h"
#include "qolvcore/pres_status.h"
#include "qolvcore/reda_string.h"

namespace zuv::pres {

namespace {

// One such character anywhere is enough, so "a[b" counts as a pattern even though its bracket
// never closes.
bool isPattern(const std::string &name) { return name.find_first_of("*?[") != std::string::npos; }

// Never gives back an empty list, so a caller may take front() unchecked. The result refers either
// to the argument, which must outlive it, or to the static default.
const std::vector<int16_t> &representationsOrDefault(const std::vector<int16_t> &r) {
    static const std::vector<int16_t> kDefault{kXcdrRepresentation};
    return r.empty() ? kDefault : r;
}

// Whether a is shorter than b by a nanosecond or more: one duration
// written by two makers may differ in the last bits of its fraction (each
// rounds nanoseconds to 2^-32 seconds its own way), and is the same.
bool shorter(const ZUVNtpTime &a, const ZUVNtpTime &b) {
    // Settles the order first, so that the difference taken below is positive.
    if (!(a < b)) return false;
    // Decided before the subtraction, since the mark for infinity is no length to reckon with.
    if (isInfinite(b)) return true;
    // 4294967296 / 1000000000 is about 4.29, hence 5: with equal seconds, fractions 4 units apart
    // pass as the same duration, and 5 units apart as different ones.
    constexpr uint32_t kNanosecondFraction = 5;  // 2^32 / 10^9, rounded up
    const ZUVNtpTime d = subtractTime(b, a);
    return d.sec > 0 || d.frac >= kNanosecondFraction;
}

}  // namespace

int32_t firstIncompatiblePolicy(const EndpointQos &offered, const EndpointQos &requested) {
    // Kinds are compared as numbers here and for durability, liveliness and destination order, so
    // the rule holds only while a stronger kind has the greater value.
    if (offered.reliability < requested.reliability) return PRES_QOS_POLICY_ID_RELIABILITY;
    if (offered.durability < requested.durability) return PRES_QOS_POLICY_ID_DURABILITY;
    // A reader asking for the highest offered scope sets no minimum of its own, so it counts as 0;
    // its coherent and ordered flags are still checked.
    const int32_t requestedScope = requested.presentation.accessScope == PRES_HIGHEST_OFFERED_PRESENTATION_QOS
                                       ? 0
                                       : requested.presentation.accessScope;
    if (offered.presentation.accessScope < requestedScope ||
        (requested.presentation.coherentAccess && !offered.presentation.coherentAccess) ||
        (requested.presentation.orderedAccess && !offered.presentation.orderedAccess)) {
        return PRES_QOS_POLICY_ID_PRESENTATION;
    }
    // The offer must be at least as tight as the request: offered 2 s against requested 1 s fails,
    // offered 1 s against requested 2 s passes.
    if (shorter(requested.deadline, offered.deadline)) return PRES_QOS_POLICY_ID_DEADLINE;
    if (shorter(requested.latencyBudget, offered.latencyBudget)) return PRES_QOS_POLICY_ID_LATENCY_BUDGET;
    // Ownership has no stronger side, so only equal kinds go together.
    if (offered.ownership != requested.ownership) return PRES_QOS_POLICY_ID_OWNERSHIP;
    if (offered.livelinessKind < requested.livelinessKind ||
        shorter(requested.livelinessLeaseDuration, offered.livelinessLeaseDuration)) {
        return PRES_QOS_POLICY_ID_LIVELINESS;
    }
    if (offered.destinationOrder < requested.destinationOrder) return PRES_QOS_POLICY_ID_DESTINATION_ORDER;
    // The automatic representation is the types' own: XCDR.
    auto resolved = [](int16_t id) { return id == kAutoRepresentation ? int16_t(kXcdrRepresentation) : id; };
    // Only the writer's first entry counts: a writer listing {2, 0} does not suit a reader listing
    // {0}, while a reader listing {-1} accepts a writer that lists nothing, both resolving to 0.
    const int16_t offeredRepresentation = resolved(representationsOrDefault(offered.representations).front());
    const std::vector<int16_t> &accepted = representationsOrDefault(requested.representations);
    if (std::none_of(accepted.begin(), accepted.end(),
                     [&](int16_t id) { return resolved(id) == offeredRepresentation; })) {
        return PRES_QOS_POLICY_ID_DATA_REPRESENTATION;
    }
    return PRES_QOS_POLICY_ID_INVALID;
}

bool partitionNamesMatch(const std::string &a, const std::string &b) {
    // Equal text is tested before patterns, so a pattern matches its own exact copy.
    if (a == b) return true;
    const bool pa = isPattern(a);
    const bool pb = isPattern(b);
    if (pa == pb) return false;  // two names, or two patterns, that differ
    return pa ? REDAString_globMatch(a.c_str(), b.c_str()) != 0 : REDAString_globMatch(b.c_str(), a.c_str()) != 0;
}

bool partitionsMatch(const std::vector<std::string> &a, const std::vector<std::string> &b) {
    // A list with one empty name lets the loops below treat an endpoint without partitions like
    // any other.
    static const std::vector<std::string> kDefault{std::string()};
    const std::vector<std::string> &x = a.empty() ? kDefault : a;
    const std::vector<std::string> &y = b.empty() ? kDefault : b;
    for (const std::string &m : x) {
        for (const std::string &n : y) {
            if (partitionNamesMatch(m, n)) return true;
        }
    }
    return false;
}

std::vector<std::string> splitPartitions(const char *text) {
    std::vector<std::string> names;
    // No text gives an empty list, which partitionsMatch takes as the default partition.
    if (text == nullptr || *text == '\0') return names;
    const char *p = text;
    for (;;) {
        const char *comma = std::strchr(p, ',');
        // Empty pieces are kept and nothing is trimmed: "a,,b" gives "a", "" and "b", and "a,"
        // gives "a" and "".
        names.emplace_back(p, comma != nullptr ? size_t(comma - p) : std::strlen(p));
        if (comma == nullptr) break;
        p = comma + 1;
    }
    return names;
}

bool asksForProtection(const EndpointDescriptor &endpoint) {
    // Protection bits count only when the word is also marked valid, so a word of 0 asks for
    // nothing.
    const uint32_t word = endpoint.securityAttributes;
    return (word & PRES_ENDPOINT_SECURITY_VALID) != 0 && (word & PRES_ENDPOINT_SECURITY_PROTECTION_MASK) != 0;
}

namespace {

// Compares only the GUID parts that endpoints of one participant share, leaving out the object id.
bool sameParticipant(const PRESGuid &a, const PRESGuid &b) {
    return a.hostId == b.hostId && a.appId == b.appId && a.instanceId == b.instanceId;
}

// As the participants' authentication allows: a protected endpoint
// trusts its own participant and the authenticated ones whose
// permissions allow the pair.
bool trusted(const EndpointDescriptor &writer, const EndpointDescriptor &reader) {
    if (sameParticipant(writer.participantGuid, reader.participantGuid)) return true;
    return trustAllowsMatch(writer, reader);
}

}  // namespace

// The order of the tests decides what is reported, as the first failure ends the matching: a pair
// that differs in both type and QoS is reported as kDifferentType.
MatchResult matchEndpoints(const EndpointDescriptor &writer, const EndpointDescriptor &reader,
                           const TypeMatcher &types) {
    MatchResult r;
    if (writer.topicName != reader.topicName) {
        r.outcome = MatchOutcome::kDifferentTopic;
        return r;
    }
    if (!trusted(writer, reader)) {
        r.outcome = MatchOutcome::kUnauthenticatedPeer;
        return r;
    }
    // Differing names pass only if the reader allows coercion, both type descriptions are present
    // and the matcher agrees; without a matcher the names must be equal.
    if (writer.typeName != reader.typeName &&
        !(reader.allowTypeCoercion && types.assignable != nullptr && writer.type != nullptr && reader.type != nullptr &&
          types.assignable(types.context, writer.type, reader.type))) {
        r.outcome = MatchOutcome::kDifferentType;
        return r;
    }
    // Stays PRES_QOS_POLICY_ID_INVALID unless the outcome is kIncompatibleQos.
    r.policyId = firstIncompatiblePolicy(writer.qos, reader.qos);
    if (r.policyId != PRES_QOS_POLICY_ID_INVALID) {
        r.outcome = MatchOutcome::kIncompatibleQos;
        return r;
    }
    // Tested last, so kDifferentPartition also tells that topic, trust, type and QoS all passed.
    if (!partitionsMatch(writer.partitions, reader.partitions)) r.outcome = MatchOutcome::kDifferentPartition;
    return r;
}

}  // namespace zuv::pres
