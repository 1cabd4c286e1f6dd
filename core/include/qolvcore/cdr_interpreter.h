/* The sample interpreter: programs built from a type, which serialize,
 * deserialize, size, extract keys and key hashes, and initialize,
 * finalize and copy native samples reached through the type's
 * sample-access information.
 *
 * Native layout the interpreter walks (offsets come from the member
 * access entries of the enclosing type's sample-access information):
 *   primitives, enums (32-bit), arrays and nested structs/unions in place;
 *   strings as char * and wide strings as uint16_t *, both heap strings
 *   owned by the sample (kind STRING / ARRAY);
 *   sequences only through the sequence type's access callbacks;
 *   optional members (other than strings and sequences) and members whose
 *   entry is a pointer member as a pointer to a heap value (null: absent);
 *   a union as its discriminator at offset 0 and its branches at their
 *   offsets.
 *
 * A type code whose sample-access information has the DynamicData
 * language (ZUV_XCDR_LANGUAGE_DYNAMIC_DATA) is walked differently:
 *   strings, wide strings (members and elements) and optional members
 *   are 4-octet reference slots, reached only through the callbacks of
 *   the value's type (value pointer, length and finalize callbacks; the
 *   wide-string length callback takes a character count); the interpreter
 *   never dereferences a slot itself;
 *   a union's access entries start with the discriminator (entry 0), its
 *   branches follow;
 *   a nested container value (member, element, union branch) is
 *   initialized through its type code's interpreter plug-in
 *   (initializeMember) when it has one;
 *   members lie on 4-octet boundaries whatever their size: values are
 *   read and written without assuming more alignment. */
#ifndef QOLVCORE_CDR_INTERPRETER_H
#define QOLVCORE_CDR_INTERPRETER_H

#include <stdint.h>
#include "qolvcore/core_types.h"
#include "qolvcore/cdr_stream.h"

ZUV_CORE_BEGIN_DECLS

struct ZUVCdrTypeCode; /* the type-code record (cdr_typecode.h) */

/* ---- Sizes ---------------------------------------------------------- */
/* Bound of an unbounded string or sequence in a type. */
#define ZUV_XCDR_UNBOUNDED_SIZE 0x7FFFFFFFu
/* Maximum size reported when a maximum is unbounded (overflow). */
#define ZUV_XCDR_MAX_SERIALIZED_SIZE_UNBOUNDED 0x7FFFFBFFu
ZUV_CORE_EXPORT uint32_t ZUVXCdrInterpreter_getUnboundedSize(void);

/* CDR sizes of the primitive kinds by kind number (the kind word masked
 * with 0xFFF000FF, 0-23): row 0 XCDR, row 1 XCDR2; 0 for non-primitive
 * kinds.  A wide character takes 4 octets in XCDR and 2 in XCDR2. */
extern ZUV_CORE_EXPORT const uint32_t ZUVXCdr_TCKind_g_primitiveCdrSizes[2][24];
/* Native sizes of the primitive kinds (wide character 2, boolean 1,
 * enum 4, long double 16). */
extern ZUV_CORE_EXPORT const uint32_t ZUVXCdr_TCKind_g_primitiveSizes[24];

/* ---- Program kinds ----------------------------------------------------
 * One table for every mask the libraries ask for:
 *   27 (0x1B)  stand-alone conversions: serialize, deserialize, exact
 *              size, maximum size;
 *   0x7F       type plug-ins: every encoding kind;
 *   0x180      nested initialization and finalization programs;
 *   0xFFFFFFFF every kind (DynamicData);
 *   16 / 32    maximum / minimum size (48 both).
 * A program set compiled once serves every kind: the mask records what
 * was asked for and never makes an entry point fail. */
#define ZUV_XCDR_PROGRAM_KIND_SERIALIZE       0x0001u
#define ZUV_XCDR_PROGRAM_KIND_DESERIALIZE     0x0002u
#define ZUV_XCDR_PROGRAM_KIND_SERIALIZE_KEY   0x0004u
#define ZUV_XCDR_PROGRAM_KIND_GET_SIZE        0x0008u
#define ZUV_XCDR_PROGRAM_KIND_GET_MAX_SIZE    0x0010u
#define ZUV_XCDR_PROGRAM_KIND_GET_MIN_SIZE    0x0020u
#define ZUV_XCDR_PROGRAM_KIND_DESERIALIZE_KEY 0x0040u
#define ZUV_XCDR_PROGRAM_KIND_INITIALIZE      0x0080u
#define ZUV_XCDR_PROGRAM_KIND_FINALIZE        0x0100u /* also copy */
#define ZUV_XCDR_PROGRAM_KIND_KEY_HASH        0x0200u
#define ZUV_XCDR_PROGRAM_KIND_ALL             0xFFFFFFFFu

/* ---- XTypes compliance mask -------------------------------------------
 * Process-wide, loaded from QOLV_XTYPES_COMPLIANCE_MASK (get/set in
 * cdr_compliance.h).  Streams carry two settings derived from it:
 *   settings[0] = bit 0x10: accept enumerator values the enum does not
 *                 declare (clear: such a sample is refused);
 *   settings[1] = 0 when 0x20 is clear (unknown members of a mutable type
 *                 are skipped), 1 when 0x20 and 0x40 are set (an unknown
 *                 member with must-understand refuses the sample), 2 when
 *                 only 0x20 is set (any unknown member refuses it).
 *   bit 0x100: a union's default discriminator is its discriminator
 *              type's default value rather than a value no label uses. */
#define ZUV_XCDR_COMPLIANCE_ACCEPT_UNKNOWN_ENUM            0x10u
#define ZUV_XCDR_COMPLIANCE_UNKNOWN_MEMBER_STRICT          0x20u
#define ZUV_XCDR_COMPLIANCE_UNKNOWN_MEMBER_MUST_UNDERSTAND 0x40u
#define ZUV_XCDR_COMPLIANCE_UNION_DEFAULT_FROM_TYPE        0x100u
/* The process mask the interpreter applies now (cdr_compliance.h). */
ZUV_CORE_EXPORT uint32_t ZUVXCdrInterpreter_getComplianceMaskInForce(void);
/* Fills settings[0..1] from a mask as described above. */
ZUV_CORE_EXPORT void ZUVXCdrInterpreter_settingsFromComplianceMask(uint32_t mask, uint8_t settings[2]);

/* ---- Member values and the access callbacks ----------------------------
 * The record the value-pointer and element-count callbacks fill. */
struct ZUVXCdrMemberValue {
    ZUVBoolean isNil;          /* the member has no value */
    ZUVBoolean isPointerArray; /* value is an array of element pointers */
    void *value;               /* the elements (or the value) */
    uint32_t word;             /* left as the constants hold it */
};
extern ZUV_CORE_EXPORT const struct ZUVXCdrMemberValue ZUV_XCDR_MEMBER_VALUE_NIL;
extern ZUV_CORE_EXPORT const struct ZUVXCdrMemberValue ZUV_XCDR_MEMBER_VALUE_INVALID;

/* Member description: one member access entry (20 octets).  A member is a
 * pointer member (its offset holds a pointer to a separately allocated
 * record) exactly when the two low bits of flags are clear and storage
 * is 0. */
#define ZUV_XCDR_MEMBER_FLAG_IN_PLACE 0x1u
#define ZUV_XCDR_MEMBER_FLAG_EXTERNAL 0x2u
/* In a type's access table: the member's value is not needed and may be
 * stepped over when a sample is read. */
#define ZUV_XCDR_MEMBER_FLAG_SKIP 0x4u
struct ZUVXCdrMemberAccessInfo {
    uint32_t bindingMemberValueOffset; /* offset in the enclosing record */
    uint32_t skipOctets;               /* native octets the member occupies there */
    uint32_t flags;                    /* ZUV_XCDR_MEMBER_FLAG_* */
    uint32_t storage;                  /* non-zero: the member's record is in place */
    uint32_t reserved;
};
typedef struct ZUVXCdrMemberAccessInfo ZUVXCdrMemberInfo;

/* Value pointer of a member: (result, sample, out element count or null,
 * member offset, unused, member type code, member description or null,
 * allocate flag, memory context). */
typedef struct ZUVXCdrMemberValue (*ZUVXCdrGetMemberValuePointerFunction)(struct ZUVXCdrMemberValue *result,
                                                                          void *sample, uint32_t *count,
                                                                          uint32_t memberOffset, void *unused,
                                                                          const struct ZUVCdrTypeCode *typeCode,
                                                                          const ZUVXCdrMemberInfo *memberInfo,
                                                                          ZUVBoolean allocate, void *memoryContext);
/* Sets a sequence (or string) member's element count: (result, out
 * failure flag, sample, count, member offset, member type code, member
 * description or null, allocate-if-nil, exact-size, initialize-elements,
 * memory context).  A count of 0 empties a reused sequence (length 0). */
typedef struct ZUVXCdrMemberValue (*ZUVXCdrSetMemberElementCountFunction)(
    struct ZUVXCdrMemberValue *result, ZUVBoolean *failure, void *sample, uint32_t count, uint32_t memberOffset,
    const struct ZUVCdrTypeCode *typeCode, const ZUVXCdrMemberInfo *memberInfo, ZUVBoolean allocateIfNil,
    ZUVBoolean exactSize, ZUVBoolean initializeElements, void *memoryContext);
/* Releases a member: (sample, member offset, member description or null,
 * release flag, memory context). */
typedef ZUVBoolean (*ZUVXCdrFinalizeMemberFunction)(void *sample, uint32_t memberOffset,
                                                    const ZUVXCdrMemberInfo *memberInfo, ZUVBoolean release,
                                                    void *memoryContext);

/* Sample-access information (64 octets on 64-bit hosts). */
#define ZUV_XCDR_LANGUAGE_C            1
#define ZUV_XCDR_LANGUAGE_DYNAMIC_DATA 7
struct ZUVXCdrSampleAccessInfo {
    uint8_t languageBinding; /* ZUV_XCDR_LANGUAGE_C or _DYNAMIC_DATA */
    uint8_t reserved[3];
    uint32_t sampleSize; /* native size of one value */
    void *reserved1;
    void *reserved2;
    ZUVXCdrGetMemberValuePointerFunction getMemberValuePointer;
    ZUVXCdrSetMemberElementCountFunction setMemberElementCount;
    void *reserved3;
    ZUVXCdrFinalizeMemberFunction finalizeMember;
    const struct ZUVXCdrMemberAccessInfo *memberAccessInfos; /* by member */
};

/* Interpreter type plug-in (15 entries).  The interpreter calls the four
 * initialize/finalize entries and passes pluginData back. */
struct ZUVXCdrUnionDiscriminatorPair {
    int32_t current;
    int32_t next;
};
struct ZUVXCdrTypePlugin {
    ZUVBoolean (*initializeSample)(void *sample, ZUVBoolean allocatePointers, ZUVBoolean allocateMemory);
    ZUVBoolean (*initializeMember)(void *sample, const struct ZUVCdrTypeCode *tc,
                                   const struct ZUVXCdrUnionDiscriminatorPair *disc, void *memoryContext,
                                   void *pluginData);
    ZUVBoolean (*finalizeSample)(void *sample);
    ZUVBoolean (*finalizeMember)(void *sample, const struct ZUVCdrTypeCode *tc, void *memoryContext, void *pluginData);
    void *reserved[10];
    void *pluginData;
};

/* ---- Programs ----------------------------------------------------------
 * Generation property (32 octets): flags 0-9 are set by default (octet 5,
 * "optimize for memcpy", is cleared for stand-alone use), octet 14 is the
 * maximum alignment (8), the word at 24 the unbounded size. */
struct ZUVXCdrInterpreterProgramsGenerationProperty {
    uint8_t flags[10];
    uint8_t reserved1[4];
    uint8_t maxAlignment;
    uint8_t reserved2[9];
    uint32_t unboundedSize;
    uint32_t reserved3;
};
extern ZUV_CORE_EXPORT const struct ZUVXCdrInterpreterProgramsGenerationProperty
    ZUV_XCDR_PROGRAMS_GENERATION_PROPERTY_DEFAULT;
/* memcmp-like order of two properties. */
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVXCdrInterpreterProgramsGenerationProperty_compare(
    const struct ZUVXCdrInterpreterProgramsGenerationProperty *left,
    const struct ZUVXCdrInterpreterProgramsGenerationProperty *right);

/* A program set.  It begins with its identity; compiled is the core's. */
struct ZUVXCdrInterpreterPrograms {
    const struct ZUVCdrTypeCode *groupTypeCode;
    const struct ZUVCdrTypeCode *typeCode;
    struct ZUVXCdrInterpreterProgramsGenerationProperty property;
    uint32_t kinds;
    void *compiled;
};
#define ZUV_XCDR_INTERPRETER_PROGRAMS_INITIALIZER \
    { 0, 0, {{0}, {0}, 0, {0}, 0, 0}, 0, 0 }

/* Builds the programs of a type code. */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVXCdrInterpreterPrograms_initialize(
    struct ZUVXCdrInterpreterPrograms *me, const struct ZUVCdrTypeCode *tc,
    const struct ZUVXCdrInterpreterProgramsGenerationProperty *property, uint32_t kinds);
/* Builds the programs of a member's type code from its enclosing set (the
 * nested part is shared with the parent, which must outlive it). */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVXCdrInterpreterPrograms_initializeFromPrograms(
    struct ZUVXCdrInterpreterPrograms *me, const struct ZUVXCdrInterpreterPrograms *parent,
    const struct ZUVCdrTypeCode *memberTc, uint32_t kinds);
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVXCdrInterpreterPrograms_addKinds(struct ZUVXCdrInterpreterPrograms *me,
                                                                             uint32_t kinds);
/* Releases what initialize built and resets the record. */
ZUV_CORE_EXPORT void ZUVXCdrInterpreterPrograms_finalize(struct ZUVXCdrInterpreterPrograms *me);

/* The discriminator a union's initial value takes (a value selecting the
 * default member when there is one; see compliance bit 0x100). */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean
ZUVXCdrInterpreterPrograms_getDefaultDiscriminator(const struct ZUVXCdrInterpreterPrograms *me, int32_t *discriminator);

/* ---- Memory context and parameters -------------------------------------
 * The memory context is the caller's allocation context, handed unchanged
 * to every access callback.  The option word: */
#define ZUV_XCDR_INTERPRETER_OPTION_USE_MEMORY_CONTEXT 0x00100u
#define ZUV_XCDR_INTERPRETER_OPTION_ALLOCATE_POINTERS  0x10000u
#define ZUV_XCDR_INTERPRETER_OPTION_ALLOCATE_OPTIONALS 0x20000u
#define ZUV_XCDR_INTERPRETER_OPTION_ALLOCATE_MEMORY    0x40000u
#define ZUV_XCDR_INTERPRETER_OPTIONS_DEFAULT           0x70100u
struct ZUVXCdrInterpreterParameters {
    void **memoryContext;
    uint32_t options;
};

/* Allocation instruction {allocate pointers, allocate optional members,
 * allocate memory}; the usual one is {1, 0, 1}. */
struct ZUVXCdrAllocationOptions {
    ZUVBoolean allocatePointers;
    ZUVBoolean allocateOptionalMembers;
    ZUVBoolean allocateMemory;
};

/* ---- Endpoint and participant data -------------------------------------
 * What the interpreted entry points find their programs and settings in.
 * programs null: the participant data's programs are used. */
struct ZUVXCdrInterpreterParticipantData {
    void *userData;
    struct ZUVXCdrInterpreterPrograms *programs;
};
struct ZUVXCdrInterpreterEndpointData {
    struct ZUVXCdrInterpreterParticipantData *participantData;
    struct ZUVXCdrInterpreterPrograms *programs;
    void *memoryContext;
    uint8_t settings[2];        /* compliance settings for reading (a
                                    stream's own settings also apply) */
    ZUVBoolean forceKeyHashMD5; /* always digest the key */
    uint32_t keyHashMaxSize;    /* 0: computed on first use */
    ZUVBoolean borrowStrings;   /* arena layouts: see cdr_interpreter_arena.h */
};

/* ---- Entry points -------------------------------------------------------
 * Shape: (endpoint data, sample, stream, include encapsulation,
 * encapsulation id, sample (TRUE) or key form (FALSE), endpoint QoS
 * (unused, may be null)).  Without encapsulation the stream's own order
 * and version are used.  All return FALSE on failure. */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean PRESTypePlugin_interpretedSerialize(
    struct ZUVXCdrInterpreterEndpointData *ep, const void *sample, struct ZUVCdrStream *stream,
    ZUVBoolean serializeEncapsulation, uint16_t encapsulationId, ZUVBoolean serializeSample, void *endpointQos);
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean PRESTypePlugin_interpretedDeserialize(
    struct ZUVXCdrInterpreterEndpointData *ep, void *sample, struct ZUVCdrStream *stream,
    ZUVBoolean deserializeEncapsulation, ZUVBoolean deserializeSample, void *endpointQos);
/* Deserializes into *sample, creating it (initialized) when null. */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean PRESTypePlugin_interpretedDeserializeWithAlloc(
    struct ZUVXCdrInterpreterEndpointData *ep, void **sample, struct ZUVCdrStream *stream,
    ZUVBoolean deserializeEncapsulation, ZUVBoolean deserializeSample, void *endpointQos);
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean PRESTypePlugin_interpretedSerializeKey(
    struct ZUVXCdrInterpreterEndpointData *ep, const void *sample, struct ZUVCdrStream *stream,
    ZUVBoolean serializeEncapsulation, uint16_t encapsulationId, ZUVBoolean serializeKey, void *endpointQos);
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean PRESTypePlugin_interpretedDeserializeKey(
    struct ZUVXCdrInterpreterEndpointData *ep, void *sample, struct ZUVCdrStream *stream,
    ZUVBoolean deserializeEncapsulation, ZUVBoolean deserializeKey, void *endpointQos);
/* The key members serialized big-endian XCDR2 as a final type, no
 * encapsulation, into stream (used for key hashes). */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean PRESTypePlugin_interpretedSerializeKeyForKeyhash(
    struct ZUVXCdrInterpreterEndpointData *ep, const void *sample, struct ZUVCdrStream *stream);
/* The same in the form of encapsulation family encapsulationId (an XCDR1
 * or an XCDR2 id), big-endian. */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean
PRESTypePlugin_interpretedSerializeKeyForKeyhashEx(struct ZUVXCdrInterpreterEndpointData *ep, const void *sample,
                                                   struct ZUVCdrStream *stream, uint16_t encapsulationId);
/* The key members of a serialized sample into sample (an initialized
 * sample of the type): the whole sample is read, so its other members
 * take the serialized values too. */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean PRESTypePlugin_interpretedSerializedSampleToKey(
    struct ZUVXCdrInterpreterEndpointData *ep, void *sample, struct ZUVCdrStream *stream,
    ZUVBoolean deserializeEncapsulation, ZUVBoolean deserializeKey, void *endpointQos);
/* Key hash of a sample: the key for the hash zero-padded to 16 octets
 * when its maximum is at most 16 octets, the endpoint does not force
 * digests and the actual key fits; else its MD5. */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean PRESTypePlugin_interpretedInstanceToKeyHash(
    struct ZUVXCdrInterpreterEndpointData *ep, uint8_t keyHash[16], const void *sample);
/* The same from a serialized sample (encapsulation included). */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean PRESTypePlugin_interpretedSerializedSampleToKeyHash(
    struct ZUVXCdrInterpreterEndpointData *ep, struct ZUVCdrStream *stream, uint8_t keyHash[16]);

/* Sizes: octets from currentAlignment to the end of the value; include
 * the 4-octet header when asked.  A maximum that is unbounded sets
 * *overflow and gives 0x7FFFFBFF.  0 on failure. */
ZUV_CORE_EXPORT uint32_t PRESTypePlugin_interpretedGetSerializedSampleSize(struct ZUVXCdrInterpreterEndpointData *ep,
                                                                           ZUVBoolean includeEncapsulation,
                                                                           uint16_t encapsulationId,
                                                                           uint32_t currentAlignment,
                                                                           const void *sample);
ZUV_CORE_EXPORT uint32_t PRESTypePlugin_interpretedGetSerializedSampleMaxSize(struct ZUVXCdrInterpreterEndpointData *ep,
                                                                              ZUVBoolean *overflow,
                                                                              ZUVBoolean includeEncapsulation,
                                                                              uint16_t encapsulationId,
                                                                              uint32_t currentAlignment);
ZUV_CORE_EXPORT uint32_t PRESTypePlugin_interpretedGetSerializedSampleMinSize(struct ZUVXCdrInterpreterEndpointData *ep,
                                                                              ZUVBoolean includeEncapsulation,
                                                                              uint16_t encapsulationId,
                                                                              uint32_t currentAlignment);
ZUV_CORE_EXPORT uint32_t PRESTypePlugin_interpretedGetSerializedKeyMaxSize(struct ZUVXCdrInterpreterEndpointData *ep,
                                                                           ZUVBoolean *overflow,
                                                                           ZUVBoolean includeEncapsulation,
                                                                           uint16_t encapsulationId,
                                                                           uint32_t currentAlignment);
ZUV_CORE_EXPORT uint32_t PRESTypePlugin_interpretedGetSerializedKeyMaxSizeForKeyhash(
    struct ZUVXCdrInterpreterEndpointData *ep, ZUVBoolean *overflow);
/* The same for the key form of the family of encapsulationId. */
ZUV_CORE_EXPORT uint32_t PRESTypePlugin_interpretedGetSerializedKeyMaxSizeForKeyhashEx(
    struct ZUVXCdrInterpreterEndpointData *ep, ZUVBoolean *overflow, uint16_t encapsulationId);

/* Native samples.  firstMember/lastMember select a member range (-1:
 * all).  initializeUnion selects the branch of discriminator and stores
 * it.  initializeSequenceMembers initializes elements [first, last) of a
 * sequence's element buffer.  copySample deep-copies src into dst,
 * reproducing every referenced buffer. */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVXCdrSampleInterpreter_initializeSampleWInstruction(
    void *sample, const struct ZUVXCdrInterpreterPrograms *programs, const struct ZUVXCdrAllocationOptions *options,
    int32_t firstMember, int32_t lastMember, const struct ZUVXCdrInterpreterParameters *params);
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVXCdrSampleInterpreter_initializeUnion(
    void *sample, const struct ZUVXCdrInterpreterPrograms *programs, const struct ZUVXCdrAllocationOptions *options,
    int32_t discriminator, const struct ZUVXCdrInterpreterParameters *params);
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVXCdrSampleInterpreter_initializeSequenceMembers(
    void *elements, const struct ZUVXCdrInterpreterPrograms *programs, uint32_t first, uint32_t last,
    const struct ZUVXCdrInterpreterParameters *params);
/* Sets the element count of the sequence member of a structure sample
 * (member: its index among the structure's members, base members first):
 * new elements are initialized, a count above the sequence's bound or a
 * member that is not a sequence is refused. */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVXCdrSampleInterpreter_resizeSequenceMember(
    void *sample, const struct ZUVXCdrInterpreterPrograms *programs, uint32_t member, uint32_t length,
    const struct ZUVXCdrInterpreterParameters *params);
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVXCdrSampleInterpreter_finalizeSample(
    void *sample, const struct ZUVXCdrInterpreterPrograms *programs, const struct ZUVXCdrInterpreterParameters *params);
/* Releases only the optional members (they become absent). */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVXCdrSampleInterpreter_finalizeOptionalMembers(
    void *sample, const struct ZUVXCdrInterpreterPrograms *programs, const struct ZUVXCdrInterpreterParameters *params);
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVXCdrSampleInterpreter_copySample(
    void *dst, const void *src, const struct ZUVXCdrInterpreterPrograms *programs,
    const struct ZUVXCdrInterpreterParameters *srcParams, const struct ZUVXCdrInterpreterParameters *dstParams);

/* Whether two discriminator values select the same member of a union type
 * code (aliases followed); two values that select no member also do. */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean
ZUVXCdrTypeCode_discValuesSelectSameMember(const struct ZUVCdrTypeCode *unionTc, int32_t value1, int32_t value2);

/* ---- The core's plain sequence record ----------------------------------
 * A sequence type whose access information has no element-count callback
 * is held in place as this record; the interpreter manages its buffer
 * (heap kind ARRAY) itself.  A count of 0 sets length 0. */
struct ZUVXCdrSequence {
    void *buffer;
    uint32_t maximum;
    uint32_t length;
};

ZUV_CORE_END_DECLS

#endif
