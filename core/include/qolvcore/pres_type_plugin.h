/* Type plug-ins: the record through which the core serializes, sizes,
 * keys and stores the samples of a registered type, and the default
 * participant and endpoint data that plug-ins build theirs on.
 *
 * The record's layout is fixed here once; every plug-in (generated types,
 * built-in types, DynamicData, the C++ generic plug-in) fills the same
 * record, zero-filled first, and a participant that registers a type keeps
 * its own copy of it (the caller may free its record at once).
 *
 * Life of a registration:
 *   onParticipantAttached(registration data, participant information, ...)
 *       -> participant data (usually built on the default participant data)
 *   onEndpointAttached(participant data, endpoint information, ...)
 *       -> endpoint data (usually a default endpoint data, or a record that
 *          begins with one)
 *   ... serialize, deserialize, key hashes, samples, buffers ...
 *   onEndpointDetached, then onParticipantDetached.
 *
 * serialize, getSerializedSampleSize and deserialize may be called on one
 * endpoint's data from several threads at once: they must keep no scratch
 * state in it.  The other calls on one endpoint's data (key hashes, keys,
 * samples, buffers) are not made concurrently: the core serializes them,
 * and they may keep per-endpoint scratch state; a plug-in whose key hashes
 * keep none says so (keyHashKeepsNoState) and its key hashes run
 * concurrently too. */
#ifndef QOLVCORE_PRES_TYPE_PLUGIN_H
#define QOLVCORE_PRES_TYPE_PLUGIN_H

#include "qolvcore/cdr_interpreter.h"
#include "qolvcore/cdr_stream.h"
#include "qolvcore/core_types.h"
#include "qolvcore/pres_types.h"

ZUV_CORE_BEGIN_DECLS

struct ZUVCdrTypeCode;
struct PRESTypePlugin;

typedef void *PRESTypePluginParticipantData;
typedef void *PRESTypePluginEndpointData;

/* ---- Constants ---------------------------------------------------------- */
/* The two identification words every plug-in record carries. */
#define PRES_TYPEPLUGIN_VERSION              0x561234u /* static types */
#define PRES_TYPEPLUGIN_DYNAMIC_DATA_VERSION 0x44594Eu /* DynamicData */
#define PRES_TYPEPLUGIN_LANGUAGE_KIND        2u

/* Key kinds answered by getKeyKind. */
#define PRES_TYPEPLUGIN_NO_KEY   0
#define PRES_TYPEPLUGIN_USER_KEY 2

/* Endpoint kinds of the endpoint information. */
#define PRES_TYPEPLUGIN_ENDPOINT_READER 1
#define PRES_TYPEPLUGIN_ENDPOINT_WRITER 2

/* The kind word a sample handle handed to getSample and returnSample
 * starts with: a sample of the core's own pool, one that references a
 * buffer of the endpoint's buffer pool, or one of the plug-in's reader
 * pool. */
#define PRES_TYPEPLUGIN_SAMPLE_HANDLE_CORE        1
#define PRES_TYPEPLUGIN_SAMPLE_HANDLE_BUFFER      2
#define PRES_TYPEPLUGIN_SAMPLE_HANDLE_READER_POOL 3

/* The sample value the core gives a plug-in that must take a sample of
 * its own (and that plug-ins store as their invalid sample). */
#define PRES_TYPEPLUGIN_INVALID_SAMPLE ((void *)(uintptr_t)1)

/* The keepsCdrFormat mark of a plug-in whose samples made of a received
 * sample's serialized form point into those octets rather than copy them
 * (getSample and returnSample are not called for them: the sample made
 * goes back through returnSample with a reader-pool handle).  The core
 * makes such a sample only of a large sample's own clear octets, which it
 * keeps until the sample goes back. */
#define PRES_TYPEPLUGIN_CDR_FORMAT_LENT ((const void *)(uintptr_t)1)

/* A maximum size that cannot be bounded (or overflows). */
#define PRES_TYPEPLUGIN_UNBOUNDED_SERIALIZED_SIZE 0x7FFFFBFFu

/* A serialization buffer: length in octets and its first octet. */
struct REDABuffer {
    int32_t length;
    char *pointer;
};

/* ---- What the core tells a plug-in when it attaches it ---------------------
 * participant: the libraries' participant (opaque to the core).
 * properties: the participant's properties (may be null), read by the
 * built-in types' size configuration. */
struct PRESTypePluginParticipantInfo {
    void *participant;
    const struct PRESSequenceProperty *properties;
};

/* keyed: the endpoint computes key hashes (a keyed type).
 * initialSampleCount / maxSampleCount: the endpoint's sample pool (made at
 * attach, and at most; -1 unlimited).
 * typePlugin: the participant's copy of the plug-in record.
 * properties: the endpoint's properties (may be null); the built-in types'
 * allocation sizes may be set there, else the participant's apply.
 * forceKeyHashMD5: key hashes are always digests.
 * encapsulationId: what a writer writes (1 XCDR, 7 XCDR2, little-endian). */
struct PRESTypePluginEndpointInfo {
    int32_t endpointKind;
    ZUVBoolean keyed;
    int32_t initialSampleCount;
    int32_t maxSampleCount;
    const struct PRESTypePlugin *typePlugin;
    const struct PRESSequenceProperty *properties;
    ZUVBoolean forceKeyHashMD5;
    uint16_t encapsulationId;
};

/* The most samples the endpoint's pool may hold (-1 unlimited). */
ZUV_CORE_EXPORT int32_t PRESTypePluginEndpointInfo_getMaxSamples(const struct PRESTypePluginEndpointInfo *info);

/* ---- The operations of a plug-in ------------------------------------------
 * Booleans are TRUE on success.  Serialization calls take the endpoint
 * plug-in QoS last (unused by the core's own plug-ins, may be null). */
typedef PRESTypePluginParticipantData (*PRESTypePluginOnParticipantAttachedCallback)(
    void *registrationData, const struct PRESTypePluginParticipantInfo *participantInfo,
    ZUVBoolean topLevelRegistration, void *containerPluginContext, const struct ZUVCdrTypeCode *typeCode);
typedef void (*PRESTypePluginOnParticipantDetachedCallback)(PRESTypePluginParticipantData participantData);
typedef PRESTypePluginEndpointData (*PRESTypePluginOnEndpointAttachedCallback)(
    PRESTypePluginParticipantData participantData, const struct PRESTypePluginEndpointInfo *endpointInfo,
    ZUVBoolean topLevelRegistration, void *containerPluginContext);
typedef void (*PRESTypePluginOnEndpointDetachedCallback)(PRESTypePluginEndpointData endpointData);

typedef ZUVBoolean (*PRESTypePluginCopySampleFunction)(PRESTypePluginEndpointData endpointData, void *destination,
                                                       const void *source);
typedef void *(*PRESTypePluginCreateSampleFunction)(PRESTypePluginEndpointData endpointData);
typedef void (*PRESTypePluginDestroySampleFunction)(PRESTypePluginEndpointData endpointData, void *sample);
typedef void (*PRESTypePluginFinalizeOptionalMembersFunction)(PRESTypePluginEndpointData endpointData, void *sample,
                                                              ZUVBoolean deletePointers);

/* Key hash of a sample (16 octets, length 16). */
typedef ZUVBoolean (*PRESTypePluginInstanceToKeyHashFunction)(PRESTypePluginEndpointData endpointData,
                                                              struct PRESKeyHash *keyHash, const void *instance,
                                                              uint16_t encapsulationId);
/* Key hash of a serialized sample read from the stream. */
typedef ZUVBoolean (*PRESTypePluginSerializedSampleToKeyHashFunction)(PRESTypePluginEndpointData endpointData,
                                                                      struct ZUVCdrStream *stream,
                                                                      struct PRESKeyHash *keyHash,
                                                                      ZUVBoolean deserializeEncapsulation,
                                                                      void *endpointPluginQos);

typedef ZUVBoolean (*PRESTypePluginSerializeFunction)(PRESTypePluginEndpointData endpointData, const void *sample,
                                                      struct ZUVCdrStream *stream, ZUVBoolean serializeEncapsulation,
                                                      uint16_t encapsulationId, ZUVBoolean serializeSample,
                                                      void *endpointPluginQos);
/* *sample is the sample to fill (a plug-in may replace it); dropSample is
 * written only by plug-ins that can ask the core to drop the sample. */
typedef ZUVBoolean (*PRESTypePluginDeserializeFunction)(PRESTypePluginEndpointData endpointData, void **sample,
                                                        ZUVBoolean *dropSample, struct ZUVCdrStream *stream,
                                                        ZUVBoolean deserializeEncapsulation,
                                                        ZUVBoolean deserializeSample, void *endpointPluginQos);
typedef ZUVBoolean (*PRESTypePluginDeserializeKeySampleFunction)(PRESTypePluginEndpointData endpointData, void *sample,
                                                                 struct ZUVCdrStream *stream,
                                                                 ZUVBoolean deserializeEncapsulation,
                                                                 ZUVBoolean deserializeKey, void *endpointPluginQos);

/* Samples and keys lent by the endpoint; handle is the core's (may be
 * null; a plug-in may read its first word as a kind). */
typedef void *(*PRESTypePluginGetSampleFunction)(PRESTypePluginEndpointData endpointData, void *handle);
typedef void (*PRESTypePluginReturnSampleFunction)(PRESTypePluginEndpointData endpointData, void *sample, void *handle);
/* The serialized form a sample holds, or null. */
typedef char *(*PRESTypePluginGetSampleCdrBufferFunction)(PRESTypePluginEndpointData endpointData, const void *sample,
                                                          uint32_t *length);

/* Sizes counted from currentAlignment; maxima are 0x7FFFFBFF when they
 * cannot be bounded. */
typedef uint32_t (*PRESTypePluginGetSerializedSampleMaxSizeFunction)(PRESTypePluginEndpointData endpointData,
                                                                     ZUVBoolean includeEncapsulation,
                                                                     uint16_t encapsulationId,
                                                                     uint32_t currentAlignment);
typedef uint32_t (*PRESTypePluginGetSerializedSampleMinSizeFunction)(PRESTypePluginEndpointData endpointData,
                                                                     ZUVBoolean includeEncapsulation,
                                                                     uint16_t encapsulationId,
                                                                     uint32_t currentAlignment);
typedef uint32_t (*PRESTypePluginGetSerializedSampleSizeFunction)(PRESTypePluginEndpointData endpointData,
                                                                  ZUVBoolean includeEncapsulation,
                                                                  uint16_t encapsulationId, uint32_t currentAlignment,
                                                                  const void *sample);
typedef uint32_t (*PRESTypePluginGetSerializedKeyMaxSizeFunction)(PRESTypePluginEndpointData endpointData,
                                                                  ZUVBoolean includeEncapsulation,
                                                                  uint16_t encapsulationId, uint32_t currentAlignment);

typedef int32_t (*PRESTypePluginGetKeyKindFunction)(void);
typedef void *(*PRESTypePluginGetKeyFunction)(PRESTypePluginEndpointData endpointData, void *handle);
typedef void (*PRESTypePluginReturnKeyFunction)(PRESTypePluginEndpointData endpointData, void *key, void *handle);
/* (endpoint data, destination, source). */
typedef ZUVBoolean (*PRESTypePluginInstanceToKeyFunction)(PRESTypePluginEndpointData endpointData, void *key,
                                                          const void *instance);
typedef ZUVBoolean (*PRESTypePluginKeyToInstanceFunction)(PRESTypePluginEndpointData endpointData, void *instance,
                                                          const void *key);

/* A buffer of at least size octets for one serialized sample, and its
 * return. */
typedef ZUVBoolean (*PRESTypePluginGetBufferFunction)(PRESTypePluginEndpointData endpointData,
                                                      struct REDABuffer *buffer, uint32_t size);
typedef void (*PRESTypePluginReturnBufferFunction)(PRESTypePluginEndpointData endpointData, struct REDABuffer *buffer);

/* ---- The record ------------------------------------------------------------
 * Entries in this order.  Unused entries stay zero; the reserved ones are
 * never set by the plug-ins of the libraries. */
struct PRESTypePlugin {
    /* 1-4 */
    PRESTypePluginOnParticipantAttachedCallback onParticipantAttached;
    PRESTypePluginOnParticipantDetachedCallback onParticipantDetached;
    PRESTypePluginOnEndpointAttachedCallback onEndpointAttached;
    PRESTypePluginOnEndpointDetachedCallback onEndpointDetached;
    /* 5-8 */
    PRESTypePluginCopySampleFunction copySample;
    PRESTypePluginCreateSampleFunction createSample;
    PRESTypePluginDestroySampleFunction destroySample;
    PRESTypePluginFinalizeOptionalMembersFunction finalizeOptionalMembers;
    /* 9-12 */
    PRESTypePluginInstanceToKeyHashFunction instanceToKeyHash;
    PRESTypePluginSerializedSampleToKeyHashFunction serializedSampleToKeyHash;
    PRESTypePluginSerializeFunction serialize;
    PRESTypePluginDeserializeFunction deserialize;
    /* 13-15 */
    PRESTypePluginGetSampleFunction getSample;
    PRESTypePluginReturnSampleFunction returnSample;
    PRESTypePluginGetSampleCdrBufferFunction getSampleCdrBuffer;
    /* 16-19 */
    PRESTypePluginGetSerializedSampleMaxSizeFunction getSerializedSampleMaxSize;
    PRESTypePluginGetSerializedSampleMinSizeFunction getSerializedSampleMinSize;
    PRESTypePluginGetSerializedSampleSizeFunction getSerializedSampleSize;
    void *reserved19;
    /* 20-23 */
    PRESTypePluginGetKeyKindFunction getKeyKind;
    PRESTypePluginGetKeyFunction getKey;
    PRESTypePluginReturnKeyFunction returnKey;
    PRESTypePluginGetSerializedKeyMaxSizeFunction getSerializedKeyMaxSize;
    /* 24-29 */
    PRESTypePluginInstanceToKeyFunction instanceToKey;
    PRESTypePluginKeyToInstanceFunction keyToInstance;
    PRESTypePluginSerializeFunction serializeKey;
    PRESTypePluginDeserializeFunction deserializeKey;
    PRESTypePluginDeserializeKeySampleFunction deserializeKeySample;
    void *reserved29;
    /* 30-32: the type code as registered; the type code with the offsets
     * of the plug-in's own sample layout (DynamicData), or null. */
    const struct ZUVCdrTypeCode *typeCode;
    const struct ZUVCdrTypeCode *typeCodeWithOffsets;
    void *reserved32;
    /* 33-34 */
    uint32_t version;      /* PRES_TYPEPLUGIN_VERSION (or the DynamicData word) */
    uint32_t languageKind; /* PRES_TYPEPLUGIN_LANGUAGE_KIND */
    /* 35-37 */
    PRESTypePluginGetBufferFunction getBuffer;
    void *reserved36;
    PRESTypePluginReturnBufferFunction returnBuffer;
    /* 38-40: the name typed readers and writers compare; a non-null mark
     * when received samples keep their serialized form; zero copy. */
    const char *endpointTypeName;
    const void *keepsCdrFormat;
    ZUVBoolean zeroCopy;
    /* 41: TRUE when instanceToKeyHash keeps no state in the endpoint data
     * (no scratch buffer, no remembered digest), so that the core may call
     * it on one endpoint from several threads at once without its lock.
     * Zero (a plug-in that does not say) keeps the calls serialized. */
    ZUVBoolean keyHashKeepsNoState;
};

/* ---- Default participant data ------------------------------------------------
 * interpreter comes first: the interpreted entry points reach the programs
 * (and the plug-in's own data, userData) through it. */
struct PRESTypePluginDefaultParticipantData {
    struct ZUVXCdrInterpreterParticipantData interpreter;
    struct PRESTypePluginParticipantInfo participantInfo;
};

/* Null on failure; info may be null. */
ZUV_CORE_EXPORT PRESTypePluginParticipantData
PRESTypePluginDefaultParticipantData_new(const struct PRESTypePluginParticipantInfo *info);
ZUV_CORE_EXPORT void PRESTypePluginDefaultParticipantData_delete(PRESTypePluginParticipantData participantData);

/* ---- Default endpoint data -------------------------------------------------------
 * Samples and keys of the endpoint are made and destroyed by the plug-in's
 * functions (each with its parameter); the endpoint keeps a pool of them
 * (initial count from the endpoint information, at most its maximum) and
 * one temporary sample (for key hashes of serialized samples). */
typedef ZUVBoolean (*PRESTypePluginDefaultEndpointDataCreateSampleFunction)(void **sample, void *param);
typedef void (*PRESTypePluginDefaultEndpointDataDestroySampleFunction)(void **sample, void *param);

struct PRESTypePluginSampleStore; /* the core's */
struct REDAFastBufferPool;

/* interpreter comes first: a default endpoint data is what the
 * interpreted entry points take. */
/* The longest serialized key whose digest an endpoint remembers. */
#define PRES_TYPEPLUGIN_MD5_LAST_KEY_MAX 64

struct PRESTypePluginDefaultEndpointData {
    struct ZUVXCdrInterpreterEndpointData interpreter;
    struct PRESTypePluginDefaultParticipantData *participantData;
    const struct PRESTypePlugin *typePlugin;
    int32_t endpointKind;
    uint16_t encapsulationId;
    void *userData; /* the plug-in's own per-endpoint data */

    PRESTypePluginDefaultEndpointDataCreateSampleFunction createSampleFnc;
    void *createSampleParam;
    PRESTypePluginDefaultEndpointDataDestroySampleFunction destroySampleFnc;
    void *destroySampleParam;
    PRESTypePluginDefaultEndpointDataCreateSampleFunction createKeyFnc;
    void *createKeyParam;
    PRESTypePluginDefaultEndpointDataDestroySampleFunction destroyKeyFnc;
    void *destroyKeyParam;
    struct PRESTypePluginSampleStore *samples;
    struct PRESTypePluginSampleStore *keys;
    void *tempSample;

    /* Key hashes: a stream over md5Buffer (null until created), and the
     * most octets a serialized key takes for a hash (XCDR1 and XCDR2). */
    struct ZUVCdrStream md5Stream;
    char *md5Buffer;
    uint32_t serializedKeyMaxSizeXcdr1;
    uint32_t serializedKeyMaxSizeXcdr2;
    /* The last key digested (its serialized octets, when they fit) and
     * its digest: writing one instance again does not digest again. */
    uint32_t md5LastKeyLength; /* 0: none */
    unsigned char md5LastKey[PRES_TYPEPLUGIN_MD5_LAST_KEY_MAX];
    unsigned char md5LastDigest[16];

    /* Writers: the largest serialized sample, and a pool of buffers of
     * that size (null when it is unbounded or large). */
    uint32_t maxSizeSerializedSample;
    struct REDAFastBufferPool *writerBufferPool;
};

/* A new endpoint data for participantData (a default participant data)
 * and the endpoint described by info; the functions may be null (no
 * samples or no keys).  Null on failure. */
ZUV_CORE_EXPORT PRESTypePluginEndpointData PRESTypePluginDefaultEndpointData_newWithNotification(
    PRESTypePluginParticipantData participantData, const struct PRESTypePluginEndpointInfo *info,
    PRESTypePluginDefaultEndpointDataCreateSampleFunction createSample, void *createSampleParam,
    PRESTypePluginDefaultEndpointDataDestroySampleFunction destroySample, void *destroySampleParam,
    PRESTypePluginDefaultEndpointDataCreateSampleFunction createKey, void *createKeyParam,
    PRESTypePluginDefaultEndpointDataDestroySampleFunction destroyKey, void *destroyKeyParam);
/* Destroys the pooled samples and keys, the temporary sample, the key-hash
 * stream and the buffer pool (null accepted). */
ZUV_CORE_EXPORT void PRESTypePluginDefaultEndpointData_delete(PRESTypePluginEndpointData endpointData);

ZUV_CORE_EXPORT PRESTypePluginParticipantData
PRESTypePluginDefaultEndpointData_getParticipantData(PRESTypePluginEndpointData endpointData);
ZUV_CORE_EXPORT void *PRESTypePluginDefaultEndpointData_getTempSample(PRESTypePluginEndpointData endpointData);

/* A new sample (or key) made by the plug-in's function, outside the pool;
 * null when none can be made. */
ZUV_NODISCARD ZUV_CORE_EXPORT void *PRESTypePluginDefaultEndpointData_createSample(
    PRESTypePluginEndpointData endpointData);
ZUV_CORE_EXPORT void PRESTypePluginDefaultEndpointData_deleteSample(PRESTypePluginEndpointData endpointData,
                                                                    void *sample);
/* A sample from the pool (made when the pool is empty and below its
 * maximum), and its return.  Null when the pool is exhausted. */
ZUV_CORE_EXPORT void *PRESTypePluginDefaultEndpointData_getSample(PRESTypePluginEndpointData endpointData,
                                                                  void *handle);
ZUV_CORE_EXPORT void PRESTypePluginDefaultEndpointData_returnSample(PRESTypePluginEndpointData endpointData,
                                                                    void *sample, void *handle);
ZUV_CORE_EXPORT void *PRESTypePluginDefaultEndpointData_getKey(PRESTypePluginEndpointData endpointData, void *handle);
ZUV_CORE_EXPORT void PRESTypePluginDefaultEndpointData_returnKey(PRESTypePluginEndpointData endpointData, void *key,
                                                                 void *handle);

/* The key-hash stream: a buffer for the larger of the two sizes (capped:
 * plug-ins serialize a larger key into a buffer of their own); the sizes
 * are kept as the endpoint's serialized key maxima.  FALSE when the
 * buffer cannot be made. */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean PRESTypePluginDefaultEndpointData_createMD5StreamWithInfo(
    PRESTypePluginEndpointData endpointData, const struct PRESTypePluginEndpointInfo *info,
    uint32_t serializedKeyMaxSizeXcdr1, uint32_t serializedKeyMaxSizeXcdr2);

/* The MD5 digest of the serialized key the stream holds (from its start
 * to its position).  The endpoint remembers the last key it digested and
 * gives that key's digest again without computing it.  Calls through one
 * endpoint must not overlap (as for its key-hash stream). */
ZUV_CORE_EXPORT void PRESTypePluginDefaultEndpointData_digestKey(PRESTypePluginEndpointData endpointData,
                                                                 const struct ZUVCdrStream *stream,
                                                                 unsigned char digest[16]);

/* Writers: records the largest serialized sample (maxSize(param, TRUE,
 * encapsulation, 0)) and keeps buffers of that size in a pool when it is
 * bounded and moderate; larger samples get buffers of their own size. */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean PRESTypePluginDefaultEndpointData_createWriterPool(
    PRESTypePluginEndpointData endpointData, const struct PRESTypePluginEndpointInfo *info,
    PRESTypePluginGetSerializedSampleMaxSizeFunction maxSize, PRESTypePluginEndpointData maxSizeParam,
    PRESTypePluginGetSerializedSampleSizeFunction size, PRESTypePluginEndpointData sizeParam);
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean PRESTypePluginDefaultEndpointData_getBuffer(
    PRESTypePluginEndpointData endpointData, struct REDABuffer *buffer, uint32_t size);
ZUV_CORE_EXPORT void PRESTypePluginDefaultEndpointData_returnBuffer(PRESTypePluginEndpointData endpointData,
                                                                    struct REDABuffer *buffer);

/* ---- Built-in type size configuration ------------------------------------------
 * Kinds of the built-in data types. */
#define PRES_TYPEPLUGIN_BUILTIN_TYPE_STRING       0
#define PRES_TYPEPLUGIN_BUILTIN_TYPE_OCTETS       1
#define PRES_TYPEPLUGIN_BUILTIN_TYPE_KEYED_STRING 2
#define PRES_TYPEPLUGIN_BUILTIN_TYPE_KEYED_OCTETS 3

/* An unbounded size. */
#define PRES_TYPEPLUGIN_BUILTIN_TYPE_UNBOUNDED 0x7FFFFFFF
/* Defaults: the most octets a value takes (strings: characters plus the
 * terminator), and the most characters of a key plus its terminator. */
#define PRES_TYPEPLUGIN_BUILTIN_TYPE_DEFAULT_MAX_SIZE     2048
#define PRES_TYPEPLUGIN_BUILTIN_TYPE_DEFAULT_MAX_KEY_SIZE 1024

/* Per participant, from the participant's properties
 * "dds.builtin_type.<t>.max_size", ".max_key_size", ".alloc_size" and
 * ".alloc_key_size", <t> one of "string", "octets", "keyed_string",
 * "keyed_octets".  A value of -1 (or 2147483647) is unbounded; an
 * allocation size defaults to the maximum and never exceeds it. */
struct PRESTypePluginDefaultParticipantBuiltinTypeConfigData {
    int32_t kind;
    int32_t maxSize;
    int32_t maxKeySize; /* keyed types */
    int32_t allocSize;  /* what endpoints allocate unless they say otherwise */
    int32_t allocKeySize;
    struct ZUVCdrTypeCode *typeCode; /* the plug-in's bounded copy */
};

/* Per endpoint: the sizes its samples are allocated with (the endpoint's
 * properties may lower or raise them within the participant's maxima),
 * the maximum it accepts, and the most octets its key serializes to (4
 * plus the key allocation size: a length and the characters; 0x7FFFFBFF
 * when unbounded), which decides whether key hashes are digests. */
struct PRESTypePluginDefaultEndpointBuiltinTypeConfigData {
    int32_t allocSize;
    int32_t allocKeySize;
    int32_t maxSize;
    int32_t maxSerializedKeySize;
};

/* FALSE for an unknown kind or an invalid property value. */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean PRESTypePluginDefaultParticipantBuiltinTypeConfigData_initialize(
    struct PRESTypePluginDefaultParticipantBuiltinTypeConfigData *config, int32_t kind,
    const struct PRESTypePluginParticipantInfo *participantInfo);
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean PRESTypePluginDefaultEndpointBuiltinTypeConfigData_initialize(
    struct PRESTypePluginDefaultEndpointBuiltinTypeConfigData *config, int32_t kind,
    const struct PRESTypePluginDefaultParticipantBuiltinTypeConfigData *participantConfig,
    const struct PRESTypePluginEndpointInfo *endpointInfo);

ZUV_CORE_END_DECLS

#endif
