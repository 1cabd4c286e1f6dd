/* The information of a received sample, in the layout the libraries read
 * directly (their sample-information record is this record), and the
 * sample, view and instance states.
 *
 * GUIDs are in octet form, times are seconds and nanoseconds, sequence
 * numbers are a signed high and an unsigned low word. */
#ifndef QOLVCORE_PRES_SAMPLE_INFO_H
#define QOLVCORE_PRES_SAMPLE_INFO_H

#include "qolvcore/core_types.h"
#include "qolvcore/pres_types.h"

ZUV_CORE_BEGIN_DECLS

/* ---- States ---------------------------------------------------------- */
#define PRES_READ_SAMPLE_STATE                   1u
#define PRES_NOT_READ_SAMPLE_STATE               2u
#define PRES_NEW_VIEW_STATE                      1u
#define PRES_NOT_NEW_VIEW_STATE                  2u
#define PRES_ALIVE_INSTANCE_STATE                1u
#define PRES_NOT_ALIVE_DISPOSED_INSTANCE_STATE   2u
#define PRES_NOT_ALIVE_NO_WRITERS_INSTANCE_STATE 4u
/* A state mask that selects every state. */
#define PRES_ANY_STATE_MASK 0xffffffffu

/* A time as seconds and nanoseconds; invalid is (-1, 0xffffffff). */
struct PRESSampleInfoTime {
    int64_t sec;
    uint32_t nanosec;
};

/* The core's own per-sample values at the end of the record. */
struct PRESSampleInfoExtension {
    int32_t extraValue1; /* the write parameters' extra values */
    int32_t extraValue2;
    int32_t priority;         /* the write parameters' priority */
    uint16_t encapsulationId; /* of the serialized sample; 0xffff: none */
    uint16_t reserved;
    /* The coherent set of the sample, all zero when it belongs to none:
     * guid is the writer group's, sequenceNumber1 the writer's sequence
     * number that opened the set, sequenceNumber2 the group's set number,
     * value 1 when the set reached the reader incomplete (its writer
     * went before ending it). */
    struct PRESCoherentSetInfo coherentSet;
};

struct PRESSampleInfo {
    int32_t sampleState;
    int32_t viewState;
    int32_t instanceState;
    struct PRESSampleInfoTime sourceTimestamp;
    struct PRESInstanceHandle instanceHandle;
    struct PRESInstanceHandle publicationHandle; /* the writer's GUID */
    int32_t disposedGenerationCount;
    int32_t noWritersGenerationCount;
    int32_t sampleRank;
    int32_t generationRank;
    int32_t absoluteGenerationRank;
    uint8_t validData; /* 0: an information-only sample (dispose, unregister) */
    struct PRESSampleInfoTime receptionTimestamp;
    /* The writer's sequence number of the sample, and the reader's
     * reception sequence number. */
    struct REDASequenceNumber publicationSequenceNumber;
    struct REDASequenceNumber receptionSequenceNumber;
    /* The original publication: the writer's virtual GUID and sequence
     * number. */
    struct PRESOctetGuid originalPublicationGuid;
    struct REDASequenceNumber originalPublicationSequenceNumber;
    struct PRESOctetGuid sampleIdentityGuid;
    struct REDASequenceNumber sampleIdentitySequenceNumber;
    struct PRESOctetGuid relatedIdentityGuid;
    struct REDASequenceNumber relatedIdentitySequenceNumber;
    uint32_t flag;
    struct PRESOctetGuid sourceGuid;
    struct PRESOctetGuid relatedSourceGuid;
    struct PRESOctetGuid relatedReaderGuid;
    struct PRESOctetGuid topicQueryGuid;
    struct PRESSampleInfoExtension extension;
};

/* States 0, invalid times, nil handles (length 16, not valid), unknown
 * sequence numbers (-1, 0xffffffff), zero GUIDs and values, encapsulation
 * 0xffff. */
ZUV_CORE_EXPORT extern const struct PRESSampleInfo PRES_SAMPLE_INFO_DEFAULT;

/* Copies every member; non-zero on success (zero for a null argument). */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESSampleInfo_copy(struct PRESSampleInfo *dst, const struct PRESSampleInfo *src);
/* The record owns nothing: nothing to release (null accepted). */
ZUV_CORE_EXPORT void PRESSampleInfo_finalize(struct PRESSampleInfo *self);

ZUV_CORE_END_DECLS

#endif
