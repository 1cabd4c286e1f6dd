// The element handlers of the policy elements (DDS_XMLQosElementHandler)
// and the shared readers they use.  The policy table
// (xml_qos_policy_table.cpp) names each handler in its row.
#ifndef DDS_C_XML_XML_QOS_HANDLERS_H
#define DDS_C_XML_XML_QOS_HANDLERS_H

#include "xml/xml_qos.h"

DDS_C_BEGIN_DECLS

#define DDS_XML_QOS_DECLARE_HANDLER(NAME)                                                                         \
    DDS_DLLEXPORT void DDS_XMLQos_##NAME(struct DDS_XMLQos *self, const char *tag_name, const char *element_text, \
                                         struct ZUVXMLContext *context)

/* Durability (with its storage settings) and durability service. */
DDS_XML_QOS_DECLARE_HANDLER(onEndDurabilityElement);
DDS_XML_QOS_DECLARE_HANDLER(onEndDurabilityServiceElement);

/* Writer resource limits, protocol, transfer mode and publish mode; the
 * publish mode handler also fills the publish modes of the discovery
 * configuration's built-in writers (nested_policy_selector 0 to 4, with
 * policy_offset moved to the member). */
DDS_XML_QOS_DECLARE_HANDLER(onEndDataWriterResourceLimitsElement);
DDS_XML_QOS_DECLARE_HANDLER(onEndDataWriterProtocolElement);
DDS_XML_QOS_DECLARE_HANDLER(onEndDataWriterTransferModeElement);
DDS_XML_QOS_DECLARE_HANDLER(onEndPublishModeElement);

/* Writer data lifecycle, batch and topic query dispatch of writers. */
DDS_XML_QOS_DECLARE_HANDLER(onEndUserWriterDataLifecycleElement);
DDS_XML_QOS_DECLARE_HANDLER(onEndBatchElement);
DDS_XML_QOS_DECLARE_HANDLER(onEndTopicQueryElement);

/* Availability of writers and readers; data representation of topics,
 * writers and readers. */
DDS_XML_QOS_DECLARE_HANDLER(onEndAvailabilityElement);
DDS_XML_QOS_DECLARE_HANDLER(onEndDataRepresentationElement);

/* Reader protocol, time-based filter, reader data lifecycle, reader
 * resource limits. */
DDS_XML_QOS_DECLARE_HANDLER(onEndDataReaderProtocolElement);
DDS_XML_QOS_DECLARE_HANDLER(onEndTimeBasedFilterElement);
DDS_XML_QOS_DECLARE_HANDLER(onEndReaderDataLifecycleElement);
DDS_XML_QOS_DECLARE_HANDLER(onEndDataReaderResourceLimitsElement);

/* Deadline, latency budget, liveliness, reliability. */
DDS_XML_QOS_DECLARE_HANDLER(onEndDeadlineElement);
DDS_XML_QOS_DECLARE_HANDLER(onEndLatencyBudgetElement);
DDS_XML_QOS_DECLARE_HANDLER(onEndLivelinessElement);
DDS_XML_QOS_DECLARE_HANDLER(onEndReliabilityElement);

/* History and resource limits of topics, writers and readers. */
DDS_XML_QOS_DECLARE_HANDLER(onEndHistoryElement);
DDS_XML_QOS_DECLARE_HANDLER(onEndResourceLimitsElement);

/* Ownership, ordering, type and timing leaves. */
DDS_XML_QOS_DECLARE_HANDLER(onEndServiceElement);
DDS_XML_QOS_DECLARE_HANDLER(onEndTypeConsistencyElement);
DDS_XML_QOS_DECLARE_HANDLER(onEndTypeSupportElement);
DDS_XML_QOS_DECLARE_HANDLER(onEndDestinationOrderElement);
DDS_XML_QOS_DECLARE_HANDLER(onEndTransportPriorityElement);
DDS_XML_QOS_DECLARE_HANDLER(onEndLifespanElement);
DDS_XML_QOS_DECLARE_HANDLER(onEndOwnershipElement);
DDS_XML_QOS_DECLARE_HANDLER(onEndOwnershipStrengthElement);

/* Octet data. */
DDS_XML_QOS_DECLARE_HANDLER(onEndUserDataElement);

/* Properties and data tags. */
DDS_XML_QOS_DECLARE_HANDLER(onEndPropertyElement);
DDS_XML_QOS_DECLARE_HANDLER(onEndDataTagElement);

/* Entity naming, opaque data, protocol, grouping. */
DDS_XML_QOS_DECLARE_HANDLER(onEndEntityNameElement);
DDS_XML_QOS_DECLARE_HANDLER(onEndTopicDataElement);
DDS_XML_QOS_DECLARE_HANDLER(onEndGroupDataElement);
DDS_XML_QOS_DECLARE_HANDLER(onEndDomainParticipantProtocolElement);
DDS_XML_QOS_DECLARE_HANDLER(onEndTopicProtocolElement);
DDS_XML_QOS_DECLARE_HANDLER(onEndPublisherProtocolElement);
DDS_XML_QOS_DECLARE_HANDLER(onEndSubscriberProtocolElement);
DDS_XML_QOS_DECLARE_HANDLER(onEndPresentationElement);
DDS_XML_QOS_DECLARE_HANDLER(onEndPartitionElement);
DDS_XML_QOS_DECLARE_HANDLER(onEndExclusiveAreaElement);

/* Transport selection and the item lists of the transport policies. */
DDS_XML_QOS_DECLARE_HANDLER(onEndTransportSelectionElement);
DDS_XML_QOS_DECLARE_HANDLER(onEndTransportUnicastElement);
DDS_XML_QOS_DECLARE_HANDLER(onEndTransportMulticastElement);
DDS_XML_QOS_DECLARE_HANDLER(onEndTransportMulticastMappingElement);
DDS_XML_QOS_DECLARE_HANDLER(onEndTransportEncapsulationElement);
DDS_XML_QOS_DECLARE_HANDLER(onEndLocatorFilterElement);

/* Discovery and the built-in transports of participants. */
DDS_XML_QOS_DECLARE_HANDLER(onEndDiscoveryElement);
DDS_XML_QOS_DECLARE_HANDLER(onEndTransportBuiltinElement);

/* Participant threads and tables, asynchronous publishers, entity
 * factory, wire protocol, discovery configuration and participant
 * resource limits. */
DDS_XML_QOS_DECLARE_HANDLER(onEndEventElement);
DDS_XML_QOS_DECLARE_HANDLER(onEndReceiverPoolElement);
DDS_XML_QOS_DECLARE_HANDLER(onEndDatabaseElement);
DDS_XML_QOS_DECLARE_HANDLER(onEndAsynchronousPublisherElement);
DDS_XML_QOS_DECLARE_HANDLER(onEndEntityFactoryElement);
DDS_XML_QOS_DECLARE_HANDLER(onEndWireProtocolElement);
DDS_XML_QOS_DECLARE_HANDLER(onEndDiscoveryConfigElement);
DDS_XML_QOS_DECLARE_HANDLER(onEndParticipantResourceLimitsElement);

/* The participant factory's logging and monitoring policies. */
DDS_XML_QOS_DECLARE_HANDLER(onEndLoggingElement);
DDS_XML_QOS_DECLARE_HANDLER(onEndMonitoringElement);

#undef DDS_XML_QOS_DECLARE_HANDLER

/* Shared sub-handlers of nested records.  The caller moves policy_offset
 * to the record (adds the record's place inside the open policy) before
 * the call and moves it back after, whatever the result; the record must
 * be the one policy_offset then names.  The result tells whether the
 * element was the sub-handler's own (also when its value was refused), so
 * that the caller goes on with its own elements otherwise. */

/* initial_count, max_count and incremental_count of an allocation
 * settings record. */
DDS_DLLEXPORT DDS_Boolean DDS_XMLQos_onAllocationSettingsElement(struct DDS_XMLQos *self,
                                                                 DDS_AllocationSettings *settings, const char *tag_name,
                                                                 const char *element_text,
                                                                 struct ZUVXMLContext *context);
/* The leaves and durations of a reliable writer protocol record; the
 * fifth argument is not read.  The closing of a duration element is not
 * the sub-handler's own (it only warns about a missing half). */
DDS_DLLEXPORT DDS_Boolean DDS_XMLQos_onEndRtpsReliableWriterProtocolElement(struct DDS_XMLQos *self,
                                                                            DDS_RtpsReliableWriterProtocol_t *record,
                                                                            const char *tag_name,
                                                                            const char *element_text, void *unused,
                                                                            struct ZUVXMLContext *context);
/* enable_data_consistency_check; FALSE for a null record. */
DDS_DLLEXPORT DDS_Boolean DDS_XMLQos_onEndDataWriterShmemRefTransferModeSettingsElement(
    struct DDS_XMLQos *self, DDS_DataWriterShmemRefTransferModeSettings *record, const char *tag_name,
    const char *element_text, void *unused, struct ZUVXMLContext *context);
/* The leaves and durations of a reliable reader protocol record; the
 * fifth argument is not read.  The closing of a duration element is not
 * the sub-handler's own (it only warns about a missing half). */
DDS_DLLEXPORT DDS_Boolean DDS_XMLQos_onEndRtpsReliableReaderProtocolElement(struct DDS_XMLQos *self,
                                                                            DDS_RtpsReliableReaderProtocol_t *record,
                                                                            const char *tag_name,
                                                                            const char *element_text, void *unused,
                                                                            struct ZUVXMLContext *context);
/* autodispose_unregistered_instances and the two delays of a writer data
 * lifecycle record; TRUE for the record's own leaves. */
DDS_DLLEXPORT DDS_Boolean DDS_XMLQos_onEndWriterDataLifecycleElement(struct DDS_XMLQos *self,
                                                                     DDS_WriterDataLifecycleQosPolicy *record,
                                                                     const char *tag_name, const char *element_text,
                                                                     struct ZUVXMLContext *context);

/* The leaves inside a monitoring policy's distribution settings (the
 * dedicated participant, the publisher profile name and the event,
 * periodic and logging settings with their threads and periods), with
 * policy_offset on settings. */
DDS_DLLEXPORT DDS_Boolean DDS_XMLQos_onEndMonitoringDistributionSettingsElement(
    struct DDS_XMLQos *self, DDS_MonitoringDistributionSettings *settings, const char *tag_name,
    const char *element_text, struct ZUVXMLContext *context);

/* Fills the length octets of array from a comma-separated list of
 * numbers (-128..255 each); the first and fourth arguments are not read.
 * Failures set the context's error flag. */
DDS_DLLEXPORT void DDS_XMLQos_onEndOctetArrayElement(void *unused, DDS_Long length, DDS_Octet *array,
                                                     const char *unused_name, const char *element_text,
                                                     struct ZUVXMLContext *context);
/* Replaces the octets of seq with those of the text: a list of numbers,
 * or pairs of hexadecimal digits (see the "zuv-baseformat" instruction
 * for two- and three-character texts). */
DDS_DLLEXPORT void DDS_XMLQos_onEndOctetSequenceElement(void *unused, struct DDS_OctetSeq *seq, void *unused_too,
                                                        const char *element_text, struct ZUVXMLContext *context);

/* Collects the name or the value of a name/value pair; TRUE when the
 * element is neither or was collected, FALSE (logged) when refused. */
DDS_DLLEXPORT DDS_Boolean DDS_XMLQos_parseNameOrValue(struct DDS_XMLQos *self, const char *tag_name,
                                                      const char *element_text, struct ZUVXMLContext *context);

/* What the built-in transport handlers share within one call: the
 * property list to fill (null outside participant elements) and whether
 * a finished property is ready, takes the element's name after the
 * prefix, and takes the element's text as its value. */
struct DDS_XMLQosTransportBuiltinState {
    DDS_PropertyQosPolicy *properties;
    DDS_Boolean ready;
    DDS_Boolean append_name;
    DDS_Boolean copy_text;
};

/* The leaves all four built-in transports share ("parent." properties and
 * the interface lists), and those the three UDP transports share.  FALSE
 * after a refused value (logged, the context's error flag set). */
DDS_DLLEXPORT DDS_Boolean DDS_XMLQos_onEndParentTransportBuiltin(struct DDS_XMLQos *self, const char *tag_name,
                                                                 const char *element_text,
                                                                 struct DDS_XMLQosTransportBuiltinState *state,
                                                                 struct ZUVXMLContext *context);
DDS_DLLEXPORT DDS_Boolean DDS_XMLQos_onEndUdpTransportBuiltin(struct DDS_XMLQos *self, const char *tag_name,
                                                              const char *element_text,
                                                              struct DDS_XMLQosTransportBuiltinState *state,
                                                              struct ZUVXMLContext *context);

/* The leaves of a thread settings record (mask, priority, stack_size,
 * cpu_list and its elements, cpu_rotation, num_uses) with policy_offset
 * on the record; defaults gives the stack size that
 * "THREAD_STACK_SIZE_DEFAULT" stands for.  FALSE after a refused value. */
DDS_DLLEXPORT DDS_Boolean DDS_XMLQos_onEndThreadSettingsElement(struct DDS_XMLQos *self, DDS_ThreadSettings_t *settings,
                                                                const DDS_ThreadSettings_t *defaults,
                                                                const char *tag_name, const char *element_text,
                                                                struct ZUVXMLContext *context);
/* A thread kind mask, with policy_offset on the mask: the entry is
 * recorded also when the mask was refused. */
DDS_DLLEXPORT void DDS_XMLQos_onEndThreadSettingsKindMaskElement(struct DDS_XMLQos *self,
                                                                 DDS_ThreadSettingsKindMask *mask, const char *tag_name,
                                                                 const char *element_text,
                                                                 struct ZUVXMLContext *context);
/* A reserved port mask into *mask (unchanged when refused); records no
 * entry.  The first argument is not read. */
DDS_DLLEXPORT DDS_Boolean DDS_XMLQos_onEndRtpsReservedKindMaskElement(struct DDS_XMLQos *self,
                                                                      DDS_RtpsReservedPortKindMask *mask,
                                                                      const char *tag_name, const char *element_text,
                                                                      struct ZUVXMLContext *context);
/* The leaves of a built-in topic reader's resource limits, with
 * policy_offset on the record; TRUE when the element was one of them
 * (also when refused or unsupported).  The fifth argument is not read. */
DDS_DLLEXPORT DDS_Boolean DDS_XMLQos_onEndBuiltinTopicReaderResourceLimitsElement(
    struct DDS_XMLQos *self, DDS_BuiltinTopicReaderResourceLimits_t *limits, const char *tag_name,
    const char *element_text, void *unused, struct ZUVXMLContext *context);

DDS_C_END_DECLS

#endif
