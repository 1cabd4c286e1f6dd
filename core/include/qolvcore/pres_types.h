/* Value records of the presentation layer that the libraries convert to
 * and from: GUIDs, key hashes, instance handles, locators and their lists,
 * octet, property and transport-information sequences, content-filter
 * properties and product versions. */
#ifndef QOLVCORE_PRES_TYPES_H
#define QOLVCORE_PRES_TYPES_H

#include "qolvcore/core_types.h"

ZUV_CORE_BEGIN_DECLS

/* A GUID as four host-order words; word i holds octets 4i..4i+3 of the
 * octet form read as a big-endian number. */
struct PRESGuid {
    uint32_t hostId;
    uint32_t appId;
    uint32_t instanceId;
    uint32_t objectId;
};

/* A GUID as its 16 octets in network order. */
struct PRESOctetGuid {
    uint8_t value[16];
};

#define PRES_KEY_HASH_MAX_LENGTH 16

/* A key hash: 16 octets and the number of meaningful ones. */
struct PRESKeyHash {
    uint8_t value[PRES_KEY_HASH_MAX_LENGTH];
    uint32_t length;
};

/* An instance handle: a key hash, its length and a validity code (0 not
 * valid; 1 XCDR, 2 XCDR protected, 3 XCDR2, 4 XCDR2 protected). */
struct PRESInstanceHandle {
    uint8_t keyHash[PRES_KEY_HASH_MAX_LENGTH];
    uint32_t length;
    uint32_t isValid;
};

/* Orders GUIDs as two big-endian 64-bit numbers. */
ZUV_CORE_EXPORT int PRESOctetGuid_compare(const struct PRESOctetGuid *left, const struct PRESOctetGuid *right);

/* ---- Locators ------------------------------------------------------- */
#define PRES_LOCATOR_ENCAPSULATION_COUNT_MAX 4
#define PRES_LOCATOR_ADDRESS_LENGTH          16

/* A transport address: 56 octets. */
struct PRESLocator {
    int32_t kind;                                                 /* offset 0 */
    uint8_t address[PRES_LOCATOR_ADDRESS_LENGTH];                 /* offset 4 */
    uint8_t reserved[12];                                         /* offset 20 */
    uint32_t port;                                                /* offset 32 */
    uint32_t encapsulationCount;                                  /* offset 36 */
    uint16_t encapsulation[PRES_LOCATOR_ENCAPSULATION_COUNT_MAX]; /* offset 40 */
    uint8_t reserved2[8];                                         /* offset 48 */
};

#define PRES_LOCATOR_LIST_MAX 16

/* A list of locators: a count, then (at the next 8-octet boundary) the
 * locators.  Callers that need more room allocate a larger block with the
 * same header and pass its capacity. */
struct PRESLocatorQosPolicy {
    int32_t count;
    int32_t reserved;
    struct PRESLocator locator[PRES_LOCATOR_LIST_MAX];
};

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

struct PRESTransportInfo {
    int32_t classId;
    int32_t infoValue;
};

struct PRESTransportInfoSeq {
    uint32_t maximum;
    uint32_t length;
    struct PRESTransportInfo *element;
};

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
struct REDASequenceNumber {
    int32_t high;
    uint32_t low;
};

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
ZUV_CORE_EXPORT int PRESCoherentSetInfo_equal(const struct PRESCoherentSetInfo *left,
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
ZUV_CORE_EXPORT int PRESProductVersion_compare(const struct PRESProductVersion *left,
                                               const struct PRESProductVersion *right);
/* Parses "a.b.c.d" (four decimal numbers 0..255; a missing trailing part
 * is 0).  Non-zero on success. */
ZUV_CORE_EXPORT int PRESProductVersion_fromString(struct PRESProductVersion *version, const char *text);

ZUV_CORE_END_DECLS

#endif
