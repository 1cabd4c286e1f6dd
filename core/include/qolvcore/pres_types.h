/* Value records of the presentation layer that the libraries convert to
 * and from: the base records (qolvcore/base_types.h), octet and property
 * sequences, content-filter properties, write parameters and product
 * versions. */
#ifndef QOLVCORE_PRES_TYPES_H
#define QOLVCORE_PRES_TYPES_H

#include "qolvcore/base_types.h"
#include "qolvcore/core_types.h"

ZUV_CORE_BEGIN_DECLS

/* Orders GUIDs as two big-endian 64-bit numbers. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESOctetGuid_compare(const struct PRESOctetGuid *left,
                                                        const struct PRESOctetGuid *right);

/* ---- Sequences ------------------------------------------------------ */
struct PRESSequenceOctet {
    uint32_t maximum;
    uint32_t length;
    uint8_t *pointer;
};

struct PRESProperty {
    char *name;
    char *value;
    int32_t propagate;
};

/* Properties; the two last words describe the string storage of a
 * sequence laid out over one buffer (zero otherwise). */
struct PRESSequenceProperty {
    uint32_t maximum;
    uint32_t length;
    struct PRESProperty *element;
    char *stringStorage;
    size_t stringStorageSize;
};

/* Lays a sequence of maximum records followed by stringSize octets of
 * string storage over buffer (8-aligned, large enough for both). */
ZUV_CORE_EXPORT void PRESSequenceProperty_initializeFromBuffer(struct PRESSequenceProperty *self, uint32_t maximum,
                                                               size_t stringSize, void *buffer);

/* ---- Content-filter property -------------------------------------------
 * Four text buffers, a parameter buffer and the parameter count.  Every
 * buffer carries its capacity in octets (terminator included): writers
 * into these buffers never pass it. */
struct PRESContentFilterProperty {
    char *contentFilterTopicName;
    char *relatedTopicName;
    char *filterClassName;
    char *filterExpression;
    char *expressionParameters;
    int32_t expressionParameterCount;
    uint32_t contentFilterTopicNameMax;
    uint32_t relatedTopicNameMax;
    uint32_t filterClassNameMax;
    uint32_t filterExpressionMax;
    uint32_t expressionParametersMax;
};

/* ---- Samples and writes ------------------------------------------------- */
/* A sample's identity with the writer GUID in the word form. */
struct PRESSampleIdentity {
    struct PRESGuid writerGuid;
    struct REDASequenceNumber sequenceNumber;
};

struct ZUVNtpTime;

/* Per-write parameters of the core writer.  The handle, timestamp and
 * cookie are references to records of the caller (null: none). */
struct PRESWriteParams {
    struct PRESSampleIdentity identity; /* the identity the write used */
    struct PRESSampleIdentity relatedIdentity;
    int32_t hasRelatedIdentity;
    const struct PRESInstanceHandle *handle;
    const struct ZUVNtpTime *sourceTimestamp;
    const struct PRESSequenceOctet *cookie;
    int32_t priority;
    int32_t flushOnWrite;
    uint32_t flag;
    struct PRESGuid relatedReaderGuid;
    struct PRESGuid sourceGuid;
    struct PRESGuid relatedSourceGuid;
    struct PRESGuid extraGuid;
    int32_t extraValue1;
    int32_t extraValue2;
};

/* Identities unknown (sequence number -1, 0xffffffff), no references,
 * everything else zero. */
ZUV_CORE_EXPORT extern const struct PRESWriteParams PRES_WRITE_PARAMS_DEFAULT;

/* The information of a received sample is the record of
 * qolvcore/pres_sample_info.h. */
struct PRESSampleInfo;

/* The writer of a sample as writer history records it. */
struct PRESOriginalWriterInfo {
    struct PRESGuid guid;
    struct REDASequenceNumber sequenceNumber;
};

/* A coherent set: the GUID, two sequence numbers and a value. */
struct PRESCoherentSetInfo {
    struct PRESOctetGuid guid;
    struct REDASequenceNumber sequenceNumber1;
    struct REDASequenceNumber sequenceNumber2;
    uint32_t value;
};

/* Non-zero when every member is equal. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESCoherentSetInfo_equal(const struct PRESCoherentSetInfo *left,
                                                            const struct PRESCoherentSetInfo *right);

/* ---- Product version ------------------------------------------------ */
struct PRESProductVersion {
    int8_t major;
    int8_t minor;
    int8_t release;
    int8_t revision;
};

/* Negative when left is older, 0 when equal, positive when newer: major,
 * minor, release, then revision as unsigned octets. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESProductVersion_compare(const struct PRESProductVersion *left,
                                                             const struct PRESProductVersion *right);
/* Parses "a.b.c.d" (four decimal numbers 0..255; a missing trailing part
 * is 0).  Non-zero on success. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESProductVersion_fromString(struct PRESProductVersion *version, const char *text);

ZUV_CORE_END_DECLS

#endif
