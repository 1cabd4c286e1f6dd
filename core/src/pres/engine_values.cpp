// The sample-information record and the incompatible-QoS slots.
#include "qolvcore/pres_sample_info.h"
#include "qolvcore/pres_status.h"

extern "C" {

// Starts from all-zero fields and sets those whose unset value is not zero. The two handles keep
// isValid 0 and a zero key hash but carry length 16, just as nilHandle() builds them.
const PRESSampleInfo PRES_SAMPLE_INFO_DEFAULT = [] {
    PRESSampleInfo info{};
    // The same pair infoTime() returns for negative seconds; zeros here would read as a real time.
    const PRESSampleInfoTime invalid{-1, 0xffffffffu};
    // High -1 with all low bits set is the value sequenceKnown() tells apart from a real number.
    const REDASequenceNumber unknown{-1, 0xffffffffu};
    info.sourceTimestamp = invalid;
    info.instanceHandle.length = 16;
    info.publicationHandle.length = 16;
    info.receptionTimestamp = invalid;
    info.publicationSequenceNumber = unknown;
    info.receptionSequenceNumber = unknown;
    info.originalPublicationSequenceNumber = unknown;
    info.sampleIdentitySequenceNumber = unknown;
    info.relatedIdentitySequenceNumber = unknown;
    info.extension.encapsulationId = 0xffff;
    return info;
}();

// Plain struct assignment; a null on either side copies nothing and gives 0.
int PRESSampleInfo_copy(PRESSampleInfo *dst, const PRESSampleInfo *src) {
    if (dst == nullptr || src == nullptr) return 0;
    *dst = *src;
    return 1;
}

void PRESSampleInfo_finalize(PRESSampleInfo *) {}

// An id without a slot gives -1, so the result has to be checked before it serves as an index.
int PRESQosPolicyId_getIncompatibleSlot(int32_t policyId) {
    switch (policyId) {
        case PRES_QOS_POLICY_ID_RELIABILITY: return PRES_INCOMPATIBLE_QOS_SLOT_RELIABILITY;
        case PRES_QOS_POLICY_ID_OWNERSHIP: return PRES_INCOMPATIBLE_QOS_SLOT_OWNERSHIP;
        case PRES_QOS_POLICY_ID_PRESENTATION: return PRES_INCOMPATIBLE_QOS_SLOT_PRESENTATION;
        case PRES_QOS_POLICY_ID_LIVELINESS: return PRES_INCOMPATIBLE_QOS_SLOT_LIVELINESS;
        case PRES_QOS_POLICY_ID_DURABILITY: return PRES_INCOMPATIBLE_QOS_SLOT_DURABILITY;
        case PRES_QOS_POLICY_ID_DEADLINE: return PRES_INCOMPATIBLE_QOS_SLOT_DEADLINE;
        case PRES_QOS_POLICY_ID_LATENCY_BUDGET: return PRES_INCOMPATIBLE_QOS_SLOT_LATENCY_BUDGET;
        case PRES_QOS_POLICY_ID_DESTINATION_ORDER: return PRES_INCOMPATIBLE_QOS_SLOT_DESTINATION_ORDER;
        case PRES_QOS_POLICY_ID_DATA_REPRESENTATION: return PRES_INCOMPATIBLE_QOS_SLOT_DATA_REPRESENTATION;
        default: return -1;
    }
}

}  // extern "C"
