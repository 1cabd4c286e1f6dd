/* QoS policy records without sequences: identifiers and print format,
 * allocation settings, reliability, liveliness and timing, history,
 * resource limits and data lifecycles, durability, ownership, presentation,
 * destination order, entity factory, transport priority, entity name and
 * service.  Every record has one constant default; the operations follow
 * one shape: initialize/get_default, copy, equals, is_consistentI,
 * to/from_presentation_qos_policy (the core's record), save. */
#ifndef DDS_C_QOS_POLICY_H
#define DDS_C_QOS_POLICY_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_infrastructure.h"
#include "dds_c/dds_c_sequence.h"

/* Declares plain C value records for single quality-of-service policies and the functions that
   default, compare, check, convert and print them, so that an entity QoS such as DDS_PublisherQos
   can be built by embedding them. A record typically starts from its default, is changed by the
   application, passes its consistency check and is then converted into the core's own record, with
   the reverse conversion used when a QoS is read back. The save functions write a record through
   one shared XML context and take a base record to compare against. Records without pointers can
   be copied by assignment, while those holding strings need initialize before use, copy for
   duplication and finalize at the end. Not every record declares the whole set of operations, so
   look at its own group before relying on one. */
DDS_C_BEGIN_DECLS

struct ZUVXMLSaveContext;
/* These tags are declared at file scope because C gives a struct tag that first appears inside a
   parameter list the scope of that prototype alone. Without these lines a caller's pointer would
   have a different, incompatible type. The types stay incomplete here, so a user of this header
   can pass pointers to them but needs the core's headers to reach a member. */
struct ZUVNtpTime;
struct REDAFastBufferPoolGrowthProperty;
/* From here on, the core's counterparts of the policies below. Keeping them incomplete means that
   their layout can change without this header changing; code that allocates one must include its
   real definition. The service policy has no entry because its core form is a plain int32_t. */
struct PRESReliabilityQosPolicy;
struct PRESLivelinessQosPolicy;
struct PRESHistoryQosPolicy;
struct PRESResourceLimitsQosPolicy;
struct PRESWriterDataLifecycleQosPolicy;
struct PRESReaderDataLifecycleQosPolicy;
struct PRESPersistentStorageSettings;
struct PRESDurabilityQosPolicy;
struct PRESDurabilityServiceQosPolicy;
struct PRESOwnershipQosPolicy;
struct PRESPresentationQosPolicy;
struct PRESDestinationOrderQosPolicy;
struct PRESEntityNameQosPolicy;

/* The system chooses the value. */
#define DDS_AUTO_COUNT (-2)

/* Makes an enumeration hold any 32-bit value: policy enumerations are
 * stored as 32-bit integers and may carry values outside their list,
 * which the operations then refuse. */
#define DDS_QOS_ENUM_32BIT_RANGE(NAME) NAME##_ENUM_MIN_ = (-0x7fffffff - 1), NAME##_ENUM_MAX_ = 0x7fffffff

/* ---- Policy identifiers ------------------------------------------------ */

typedef enum DDS_QosPolicyId_t {
    /* Zero is reserved for no policy, so a zeroed identifier is not mistaken for a real one. The
       lookups below report failure differently: the index and core-number functions return -1,
       which is not this enumerator. */
    DDS_INVALID_QOS_POLICY_ID = 0,
    /* Identifiers 1 to 25 are consecutive, and a second block starts at 1000. Adding an identifier
       means adding a name constant and raising DDS_QOS_POLICY_COUNT as well, since the three lists
       match one to one: 25 here and 39 in the second block make 64. */
    DDS_USERDATA_QOS_POLICY_ID = 1,
    DDS_DURABILITY_QOS_POLICY_ID = 2,
    DDS_PRESENTATION_QOS_POLICY_ID = 3,
    DDS_DEADLINE_QOS_POLICY_ID = 4,
    DDS_LATENCYBUDGET_QOS_POLICY_ID = 5,
    DDS_OWNERSHIP_QOS_POLICY_ID = 6,
    DDS_OWNERSHIPSTRENGTH_QOS_POLICY_ID = 7,
    DDS_LIVELINESS_QOS_POLICY_ID = 8,
    DDS_TIMEBASEDFILTER_QOS_POLICY_ID = 9,
    DDS_PARTITION_QOS_POLICY_ID = 10,
    DDS_RELIABILITY_QOS_POLICY_ID = 11,
    DDS_DESTINATIONORDER_QOS_POLICY_ID = 12,
    DDS_HISTORY_QOS_POLICY_ID = 13,
    DDS_RESOURCELIMITS_QOS_POLICY_ID = 14,
    DDS_ENTITYFACTORY_QOS_POLICY_ID = 15,
    DDS_WRITERDATALIFECYCLE_QOS_POLICY_ID = 16,
    DDS_READERDATALIFECYCLE_QOS_POLICY_ID = 17,
    DDS_TOPICDATA_QOS_POLICY_ID = 18,
    DDS_GROUPDATA_QOS_POLICY_ID = 19,
    DDS_TRANSPORTPRIORITY_QOS_POLICY_ID = 20,
    DDS_LIFESPAN_QOS_POLICY_ID = 21,
    DDS_DURABILITYSERVICE_QOS_POLICY_ID = 22,
    DDS_DATA_REPRESENTATION_QOS_POLICY_ID = 23,
    DDS_TYPE_CONSISTENCY_ENFORCEMENT_QOS_POLICY_ID = 24,
    DDS_DATATAG_QOS_POLICY_ID = 25,
    /* This block has holes: 1002 and 1024 have no enumerator. Subtracting 1000 therefore gives no
       gapless position, and an array with one slot per policy should be addressed through
       DDS_QosPolicyId_to_index. */
    DDS_WIREPROTOCOL_QOS_POLICY_ID = 1000,
    DDS_DISCOVERY_QOS_POLICY_ID = 1001,
    DDS_DATAREADERRESOURCELIMITS_QOS_POLICY_ID = 1003,
    DDS_DATAWRITERRESOURCELIMITS_QOS_POLICY_ID = 1004,
    DDS_DATAREADERPROTOCOL_QOS_POLICY_ID = 1005,
    DDS_DATAWRITERPROTOCOL_QOS_POLICY_ID = 1006,
    DDS_DOMAINPARTICIPANTRESOURCELIMITS_QOS_POLICY_ID = 1007,
    DDS_EVENT_QOS_POLICY_ID = 1008,
    DDS_DATABASE_QOS_POLICY_ID = 1009,
    DDS_RECEIVERPOOL_QOS_POLICY_ID = 1010,
    DDS_DISCOVERYCONFIG_QOS_POLICY_ID = 1011,
    DDS_EXCLUSIVEAREA_QOS_POLICY_ID = 1012,
    DDS_USEROBJECT_QOS_POLICY_ID = 1013,
    DDS_SYSTEMRESOURCELIMITS_QOS_POLICY_ID = 1014,
    DDS_TRANSPORTSELECTION_QOS_POLICY_ID = 1015,
    DDS_TRANSPORTUNICAST_QOS_POLICY_ID = 1016,
    DDS_TRANSPORTMULTICAST_QOS_POLICY_ID = 1017,
    DDS_TRANSPORTBUILTIN_QOS_POLICY_ID = 1018,
    DDS_TYPESUPPORT_QOS_POLICY_ID = 1019,
    DDS_PROPERTY_QOS_POLICY_ID = 1020,
    DDS_PUBLISHMODE_QOS_POLICY_ID = 1021,
    DDS_ASYNCHRONOUSPUBLISHER_QOS_POLICY_ID = 1022,
    DDS_ENTITYNAME_QOS_POLICY_ID = 1023,
    DDS_SERVICE_QOS_POLICY_ID = 1025,
    DDS_BATCH_QOS_POLICY_ID = 1026,
    DDS_PROFILE_QOS_POLICY_ID = 1027,
    DDS_LOCATORFILTER_QOS_POLICY_ID = 1028,
    DDS_MULTICHANNEL_QOS_POLICY_ID = 1029,
    DDS_TRANSPORTENCAPSULATION_QOS_POLICY_ID = 1030,
    DDS_PUBLISHERPROTOCOL_QOS_POLICY_ID = 1031,
    DDS_SUBSCRIBERPROTOCOL_QOS_POLICY_ID = 1032,
    DDS_TOPICPROTOCOL_QOS_POLICY_ID = 1033,
    DDS_DOMAINPARTICIPANTPROTOCOL_QOS_POLICY_ID = 1034,
    DDS_AVAILABILITY_QOS_POLICY_ID = 1035,
    DDS_TRANSPORTMULTICASTMAPPING_QOS_POLICY_ID = 1036,
    DDS_LOGGING_QOS_POLICY_ID = 1037,
    DDS_TOPICQUERYDISPATCH_QOS_POLICY_ID = 1038,
    DDS_DATAWRITERTRANSFERMODE_QOS_POLICY_ID = 1039,
    DDS_MONITORING_QOS_POLICY_ID = 1040,
    /* Adds two enumerators that span the whole signed 32-bit range, so an unlisted number such as
       1002 can still be held and then rejected. They are bounds and not policies: a switch over
       the identifier needs a default branch, and code that counts policies must leave them out. */
    DDS_QOS_ENUM_32BIT_RANGE(DDS_QosPolicyId_t)
} DDS_QosPolicyId_t;

/* Number of identifiers, i.e. of dense indexes. */
#define DDS_QOS_POLICY_COUNT 64

/* One name for each valid identifier, in the order of the enumeration; DDS_INVALID_QOS_POLICY_ID
   has none. Both the characters and the pointer are const. In C the value of such an extern object
   is not a constant expression, so a static table cannot be initialized with these names, although
   it can hold their addresses. */
DDS_DLLEXPORT extern const char *const DDS_USERDATA_QOS_POLICY_NAME;
DDS_DLLEXPORT extern const char *const DDS_DURABILITY_QOS_POLICY_NAME;
DDS_DLLEXPORT extern const char *const DDS_PRESENTATION_QOS_POLICY_NAME;
DDS_DLLEXPORT extern const char *const DDS_DEADLINE_QOS_POLICY_NAME;
DDS_DLLEXPORT extern const char *const DDS_LATENCYBUDGET_QOS_POLICY_NAME;
DDS_DLLEXPORT extern const char *const DDS_OWNERSHIP_QOS_POLICY_NAME;
DDS_DLLEXPORT extern const char *const DDS_OWNERSHIPSTRENGTH_QOS_POLICY_NAME;
DDS_DLLEXPORT extern const char *const DDS_LIVELINESS_QOS_POLICY_NAME;
DDS_DLLEXPORT extern const char *const DDS_TIMEBASEDFILTER_QOS_POLICY_NAME;
DDS_DLLEXPORT extern const char *const DDS_PARTITION_QOS_POLICY_NAME;
DDS_DLLEXPORT extern const char *const DDS_RELIABILITY_QOS_POLICY_NAME;
DDS_DLLEXPORT extern const char *const DDS_DESTINATIONORDER_QOS_POLICY_NAME;
DDS_DLLEXPORT extern const char *const DDS_HISTORY_QOS_POLICY_NAME;
DDS_DLLEXPORT extern const char *const DDS_RESOURCELIMITS_QOS_POLICY_NAME;
DDS_DLLEXPORT extern const char *const DDS_ENTITYFACTORY_QOS_POLICY_NAME;
DDS_DLLEXPORT extern const char *const DDS_WRITERDATALIFECYCLE_QOS_POLICY_NAME;
DDS_DLLEXPORT extern const char *const DDS_READERDATALIFECYCLE_QOS_POLICY_NAME;
DDS_DLLEXPORT extern const char *const DDS_TOPICDATA_QOS_POLICY_NAME;
DDS_DLLEXPORT extern const char *const DDS_GROUPDATA_QOS_POLICY_NAME;
DDS_DLLEXPORT extern const char *const DDS_TRANSPORTPRIORITY_QOS_POLICY_NAME;
DDS_DLLEXPORT extern const char *const DDS_LIFESPAN_QOS_POLICY_NAME;
DDS_DLLEXPORT extern const char *const DDS_DURABILITYSERVICE_QOS_POLICY_NAME;
DDS_DLLEXPORT extern const char *const DDS_DATA_REPRESENTATION_QOS_POLICY_NAME;
DDS_DLLEXPORT extern const char *const DDS_TYPE_CONSISTENCY_ENFORCEMENT_QOS_POLICY_NAME;
DDS_DLLEXPORT extern const char *const DDS_DATATAG_QOS_POLICY_NAME;
DDS_DLLEXPORT extern const char *const DDS_WIREPROTOCOL_QOS_POLICY_NAME;
DDS_DLLEXPORT extern const char *const DDS_DISCOVERY_QOS_POLICY_NAME;
DDS_DLLEXPORT extern const char *const DDS_DATAREADERRESOURCELIMITS_QOS_POLICY_NAME;
DDS_DLLEXPORT extern const char *const DDS_DATAWRITERRESOURCELIMITS_QOS_POLICY_NAME;
DDS_DLLEXPORT extern const char *const DDS_DATAREADERPROTOCOL_QOS_POLICY_NAME;
DDS_DLLEXPORT extern const char *const DDS_DATAWRITERPROTOCOL_QOS_POLICY_NAME;
DDS_DLLEXPORT extern const char *const DDS_DOMAINPARTICIPANTRESOURCELIMITS_QOS_POLICY_NAME;
DDS_DLLEXPORT extern const char *const DDS_EVENT_QOS_POLICY_NAME;
DDS_DLLEXPORT extern const char *const DDS_DATABASE_QOS_POLICY_NAME;
DDS_DLLEXPORT extern const char *const DDS_RECEIVERPOOL_QOS_POLICY_NAME;
DDS_DLLEXPORT extern const char *const DDS_DISCOVERYCONFIG_QOS_POLICY_NAME;
DDS_DLLEXPORT extern const char *const DDS_EXCLUSIVEAREA_QOS_POLICY_NAME;
DDS_DLLEXPORT extern const char *const DDS_USEROBJECT_QOS_POLICY_NAME;
DDS_DLLEXPORT extern const char *const DDS_SYSTEMRESOURCELIMITS_QOS_POLICY_NAME;
DDS_DLLEXPORT extern const char *const DDS_TRANSPORTSELECTION_QOS_POLICY_NAME;
DDS_DLLEXPORT extern const char *const DDS_TRANSPORTUNICAST_QOS_POLICY_NAME;
DDS_DLLEXPORT extern const char *const DDS_TRANSPORTMULTICAST_QOS_POLICY_NAME;
DDS_DLLEXPORT extern const char *const DDS_TRANSPORTBUILTIN_QOS_POLICY_NAME;
DDS_DLLEXPORT extern const char *const DDS_TYPESUPPORT_QOS_POLICY_NAME;
DDS_DLLEXPORT extern const char *const DDS_PROPERTY_QOS_POLICY_NAME;
DDS_DLLEXPORT extern const char *const DDS_PUBLISHMODE_QOS_POLICY_NAME;
DDS_DLLEXPORT extern const char *const DDS_ASYNCHRONOUSPUBLISHER_QOS_POLICY_NAME;
DDS_DLLEXPORT extern const char *const DDS_ENTITYNAME_QOS_POLICY_NAME;
DDS_DLLEXPORT extern const char *const DDS_SERVICE_QOS_POLICY_NAME;
DDS_DLLEXPORT extern const char *const DDS_BATCH_QOS_POLICY_NAME;
DDS_DLLEXPORT extern const char *const DDS_PROFILE_QOS_POLICY_NAME;
DDS_DLLEXPORT extern const char *const DDS_LOCATORFILTER_QOS_POLICY_NAME;
DDS_DLLEXPORT extern const char *const DDS_MULTICHANNEL_QOS_POLICY_NAME;
DDS_DLLEXPORT extern const char *const DDS_TRANSPORTENCAPSULATION_QOS_POLICY_NAME;
DDS_DLLEXPORT extern const char *const DDS_PUBLISHERPROTOCOL_QOS_POLICY_NAME;
DDS_DLLEXPORT extern const char *const DDS_SUBSCRIBERPROTOCOL_QOS_POLICY_NAME;
DDS_DLLEXPORT extern const char *const DDS_TOPICPROTOCOL_QOS_POLICY_NAME;
DDS_DLLEXPORT extern const char *const DDS_DOMAINPARTICIPANTPROTOCOL_QOS_POLICY_NAME;
DDS_DLLEXPORT extern const char *const DDS_AVAILABILITY_QOS_POLICY_NAME;
DDS_DLLEXPORT extern const char *const DDS_TRANSPORTMULTICASTMAPPING_QOS_POLICY_NAME;
DDS_DLLEXPORT extern const char *const DDS_LOGGING_QOS_POLICY_NAME;
DDS_DLLEXPORT extern const char *const DDS_TOPICQUERYDISPATCH_QOS_POLICY_NAME;
DDS_DLLEXPORT extern const char *const DDS_DATAWRITERTRANSFERMODE_QOS_POLICY_NAME;
DDS_DLLEXPORT extern const char *const DDS_MONITORING_QOS_POLICY_NAME;

/* The policy's name ("Unknown" for any other value). */
DDS_DLLEXPORT const char *DDS_QosPolicyId_to_string(DDS_QosPolicyId_t id);
/* Dense index 0..63, or -1. */
DDS_DLLEXPORT DDS_Long DDS_QosPolicyId_to_index(DDS_QosPolicyId_t id);
/* The core's policy number, or -1 (logged). */
DDS_DLLEXPORT DDS_Long DDS_QosPolicyId_to_presentation_idI(DDS_QosPolicyId_t id);
/* The identifier of a core policy number, or -1 (logged). */
DDS_DLLEXPORT DDS_Long DDS_QosPolicyId_from_presentation_idI(DDS_Long presentationId);

/* Per-policy counter of the incompatible-QoS statuses. */
typedef struct DDS_QosPolicyCount {
    /* Held in this API's numbering. The core numbers policies on its own, so a value from a core
       entry has to pass through DDS_QosPolicyId_from_presentation_idI before it belongs here. */
    DDS_QosPolicyId_t policy_id;
    DDS_Long count;
} DDS_QosPolicyCount;

/* The element type is complete at this point, which lets the sequence hold elements by value. An
   element owns no memory, so copying or dropping one needs no cleanup of its own. */
DDS_SEQUENCE_DECLARE(DDS_QosPolicyCountSeq, DDS_QosPolicyCount);
DDS_SEQUENCE_DECLARE_EQUALS(DDS_QosPolicyCountSeq);

/* Fills seq from the first n core entries (entries with a count of 0 or
 * less leave no element). */
struct DDS_QosPolicyCountPresentationEntry;
/* Because entries without a positive count are skipped, the resulting length may be below n and
   positions do not correspond. With n = 3 and counts 2, 0 and 5, the sequence ends with two
   elements, and the second one comes from the third entry. Find a policy by its policy_id, not by
   its position. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_QosPolicyCountSeq_from_presentation_sequence(
    DDS_QosPolicyCountSeq *seq, const struct DDS_QosPolicyCountPresentationEntry *entries, DDS_Long n);
/* Writes each element into the entry its policy owns. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_QosPolicyCountSeq_to_presentation_sequence(
    const DDS_QosPolicyCountSeq *seq, struct DDS_QosPolicyCountPresentationEntry *entries, DDS_Long n);

/* The core's counter entry; the statuses pass arrays of
 * DDS_QOS_POLICY_COUNT_PRESENTATION_ENTRIES entries. */
struct DDS_QosPolicyCountPresentationEntry {
    /* A plain integer in the core's numbering, unlike the policy_id of DDS_QosPolicyCount.
       Assigning one to the other compiles but skips the translation. */
    int32_t policyId;
    int32_t count;
};
/* Far smaller than DDS_QOS_POLICY_COUNT: valid subscripts of such an array are 0 to 8, whereas
   DDS_QosPolicyId_to_index yields up to 63. The dense index must therefore not be used to address
   these entries. */
#define DDS_QOS_POLICY_COUNT_PRESENTATION_ENTRIES 9

/* Print format of the entity QoS print operations. */
typedef struct DDS_QosPrintFormat {
    /* Chooses between a whole XML document and a bare element that the caller places inside a
       document of its own. */
    DDS_Boolean is_standalone;
    /* Matches the printPrivate argument of DDS_ReliabilityQosPolicy_save, the one save function in
       this header that takes such a flag; the others receive no private setting as an argument. */
    DDS_Boolean print_private;
    DDS_Long indent;
} DDS_QosPrintFormat;

/* The values are positional, so their order has to follow the members: not standalone, nothing
   private, indentation 0. As a brace list it fits a declaration and not a later assignment.
   Changing the order or the number of members means changing this line too. */
#define DDS_QosPrintFormat_INITIALIZER \
    { DDS_BOOLEAN_FALSE, DDS_BOOLEAN_FALSE, 0 }

/* Prepares a save context to print into buffer (null: count only). */
DDS_DLLEXPORT DDS_Boolean DDS_QosPolicy_setupZuvXmlSaveContext(struct ZUVXMLSaveContext *context, char *buffer,
                                                               DDS_UnsignedLong capacity,
                                                               const DDS_QosPrintFormat *format);

/* ---- Allocation, instance-replacement and user-object settings --------- */

typedef struct DDS_AllocationSettings_t {
    /* The counts are signed so that they can carry negative markers such as DDS_AUTO_COUNT (-2)
       beside real quantities. Code that does arithmetic on them has to separate the markers first:
       -2 multiplied by 8 would turn into -16, which is no marker at all. */
    DDS_Long initial_count;
    DDS_Long max_count;
    DDS_Long incremental_count;
} DDS_AllocationSettings_t;
/* Both names denote the same type and can be mixed freely. The declarations in this header use the
   form without the suffix. */
typedef DDS_AllocationSettings_t DDS_AllocationSettings;

/* The destination comes first, as in the other copy functions here. The record is three integers,
   so no ownership moves and the source may go away afterwards. */
DDS_DLLEXPORT DDS_AllocationSettings *DDS_AllocationSettings_copy(DDS_AllocationSettings *self,
                                                                  const DDS_AllocationSettings *src);
DDS_DLLEXPORT DDS_Boolean DDS_AllocationSettings_equalsI(const DDS_AllocationSettings *left,
                                                         const DDS_AllocationSettings *right);
/* Takes nothing but the record, so it can judge only how the three counts fit together. Ranges
   that depend on where the settings are used belong to
   DDS_AllocationSettings_is_consistent_with_limit. */
DDS_DLLEXPORT DDS_Boolean DDS_AllocationSettings_is_consistentI(const DDS_AllocationSettings *self);
/* The caller supplies the permitted range of the initial count and then that of the maximum, each
   as lowest followed by highest. All four bounds have the same type, so exchanged arguments
   compile without a diagnostic and give a wrong verdict. */
DDS_DLLEXPORT DDS_Boolean DDS_AllocationSettings_is_consistent_with_limit(const DDS_AllocationSettings *self,
                                                                          DDS_Long lowestInitial,
                                                                          DDS_Long highestInitial,
                                                                          DDS_Long lowestMaximum,
                                                                          DDS_Long highestMaximum);
/* The inputs are const and the sum goes to a separate record. There is no return value, so a
   caller who needs to know whether the sum is still usable has to check the result afterwards. */
DDS_DLLEXPORT void DDS_AllocationSettings_add(DDS_AllocationSettings *result, const DDS_AllocationSettings *left,
                                              const DDS_AllocationSettings *right);
/* The core's pool property may count in a different unit, which is why a multiplier is passed
   along. DDS_AllocationSettings_from_reda_growth_property takes a divisor in its place, so reading
   back what was written needs the same number on both sides. */
DDS_DLLEXPORT void DDS_AllocationSettings_to_reda_growth_property(const DDS_AllocationSettings *self,
                                                                  struct REDAFastBufferPoolGrowthProperty *growth,
                                                                  DDS_Long multiplier);
DDS_DLLEXPORT void DDS_AllocationSettings_from_reda_growth_property(
    DDS_AllocationSettings *self, const struct REDAFastBufferPoolGrowthProperty *growth, DDS_Long divisor);
/* The element name is an argument because these settings occur in several places under different
   names, for instance twice in DDS_PersistentStorageSettings. Functions for policies with a single
   place in a QoS take no name. */
DDS_DLLEXPORT void DDS_AllocationSettings_save(const char *name, const DDS_AllocationSettings *self,
                                               const DDS_AllocationSettings *base, struct ZUVXMLSaveContext *context);

/* The listed values 0 to 3 double as subscripts of the two name tables below. Inserting or
   renumbering a kind therefore requires the same change in both tables and in their declared size. */
typedef enum DDS_DataReaderInstanceRemovalKind {
    DDS_NO_INSTANCE_REMOVAL = 0,
    DDS_EMPTY_INSTANCE_REMOVAL = 1,
    DDS_FULLY_PROCESSED_INSTANCE_REMOVAL = 2,
    DDS_ANY_INSTANCE_REMOVAL = 3,
    DDS_QOS_ENUM_32BIT_RANGE(DDS_DataReaderInstanceRemovalKind)
} DDS_DataReaderInstanceRemovalKind;

/* Four entries, one for each listed kind. The enumeration can hold any 32-bit value, so a kind
   must be checked against 0 to 3 before it is used as a subscript; 4 or -1 would read outside the
   array. */
DDS_DLLEXPORT extern const char *const DDS_DATAREADER_INSTANCE_REMOVAL_KIND_NAME[4];
/* A second spelling of the same four kinds, with the same subscripts, so one kind can be looked up
   in either table. */
DDS_DLLEXPORT extern const char *const DDS_DATAREADER_INSTANCE_REMOVAL_KIND_NAME_OLD_REPRESENTATION[4];

typedef struct DDS_DataReaderResourceLimitsInstanceReplacementSettings {
    /* Each member governs instances in one state, so the three can differ: removal may be refused
       for live instances with DDS_NO_INSTANCE_REMOVAL and still be allowed for disposed ones. A
       zeroed record refuses removal in all three states. */
    DDS_DataReaderInstanceRemovalKind alive_instance_removal;
    DDS_DataReaderInstanceRemovalKind disposed_instance_removal;
    DDS_DataReaderInstanceRemovalKind no_writers_instance_removal;
} DDS_DataReaderResourceLimitsInstanceReplacementSettings;

/* Needed although the members are enumerations, because each of them can hold a number outside 0
   to 3. */
DDS_DLLEXPORT DDS_Boolean DDS_DataReaderResourceLimitsInstanceReplacementSettings_is_consistent(
    const DDS_DataReaderResourceLimitsInstanceReplacementSettings *self);
DDS_DLLEXPORT DDS_Boolean DDS_DataReaderResourceLimitsInstanceReplacementSettings_equals(
    const DDS_DataReaderResourceLimitsInstanceReplacementSettings *left,
    const DDS_DataReaderResourceLimitsInstanceReplacementSettings *right);
/* Does the job that the _fromStr functions do for other enumerations, with the same argument order
   and a Boolean result. Test the result before using *out, since unknown text leaves no kind to
   report. */
DDS_DLLEXPORT DDS_Boolean DDS_DataReaderInstanceRemovalKind_parse(DDS_DataReaderInstanceRemovalKind *out,
                                                                  const char *text);
DDS_DLLEXPORT void DDS_DataReaderResourceLimitsInstanceReplacementSettings_save(
    const DDS_DataReaderResourceLimitsInstanceReplacementSettings *self,
    const DDS_DataReaderResourceLimitsInstanceReplacementSettings *base, struct ZUVXMLSaveContext *context);

typedef struct DDS_UserObjectSettings_t {
    /* Size and alignment describe one block and have to be judged together, which is why the
       consistency check receives the whole record. Both are signed, so a negative number can get
       in and must not reach an allocation as a size_t, where it would become huge. */
    DDS_Long size;
    DDS_Long alignment;
} DDS_UserObjectSettings_t;
typedef DDS_UserObjectSettings_t DDS_UserObjectSettings;

/* The default is reachable through this function; no constant for it is exported here. */
DDS_DLLEXPORT void DDS_UserObjectSettings_get_defaultI(DDS_UserObjectSettings *self);
DDS_DLLEXPORT DDS_Boolean DDS_UserObjectSettings_is_consistentI(const DDS_UserObjectSettings *self);
DDS_DLLEXPORT DDS_Boolean DDS_UserObjectSettings_equals(const DDS_UserObjectSettings *left,
                                                        const DDS_UserObjectSettings *right);
DDS_DLLEXPORT void DDS_UserObjectSettings_save(const char *name, const DDS_UserObjectSettings *self,
                                               const DDS_UserObjectSettings *base, struct ZUVXMLSaveContext *context);

/* ---- Reliability ------------------------------------------------------- */

typedef enum DDS_ReliabilityQosPolicyKind {
    /* The order follows the DDS standard, in which a writer's offered kind must be at least the
       kind a reader requests: a reliable writer (1) serves a best-effort reader (0), but not the
       reverse. Renumbering would break comparisons that rely on this. */
    DDS_BEST_EFFORT_RELIABILITY_QOS = 0,
    DDS_RELIABLE_RELIABILITY_QOS = 1,
    DDS_QOS_ENUM_32BIT_RANGE(DDS_ReliabilityQosPolicyKind)
} DDS_ReliabilityQosPolicyKind;

typedef enum DDS_ReliabilityQosPolicyAcknowledgmentModeKind {
    /* Value 0 leaves acknowledgment to the protocol, so a zeroed record asks nothing of the
       application. The three other kinds tie it to the application and matter only for reliable
       communication. */
    DDS_PROTOCOL_ACKNOWLEDGMENT_MODE = 0,
    DDS_APPLICATION_AUTO_ACKNOWLEDGMENT_MODE = 1,
    DDS_APPLICATION_ORDERED_ACKNOWLEDGMENT_MODE = 2,
    DDS_APPLICATION_EXPLICIT_ACKNOWLEDGMENT_MODE = 3,
    DDS_QOS_ENUM_32BIT_RANGE(DDS_ReliabilityQosPolicyAcknowledgmentModeKind)
} DDS_ReliabilityQosPolicyAcknowledgmentModeKind;

typedef enum DDS_InstanceStateConsistencyKind {
    /* Zero means no recovery, so it must be asked for. Recovery also touches another policy: the
       destination-order check takes an instanceStateRecovery argument, so a change here can alter
       the verdict there. */
    DDS_NO_RECOVER_INSTANCE_STATE_CONSISTENCY = 0,
    DDS_RECOVER_INSTANCE_STATE_CONSISTENCY = 1,
    DDS_QOS_ENUM_32BIT_RANGE(DDS_InstanceStateConsistencyKind)
} DDS_InstanceStateConsistencyKind;

typedef struct DDS_ReliabilityQosPolicy {
    DDS_ReliabilityQosPolicyKind kind;
    /* By the DDS standard this bounds how long a write may block when a reliable writer has no
       room for the sample. It is a limit on waiting, not a delay added to each write. */
    struct DDS_Duration_t max_blocking_time;
    DDS_ReliabilityQosPolicyAcknowledgmentModeKind acknowledgment_kind;
    DDS_InstanceStateConsistencyKind instance_state_consistency_kind;
} DDS_ReliabilityQosPolicy;

/* One of six default constants exported by this header, next to those of liveliness, history,
   resource limits, reader data lifecycle and durability service. Being const, it can be shared by
   threads and serve directly as the base of a save; copy it into a record of your own before
   changing anything. */
DDS_DLLEXPORT extern const DDS_ReliabilityQosPolicy DDS_RELIABILITY_QOS_POLICY_DEFAULT;

DDS_DLLEXPORT void DDS_ReliabilityQosPolicy_get_default(DDS_ReliabilityQosPolicy *self);
DDS_DLLEXPORT DDS_Boolean DDS_ReliabilityQosPolicy_equals(const DDS_ReliabilityQosPolicy *left,
                                                          const DDS_ReliabilityQosPolicy *right);
/* The verdict depends on something the record does not contain, namely whether the service-request
   channel is enabled. The same policy may therefore pass for one participant and fail for another,
   and a result must not be carried over between them. */
DDS_DLLEXPORT DDS_Boolean DDS_ReliabilityQosPolicy_is_consistentI(const DDS_ReliabilityQosPolicy *self,
                                                                  DDS_Boolean serviceRequestChannelEnabled);
/* Converts the whole record, whereas the _kind functions below convert one enumeration each. The
   return code matters even for a record of simple values: an enumeration outside its list has no
   core equivalent, and the destination should not be used after a failure. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_ReliabilityQosPolicy_to_presentation_qos_policy(
    const DDS_ReliabilityQosPolicy *self, struct PRESReliabilityQosPolicy *dst);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_ReliabilityQosPolicy_from_presentation_qos_policy(
    DDS_ReliabilityQosPolicy *self, const struct PRESReliabilityQosPolicy *src);
/* The core's kind is an int32_t with a numbering of its own, so go through this pair of functions
   and do not cast. The forward direction takes the kind by value and writes through dst; the
   reverse one writes through its first argument. */
DDS_DLLEXPORT DDS_ReturnCode_t
DDS_ReliabilityQosPolicy_to_presentation_reliability_kind(DDS_ReliabilityQosPolicyKind kind, int32_t *dst);
DDS_DLLEXPORT DDS_ReturnCode_t
DDS_ReliabilityQosPolicy_from_presentation_reliability_kind(DDS_ReliabilityQosPolicyKind *kind, int32_t src);
/* Separate conversions for the acknowledgment mode, needed because the core value is again an
   untyped integer. The compiler cannot tell a mode from a reliability kind once both are int32_t,
   so take care to store each in its own member. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_ReliabilityQosPolicy_to_presentation_appack_mode_kind(
    DDS_ReliabilityQosPolicyAcknowledgmentModeKind kind, int32_t *dst);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_ReliabilityQosPolicy_from_presentation_appack_mode_kind(
    DDS_ReliabilityQosPolicyAcknowledgmentModeKind *kind, int32_t src);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_ReliabilityQosPolicy_to_presentation_instance_state_consistency_kind(
    DDS_InstanceStateConsistencyKind kind, int32_t *dst);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_ReliabilityQosPolicy_from_presentation_instance_state_consistency_kind(
    DDS_InstanceStateConsistencyKind *kind, int32_t src);
/* The additional printPrivate flag sits between the base and the context. It usually comes from
   the print_private member of the format, which the save function does not receive itself. */
DDS_DLLEXPORT void DDS_ReliabilityQosPolicy_save(const DDS_ReliabilityQosPolicy *self,
                                                 const DDS_ReliabilityQosPolicy *base, DDS_Boolean printPrivate,
                                                 struct ZUVXMLSaveContext *context);
/* Reports success as a Boolean, unlike the conversions above with their return codes.
   DDS_RETCODE_OK is 0 in the DDS standard, so the two results have opposite truth values and
   cannot be tested the same way. */
DDS_DLLEXPORT DDS_Boolean DDS_ReliabilityQosPolicyKind_fromStr(DDS_ReliabilityQosPolicyKind *out, const char *text);

/* ---- Liveliness -------------------------------------------------------- */

typedef enum DDS_LivelinessQosPolicyKind {
    /* The values rise with strictness, as in the DDS standard, where an offered kind must not be
       lower than the requested one. A writer asserting by topic (2) satisfies a reader that
       requests automatic liveliness (0). */
    DDS_AUTOMATIC_LIVELINESS_QOS = 0,
    DDS_MANUAL_BY_PARTICIPANT_LIVELINESS_QOS = 1,
    DDS_MANUAL_BY_TOPIC_LIVELINESS_QOS = 2,
    DDS_QOS_ENUM_32BIT_RANGE(DDS_LivelinessQosPolicyKind)
} DDS_LivelinessQosPolicyKind;

typedef struct DDS_LivelinessQosPolicy {
    DDS_LivelinessQosPolicyKind kind;
    /* The time within which liveliness must be shown again before the writer counts as no longer
       alive. By the DDS standard a reader's requested lease must not be shorter than the one the
       writer offers: 5 seconds offered suits 10 requested, but not 3. */
    struct DDS_Duration_t lease_duration;
    /* How often the writing side asserts itself within one lease. It says nothing useful in a
       reader's QoS, and the consistency check skips it there through checkAssertions. */
    DDS_Long assertions_per_lease_duration;
} DDS_LivelinessQosPolicy;

DDS_DLLEXPORT extern const DDS_LivelinessQosPolicy DDS_LIVELINESS_QOS_POLICY_DEFAULT;

DDS_DLLEXPORT void DDS_LivelinessQosPolicy_get_default(DDS_LivelinessQosPolicy *self);
DDS_DLLEXPORT DDS_Boolean DDS_LivelinessQosPolicy_equals(const DDS_LivelinessQosPolicy *left,
                                                         const DDS_LivelinessQosPolicy *right);
/* checkAssertions: TRUE for writer and topic QoS, FALSE for reader QoS. */
DDS_DLLEXPORT DDS_Boolean DDS_LivelinessQosPolicy_is_consistentI(const DDS_LivelinessQosPolicy *self,
                                                                 DDS_Boolean checkAssertions);
/* The destination is the last argument here, but in the from_ counterpart it is the first: self is
   always the record of this API, and the function name tells the direction. The const qualifier
   marks the side that is read. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_LivelinessQosPolicy_to_presentation_qos_policy(const DDS_LivelinessQosPolicy *self,
                                                                                  struct PRESLivelinessQosPolicy *dst);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_LivelinessQosPolicy_from_presentation_qos_policy(
    DDS_LivelinessQosPolicy *self, const struct PRESLivelinessQosPolicy *src);
DDS_DLLEXPORT void DDS_LivelinessQosPolicy_save(const DDS_LivelinessQosPolicy *self,
                                                const DDS_LivelinessQosPolicy *base, struct ZUVXMLSaveContext *context);
DDS_DLLEXPORT DDS_Boolean DDS_LivelinessQosPolicyKind_fromStr(DDS_LivelinessQosPolicyKind *out, const char *text);

/* ---- Single-duration policies ------------------------------------------ */

typedef struct DDS_DeadlineQosPolicy {
    /* By the DDS standard the longest expected gap between updates of one instance. It has to be
       at least the minimum separation of the reader's time-based filter: a 1-second deadline with
       a 2-second separation cannot be met. */
    struct DDS_Duration_t period;
} DDS_DeadlineQosPolicy;

typedef struct DDS_LatencyBudgetQosPolicy {
    /* A hint about acceptable delay under the DDS standard, not a guarantee. Alone among the four
       single-duration policies it declares no consistency check here. */
    struct DDS_Duration_t duration;
} DDS_LatencyBudgetQosPolicy;

typedef struct DDS_TimeBasedFilterQosPolicy {
    /* A duration of zero means no filtering, so that every sample is a candidate for delivery. The
       separation applies to each instance and not to the topic as a whole. */
    struct DDS_Duration_t minimum_separation;
} DDS_TimeBasedFilterQosPolicy;

typedef struct DDS_LifespanQosPolicy {
    /* Samples older than this count as expired under the DDS standard. It has the same name and
       type as the member of DDS_LatencyBudgetQosPolicy, but the two structures are distinct types
       and cannot be assigned to each other. */
    struct DDS_Duration_t duration;
} DDS_LifespanQosPolicy;

/* Receives the deadline alone, so it cannot compare the period with a time-based filter. That rule
   spans two policies and has to be checked where both are at hand. */
DDS_DLLEXPORT DDS_Boolean DDS_DeadlineQosPolicy_is_consistentI(const DDS_DeadlineQosPolicy *self);
DDS_DLLEXPORT DDS_Boolean DDS_DeadlineQosPolicy_equals(const DDS_DeadlineQosPolicy *left,
                                                       const DDS_DeadlineQosPolicy *right);
DDS_DLLEXPORT void DDS_DeadlineQosPolicy_save(const DDS_DeadlineQosPolicy *self, const DDS_DeadlineQosPolicy *base,
                                              struct ZUVXMLSaveContext *context);

DDS_DLLEXPORT DDS_Boolean DDS_LifespanQosPolicy_is_consistentI(const DDS_LifespanQosPolicy *self);
DDS_DLLEXPORT DDS_Boolean DDS_LifespanQosPolicy_equals(const DDS_LifespanQosPolicy *left,
                                                       const DDS_LifespanQosPolicy *right);
DDS_DLLEXPORT void DDS_LifespanQosPolicy_save(const DDS_LifespanQosPolicy *self, const DDS_LifespanQosPolicy *base,
                                              struct ZUVXMLSaveContext *context);

DDS_DLLEXPORT DDS_LatencyBudgetQosPolicy *DDS_LatencyBudgetQosPolicy_copy(DDS_LatencyBudgetQosPolicy *self,
                                                                          const DDS_LatencyBudgetQosPolicy *src);
/* Spelled equalI and not equals, so code generated from the usual naming pattern will not find it. */
DDS_DLLEXPORT DDS_Boolean DDS_LatencyBudgetQosPolicy_equalI(const DDS_LatencyBudgetQosPolicy *left,
                                                            const DDS_LatencyBudgetQosPolicy *right);
/* Takes an element name and a commented flag, unlike the three other single-duration policies.
   DDS_ServiceQosPolicy_save is the one other function here with that flag, and there it also
   stands just before the context. */
DDS_DLLEXPORT void DDS_LatencyBudgetQosPolicy_save(const char *name, const DDS_LatencyBudgetQosPolicy *self,
                                                   const DDS_LatencyBudgetQosPolicy *base, DDS_Boolean commented,
                                                   struct ZUVXMLSaveContext *context);

DDS_DLLEXPORT void DDS_TimeBasedFilterQosPolicy_get_default(DDS_TimeBasedFilterQosPolicy *self);
DDS_DLLEXPORT DDS_Boolean DDS_TimeBasedFilterQosPolicy_is_consistentI(const DDS_TimeBasedFilterQosPolicy *self);
DDS_DLLEXPORT DDS_Boolean DDS_TimeBasedFilterQosPolicy_equals(const DDS_TimeBasedFilterQosPolicy *left,
                                                              const DDS_TimeBasedFilterQosPolicy *right);
DDS_DLLEXPORT void DDS_TimeBasedFilterQosPolicy_save(const DDS_TimeBasedFilterQosPolicy *self,
                                                     const DDS_TimeBasedFilterQosPolicy *base,
                                                     struct ZUVXMLSaveContext *context);
/* A conversion is needed because NTP time counts fractions of a second in units of 1/2^32, while a
   DDS duration counts nanoseconds. Half a second is 500000000 in one and 2147483648 in the other,
   so copying the members across would give a wrong time. */
DDS_DLLEXPORT void DDS_TimeBasedFilterQosPolicy_to_ntp_time(const DDS_TimeBasedFilterQosPolicy *self,
                                                            struct ZUVNtpTime *ntp);
DDS_DLLEXPORT void DDS_TimeBasedFilterQosPolicy_from_ntp_time(DDS_TimeBasedFilterQosPolicy *self,
                                                              const struct ZUVNtpTime *ntp);

/* ---- History and resource limits --------------------------------------- */

typedef enum DDS_HistoryQosPolicyKind {
    /* The kind decides whether depth counts: with KEEP_LAST the newest depth samples of each
       instance are kept, whereas KEEP_ALL leaves the bound to the resource limits. */
    DDS_KEEP_LAST_HISTORY_QOS = 0,
    DDS_KEEP_ALL_HISTORY_QOS = 1,
    DDS_QOS_ENUM_32BIT_RANGE(DDS_HistoryQosPolicyKind)
} DDS_HistoryQosPolicyKind;

typedef struct DDS_HistoryQosPolicy {
    DDS_HistoryQosPolicyKind kind;
    /* Counted per instance, not per topic. With depth 3 and 10 instances up to 30 samples may be
       held, so max_samples has to be considered along with it. */
    DDS_Long depth;
} DDS_HistoryQosPolicy;

DDS_DLLEXPORT extern const DDS_HistoryQosPolicy DDS_HISTORY_QOS_POLICY_DEFAULT;

DDS_DLLEXPORT void DDS_HistoryQosPolicy_get_default(DDS_HistoryQosPolicy *self);
DDS_DLLEXPORT DDS_Boolean DDS_HistoryQosPolicy_equals(const DDS_HistoryQosPolicy *left,
                                                      const DDS_HistoryQosPolicy *right);
/* Looks at the history alone. Whether the depth fits into the resource limits is the question of
   DDS_ResourceLimitsQosPolicy_is_consistent_w_historyI, so a full check needs both calls. */
DDS_DLLEXPORT DDS_Boolean DDS_HistoryQosPolicy_is_consistentI(const DDS_HistoryQosPolicy *self);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_HistoryQosPolicy_to_presentation_qos_policy(const DDS_HistoryQosPolicy *self,
                                                                               struct PRESHistoryQosPolicy *dst);
DDS_DLLEXPORT DDS_ReturnCode_t
DDS_HistoryQosPolicy_from_presentation_qos_policy(DDS_HistoryQosPolicy *self, const struct PRESHistoryQosPolicy *src);
/* Takes the kind by pointer, where the reliability and durability equivalents take it by value.
   DDS_DurabilityServiceQosPolicy also holds a history kind of this type, so the conversion is
   useful without a whole history record. */
DDS_DLLEXPORT DDS_ReturnCode_t
DDS_HistoryQosPolicyKind_to_presentation_qos_policy_kind(const DDS_HistoryQosPolicyKind *kind, int32_t *dst);
/* The source comes first and the destination second, the reverse of the from_ functions that fill
   a record. The pointer types differ, so exchanged arguments should at least draw a diagnostic. */
DDS_DLLEXPORT DDS_ReturnCode_t
DDS_HistoryQosPolicyKind_from_presentation_qos_policy_kind(const int32_t *src, DDS_HistoryQosPolicyKind *kind);
DDS_DLLEXPORT void DDS_HistoryQosPolicy_save(const DDS_HistoryQosPolicy *self, const DDS_HistoryQosPolicy *base,
                                             struct ZUVXMLSaveContext *context);
DDS_DLLEXPORT DDS_Boolean DDS_HistoryQosPolicyKind_fromStr(DDS_HistoryQosPolicyKind *out, const char *text);

typedef struct DDS_ResourceLimitsQosPolicy {
    /* The three maxima bound memory in different directions: all samples together, the number of
       instances, and the samples of one instance. The DDS standard requires max_samples to be no
       smaller than max_samples_per_instance, so 100 in total with 200 per instance is
       inconsistent. */
    DDS_Long max_samples;
    DDS_Long max_instances;
    DDS_Long max_samples_per_instance;
    /* The initial counts say what is set aside at the start and the maxima how far it may grow. An
       initial count above its maximum would contradict that maximum. */
    DDS_Long initial_samples;
    DDS_Long initial_instances;
    /* Concerns how instances are looked up and not how many there may be; it limits nothing. More
       buckets than instances cost memory, and far fewer make for longer searches. */
    DDS_Long instance_hash_buckets;
} DDS_ResourceLimitsQosPolicy;

DDS_DLLEXPORT extern const DDS_ResourceLimitsQosPolicy DDS_RESOURCE_LIMITS_QOS_POLICY_DEFAULT;

DDS_DLLEXPORT void DDS_ResourceLimitsQosPolicy_get_default(DDS_ResourceLimitsQosPolicy *self);
DDS_DLLEXPORT DDS_Boolean DDS_ResourceLimitsQosPolicy_equals(const DDS_ResourceLimitsQosPolicy *left,
                                                             const DDS_ResourceLimitsQosPolicy *right);
DDS_DLLEXPORT DDS_Boolean DDS_ResourceLimitsQosPolicy_is_consistentI(const DDS_ResourceLimitsQosPolicy *self);
/* Adds the rule that links the two policies: by the DDS standard a KEEP_LAST depth must not exceed
   max_samples_per_instance. A depth of 10 with 5 samples per instance therefore does not fit,
   although each policy may be fine by itself. */
DDS_DLLEXPORT DDS_Boolean DDS_ResourceLimitsQosPolicy_is_consistent_w_historyI(const DDS_ResourceLimitsQosPolicy *self,
                                                                               const DDS_HistoryQosPolicy *history);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_ResourceLimitsQosPolicy_to_presentation_qos_policy(
    const DDS_ResourceLimitsQosPolicy *self, struct PRESResourceLimitsQosPolicy *dst);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_ResourceLimitsQosPolicy_from_presentation_qos_policy(
    DDS_ResourceLimitsQosPolicy *self, const struct PRESResourceLimitsQosPolicy *src);
DDS_DLLEXPORT void DDS_ResourceLimitsQosPolicy_save(const DDS_ResourceLimitsQosPolicy *self,
                                                    const DDS_ResourceLimitsQosPolicy *base,
                                                    struct ZUVXMLSaveContext *context);

/* ---- Data lifecycles ---------------------------------------------------- */

typedef struct DDS_WriterDataLifecycleQosPolicy {
    /* When true, unregistering an instance also disposes it, so readers see it as disposed. When
       false they see only that a writer has left it. */
    DDS_Boolean autodispose_unregistered_instances;
    /* The two delays cover separate events, unregistering and disposing, and an instance can go
       through both. They share a type, so an exchange in an initializer goes unnoticed. */
    struct DDS_Duration_t autopurge_unregistered_instances_delay;
    struct DDS_Duration_t autopurge_disposed_instances_delay;
} DDS_WriterDataLifecycleQosPolicy;

/* This policy declares a copy but neither a get_default nor a from_presentation conversion, unlike
   the reader's lifecycle below. Its defaults have to come from the QoS that contains it. */
DDS_DLLEXPORT DDS_WriterDataLifecycleQosPolicy *DDS_WriterDataLifecycleQosPolicy_copy(
    DDS_WriterDataLifecycleQosPolicy *self, const DDS_WriterDataLifecycleQosPolicy *src);
DDS_DLLEXPORT DDS_Boolean DDS_WriterDataLifecycleQosPolicy_equals(const DDS_WriterDataLifecycleQosPolicy *left,
                                                                  const DDS_WriterDataLifecycleQosPolicy *right);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_WriterDataLifecycleQosPolicy_to_presentation_qos_policy(
    const DDS_WriterDataLifecycleQosPolicy *self, struct PRESWriterDataLifecycleQosPolicy *dst);
DDS_DLLEXPORT void DDS_WriterDataLifecycleQosPolicy_save(const char *name, const DDS_WriterDataLifecycleQosPolicy *self,
                                                         const DDS_WriterDataLifecycleQosPolicy *base,
                                                         struct ZUVXMLSaveContext *context);

typedef struct DDS_ReaderDataLifecycleQosPolicy {
    /* Two delays concern samples and two concern instances, but the order is not regular:
       no-writer then disposed for samples, disposed then no-writer for instances. All four have
       the same type, so set them by member name and not by position. */
    struct DDS_Duration_t autopurge_nowriter_samples_delay;
    struct DDS_Duration_t autopurge_disposed_samples_delay;
    struct DDS_Duration_t autopurge_disposed_instances_delay;
    struct DDS_Duration_t autopurge_nowriter_instances_delay;
} DDS_ReaderDataLifecycleQosPolicy;

DDS_DLLEXPORT extern const DDS_ReaderDataLifecycleQosPolicy DDS_READER_DATA_LIFECYCLE_QOS_POLICY_DEFAULT;

DDS_DLLEXPORT void DDS_ReaderDataLifecycleQosPolicy_get_default(DDS_ReaderDataLifecycleQosPolicy *self);
DDS_DLLEXPORT DDS_Boolean DDS_ReaderDataLifecycleQosPolicy_equals(const DDS_ReaderDataLifecycleQosPolicy *left,
                                                                  const DDS_ReaderDataLifecycleQosPolicy *right);
DDS_DLLEXPORT DDS_Boolean DDS_ReaderDataLifecycleQosPolicy_is_consistentI(const DDS_ReaderDataLifecycleQosPolicy *self);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_ReaderDataLifecycleQosPolicy_to_presentation_qos_policy(
    const DDS_ReaderDataLifecycleQosPolicy *self, struct PRESReaderDataLifecycleQosPolicy *dst);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_ReaderDataLifecycleQosPolicy_from_presentation_qos_policy(
    DDS_ReaderDataLifecycleQosPolicy *self, const struct PRESReaderDataLifecycleQosPolicy *src);
DDS_DLLEXPORT void DDS_ReaderDataLifecycleQosPolicy_save(const DDS_ReaderDataLifecycleQosPolicy *self,
                                                         const DDS_ReaderDataLifecycleQosPolicy *base,
                                                         struct ZUVXMLSaveContext *context);

/* ---- Durability, persistent storage, durability service ---------------- */

typedef enum DDS_PersistentJournalKind {
    /* Zero is a working journal kind and not the disabled state, which is 5. Clearing a record to
       zero therefore does not turn the journal off. */
    DDS_DELETE_PERSISTENT_JOURNAL = 0,
    DDS_TRUNCATE_PERSISTENT_JOURNAL = 1,
    DDS_PERSIST_PERSISTENT_JOURNAL = 2,
    DDS_MEMORY_PERSISTENT_JOURNAL = 3,
    DDS_WAL_PERSISTENT_JOURNAL = 4,
    DDS_OFF_PERSISTENT_JOURNAL = 5,
    DDS_QOS_ENUM_32BIT_RANGE(DDS_PersistentJournalKind)
} DDS_PersistentJournalKind;

typedef enum DDS_PersistentSynchronizationKind {
    /* The disabled state is 2 here but 5 in the journal kinds, so the two enumerations must not be
       assumed to number alike. Zero again selects a working mode. */
    DDS_NORMAL_PERSISTENT_SYNCHRONIZATION = 0,
    DDS_FULL_PERSISTENT_SYNCHRONIZATION = 1,
    DDS_OFF_PERSISTENT_SYNCHRONIZATION = 2,
    DDS_QOS_ENUM_32BIT_RANGE(DDS_PersistentSynchronizationKind)
} DDS_PersistentSynchronizationKind;

typedef struct DDS_PersistentStorageSettings {
    /* The switch for the whole record. The other members keep their values when it is false, so
       code must look here before concluding from a file name that storage is in use. */
    DDS_Boolean enable;
    /* Both strings belong to the record. Assigning one structure to another would leave two
       records pointing at the same characters, and finalizing both would release them twice; use
       DDS_PersistentStorageSettings_copy. */
    char *file_name;
    char *trace_file_name;
    DDS_PersistentJournalKind journal_kind;
    DDS_PersistentSynchronizationKind synchronization_kind;
    DDS_Boolean vacuum;
    DDS_Boolean restore;
    /* Instances and samples have separate caches with separate limits. These nested records own no
       memory, unlike the strings above, so they need no release. */
    DDS_AllocationSettings writer_instance_cache_allocation;
    DDS_AllocationSettings writer_sample_cache_allocation;
    DDS_Boolean writer_memory_state;
    /* Unsigned, in contrast to the counts in the allocation settings, so it cannot carry a
       negative marker: storing DDS_AUTO_COUNT (-2) here would give 4294967294. */
    DDS_UnsignedLong reader_checkpoint_frequency;
} DDS_PersistentStorageSettings;

/* Has to come first on raw memory. The copy and finalize functions deal with the strings the
   record already holds, and indeterminate pointers in those members would send them to arbitrary
   addresses. */
DDS_DLLEXPORT void DDS_PersistentStorageSettings_initialize(DDS_PersistentStorageSettings *self);
/* Ends the ownership of the two strings. Pointers taken from the record earlier must not be used
   afterwards. */
DDS_DLLEXPORT void DDS_PersistentStorageSettings_finalize(DDS_PersistentStorageSettings *self);
/* Both records must have been initialized. Copying duplicates strings and so can run out of
   memory, unlike the copies of plain records; the returned pointer is the only result a caller can
   examine. */
DDS_DLLEXPORT DDS_PersistentStorageSettings *DDS_PersistentStorageSettings_copy(
    DDS_PersistentStorageSettings *self, const DDS_PersistentStorageSettings *src);
DDS_DLLEXPORT DDS_Boolean DDS_PersistentStorageSettings_equals(const DDS_PersistentStorageSettings *left,
                                                               const DDS_PersistentStorageSettings *right);
DDS_DLLEXPORT DDS_Boolean DDS_PersistentStorageSettings_isConsistent(const DDS_PersistentStorageSettings *self);
/* The core record receives its own copies of the strings. */
DDS_DLLEXPORT DDS_Boolean DDS_PersistentStorageSettings_toPresentationQos(const DDS_PersistentStorageSettings *self,
                                                                          struct PRESPersistentStorageSettings *dst);
/* Returns a Boolean and not a return code, like its counterpart above. Success is true here,
   whereas a function returning DDS_ReturnCode_t signals success with 0, so a caller such as the
   durability conversion has to translate. */
DDS_DLLEXPORT DDS_Boolean DDS_PersistentStorageSettings_fromPresentationQos(
    DDS_PersistentStorageSettings *self, const struct PRESPersistentStorageSettings *src);
DDS_DLLEXPORT void DDS_PersistentStorageSettings_save(const char *name, const DDS_PersistentStorageSettings *self,
                                                      const DDS_PersistentStorageSettings *base,
                                                      struct ZUVXMLSaveContext *context);
DDS_DLLEXPORT DDS_Boolean DDS_PersistentJournalKind_fromStr(DDS_PersistentJournalKind *out, const char *text);
DDS_DLLEXPORT DDS_Boolean DDS_PersistentSynchronizationKind_fromStr(DDS_PersistentSynchronizationKind *out,
                                                                    const char *text);

typedef enum DDS_DurabilityQosPolicyKind {
    /* The values rise with the strength of the guarantee, as in the DDS standard, and an offered
       kind must be at least the requested one. A persistent writer (3) serves a transient-local
       reader (1), while a volatile writer (0) does not. */
    DDS_VOLATILE_DURABILITY_QOS = 0,
    DDS_TRANSIENT_LOCAL_DURABILITY_QOS = 1,
    DDS_TRANSIENT_DURABILITY_QOS = 2,
    DDS_PERSISTENT_DURABILITY_QOS = 3,
    DDS_QOS_ENUM_32BIT_RANGE(DDS_DurabilityQosPolicyKind)
} DDS_DurabilityQosPolicyKind;

/* The automatic choice is 0 for this member and not DDS_AUTO_COUNT, because 0 is no useful depth.
   The two markers are not interchangeable: -2 in writer_depth does not mean automatic. */
#define DDS_AUTO_WRITER_DEPTH 0

typedef struct DDS_DurabilityQosPolicy {
    DDS_DurabilityQosPolicyKind kind;
    /* Matters when a service can relay stored samples: it says whether the reader also takes data
       straight from the original writer. */
    DDS_Boolean direct_communication;
    DDS_Long writer_depth;
    /* Held by value, so the policy inherits the ownership of the two strings inside. That makes
       plain assignment of a durability policy, or of any QoS that contains one, unsuitable as a
       copy. */
    DDS_PersistentStorageSettings storage_settings;
} DDS_DurabilityQosPolicy;

/* Call this on fresh memory before the other operations, since it gives the nested string pointers
   defined values. Each initialized policy needs one matching DDS_DurabilityQosPolicy_finalize. */
DDS_DLLEXPORT void DDS_DurabilityQosPolicy_initialize(DDS_DurabilityQosPolicy *self);
DDS_DLLEXPORT void DDS_DurabilityQosPolicy_get_default(DDS_DurabilityQosPolicy *self);
DDS_DLLEXPORT void DDS_DurabilityQosPolicy_finalize(DDS_DurabilityQosPolicy *self);
DDS_DLLEXPORT DDS_DurabilityQosPolicy *DDS_DurabilityQosPolicy_copy(DDS_DurabilityQosPolicy *self,
                                                                    const DDS_DurabilityQosPolicy *src);
DDS_DLLEXPORT DDS_Boolean DDS_DurabilityQosPolicy_equals(const DDS_DurabilityQosPolicy *left,
                                                         const DDS_DurabilityQosPolicy *right);
DDS_DLLEXPORT DDS_Boolean DDS_DurabilityQosPolicy_isConsistent(const DDS_DurabilityQosPolicy *self);
/* Works on the kind alone and so allocates nothing. Converting the whole policy duplicates strings
   and leaves a core record that must be released. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DurabilityQosPolicy_to_presentation_durability_kind(DDS_DurabilityQosPolicyKind kind,
                                                                                       int32_t *dst);
DDS_DLLEXPORT DDS_ReturnCode_t
DDS_DurabilityQosPolicy_from_presentation_durability_kind(DDS_DurabilityQosPolicyKind *kind, int32_t src);
/* The core record owns copies of the storage strings: release it with
 * DDS_DurabilityQosPolicy_finalize_presentation_policy. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DurabilityQosPolicy_to_presentation_qos_policy(const DDS_DurabilityQosPolicy *self,
                                                                                  struct PRESDurabilityQosPolicy *dst);
/* Goes the opposite way: the policy of this API is the destination and must already be
   initialized, because it holds strings of its own. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DurabilityQosPolicy_from_presentation_qos_policy(
    DDS_DurabilityQosPolicy *self, const struct PRESDurabilityQosPolicy *src);
/* Prepares the core record to receive strings of up to maxLength characters, ahead of reading a
   QoS back. The order is setup, filling by the core,
   DDS_DurabilityQosPolicy_from_presentation_qos_policy, then finalize. The result is a bare int,
   so do not compare it with return-code constants. */
DDS_DLLEXPORT int DDS_DurabilityQosPolicy_setup_presentation_policy(DDS_DurabilityQosPolicy *self,
                                                                    struct PRESDurabilityQosPolicy *dst,
                                                                    DDS_Long maxLength);
/* Releases what the core record holds and not the record itself or the policy it came from. Do not
   use it on a record that was neither set up nor converted, as its pointers would be
   indeterminate. */
DDS_DLLEXPORT void DDS_DurabilityQosPolicy_finalize_presentation_policy(struct PRESDurabilityQosPolicy *dst);
DDS_DLLEXPORT void DDS_DurabilityQosPolicy_save(const DDS_DurabilityQosPolicy *self,
                                                const DDS_DurabilityQosPolicy *base, struct ZUVXMLSaveContext *context);
DDS_DLLEXPORT DDS_Boolean DDS_DurabilityQosPolicyKind_fromStr(DDS_DurabilityQosPolicyKind *out, const char *text);

typedef struct DDS_DurabilityServiceQosPolicy {
    /* How long the service keeps information about an instance after it is no longer needed, which
       puts off the release of its resources. */
    struct DDS_Duration_t service_cleanup_delay;
    /* History and limits are spelled out as separate members and not embedded as
       DDS_HistoryQosPolicy and DDS_ResourceLimitsQosPolicy. To apply their checks, the values must
       first be copied into records of those types. These settings size the service's own store and
       leave the writer's history alone. */
    DDS_HistoryQosPolicyKind history_kind;
    DDS_Long history_depth;
    DDS_Long max_samples;
    DDS_Long max_instances;
    DDS_Long max_samples_per_instance;
} DDS_DurabilityServiceQosPolicy;

DDS_DLLEXPORT extern const DDS_DurabilityServiceQosPolicy DDS_DURABILITY_SERVICE_QOS_POLICY_DEFAULT;

DDS_DLLEXPORT void DDS_DurabilityServiceQosPolicy_get_default(DDS_DurabilityServiceQosPolicy *self);
DDS_DLLEXPORT DDS_Boolean DDS_DurabilityServiceQosPolicy_equals(const DDS_DurabilityServiceQosPolicy *left,
                                                                const DDS_DurabilityServiceQosPolicy *right);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DurabilityServiceQosPolicy_to_presentation_qos_policy(
    const DDS_DurabilityServiceQosPolicy *self, struct PRESDurabilityServiceQosPolicy *dst);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DurabilityServiceQosPolicy_from_presentation_qos_policy(
    DDS_DurabilityServiceQosPolicy *self, const struct PRESDurabilityServiceQosPolicy *src);
DDS_DLLEXPORT void DDS_DurabilityServiceQosPolicy_save(const DDS_DurabilityServiceQosPolicy *self,
                                                       const DDS_DurabilityServiceQosPolicy *base,
                                                       struct ZUVXMLSaveContext *context);

/* ---- Ownership, presentation, destination order, one-member policies --- */

typedef enum DDS_OwnershipQosPolicyKind {
    /* Unlike reliability or durability, the values form no scale: the DDS standard requires writer
       and reader to have the same kind. Compare for equality and not with greater-or-equal. */
    DDS_SHARED_OWNERSHIP_QOS = 0,
    DDS_EXCLUSIVE_OWNERSHIP_QOS = 1,
    DDS_QOS_ENUM_32BIT_RANGE(DDS_OwnershipQosPolicyKind)
} DDS_OwnershipQosPolicyKind;

typedef struct DDS_OwnershipQosPolicy {
    DDS_OwnershipQosPolicyKind kind;
} DDS_OwnershipQosPolicy;

DDS_DLLEXPORT void DDS_OwnershipQosPolicy_get_default(DDS_OwnershipQosPolicy *self);
DDS_DLLEXPORT DDS_Boolean DDS_OwnershipQosPolicy_equals(const DDS_OwnershipQosPolicy *left,
                                                        const DDS_OwnershipQosPolicy *right);
/* Can fail despite the single member, because the kind may hold an unlisted number that has no
   core equivalent. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_OwnershipQosPolicy_to_presentation_qos_policy(const DDS_OwnershipQosPolicy *self,
                                                                                 struct PRESOwnershipQosPolicy *dst);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_OwnershipQosPolicy_from_presentation_qos_policy(
    DDS_OwnershipQosPolicy *self, const struct PRESOwnershipQosPolicy *src);
DDS_DLLEXPORT void DDS_OwnershipQosPolicy_save(const DDS_OwnershipQosPolicy *self, const DDS_OwnershipQosPolicy *base,
                                               struct ZUVXMLSaveContext *context);
DDS_DLLEXPORT DDS_Boolean DDS_OwnershipQosPolicyKind_fromStr(DDS_OwnershipQosPolicyKind *out, const char *text);

typedef struct DDS_OwnershipStrengthQosPolicy {
    /* Takes effect under exclusive ownership, where the writer with the highest strength owns the
       instance. With shared ownership it is ignored, so a strength set there is not an error but
       has no result. */
    DDS_Long value;
} DDS_OwnershipStrengthQosPolicy;

DDS_DLLEXPORT void DDS_OwnershipStrengthQosPolicy_get_default(DDS_OwnershipStrengthQosPolicy *self);
DDS_DLLEXPORT DDS_Boolean DDS_OwnershipStrengthQosPolicy_is_consistentI(const DDS_OwnershipStrengthQosPolicy *self);
DDS_DLLEXPORT DDS_Boolean DDS_OwnershipStrengthQosPolicy_equals(const DDS_OwnershipStrengthQosPolicy *left,
                                                                const DDS_OwnershipStrengthQosPolicy *right);
DDS_DLLEXPORT void DDS_OwnershipStrengthQosPolicy_save(const DDS_OwnershipStrengthQosPolicy *self,
                                                       const DDS_OwnershipStrengthQosPolicy *base,
                                                       struct ZUVXMLSaveContext *context);

typedef enum DDS_PresentationQosPolicyAccessScopeKind {
    /* The first three scopes widen from one instance to a topic to the whole group. The fourth
       asks for whatever is offered and is not a wider scope, so a plain numeric comparison
       misleads: an offered 2 is below a requested 3 although nothing conflicts. */
    DDS_INSTANCE_PRESENTATION_QOS = 0,
    DDS_TOPIC_PRESENTATION_QOS = 1,
    DDS_GROUP_PRESENTATION_QOS = 2,
    DDS_HIGHEST_OFFERED_PRESENTATION_QOS = 3,
    DDS_QOS_ENUM_32BIT_RANGE(DDS_PresentationQosPolicyAccessScopeKind)
} DDS_PresentationQosPolicyAccessScopeKind;

typedef struct DDS_PresentationQosPolicy {
    DDS_PresentationQosPolicyAccessScopeKind access_scope;
    /* Coherent access delivers a set of changes as a unit and ordered access preserves their
       order. They are independent, and access_scope sets the range over which both apply. */
    DDS_Boolean coherent_access;
    DDS_Boolean ordered_access;
    /* Relates to coherent sets, so it has meaning together with coherent_access: it decides what
       happens to a set of which some part did not arrive. */
    DDS_Boolean drop_incomplete_coherent_set;
} DDS_PresentationQosPolicy;

DDS_DLLEXPORT void DDS_PresentationQosPolicy_get_default(DDS_PresentationQosPolicy *self);
DDS_DLLEXPORT DDS_Boolean DDS_PresentationQosPolicy_equals(const DDS_PresentationQosPolicy *left,
                                                           const DDS_PresentationQosPolicy *right);
/* The Booleans cannot fail to convert, but the access scope can, so the return code has to be
   checked before the core record is used. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_PresentationQosPolicy_to_presentation_qos_policy(
    const DDS_PresentationQosPolicy *self, struct PRESPresentationQosPolicy *dst);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_PresentationQosPolicy_from_presentation_qos_policy(
    DDS_PresentationQosPolicy *self, const struct PRESPresentationQosPolicy *src);
DDS_DLLEXPORT void DDS_PresentationQosPolicy_save(const DDS_PresentationQosPolicy *self,
                                                  const DDS_PresentationQosPolicy *base,
                                                  struct ZUVXMLSaveContext *context);
DDS_DLLEXPORT DDS_Boolean
DDS_PresentationQosPolicyAccessScopeKind_fromStr(DDS_PresentationQosPolicyAccessScopeKind *out, const char *text);

typedef enum DDS_DestinationOrderQosPolicyKind {
    /* Reception time can order the same samples differently at two readers, while source time
       gives them a common basis. By the DDS standard a writer offering source order (1) serves a
       reader requesting reception order (0), and not the reverse. */
    DDS_BY_RECEPTION_TIMESTAMP_DESTINATIONORDER_QOS = 0,
    DDS_BY_SOURCE_TIMESTAMP_DESTINATIONORDER_QOS = 1,
    DDS_QOS_ENUM_32BIT_RANGE(DDS_DestinationOrderQosPolicyKind)
} DDS_DestinationOrderQosPolicyKind;

typedef enum DDS_DestinationOrderQosPolicyScopeKind {
    /* States whether the order is kept within each instance or across the whole topic. Zero is the
       narrower scope. */
    DDS_INSTANCE_SCOPE_DESTINATIONORDER_QOS = 0,
    DDS_TOPIC_SCOPE_DESTINATIONORDER_QOS = 1,
    DDS_QOS_ENUM_32BIT_RANGE(DDS_DestinationOrderQosPolicyScopeKind)
} DDS_DestinationOrderQosPolicyScopeKind;

typedef struct DDS_DestinationOrderQosPolicy {
    DDS_DestinationOrderQosPolicyKind kind;
    DDS_DestinationOrderQosPolicyScopeKind scope;
    /* Relevant when ordering by source timestamp, where the clocks of different machines may
       disagree; it bounds the disagreement that is accepted. */
    struct DDS_Duration_t source_timestamp_tolerance;
} DDS_DestinationOrderQosPolicy;

DDS_DLLEXPORT void DDS_DestinationOrderQosPolicy_get_default(DDS_DestinationOrderQosPolicy *self);
/* The second argument tells whether instance-state recovery is wanted, a setting that lives in
   DDS_ReliabilityQosPolicy. Changing the reliability policy can thus invalidate a destination
   order that passed before, and both should be checked again. */
DDS_DLLEXPORT DDS_Boolean DDS_DestinationOrderQosPolicy_is_consistentI(const DDS_DestinationOrderQosPolicy *self,
                                                                       DDS_Boolean instanceStateRecovery);
DDS_DLLEXPORT DDS_Boolean DDS_DestinationOrderQosPolicy_equals(const DDS_DestinationOrderQosPolicy *left,
                                                               const DDS_DestinationOrderQosPolicy *right);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DestinationOrderQosPolicy_to_presentation_qos_policy(
    const DDS_DestinationOrderQosPolicy *self, struct PRESDestinationOrderQosPolicy *dst);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DestinationOrderQosPolicy_from_presentation_qos_policy(
    DDS_DestinationOrderQosPolicy *self, const struct PRESDestinationOrderQosPolicy *src);
DDS_DLLEXPORT void DDS_DestinationOrderQosPolicy_save(const DDS_DestinationOrderQosPolicy *self,
                                                      const DDS_DestinationOrderQosPolicy *base,
                                                      struct ZUVXMLSaveContext *context);

typedef struct DDS_EntityFactoryQosPolicy {
    /* When true, entities come into being enabled. When false, the application must enable each
       one itself, which gives it time to finish the setup before communication starts. It concerns
       what the entity creates and not the entity itself. */
    DDS_Boolean autoenable_created_entities;
} DDS_EntityFactoryQosPolicy;

DDS_DLLEXPORT DDS_Boolean DDS_EntityFactoryQosPolicy_equals(const DDS_EntityFactoryQosPolicy *left,
                                                            const DDS_EntityFactoryQosPolicy *right);
DDS_DLLEXPORT void DDS_EntityFactoryQosPolicy_save(const DDS_EntityFactoryQosPolicy *self,
                                                   const DDS_EntityFactoryQosPolicy *base,
                                                   struct ZUVXMLSaveContext *context);

typedef struct DDS_TransportPriorityQosPolicy {
    /* A hint for the transport and not a limit, so any number is acceptable here and no
       consistency check is declared. A transport without priorities has nothing to apply it to. */
    DDS_Long value;
} DDS_TransportPriorityQosPolicy;

DDS_DLLEXPORT DDS_Boolean DDS_TransportPriorityQosPolicy_equals(const DDS_TransportPriorityQosPolicy *left,
                                                                const DDS_TransportPriorityQosPolicy *right);
DDS_DLLEXPORT void DDS_TransportPriorityQosPolicy_save(const DDS_TransportPriorityQosPolicy *self,
                                                       const DDS_TransportPriorityQosPolicy *base,
                                                       struct ZUVXMLSaveContext *context);

/* ---- Entity name and service ------------------------------------------- */

/* Longest entity name or role name. */
#define DDS_ENTITY_NAME_MAX_LENGTH 255

typedef struct DDS_EntityNameQosPolicy {
    /* Null means that no name is set, which differs from an empty string. Both strings belong to
       the record, so duplicate it with DDS_EntityNameQosPolicy_copy. The longest permitted name of
       255 characters takes 256 with its terminator. */
    char *name;
    char *role_name;
} DDS_EntityNameQosPolicy;

/* Gives a declared record the valid empty state without a function call, so that it can then be
   copied into or finalized. It suits new records only: resetting one that holds names this way
   would lose their memory. */
#define DDS_EntityNameQosPolicy_INITIALIZER \
    { NULL, NULL }

DDS_DLLEXPORT void DDS_EntityNameQosPolicy_initialize(DDS_EntityNameQosPolicy *self);
DDS_DLLEXPORT void DDS_EntityNameQosPolicy_get_default(DDS_EntityNameQosPolicy *self);
DDS_DLLEXPORT void DDS_EntityNameQosPolicy_finalize(DDS_EntityNameQosPolicy *self);
/* Null when a string could not be copied. */
DDS_DLLEXPORT DDS_EntityNameQosPolicy *DDS_EntityNameQosPolicy_copy(DDS_EntityNameQosPolicy *self,
                                                                    const DDS_EntityNameQosPolicy *src);
DDS_DLLEXPORT DDS_Boolean DDS_EntityNameQosPolicy_equals(const DDS_EntityNameQosPolicy *left,
                                                         const DDS_EntityNameQosPolicy *right);
/* The place to catch a name beyond DDS_ENTITY_NAME_MAX_LENGTH early, before a conversion to the
   core has to refuse it. */
DDS_DLLEXPORT DDS_Boolean DDS_EntityNameQosPolicy_is_consistentI(const DDS_EntityNameQosPolicy *self);
/* Readies the core record to receive names of up to maxLength characters, for reading a QoS back.
   Afterwards the record holds resources that DDS_EntityNameQosPolicy_finalize_presentation_policyI
   has to release, on the error paths too. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_EntityNameQosPolicy_setup_presentation_policyI(DDS_EntityNameQosPolicy *self,
                                                                                  struct PRESEntityNameQosPolicy *dst,
                                                                                  DDS_Long maxLength);
DDS_DLLEXPORT DDS_ReturnCode_t
DDS_EntityNameQosPolicy_finalize_presentation_policyI(struct PRESEntityNameQosPolicy *dst);
/* The core record always holds its own buffers (never the policy's). */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_EntityNameQosPolicy_to_presentation_qos_policy(const DDS_EntityNameQosPolicy *self,
                                                                                  struct PRESEntityNameQosPolicy *dst);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_EntityNameQosPolicy_from_presentation_qos_policy(
    DDS_EntityNameQosPolicy *self, const struct PRESEntityNameQosPolicy *src);
/* Returns nothing, while the endpoint counterpart below returns a code. A caller who must know
   whether the names arrived has to inspect the record. */
DDS_DLLEXPORT void DDS_EntityNameQosPolicy_from_participant_property(DDS_EntityNameQosPolicy *self,
                                                                     const struct PRESEntityNameQosPolicy *src);
/* DDS_RETCODE_ERROR (logged) when a name is too long or memory runs out;
 * the names copied before stay. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_EntityNameQosPolicy_from_endpoint_property(
    DDS_EntityNameQosPolicy *self, const struct PRESEntityNameQosPolicy *src);
/* The element name is passed as tag because the same record serves several entities; in a
   publisher's QoS, for example, the member is called publisher_name. */
DDS_DLLEXPORT void DDS_EntityNameQosPolicy_save(const char *tag, const DDS_EntityNameQosPolicy *self,
                                                const DDS_EntityNameQosPolicy *base, struct ZUVXMLSaveContext *context);

typedef enum DDS_ServiceQosPolicyKind {
    /* Zero marks an ordinary entity that belongs to no service, so a zeroed record is a valid
       policy. The kinds that follow are consecutive from 1 to 8, and their numbers should be
       translated and not cast when handed to the core. */
    DDS_NO_SERVICE_QOS = 0,
    DDS_KELVARO_SERVICE_QOS = 1,
    DDS_TORMENA_SERVICE_QOS = 2,
    DDS_BRESCA_SERVICE_QOS = 3,
    DDS_MIRUNDA_SERVICE_QOS = 4,
    DDS_SOVETTE_SERVICE_QOS = 5,
    DDS_PALUDIN_SERVICE_QOS = 6,
    DDS_QUERANT_SERVICE_QOS = 7,
    DDS_VOSTRIM_SERVICE_QOS = 8,
    DDS_QOS_ENUM_32BIT_RANGE(DDS_ServiceQosPolicyKind)
} DDS_ServiceQosPolicyKind;

typedef struct DDS_ServiceQosPolicy {
    DDS_ServiceQosPolicyKind kind;
} DDS_ServiceQosPolicy;

DDS_DLLEXPORT void DDS_ServiceQosPolicy_get_default(DDS_ServiceQosPolicy *self);
DDS_DLLEXPORT DDS_ServiceQosPolicy *DDS_ServiceQosPolicy_copy(DDS_ServiceQosPolicy *self,
                                                              const DDS_ServiceQosPolicy *src);
DDS_DLLEXPORT DDS_Boolean DDS_ServiceQosPolicy_equals(const DDS_ServiceQosPolicy *left,
                                                      const DDS_ServiceQosPolicy *right);
/* Writes a bare int32_t, since the core has no record for this policy. It differs from
   DDS_ServiceQosPolicy_to_presentation_service_kind only in accepting the policy and not its kind. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_ServiceQosPolicy_to_presentation_qos_policy(const DDS_ServiceQosPolicy *self,
                                                                               int32_t *dst);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_ServiceQosPolicy_to_presentation_service_kind(DDS_ServiceQosPolicyKind kind,
                                                                                 int32_t *dst);
/* Both reverse conversions take the core value by pointer, although it is a single integer. An
   unlisted number has no kind to map to, so check the return code before reading the policy. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_ServiceQosPolicy_from_presentation_qos_policy(DDS_ServiceQosPolicy *self,
                                                                                 const int32_t *src);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_ServiceQosPolicy_from_presentation_service_kind(DDS_ServiceQosPolicyKind *kind,
                                                                                   const int32_t *src);
DDS_DLLEXPORT void DDS_ServiceQosPolicy_save(const DDS_ServiceQosPolicy *self, const DDS_ServiceQosPolicy *base,
                                             DDS_Boolean commented, struct ZUVXMLSaveContext *context);

DDS_C_END_DECLS

#endif
