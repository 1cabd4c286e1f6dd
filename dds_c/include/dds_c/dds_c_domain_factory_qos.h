/* The QoS of the participant factory: settings that apply to the process
 * rather than to one participant (auto-enable of created participants,
 * per-thread object limits, QoS profile sources, the logger and
 * monitoring), with its life cycle, comparison, consistency, XML text and
 * the factory's get/set operations. */
#ifndef DDS_C_DOMAIN_FACTORY_QOS_H
#define DDS_C_DOMAIN_FACTORY_QOS_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_domain_factory.h"
#include "dds_c/dds_c_logging_policy.h"
#include "dds_c/dds_c_monitoring_policy.h"
#include "dds_c/dds_c_profile_policy.h"
#include "dds_c/dds_c_qos_policy.h"
#include "dds_c/dds_c_system_resource_limits.h"

DDS_C_BEGIN_DECLS

struct ZUVXMLSaveContext;

typedef struct DDS_DomainParticipantFactoryQos {
    /* Participants created by the factory are enabled at once (TRUE). */
    DDS_EntityFactoryQosPolicy entity_factory;
    /* Per-thread objects of the worker factory (261120 and 1024); fixed
     * once the factory has handed out a worker. */
    struct DDS_SystemResourceLimitsQosPolicy resource_limits;
    /* Where QoS profiles are loaded from. */
    DDS_ProfileQosPolicy profile;
    /* The library's logger. */
    DDS_LoggingQosPolicy logging;
    /* Process-wide monitoring. */
    DDS_MonitoringQosPolicy monitoring;
} DDS_DomainParticipantFactoryQos;

#define DDS_DomainParticipantFactoryQos_INITIALIZER                                                          \
    {                                                                                                        \
        {DDS_BOOLEAN_TRUE}, DDS_SYSTEM_RESOURCE_LIMITS_QOS_POLICY_DEFAULT, DDS_ProfileQosPolicy_INITIALIZER, \
            DDS_LoggingQosPolicy_INITIALIZER, DDS_MonitoringQosPolicy_INITIALIZER                            \
    }

/* What DDS_DomainParticipantFactoryQos_initialize writes. */
extern DDS_DLLEXPORT const DDS_DomainParticipantFactoryQos DDS_DOMAINPARTICIPANTFACTORY_QOS_DEFAULT;
/* As the base of DDS_DomainParticipantFactoryQos_to_string_w_params:
 * write every member. */
extern DDS_DLLEXPORT const DDS_DomainParticipantFactoryQos *const DDS_DOMAINPARTICIPANTFACTORY_QOS_PRINT_ALL;

DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipantFactoryQos_initialize(DDS_DomainParticipantFactoryQos *self);
/* Writes the defaults over an initialized-or-not record without
 * releasing what it held. */
DDS_DLLEXPORT void DDS_DomainParticipantFactoryQos_get_defaultI(DDS_DomainParticipantFactoryQos *self);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipantFactoryQos_finalize(DDS_DomainParticipantFactoryQos *self);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipantFactoryQos_copy(DDS_DomainParticipantFactoryQos *out,
                                                                    const DDS_DomainParticipantFactoryQos *in);
/* With copy_metrics FALSE the monitoring metric selections of out are
 * kept.  A failure leaves out partly copied (still finalizable). */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipantFactoryQos_copyI(DDS_DomainParticipantFactoryQos *out,
                                                                     const DDS_DomainParticipantFactoryQos *in,
                                                                     DDS_Boolean copy_metrics);
/* Two nulls are equal; report prints the first policy that differs. */
DDS_DLLEXPORT DDS_Boolean DDS_DomainParticipantFactoryQos_equals(const DDS_DomainParticipantFactoryQos *left,
                                                                 const DDS_DomainParticipantFactoryQos *right);
DDS_DLLEXPORT DDS_Boolean DDS_DomainParticipantFactoryQos_equals_w_params(const DDS_DomainParticipantFactoryQos *left,
                                                                          const DDS_DomainParticipantFactoryQos *right,
                                                                          DDS_Boolean report);
/* Resource limits, logging and monitoring rules. */
DDS_DLLEXPORT DDS_Boolean DDS_DomainParticipantFactoryQos_is_consistentI(const DDS_DomainParticipantFactoryQos *self);

/* Element "participant_factory_qos" (with a name attribute when name is
 * not null) holding what differs from base (everything without a base);
 * resource limits and profile are written inside XML comments.  A
 * standalone format wraps it in a whole document. */
DDS_DLLEXPORT void DDS_DomainParticipantFactoryQos_save(const DDS_DomainParticipantFactoryQos *self,
                                                        const DDS_DomainParticipantFactoryQos *base, const char *name,
                                                        struct ZUVXMLSaveContext *context,
                                                        const DDS_QosPrintFormat *format);
/* The XML text into buffer of *size characters; a null buffer only sets
 * *size to the size needed.  A buffer too small gives
 * DDS_RETCODE_BAD_PARAMETER and the size needed in *size. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipantFactoryQos_to_string_w_params(
    const DDS_DomainParticipantFactoryQos *self, char *buffer, DDS_UnsignedLong *size,
    const DDS_DomainParticipantFactoryQos *base, const DDS_QosPrintFormat *format);
/* The members that differ from the defaults. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipantFactoryQos_to_string(const DDS_DomainParticipantFactoryQos *self,
                                                                         char *buffer, DDS_UnsignedLong *size);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipantFactoryQos_print(const DDS_DomainParticipantFactoryQos *self);
/* Prints the record when local-status logging of the domain is on. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipantFactoryQos_log(const DDS_DomainParticipantFactoryQos *self);
DDS_DLLEXPORT const DDS_DomainParticipantFactoryQos *DDS_DomainParticipantFactoryQos_get_print_all_sentinelI(void);

/* ---- The factory's QoS ---- */
/* A copy of the factory QoS. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipantFactory_get_qos(DDS_DomainParticipantFactory *self,
                                                                    DDS_DomainParticipantFactoryQos *qos);
/* Replaces the factory QoS: DDS_RETCODE_INCONSISTENT_POLICY for an
 * inconsistent record, DDS_RETCODE_IMMUTABLE_POLICY for changed resource
 * limits once the factory has handed out a worker. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipantFactory_set_qos(DDS_DomainParticipantFactory *self,
                                                                    const DDS_DomainParticipantFactoryQos *qos);

DDS_C_END_DECLS

#endif
