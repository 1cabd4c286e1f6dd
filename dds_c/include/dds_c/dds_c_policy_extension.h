/* Endpoint extension policies: data representation and compression, the
 * reliable writer and reader protocol settings, and the data reader's
 * resource limits.  The operations follow the shape of every policy record:
 * get_default, equals, is_consistentI, save. */
#ifndef DDS_C_POLICY_EXTENSION_H
#define DDS_C_POLICY_EXTENSION_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_guid.h"
#include "dds_c/dds_c_infrastructure.h"
#include "dds_c/dds_c_infrastructure_types.h"
#include "dds_c/dds_c_locator.h"
#include "dds_c/dds_c_qos_policy.h"
#include "dds_c/dds_c_sequence.h"

/* Declares the records that tune how a data writer or reader encodes, compresses, batches, matches
   and reliably delivers its samples, and the functions that work on them. A record is filled with
   defaults, changed by the caller, checked for consistency, and then converted into the core's own
   structure; the from_ functions bring the core's values back. The save functions write a record
   to an XML context and take a base record to compare it with. The writer and reader protocol
   policies embed the reliable protocol records, so their conversions and saves include those. The
   data representation list and the flow controller name can own memory, and therefore need
   finalizing. */
DDS_C_BEGIN_DECLS

struct ZUVXMLSaveContext;
/* The core's structures are declared by tag alone and used only through pointers. A user of this
   header can pass them along without the core's headers, but cannot read their members or take
   their size. */
struct PRESParticipant;
struct PRESTypeSupportQosPolicy;
struct PRESLivelinessProperty;
struct DISCSimpleParticipantDiscoveryBasePluginProperty;
struct DISCSimpleEndpointDiscoveryPluginProperty;
struct PRESPublishModeQosPolicy;
struct REDAWorker;
struct DDS_PropertyQosPolicy;
struct PRESTypeConsistencyEnforcementQosPolicy;
struct ZUVCdrTypeObject;
struct PRESDataRepresentationQosPolicy;
struct PRESCompressionSettings;
struct PRESBatchQosPolicy;
struct PRESTopicQueryDispatchQosPolicy;
struct PRESWriterResourceLimitsQosPolicy;
struct PRESReaderResourceLimitsQosPolicy;

/* ---- Data representation ------------------------------------------------ */

/* DDS_DataRepresentationId_t: a 16-bit identifier (dds_c_sequence.h). */
/* The identifiers DDS_XCDR_DATA_REPRESENTATION, ..._XML_, ..._XCDR2_ and
 * DDS_AUTO_DATA_REPRESENTATION: dds_c_infrastructure_types.h. */

/* The representations a type allows, as a mask. */
typedef DDS_UnsignedLong DDS_DataRepresentationMask;
/* Each bit is 1 shifted left by the identifier it stands for: XCDR is 0 and gives 0x1, XML is 1
   and gives 0x2, XCDR2 is 2 and gives 0x4. The topic default 0x5 is therefore XCDR and XCDR2
   without XML. AUTO has no bit, which is why it must be resolved before it is tested against a
   mask. */
#define DDS_XCDR_DATA_REPRESENTATION_MASK  0x1u
#define DDS_XML_DATA_REPRESENTATION_MASK   0x2u
#define DDS_XCDR2_DATA_REPRESENTATION_MASK 0x4u
/* What topic QoS checks assume of a type: XCDR and XCDR2. */
#define DDS_DATA_REPRESENTATION_MASK_TOPIC_DEFAULT 0x5u

/* The encapsulation identifiers serialisers write in the machine's order. */
#define DDS_ENCAPSULATION_ID_INVALID ((DDS_UnsignedShort)0xffff)
/* DDS_ENCAPSULATION_ID_CDR_NATIVE and _CDR2_NATIVE: dds_c_locator.h. */

/* AUTO against a type mask: XCDR2 when the type allows only XCDR2. */
DDS_DLLEXPORT DDS_DataRepresentationId_t
DDS_DataRepresentationQosPolicy_resolve_auto(DDS_DataRepresentationMask type_mask);
/* An identifier the type allows stays; anything else resolves as AUTO. */
DDS_DLLEXPORT DDS_DataRepresentationId_t DDS_DataRepresentationQosPolicy_resolve_data_representation_id(
    DDS_DataRepresentationId_t id, DDS_DataRepresentationMask type_mask);
/* FALSE, logged at log_level (0: silently), when the type does not allow
 * the identifier; the names are used in the message when given. */
DDS_DLLEXPORT DDS_Boolean DDS_DataRepresentationQosPolicy_is_representation_allowed(
    DDS_DataRepresentationId_t id, DDS_DataRepresentationMask type_mask, const char *topic_name, const char *type_name,
    DDS_UnsignedLong log_level);
/* The result depends on the byte order of the running machine, so it suits data serialized locally
   and must not be assumed equal to the identifier found in data from another host. */
DDS_DLLEXPORT DDS_UnsignedShort DDS_DataRepresentationQosPolicy_getNativeEncapsulation(DDS_DataRepresentationId_t id);
/* Takes the type's mask as well, since AUTO names no encoding until it is known what the type
   allows. With mask 0x4, for instance, AUTO resolves to XCDR2. */
DDS_DLLEXPORT DDS_UnsignedShort DDS_DataRepresentationQosPolicy_getNativeEncapsulationWithRepresentationMask(
    DDS_DataRepresentationId_t id, DDS_DataRepresentationMask type_mask);

/* ---- Compression settings ---------------------------------------------------- */

typedef DDS_UnsignedLong DDS_CompressionIdMask;
/* The identifiers are single bits, so they combine by OR: ZLIB with LZ4 is 5, and the three
   together make the 7 of MASK_ALL. A new algorithm needs the next free bit and a wider MASK_ALL.
   Where a writer keeps the lowest identifier of a topic's mask, 6 (BZIP2 and LZ4) becomes 2,
   BZIP2. */
#define DDS_COMPRESSION_ID_MASK_NONE 0u
#define DDS_COMPRESSION_ID_ZLIB      1u
#define DDS_COMPRESSION_ID_BZIP2     2u
#define DDS_COMPRESSION_ID_LZ4       4u
#define DDS_COMPRESSION_ID_MASK_ALL  7u

typedef struct DDS_CompressionSettings_t {
    /* A mask rather than one value, because a reader can accept several algorithms while a writer
       compresses with one. */
    DDS_CompressionIdMask compression_ids;
    /* Counts only on the writing side; a reader needs no level to decompress. */
    DDS_UnsignedLong writer_compression_level; /* 0 to 10 */
    /* A size in bytes that decides which samples are worth compressing; -1 is the usual unlimited
       value, with which no sample is large enough. The default is 8192. */
    DDS_Long writer_compression_threshold;     /* bytes, or -1 */
} DDS_CompressionSettings_t;
typedef DDS_CompressionSettings_t DDS_CompressionSettings;

/* The values follow the member order: no algorithm, level 10, threshold 8192. Level and threshold
   are already filled in, so choosing an algorithm is the only change needed to turn compression
   on. */
#define DDS_COMPRESSION_SETTINGS_DEFAULT \
    { DDS_COMPRESSION_ID_MASK_NONE, 10u, 8192 }

/* Readers, writers and topics have separate defaults because the mask has a different meaning for
   each: what a reader accepts, what a writer uses, and what a topic proposes to either. */
DDS_DLLEXPORT DDS_Boolean DDS_CompressionSettings_set_reader_default(DDS_CompressionSettings *self);
DDS_DLLEXPORT DDS_Boolean DDS_CompressionSettings_set_writer_default(DDS_CompressionSettings *self);
DDS_DLLEXPORT DDS_Boolean DDS_CompressionSettings_set_topic_default(DDS_CompressionSettings *self);
DDS_DLLEXPORT DDS_Boolean DDS_CompressionSettings_equals(const DDS_CompressionSettings *left,
                                                         const DDS_CompressionSettings *right);
/* Copies the mask as it stands. Use the _from_topic_qos form when a topic's settings go to a
   writer, since that one narrows the mask to a single algorithm. */
DDS_DLLEXPORT DDS_CompressionSettings *DDS_CompressionSettings_copy(DDS_CompressionSettings *self,
                                                                    const DDS_CompressionSettings *src);
/* With from_topic, a writer keeps only the lowest identifier of the topic's. */
DDS_DLLEXPORT DDS_CompressionSettings *DDS_CompressionSettings_copy_from_topic_qos(DDS_CompressionSettings *self,
                                                                                   const DDS_CompressionSettings *src,
                                                                                   DDS_Boolean from_topic);
/* The settings do not record whose they are, so the caller has to say whether they belong to a
   writer and whether that writer batches. The same mask can be right for a reader and wrong for a
   writer, which uses one algorithm. */
DDS_DLLEXPORT DDS_Boolean DDS_CompressionSettings_is_consistentI(const DDS_CompressionSettings *self,
                                                                 DDS_Boolean is_writer, DDS_Boolean batching);
DDS_DLLEXPORT void DDS_CompressionSettings_save(const DDS_CompressionSettings *self,
                                                const DDS_CompressionSettings *base, struct ZUVXMLSaveContext *context);

DDS_DLLEXPORT DDS_ReturnCode_t DDS_CompressionSettings_to_presentation_qos(const DDS_CompressionSettings *self,
                                                                           struct PRESCompressionSettings *dst);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_CompressionSettings_from_presentation_qos(DDS_CompressionSettings *self,
                                                                             const struct PRESCompressionSettings *src);

/* ---- Data representation policy ---------------------------------------------- */

typedef struct DDS_DataRepresentationQosPolicy {
    /* An ordered list that can own memory. Under the type-extension standard a writer offers one
       representation, while a reader lists those it accepts. An empty list is not an error: it
       counts as XCDR alone. */
    struct DDS_DataRepresentationIdSeq value;
    /* Held by value, so it is copied, compared and converted together with the list. */
    DDS_CompressionSettings compression_settings;
} DDS_DataRepresentationQosPolicy;

/* Must run before the other functions touch a fresh record: copying or finalizing one with an
   uninitialized sequence would work on stray pointers and lengths. */
DDS_DLLEXPORT void DDS_DataRepresentationQosPolicy_initialize(DDS_DataRepresentationQosPolicy *self);
DDS_DLLEXPORT void DDS_DataRepresentationQosPolicy_finalize(DDS_DataRepresentationQosPolicy *self);
DDS_DLLEXPORT DDS_DataRepresentationQosPolicy *DDS_DataRepresentationQosPolicy_copy(
    DDS_DataRepresentationQosPolicy *self, const DDS_DataRepresentationQosPolicy *from);
/* Pass TRUE for from_topic when a writer takes over a topic's policy, so that the compression mask
   is cut to the one algorithm a writer can use; the plain copy has no such step. */
DDS_DLLEXPORT DDS_DataRepresentationQosPolicy *DDS_DataRepresentationQosPolicy_copy_from_topic_qos(
    DDS_DataRepresentationQosPolicy *self, const DDS_DataRepresentationQosPolicy *from, DDS_Boolean from_topic);
DDS_DLLEXPORT DDS_Boolean DDS_DataRepresentationQosPolicy_equals(const DDS_DataRepresentationQosPolicy *left,
                                                                 const DDS_DataRepresentationQosPolicy *right);
DDS_DLLEXPORT DDS_Boolean DDS_DataRepresentationQosPolicy_contains(const DDS_DataRepresentationQosPolicy *self,
                                                                   DDS_DataRepresentationId_t id);
/* Replaces the list by one identifier and reports success, so the answer has to be checked before
   the record is used. With XCDR as the identifier the outcome is that of setXcdr. */
DDS_DLLEXPORT DDS_Boolean DDS_DataRepresentationQosPolicy_setOneElement(DDS_DataRepresentationQosPolicy *self,
                                                                        DDS_DataRepresentationId_t id);
/* The list becomes XCDR alone. */
DDS_DLLEXPORT DDS_Boolean DDS_DataRepresentationQosPolicy_setXcdr(DDS_DataRepresentationQosPolicy *self);
/* The three defaults fill an existing record, list and compression settings alike, and can fail,
   unlike the void defaults of the records that own no memory. */
DDS_DLLEXPORT DDS_Boolean DDS_DataRepresentationQosPolicy_get_reader_default(DDS_DataRepresentationQosPolicy *self);
DDS_DLLEXPORT DDS_Boolean DDS_DataRepresentationQosPolicy_get_writer_default(DDS_DataRepresentationQosPolicy *self);
DDS_DLLEXPORT DDS_Boolean DDS_DataRepresentationQosPolicy_get_topic_default(DDS_DataRepresentationQosPolicy *self);
/* An empty list counts as [XCDR]; topic QoS pass no names, mask 5 and
 * FALSE flags. */
DDS_DLLEXPORT DDS_Boolean DDS_DataRepresentationQosPolicy_is_consistentI(const DDS_DataRepresentationQosPolicy *self,
                                                                         const char *topic_name, const char *type_name,
                                                                         DDS_DataRepresentationMask type_mask,
                                                                         DDS_Boolean is_writer, DDS_Boolean batching,
                                                                         DDS_Boolean flat_data);
/* At most four identifiers, each stored resolved against the type mask. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataRepresentationQosPolicy_to_presentation_qos(
    const DDS_DataRepresentationQosPolicy *self, struct PRESDataRepresentationQosPolicy *dst,
    DDS_DataRepresentationMask type_mask);
/* Brings back what was stored, which is the resolved identifier and not the one first asked for.
   AUTO sent out for a type with mask 0x4 is stored as XCDR2 and returns as XCDR2, so a round trip
   does not preserve AUTO. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataRepresentationQosPolicy_from_presentation_qos(
    DDS_DataRepresentationQosPolicy *self, const struct PRESDataRepresentationQosPolicy *src);
DDS_DLLEXPORT void DDS_DataRepresentationQosPolicy_save(const DDS_DataRepresentationQosPolicy *self,
                                                        const DDS_DataRepresentationQosPolicy *base,
                                                        struct ZUVXMLSaveContext *context);

/* ---- Type support ------------------------------------------------------------- */

typedef enum DDS_CdrPaddingKind {
    /* The core uses the same numbers, so an existing value here cannot be renumbered alone. With
       ZERO the padding octets between members are written as zeros and equal samples give equal
       bytes; with NOT_SET their content is not defined. */
    DDS_ZERO_CDR_PADDING = 0,
    DDS_NOT_SET_CDR_PADDING = 1,
    DDS_AUTO_CDR_PADDING = 2,
    DDS_QOS_ENUM_32BIT_RANGE(DDS_CdrPaddingKind)
} DDS_CdrPaddingKind;

typedef struct DDS_TypeSupportQosPolicy {
    /* The record only carries the pointer. Copies share the same object, and whoever supplied it
       must keep it alive for as long as any record or core structure refers to it. */
    void *plugin_data; /* never owned */
    DDS_CdrPaddingKind cdr_padding_kind;
} DDS_TypeSupportQosPolicy;

/* There is no finalize for this policy, since neither member is memory it owns. */
DDS_DLLEXPORT void DDS_TypeSupportQosPolicy_get_default(DDS_TypeSupportQosPolicy *self);
DDS_DLLEXPORT DDS_TypeSupportQosPolicy *DDS_TypeSupportQosPolicy_copy(DDS_TypeSupportQosPolicy *self,
                                                                      const DDS_TypeSupportQosPolicy *src);
DDS_DLLEXPORT DDS_Boolean DDS_TypeSupportQosPolicy_equals(const DDS_TypeSupportQosPolicy *left,
                                                          const DDS_TypeSupportQosPolicy *right);
/* The padding kind as the core numbers it (the same numbers); an unknown
 * kind gives DDS_RETCODE_BAD_PARAMETER and leaves *core_kind. */
DDS_DLLEXPORT DDS_ReturnCode_t
DDS_TypeSupportQosPolicy_to_presentation_padding_kind(const DDS_TypeSupportQosPolicy *self, DDS_Long *core_kind);
/* Takes the kind as a plain number because that is how the core stores it. The return code must be
   checked, as not every number is a padding kind. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_TypeSupportQosPolicy_from_presentation_padding_kind(DDS_TypeSupportQosPolicy *self,
                                                                                       DDS_Long core_kind);
/* The plug-in data and the padding kind; the discovery, endpoint-discovery
 * and liveliness records take the padding kind only.  An unknown kind
 * gives DDS_RETCODE_BAD_PARAMETER and leaves the target's kind. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_TypeSupportQosPolicy_to_presentation_qos_policy(
    const DDS_TypeSupportQosPolicy *self, struct PRESTypeSupportQosPolicy *dst);
/* Restores the plug-in pointer as well as the kind; the pointer remains borrowed after the
   conversion. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_TypeSupportQosPolicy_from_presentation_qos_policy(
    DDS_TypeSupportQosPolicy *self, const struct PRESTypeSupportQosPolicy *src);
/* The three functions from here on serve the core's own built-in traffic: participant discovery,
   endpoint discovery and liveliness. Those have their own type plug-ins, so plugin_data has no
   place in their properties and only the padding kind is passed. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_TypeSupportQosPolicy_to_spdp_base_property(
    const DDS_TypeSupportQosPolicy *self, struct DISCSimpleParticipantDiscoveryBasePluginProperty *dst);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_TypeSupportQosPolicy_to_sedp_property(
    const DDS_TypeSupportQosPolicy *self, struct DISCSimpleEndpointDiscoveryPluginProperty *dst);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_TypeSupportQosPolicy_to_liveliness_property(const DDS_TypeSupportQosPolicy *self,
                                                                               struct PRESLivelinessProperty *dst);
DDS_DLLEXPORT void DDS_TypeSupportQosPolicy_save(const DDS_TypeSupportQosPolicy *self,
                                                 const DDS_TypeSupportQosPolicy *base,
                                                 struct ZUVXMLSaveContext *context);

/* ---- Type consistency enforcement ---------------------------------------------- */

typedef enum DDS_TypeConsistencyKind {
    /* AUTO leaves the choice to the conversion into the core, whose disallow_for_auto argument
       decides between the other two. Only DISALLOW and ALLOW therefore reach the core from a valid
       policy. */
    DDS_DISALLOW_TYPE_COERCION = 0,
    DDS_ALLOW_TYPE_COERCION = 1,
    DDS_AUTO_TYPE_COERCION = 2,
    DDS_QOS_ENUM_32BIT_RANGE(DDS_TypeConsistencyKind)
} DDS_TypeConsistencyKind;

typedef struct DDS_TypeConsistencyEnforcementQosPolicy {
    /* Under DISALLOW the type objects must be equal, so the switches below cannot loosen the
       match; they count only where assignability is tested. */
    DDS_TypeConsistencyKind kind;
    /* When set, a writer's sequence bounded at 100 can match a reader's bounded at 10. Matching
       then no longer guarantees that a received sequence fits, so an oversized sample has to be
       dealt with when it arrives. */
    DDS_Boolean ignore_sequence_bounds;
    DDS_Boolean ignore_string_bounds;
    /* When clear, members must agree by name as well as by identifier; when set, a renamed member
       does not stop the match. */
    DDS_Boolean ignore_member_names;
    /* Widening means reading a type that lacks members the reader's type has, which then take
       default values. Setting this refuses such a pair, so that a default is not mistaken for data
       that was sent. */
    DDS_Boolean prevent_type_widening;
    /* Requires type information for a match. When clear, a side without a type object falls back
       to comparing type names, which does not detect two different types registered under one
       name. */
    DDS_Boolean force_type_validation;
    DDS_Boolean ignore_enum_literal_names;
} DDS_TypeConsistencyEnforcementQosPolicy;

DDS_DLLEXPORT void DDS_TypeConsistencyEnforcementQosPolicy_get_default(DDS_TypeConsistencyEnforcementQosPolicy *self);
DDS_DLLEXPORT DDS_Boolean DDS_TypeConsistencyEnforcementQosPolicy_equals(
    const DDS_TypeConsistencyEnforcementQosPolicy *left, const DDS_TypeConsistencyEnforcementQosPolicy *right);
DDS_DLLEXPORT DDS_Boolean
DDS_TypeConsistencyEnforcementQosPolicy_is_consistentI(const DDS_TypeConsistencyEnforcementQosPolicy *self);
/* AUTO becomes DISALLOW with disallow_for_auto, ALLOW otherwise. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_TypeConsistencyEnforcementQosPolicy_to_presentation_qos_policy(
    const DDS_TypeConsistencyEnforcementQosPolicy *self, struct PRESTypeConsistencyEnforcementQosPolicy *dst,
    DDS_Boolean disallow_for_auto);
/* AUTO does not come back: it was stored as DISALLOW or ALLOW on the way in. A record read from
   the core can therefore differ from the one the user set. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_TypeConsistencyEnforcementQosPolicy_from_presentation_qos_policy(
    DDS_TypeConsistencyEnforcementQosPolicy *self, const struct PRESTypeConsistencyEnforcementQosPolicy *src);
DDS_DLLEXPORT void DDS_TypeConsistencyEnforcementQosPolicy_save(const DDS_TypeConsistencyEnforcementQosPolicy *self,
                                                                const DDS_TypeConsistencyEnforcementQosPolicy *base,
                                                                struct ZUVXMLSaveContext *context);
/* Whether data of the second type (a writer's) may be read as the first
 * (a reader's).  Without a type object on either side the type names must
 * be equal; otherwise DISALLOW requires equal type objects and the other
 * kinds assignability under the policy's bound, member-name and widening
 * switches. */
DDS_DLLEXPORT DDS_Boolean DDS_TypeConsistencyEnforcementQosPolicy_match_types(
    const DDS_TypeConsistencyEnforcementQosPolicy *self, const char *first_type_name,
    const struct ZUVCdrTypeObject *first_type_object, const char *second_type_name,
    const struct ZUVCdrTypeObject *second_type_object);
/* Prints the record through the member printers of the CDR layer. */
DDS_DLLEXPORT void DDS_TypeConsistencyEnforcementQosPolicy_print(const DDS_TypeConsistencyEnforcementQosPolicy *self,
                                                                 const char *description, DDS_UnsignedLong indent);

/* ---- Batch and topic-query dispatch --------------------------------------------- */

typedef struct DDS_BatchQosPolicy {
    /* The limits below matter only when this is set. A batch is sent when the first of them is
       reached, or on an explicit flush. */
    DDS_Boolean enable;
    /* Counts serialized sample data only; the overhead kept with each sample falls under
       max_meta_data_bytes. With 1024 here and samples of 200 bytes, five samples fit and the sixth
       would pass the limit. */
    DDS_Long max_data_bytes;
    DDS_Long max_meta_data_bytes;
    DDS_Long max_samples;
    /* Bounds how long a sample can wait in a batch that fills slowly. An infinite delay leaves
       sending to the size limits and explicit flushes. */
    DDS_Duration_t max_flush_delay;
    /* Samples written within this interval can share one source timestamp, which saves space at
       the cost of precision. An infinite value gives the whole batch one timestamp; zero gives
       each sample its own. */
    DDS_Duration_t source_timestamp_resolution;
    /* When clear, the writer skips locking around a batch, and the application must then make sure
       that only one thread at a time writes through it. */
    DDS_Boolean thread_safe_write;
} DDS_BatchQosPolicy;

DDS_DLLEXPORT void DDS_BatchQosPolicy_get_default(DDS_BatchQosPolicy *self);
DDS_DLLEXPORT DDS_Boolean DDS_BatchQosPolicy_equals(const DDS_BatchQosPolicy *left, const DDS_BatchQosPolicy *right);
/* Looks at this record alone. Limits that depend on other policies are checked where both are at
   hand, as the batching arguments of the compression and topic-query checks show. */
DDS_DLLEXPORT DDS_Boolean DDS_BatchQosPolicy_is_consistentI(const DDS_BatchQosPolicy *self);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_BatchQosPolicy_to_presentation_qos_policy(const DDS_BatchQosPolicy *self,
                                                                             struct PRESBatchQosPolicy *dst);
/* Returns nothing, unlike the conversion into the core, so there is no failure to check for on the
   way back. */
DDS_DLLEXPORT void DDS_BatchQosPolicy_from_presentation_qos_policy(DDS_BatchQosPolicy *self,
                                                                   const struct PRESBatchQosPolicy *src);
DDS_DLLEXPORT void DDS_BatchQosPolicy_save(const DDS_BatchQosPolicy *self, const DDS_BatchQosPolicy *base,
                                           struct ZUVXMLSaveContext *context);

typedef struct DDS_TopicQueryDispatchQosPolicy {
    DDS_Boolean enable;
    /* Together with samples_per_period this sets the pace of topic-query answers: 10 samples every
       1 s allows about 10 samples a second, so that old data does not crowd out live data. */
    DDS_Duration_t publication_period;
    DDS_Long samples_per_period;
} DDS_TopicQueryDispatchQosPolicy;

/* The record holds no memory, so initialize and get_default need no matching finalize. */
DDS_DLLEXPORT void DDS_TopicQueryDispatchQosPolicy_initialize(DDS_TopicQueryDispatchQosPolicy *self);
DDS_DLLEXPORT void DDS_TopicQueryDispatchQosPolicy_get_default(DDS_TopicQueryDispatchQosPolicy *self);
DDS_DLLEXPORT DDS_TopicQueryDispatchQosPolicy *DDS_TopicQueryDispatchQosPolicy_copy(
    DDS_TopicQueryDispatchQosPolicy *self, const DDS_TopicQueryDispatchQosPolicy *src);
DDS_DLLEXPORT DDS_Boolean DDS_TopicQueryDispatchQosPolicy_equals(const DDS_TopicQueryDispatchQosPolicy *left,
                                                                 const DDS_TopicQueryDispatchQosPolicy *right);
/* enabled_builtin_channels: the participant's discovery channels mask. */
DDS_DLLEXPORT DDS_Boolean DDS_TopicQueryDispatchQosPolicy_is_consistentI(const DDS_TopicQueryDispatchQosPolicy *self,
                                                                         DDS_Boolean batching,
                                                                         DDS_UnsignedLong enabled_builtin_channels);
/* Returns a code, which should be checked before the core's structure is used. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_TopicQueryDispatchQosPolicy_to_presentation_qos_policy(
    const DDS_TopicQueryDispatchQosPolicy *self, struct PRESTopicQueryDispatchQosPolicy *dst);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_TopicQueryDispatchQosPolicy_from_presentation_qos_policy(
    DDS_TopicQueryDispatchQosPolicy *self, const struct PRESTopicQueryDispatchQosPolicy *src);
DDS_DLLEXPORT void DDS_TopicQueryDispatchQosPolicy_save(const DDS_TopicQueryDispatchQosPolicy *self,
                                                        const DDS_TopicQueryDispatchQosPolicy *base,
                                                        struct ZUVXMLSaveContext *context);

/* ---- Reliable writer protocol -------------------------------------------------- */

typedef struct DDS_RtpsReliableWriterProtocol_t {
    /* The two watermarks count unacknowledged samples. Reaching the high one switches the writer
       to the fast heartbeat period, and falling to the low one switches it back. The gap between
       them prevents constant switching, so low must lie below high. */
    DDS_Long low_watermark;
    DDS_Long high_watermark;
    /* The rate in normal operation. The fast period applies above the high watermark and the
       late-joiner period while a new reader catches up on history, so both are normally no longer
       than this one. */
    DDS_Duration_t heartbeat_period;
    DDS_Duration_t fast_heartbeat_period;
    DDS_Duration_t late_joiner_heartbeat_period;
    /* Virtual heartbeats announce samples by their virtual writer, the original source, rather
       than by the writer that sends them. They can be paced by time here or by count in
       samples_per_virtual_heartbeat. */
    DDS_Duration_t virtual_heartbeat_period;
    DDS_Long samples_per_virtual_heartbeat;
    /* The number of periodic heartbeats a reader may leave unanswered before it is treated as
       inactive and the writer stops waiting for it. A negative value in the core comes back as -1,
       unlimited. */
    DDS_Long max_heartbeat_retries;
    /* Extends the retry rule to readers that do answer but keep asking for the same sample;
       otherwise such a reader could hold up the writer indefinitely. */
    DDS_Boolean inactivate_nonprogressing_readers;
    /* Heartbeats can ride along with data. With 32 samples as the writer's limit and 8 here, one
       is attached about every 4 samples, so acknowledgements arrive before the queue is full. */
    DDS_Long heartbeats_per_max_samples;
    /* The answer to a NACK is delayed by a time between min and max, so that requests from several
       readers can be served by one repair. The minimum must not exceed the maximum. */
    DDS_Duration_t min_nack_response_delay;
    DDS_Duration_t max_nack_response_delay;
    /* A NACK that arrives this soon after a repair was sent is ignored, since the repair may still
       be on its way. */
    DDS_Duration_t nack_suppression_duration;
    /* Caps one round of repairs. A reader that has missed more gets the rest in answer to later
       NACKs. */
    DDS_Long max_bytes_per_nack_response;
    /* Without positive acknowledgements a writer cannot learn that a sample has arrived, so it
       keeps the sample for a set time and then counts it as acknowledged. The settings with this
       prefix choose that time; a NACK arriving after it has passed may find the sample gone. */
    DDS_Duration_t disable_positive_acks_min_sample_keep_duration;
    DDS_Duration_t disable_positive_acks_max_sample_keep_duration;
    DDS_Duration_t disable_positive_acks_sample_min_separation;
    /* Lets the keep duration move between the minimum and the maximum above. When clear, the
       minimum is the duration used. */
    DDS_Boolean disable_positive_acks_enable_adaptive_sample_keep_duration;
    DDS_Boolean disable_positive_acks_enable_spin_wait;
    /* A percentage, as is the increase factor below: with 95, a duration of 100 ms shrinks to 95
       ms. A decrease factor therefore lies at or below 100 and an increase factor above it. */
    DDS_Long disable_positive_acks_decrease_sample_keep_duration_factor;
    DDS_Long disable_positive_acks_increase_sample_keep_duration_factor;
    /* The send window is the number of samples that may be unacknowledged at once. Equal minimum
       and maximum fix its size; otherwise it grows while no NACKs arrive and shrinks when they do. */
    DDS_Long min_send_window_size;
    DDS_Long max_send_window_size;
    DDS_Duration_t send_window_update_period;
    /* A percentage of the current window: 105 turns 100 samples into 105 at an update. The
       decrease factor works the same way, so 50 would halve the window after a NACK. */
    DDS_Long send_window_increase_factor;
    DDS_Long send_window_decrease_factor;
    DDS_Boolean enable_multicast_periodic_heartbeat;
    /* The number of readers that must ask for the same sample before it is repaired by multicast
       instead of to each reader separately. */
    DDS_Long multicast_resend_threshold;
    DDS_Boolean disable_repair_piggyback_heartbeat;
} DDS_RtpsReliableWriterProtocol_t;

/* One constant holds the complete default, in member order. A new member needs its value at the
   matching position in the definition, or the values after it shift. */
extern DDS_DLLEXPORT const DDS_RtpsReliableWriterProtocol_t DDS_RTPS_RELIABLE_WRITER_PROTOCOL_DEFAULT;

DDS_DLLEXPORT void DDS_RtpsReliableWriterProtocol_get_default(DDS_RtpsReliableWriterProtocol_t *self);
/* Owns no memory: does nothing. */
DDS_DLLEXPORT void DDS_RtpsReliableWriterProtocol_finalize(DDS_RtpsReliableWriterProtocol_t *self);
/* Plain assignment; self, or null when either argument is null. */
DDS_DLLEXPORT DDS_RtpsReliableWriterProtocol_t *DDS_RtpsReliableWriterProtocol_copy(
    DDS_RtpsReliableWriterProtocol_t *self, const DDS_RtpsReliableWriterProtocol_t *src);
/* Compares every member (saves and equality never miss a difference). */
DDS_DLLEXPORT DDS_Boolean DDS_RtpsReliableWriterProtocol_equals(const DDS_RtpsReliableWriterProtocol_t *left,
                                                                const DDS_RtpsReliableWriterProtocol_t *right);
/* With log_difference FALSE (immutability checks) five members that may
 * change on an enabled writer are not compared; with TRUE all are, and the
 * first difference is logged as a warning. */
DDS_DLLEXPORT DDS_Boolean DDS_RtpsReliableWriterProtocol_is_equalI(const DDS_RtpsReliableWriterProtocol_t *left,
                                                                   const DDS_RtpsReliableWriterProtocol_t *right,
                                                                   DDS_Boolean log_difference);
/* Checks relations between members, such as minimum against maximum, that no single member can
   show. Run it before the conversion into the core, which returns nothing and so cannot refuse a
   bad record. */
DDS_DLLEXPORT DDS_Boolean DDS_RtpsReliableWriterProtocol_is_consistentI(const DDS_RtpsReliableWriterProtocol_t *self);

/* ---- Reliable reader protocol ------------------------------------------------- */

typedef struct DDS_RtpsReliableReaderProtocol_t {
    /* An answer to a heartbeat waits for a time between this and the maximum, so that many readers
       do not reply to one multicast heartbeat at the same moment. The minimum must not exceed the
       maximum. */
    DDS_Duration_t min_heartbeat_response_delay;
    DDS_Duration_t max_heartbeat_response_delay;
    /* Heartbeats that arrive this soon after the previous one are ignored, which avoids repeated
       answers to the same state. */
    DDS_Duration_t heartbeat_suppression_duration;
    DDS_Duration_t nack_period;
    /* Bounds how many out-of-order samples are held while an earlier one is missing. Samples
       beyond the window are not kept and must be sent again. */
    DDS_Long receive_window_size;
    /* The estimated time from a NACK to its repair; a sample is not requested again before it has
       passed. Too short a value causes duplicate repairs, too long a value slows recovery. */
    DDS_Duration_t round_trip_time;
    /* Application acknowledgements go out at this period or after samples_per_app_ack samples, so
       the two together set both traffic and delay. */
    DDS_Duration_t app_ack_period;
    DDS_Duration_t min_app_ack_response_keep_duration;
    DDS_Long samples_per_app_ack;
} DDS_RtpsReliableReaderProtocol_t;

DDS_DLLEXPORT void DDS_RtpsReliableReaderProtocol_get_default(DDS_RtpsReliableReaderProtocol_t *self);
/* Plain assignment; self, or null when either argument is null. */
DDS_DLLEXPORT DDS_RtpsReliableReaderProtocol_t *DDS_RtpsReliableReaderProtocol_copy(
    DDS_RtpsReliableReaderProtocol_t *self, const DDS_RtpsReliableReaderProtocol_t *src);
DDS_DLLEXPORT DDS_Boolean DDS_RtpsReliableReaderProtocol_equals(const DDS_RtpsReliableReaderProtocol_t *left,
                                                                const DDS_RtpsReliableReaderProtocol_t *right);
/* The full form behind comparisons with special needs: log_difference chooses whether a difference
   is reported, and with_max_delay whether max_heartbeat_response_delay takes part. A best-effort
   reader leaves it out, because it sends no answers to heartbeats. */
DDS_DLLEXPORT DDS_Boolean DDS_RtpsReliableReaderProtocol_equalI(const DDS_RtpsReliableReaderProtocol_t *left,
                                                                const DDS_RtpsReliableReaderProtocol_t *right,
                                                                DDS_Boolean log_difference, DDS_Boolean with_max_delay);
DDS_DLLEXPORT DDS_Boolean DDS_RtpsReliableReaderProtocol_is_consistentI(const DDS_RtpsReliableReaderProtocol_t *self);

/* The caller supplies the element name, because this record is a member of a larger policy and has
   no fixed place of its own. With commented set, the output goes inside an XML comment and has no
   effect when the file is loaded. */
DDS_DLLEXPORT void DDS_RtpsReliableWriterProtocol_save(const char *name, const DDS_RtpsReliableWriterProtocol_t *self,
                                                       const DDS_RtpsReliableWriterProtocol_t *base,
                                                       DDS_Boolean commented, DDS_Boolean print_private,
                                                       struct ZUVXMLSaveContext *context);
/* with_max_delay FALSE (a best-effort reader) still writes a
 * max_heartbeat_response_delay that differs from the base's. */
DDS_DLLEXPORT void DDS_RtpsReliableReaderProtocol_save(const char *name, const DDS_RtpsReliableReaderProtocol_t *self,
                                                       const DDS_RtpsReliableReaderProtocol_t *base,
                                                       DDS_Boolean commented, DDS_Boolean with_max_delay,
                                                       struct ZUVXMLSaveContext *context);

/* Into and out of the reliability part of the core's writer and reader
 * properties: every member, durations as NTP times, flags as 0 or 1.  A
 * negative core count of virtual-heartbeat samples or heartbeat retries
 * comes back as -1. */
struct PRESWriterReliabilityProtocol;
/* Declared next to the functions that use them; like the tags at the top, they allow pointers
   only. */
struct PRESReaderReliabilityProtocol;
DDS_DLLEXPORT void DDS_RtpsReliableWriterProtocol_to_presentation_qosI(const DDS_RtpsReliableWriterProtocol_t *self,
                                                                       struct PRESWriterReliabilityProtocol *dst);
/* Durations travel as NTP times, whose fraction counts in units of 1/2^32 s. A value that went to
   the core and back may therefore differ slightly from a nanosecond count, so compare round trips
   with care. */
DDS_DLLEXPORT void DDS_RtpsReliableWriterProtocol_from_presentation_qosI(
    DDS_RtpsReliableWriterProtocol_t *self, const struct PRESWriterReliabilityProtocol *src);
DDS_DLLEXPORT void DDS_RtpsReliableReaderProtocol_to_SrReaderProperty(const DDS_RtpsReliableReaderProtocol_t *self,
                                                                      struct PRESReaderReliabilityProtocol *dst);
DDS_DLLEXPORT void DDS_RtpsReliableReaderProtocol_from_SrReaderProperty(
    DDS_RtpsReliableReaderProtocol_t *self, const struct PRESReaderReliabilityProtocol *src);

/* ---- Writer and reader protocol policies ------------------------------------- */

typedef struct DDS_DataWriterProtocolQosPolicy {
    /* Identifies the logical source of the samples, apart from the writer's own GUID. Two writers
       that share it look like one source, which lets a reader drop duplicates and lets a restarted
       writer continue where it stopped. */
    DDS_GUID_t virtual_guid;
    /* Becomes part of the endpoint's GUID, so it must be unique within the participant when set by
       hand. The core conversions below do not carry it. */
    DDS_UnsignedLong rtps_object_id;
    /* When clear, a reliable writer sends only heartbeats and delivers a sample once a reader asks
       for it. That needs readers able to NACK, so it suits reliable communication only. */
    DDS_Boolean push_on_write;
    /* Saves acknowledgement traffic but makes the writer rely on keep durations, so the
       disable_positive_acks settings of the embedded record start to matter. */
    DDS_Boolean disable_positive_acks;
    /* The key hash lets a reader find the instance without working out the key from the data.
       Leaving it out makes samples smaller and moves that work to the reader. */
    DDS_Boolean disable_inline_keyhash;
    DDS_Boolean serialize_key_with_dispose;
    DDS_Boolean propagate_app_ack_with_no_response;
    DDS_RtpsReliableWriterProtocol_t rtps_reliable_writer;
    /* The first sample gets the number after this one. A writer that resumes a virtual GUID must
       continue above its last number, or readers take the new samples for old ones. */
    DDS_SequenceNumber_t initial_virtual_sequence_number;
    DDS_Boolean vendor_specific_entity;
    DDS_Boolean meta_entity;
} DDS_DataWriterProtocolQosPolicy;

typedef struct DDS_DataReaderProtocolQosPolicy {
    /* Gives the reader an identity that can outlast a restart, which is how stored acknowledgement
       state is found again. */
    DDS_GUID_t virtual_guid;
    DDS_UnsignedLong rtps_object_id;
    /* Asks matching writers to send their QoS in line with each sample. This costs bandwidth, but
       serves a reader that keeps no state about its writers. */
    DDS_Boolean expects_inline_qos;
    DDS_Boolean disable_positive_acks;
    /* When clear, a dispose for an instance the reader has not seen is not passed on. Setting it
       makes such disposals visible, though there may be no earlier data to go with them. */
    DDS_Boolean propagate_dispose_of_unregistered_instances;
    DDS_Boolean propagate_unregister_of_disposed_instances;
    DDS_RtpsReliableReaderProtocol_t rtps_reliable_reader;
    DDS_Boolean vendor_specific_entity;
    DDS_Boolean meta_entity;
} DDS_DataReaderProtocolQosPolicy;

/* Fills the embedded reliable record as well, so no separate call to its own default function is
   needed. */
DDS_DLLEXPORT void DDS_DataWriterProtocolQosPolicy_get_default(DDS_DataWriterProtocolQosPolicy *self);
DDS_DLLEXPORT void DDS_DataWriterProtocolQosPolicy_finalize(DDS_DataWriterProtocolQosPolicy *self);
DDS_DLLEXPORT DDS_Boolean DDS_DataWriterProtocolQosPolicy_equals(const DDS_DataWriterProtocolQosPolicy *left,
                                                                 const DDS_DataWriterProtocolQosPolicy *right);
DDS_DLLEXPORT DDS_Boolean DDS_DataWriterProtocolQosPolicy_is_consistentI(const DDS_DataWriterProtocolQosPolicy *self);
/* A stateless writer keeps no record of individual readers, so it cannot repair samples for them.
   The conversions use this to decide whether the reliable settings apply. */
DDS_DLLEXPORT DDS_Boolean
DDS_DataWriterProtocolQosPolicy_is_stateless_writer(const DDS_DataWriterProtocolQosPolicy *self);
DDS_DLLEXPORT void DDS_DataWriterProtocolQosPolicy_save(const DDS_DataWriterProtocolQosPolicy *self,
                                                        const DDS_DataWriterProtocolQosPolicy *base,
                                                        DDS_Boolean print_private, struct ZUVXMLSaveContext *context);

DDS_DLLEXPORT void DDS_DataReaderProtocolQosPolicy_get_default(DDS_DataReaderProtocolQosPolicy *self);
DDS_DLLEXPORT void DDS_DataReaderProtocolQosPolicy_finalize(DDS_DataReaderProtocolQosPolicy *self);
DDS_DLLEXPORT DDS_Boolean DDS_DataReaderProtocolQosPolicy_equals(const DDS_DataReaderProtocolQosPolicy *left,
                                                                 const DDS_DataReaderProtocolQosPolicy *right);
DDS_DLLEXPORT DDS_Boolean DDS_DataReaderProtocolQosPolicy_is_consistentI(const DDS_DataReaderProtocolQosPolicy *self);
/* The counterpart for readers: a stateless reader tracks no writers, and the conversion into the
   core leaves out its reliable settings. */
DDS_DLLEXPORT DDS_Boolean
DDS_DataReaderProtocolQosPolicy_is_stateless_reader(const DDS_DataReaderProtocolQosPolicy *self);
/* reliability_kind: the reader's; DDS_RELIABLE_RELIABILITY_QOS compares
 * max_heartbeat_response_delay with the base's too. */
DDS_DLLEXPORT void DDS_DataReaderProtocolQosPolicy_save(const DDS_DataReaderProtocolQosPolicy *self,
                                                        const DDS_DataReaderProtocolQosPolicy *base,
                                                        DDS_Boolean print_private, DDS_Long reliability_kind,
                                                        struct ZUVXMLSaveContext *context);

/* Into and out of the core's writer and reader properties.  Always: the
 * virtual GUID, disable_positive_acks and, for a writer,
 * disable_inline_keyhash, serialize_key_with_dispose and
 * initial_virtual_sequence_number; for a reader expects_inline_qos and the
 * two propagate flags.  Only for a stateful endpoint (a stateless policy on
 * the way in, PRES_ENDPOINT_FLAG_STATELESS clear in the property's flag
 * word on the way back): the reliable settings and, for a writer,
 * push_on_write and propagate_app_ack_with_no_response.  rtps_object_id,
 * vendor_specific_entity and meta_entity are not converted.
 * DDS_RETCODE_BAD_PARAMETER when an argument is null. */
struct PRESPsWriterProperty;
struct PRESPsReaderProperty;
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataWriterProtocolQosPolicy_to_presentation_qosI(
    const DDS_DataWriterProtocolQosPolicy *self, struct PRESPsWriterProperty *property);
/* Writes only the members listed above and leaves the rest, rtps_object_id among them, as they
   were. Fill the policy with defaults first, or those members hold whatever was in memory. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataWriterProtocolQosPolicy_from_presentation_qosI(
    DDS_DataWriterProtocolQosPolicy *self, const struct PRESPsWriterProperty *property);
/* A stateless policy leaves the property's reliable part untouched, so that part must already hold
   usable values. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReaderProtocolQosPolicy_to_presentation_qosI(
    const DDS_DataReaderProtocolQosPolicy *self, struct PRESPsReaderProperty *property);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReaderProtocolQosPolicy_from_presentation_qosI(
    DDS_DataReaderProtocolQosPolicy *self, const struct PRESPsReaderProperty *property);

/* ---- Transfer mode ------------------------------------------------------------- */

typedef struct DDS_DataWriterShmemRefTransferModeSettings {
    /* For samples passed by reference through shared memory, the writer may reuse a sample while a
       reader is still looking at it. The check lets the reader find out afterwards whether that
       happened, at a small cost for each sample. */
    DDS_Boolean enable_data_consistency_check;
} DDS_DataWriterShmemRefTransferModeSettings;

typedef struct DDS_DataWriterTransferModeQosPolicy {
    DDS_DataWriterShmemRefTransferModeSettings shmem_ref_settings;
} DDS_DataWriterTransferModeQosPolicy;

DDS_DLLEXPORT DDS_Boolean DDS_DataWriterShmemRefTransferModeSettings_equals(
    const DDS_DataWriterShmemRefTransferModeSettings *left, const DDS_DataWriterShmemRefTransferModeSettings *right);
DDS_DLLEXPORT void DDS_DataWriterShmemRefTransferModeSettings_save(
    const char *name, const DDS_DataWriterShmemRefTransferModeSettings *self,
    const DDS_DataWriterShmemRefTransferModeSettings *base, struct ZUVXMLSaveContext *context);
DDS_DLLEXPORT DDS_Boolean DDS_DataWriterTransferModeQosPolicy_equals(const DDS_DataWriterTransferModeQosPolicy *left,
                                                                     const DDS_DataWriterTransferModeQosPolicy *right);
/* Nothing when base is given and equal. */
DDS_DLLEXPORT void DDS_DataWriterTransferModeQosPolicy_save(const DDS_DataWriterTransferModeQosPolicy *self,
                                                            const DDS_DataWriterTransferModeQosPolicy *base,
                                                            struct ZUVXMLSaveContext *context);

/* ---- Data reader resource limits ----------------------------------------------- */

#define DDS_AUTO_MAX_TOTAL_INSTANCES 0
/* Negative and distinct from -1, which means unlimited: -2 asks for a value to be worked out from
   other settings. Code that tests for "negative means unlimited" would confuse the two. */
#define DDS_LENGTH_AUTO              (-2)

typedef struct DDS_DataReaderResourceLimitsQosPolicy {
    /* The max_ members cap growth and the initial_ members set what is allocated at the start, so
       an initial count must not exceed its maximum. A maximum of -1 means unlimited. */
    DDS_Long max_remote_writers;
    DDS_Long max_remote_writers_per_instance;
    DDS_Long max_samples_per_remote_writer;
    DDS_Long max_infos;
    DDS_Long initial_remote_writers;
    DDS_Long initial_remote_writers_per_instance;
    DDS_Long initial_infos;
    DDS_Long initial_outstanding_reads;
    /* An outstanding read is a loan of samples not yet given back. Once the limit is reached,
       further reads or takes that loan fail until one is returned. */
    DDS_Long max_outstanding_reads;
    DDS_Long max_samples_per_read;
    /* When set, the reader cannot reassemble samples larger than one transport message, and the
       fragment limits below lose their purpose. */
    DDS_Boolean disable_fragmentation_support;
    DDS_Long max_fragmented_samples;
    DDS_Long initial_fragmented_samples;
    DDS_Long max_fragmented_samples_per_remote_writer;
    DDS_Long max_fragments_per_sample;
    /* Chooses between allocating reassembly memory when a fragmented sample arrives and reserving
       it up front: less memory at rest against more allocation on the data path. */
    DDS_Boolean dynamically_allocate_fragmented_samples;
    /* Covers instances that are no longer attached to samples but whose state is still kept, so it
       cannot be below the number of live instances. Zero, DDS_AUTO_MAX_TOTAL_INSTANCES, has the
       value derived instead of meaning "none". */
    DDS_Long max_total_instances;
    DDS_Long max_remote_virtual_writers;
    DDS_Long initial_remote_virtual_writers;
    DDS_Long max_remote_virtual_writers_per_instance;
    DDS_Long initial_remote_virtual_writers_per_instance;
    DDS_Long max_remote_writers_per_sample;
    DDS_Long max_query_condition_filters;
    DDS_Long max_app_ack_response_length;
    /* Keeps a small record of an instance after its samples are gone, so that a late or repeated
       sample is still recognized. The record uses memory and counts against max_total_instances. */
    DDS_Boolean keep_minimum_state_for_instances;
    DDS_Long initial_topic_queries;
    DDS_Long max_topic_queries;
    DDS_AllocationSettings_t shmem_ref_transfer_mode_attached_segment_allocation;
    /* Decides which instances may be dropped to make room when the instance limit is reached,
       separately by instance state. */
    DDS_DataReaderResourceLimitsInstanceReplacementSettings instance_replacement;
    /* How long the state of a writer that is not alive is kept. After it the writer is forgotten,
       and if it returns it is treated as new; an infinite delay keeps the state until other limits
       apply. */
    DDS_Duration_t autopurge_remote_not_alive_writer_delay;
    DDS_Duration_t autopurge_remote_virtual_writer_delay;
} DDS_DataReaderResourceLimitsQosPolicy;

extern DDS_DLLEXPORT const DDS_DataReaderResourceLimitsQosPolicy DDS_DATA_READER_RESOURCE_LIMITS_QOS_POLICY_DEFAULT;

DDS_DLLEXPORT void DDS_DataReaderResourceLimitsQosPolicy_get_default(DDS_DataReaderResourceLimitsQosPolicy *self);
DDS_DLLEXPORT DDS_Boolean DDS_DataReaderResourceLimitsQosPolicy_equals(
    const DDS_DataReaderResourceLimitsQosPolicy *left, const DDS_DataReaderResourceLimitsQosPolicy *right);
/* instance_state_consistency: the reader recovers instance state. */
DDS_DLLEXPORT DDS_Boolean DDS_DataReaderResourceLimitsQosPolicy_is_consistentI(
    const DDS_DataReaderResourceLimitsQosPolicy *self, DDS_Boolean instance_state_consistency);
DDS_DLLEXPORT void DDS_DataReaderResourceLimitsQosPolicy_to_presentation_qos_policy(
    const DDS_DataReaderResourceLimitsQosPolicy *self, struct PRESReaderResourceLimitsQosPolicy *dst);
/* Returns nothing, like the conversion into the core, so consistency has to be established
   beforehand with is_consistentI. */
DDS_DLLEXPORT void DDS_DataReaderResourceLimitsQosPolicy_from_presentation_qos_policy(
    DDS_DataReaderResourceLimitsQosPolicy *self, const struct PRESReaderResourceLimitsQosPolicy *src);
/* Nothing when base is given and equal. */
DDS_DLLEXPORT void DDS_DataReaderResourceLimitsQosPolicy_save(const DDS_DataReaderResourceLimitsQosPolicy *self,
                                                              const DDS_DataReaderResourceLimitsQosPolicy *base,
                                                              struct ZUVXMLSaveContext *context);

/* ---- Data writer resource limits ---------------------------------------------- */

typedef enum DDS_DataWriterResourceLimitsInstanceReplacementKind {
    /* Says which instances a full writer may give up for a new one. The THEN kinds set an order: 3
       looks for an alive instance first and turns to disposed ones if there is none. Kind 5 makes
       no distinction between the two. */
    DDS_UNREGISTERED_INSTANCE_REPLACEMENT = 0,
    DDS_ALIVE_INSTANCE_REPLACEMENT = 1,
    DDS_DISPOSED_INSTANCE_REPLACEMENT = 2,
    DDS_ALIVE_THEN_DISPOSED_INSTANCE_REPLACEMENT = 3,
    DDS_DISPOSED_THEN_ALIVE_INSTANCE_REPLACEMENT = 4,
    DDS_ALIVE_OR_DISPOSED_INSTANCE_REPLACEMENT = 5,
    DDS_QOS_ENUM_32BIT_RANGE(DDS_DataWriterResourceLimitsInstanceReplacementKind)
} DDS_DataWriterResourceLimitsInstanceReplacementKind;

typedef struct DDS_DataWriterResourceLimitsQosPolicy {
    /* Write calls that wait for queue space each need a slot here, so the maximum bounds how many
       threads can block in one writer at the same time. */
    DDS_Long initial_concurrent_blocking_threads;
    DDS_Long max_concurrent_blocking_threads;
    DDS_Long max_remote_reader_filters;
    DDS_Long initial_batches;
    /* With batching, history is kept in whole batches, so this limit acts beside the sample limit,
       and whichever is reached first applies. */
    DDS_Long max_batches;
    DDS_Long cookie_max_length;
    DDS_DataWriterResourceLimitsInstanceReplacementKind instance_replacement;
    /* Lets instances without samples be replaced first, before the kind above is consulted, so
       that no data is lost where an empty instance will do. */
    DDS_Boolean replace_empty_instances;
    /* When clear, writing through a handle that is not registered fails; when set, the write
       registers the instance itself. */
    DDS_Boolean autoregister_instances;
    DDS_Long initial_virtual_writers;
    DDS_Long max_virtual_writers;
    DDS_Long max_remote_readers;
    DDS_Long max_app_ack_remote_readers;
    DDS_Long initial_active_topic_queries;
    DDS_Long max_active_topic_queries;
    /* Counts of samples the writer lends to the application for filling in place. Automatic counts
       depend on the writer's resource limits, which is why the conversion asks for them. */
    DDS_AllocationSettings_t writer_loaned_sample_allocation;
    /* Clears the surprise of old content in a lent sample by initializing it on each loan, at the
       cost of that work; otherwise the application must set the members itself. */
    DDS_Boolean initialize_writer_loaned_sample;
} DDS_DataWriterResourceLimitsQosPolicy;

extern DDS_DLLEXPORT const DDS_DataWriterResourceLimitsQosPolicy DDS_DATA_WRITER_RESOURCE_LIMITS_QOS_POLICY_DEFAULT;

DDS_DLLEXPORT void DDS_DataWriterResourceLimitsQosPolicy_get_default(DDS_DataWriterResourceLimitsQosPolicy *self);
/* The record owns no memory: nothing to release. */
DDS_DLLEXPORT void DDS_DataWriterResourceLimitsQosPolicy_finalize(DDS_DataWriterResourceLimitsQosPolicy *self);
DDS_DLLEXPORT DDS_Boolean DDS_DataWriterResourceLimitsQosPolicy_equals(
    const DDS_DataWriterResourceLimitsQosPolicy *left, const DDS_DataWriterResourceLimitsQosPolicy *right);
/* Run it before the conversion, which rejects an unknown replacement kind but still converts the
   remaining members. */
DDS_DLLEXPORT DDS_Boolean
DDS_DataWriterResourceLimitsQosPolicy_is_consistentI(const DDS_DataWriterResourceLimitsQosPolicy *self);
/* Automatic loaned-sample counts are resolved against the writer's resource
 * limits.  BAD_PARAMETER for an unknown instance-replacement kind (the other
 * members are still converted). */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataWriterResourceLimitsQosPolicy_to_presentation_qos_policy(
    const DDS_DataWriterResourceLimitsQosPolicy *self, struct PRESWriterResourceLimitsQosPolicy *dst,
    const DDS_ResourceLimitsQosPolicy *resource_limits);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataWriterResourceLimitsQosPolicy_from_presentation_qos_policy(
    DDS_DataWriterResourceLimitsQosPolicy *self, const struct PRESWriterResourceLimitsQosPolicy *src);
/* cookie_max_length is written (inside a comment) only when print_private
 * is set or it is not unlimited. */
DDS_DLLEXPORT void DDS_DataWriterResourceLimitsQosPolicy_save(const DDS_DataWriterResourceLimitsQosPolicy *self,
                                                              const DDS_DataWriterResourceLimitsQosPolicy *base,
                                                              DDS_Boolean print_private,
                                                              struct ZUVXMLSaveContext *context);

/* ---- Publish mode ------------------------------------------------------------ */

typedef enum DDS_PublishModeQosPolicyKind {
    /* Synchronous writes send in the calling thread. Asynchronous ones hand the sample to a
       publishing thread, where the flow controller shapes the traffic. */
    DDS_SYNCHRONOUS_PUBLISH_MODE_QOS = 0,
    DDS_ASYNCHRONOUS_PUBLISH_MODE_QOS = 1,
    DDS_QOS_ENUM_32BIT_RANGE(DDS_PublishModeQosPolicyKind)
} DDS_PublishModeQosPolicyKind;

/* Zero and -1 are reserved, so an explicit priority must be a positive number. AUTOMATIC takes the
   priority from the samples waiting to be sent. */
#define DDS_PUBLICATION_PRIORITY_UNDEFINED 0
#define DDS_PUBLICATION_PRIORITY_AUTOMATIC (-1)

/* The built-in flow controllers' names; a policy may point at them, and
 * they are never freed. */
extern DDS_DLLEXPORT const char *const DDS_DEFAULT_FLOW_CONTROLLER_NAME;
/* The constants are pointers, so a policy can refer to one without copying it. The release code
   has to recognize them, because they are not heap memory. */
extern DDS_DLLEXPORT const char *const DDS_FIXED_RATE_FLOW_CONTROLLER_NAME;
extern DDS_DLLEXPORT const char *const DDS_ON_DEMAND_FLOW_CONTROLLER_NAME;

typedef struct DDS_PublishModeQosPolicy {
    DDS_PublishModeQosPolicyKind kind;
    /* May be freed only when it is not one of the built-in names, so replace it through the
       functions here instead of calling free or assigning over it, which would leak an owned name. */
    char *flow_controller_name; /* owned, or one of the built-in names */
    DDS_Long priority;
} DDS_PublishModeQosPolicy;

DDS_DLLEXPORT void DDS_PublishModeQosPolicy_initialize(DDS_PublishModeQosPolicy *self);
DDS_DLLEXPORT void DDS_PublishModeQosPolicy_finalize(DDS_PublishModeQosPolicy *self);
/* Releases just the name, for use before another is assigned; the built-in names are left alone. */
DDS_DLLEXPORT void DDS_PublishModeQosPolicy_free_name(DDS_PublishModeQosPolicy *self);
DDS_DLLEXPORT void DDS_PublishModeQosPolicy_get_default(DDS_PublishModeQosPolicy *self);
/* The copy needs a name of its own when the source's is owned, or finalizing both records would
   free one string twice. That step can fail, so check the returned pointer. */
DDS_DLLEXPORT DDS_PublishModeQosPolicy *DDS_PublishModeQosPolicy_copy(DDS_PublishModeQosPolicy *self,
                                                                      const DDS_PublishModeQosPolicy *src);
/* Compare flow controllers by the text of their names through this function; two policies can hold
   equal names at different addresses. */
DDS_DLLEXPORT DDS_Boolean DDS_PublishModeQosPolicy_equals(const DDS_PublishModeQosPolicy *left,
                                                          const DDS_PublishModeQosPolicy *right);
/* The flow controller is looked up in the core participant when one is
 * given, otherwise among the built-in names and the properties' names. */
DDS_DLLEXPORT DDS_Boolean DDS_PublishModeQosPolicy_is_consistentI(const DDS_PublishModeQosPolicy *self,
                                                                  struct PRESParticipant *participant,
                                                                  struct REDAWorker *worker,
                                                                  const struct DDS_PropertyQosPolicy *property);
/* DDS_RETCODE_PRECONDITION_NOT_MET when the flow controller does not exist
 * in the participant (the core record then has none). */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_PublishModeQosPolicy_to_presentation_qos_policy(const DDS_PublishModeQosPolicy *self,
                                                                                   struct PRESPublishModeQosPolicy *dst,
                                                                                   struct PRESParticipant *participant,
                                                                                   struct REDAWorker *worker);
/* The core refers to a flow controller object while the policy stores a name, so the name has to
   be fetched back, and the worker is needed for that access. self must be initialized, since its
   old name is replaced. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_PublishModeQosPolicy_from_presentation_qos_policy(
    DDS_PublishModeQosPolicy *self, const struct PRESPublishModeQosPolicy *src, struct REDAWorker *worker);
/* Takes the element name and the commented flag, unlike the saves of the policies above, so the
   same record can be written under a different element or inside an XML comment. */
DDS_DLLEXPORT void DDS_PublishModeQosPolicy_save(const char *name, const DDS_PublishModeQosPolicy *self,
                                                 const DDS_PublishModeQosPolicy *base, DDS_Boolean commented,
                                                 struct ZUVXMLSaveContext *context);

DDS_C_END_DECLS

#endif
