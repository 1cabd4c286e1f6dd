/* The DDS entities through which the logger publishes: its participant
 * (given by the application or its own), the log and State topics, and a
 * publisher with the log-message and State writers.  Their QoS comes from
 * the options' QoS library and profile when both exist, else from the
 * participant's defaults; reliability, durability and a few more policies
 * are forced either way. */
#ifndef DISTLOG_ENTITIES_H
#define DISTLOG_ENTITIES_H

#include "dds_c/dds_c_domain.h"
#include "dds_c/dds_c_publication.h"
#include "dds_c/dds_c_subscription.h"
#include "distlog/distlog_types.h"

DDS_C_BEGIN_DECLS

#define ZUV_DL_LOG_TOPIC_NAME              "zuv/distlog"
#define ZUV_DL_STATE_TOPIC_NAME            "zuv/distlog/administration/state"
#define ZUV_DL_COMMAND_REQUEST_TOPIC_NAME  "zuv/distlog/administration/command_request"
#define ZUV_DL_COMMAND_RESPONSE_TOPIC_NAME "zuv/distlog/administration/command_response"

struct ZUV_DL_DistLogger;
typedef struct ZUV_DL_DDSEntities ZUV_DL_DDSEntities;

/* Builds the entities for the logger (its options say which participant,
 * domain and QoS); null on failure, with what was built released. */
DDS_DLLEXPORT ZUV_DL_DDSEntities *ZUV_DL_DDSEntities_create(struct ZUV_DL_DistLogger *logger,
                                                            DDS_DomainParticipantFactory *factory);
DDS_DLLEXPORT void ZUV_DL_DDSEntities_destroy(ZUV_DL_DDSEntities *entities);
/* Deletes what the record created (never a given participant or a topic
 * found by name); the last failure's code. */
DDS_DLLEXPORT DDS_ReturnCode_t ZUV_DL_DDSEntities_deleteContainedEntities(ZUV_DL_DDSEntities *entities);
DDS_DLLEXPORT void ZUV_DL_DDSEntities_initialize(ZUV_DL_DDSEntities *entities);

/* Both names given, not empty, and the profile listed in the library. */
DDS_DLLEXPORT DDS_Boolean ZUV_DL_DDSEntities_doesQosLibraryAndProfileExist(ZUV_DL_DDSEntities *entities,
                                                                           const char *library, const char *profile);
DDS_DLLEXPORT DDS_ReturnCode_t ZUV_DL_DDSEntities_getDomainParticipantQos(ZUV_DL_DDSEntities *entities,
                                                                          DDS_DomainParticipantQos *qos);
DDS_DLLEXPORT DDS_ReturnCode_t ZUV_DL_DDSEntities_getTopicQos(ZUV_DL_DDSEntities *entities, DDS_TopicQos *qos,
                                                              const char *topic_name);
DDS_DLLEXPORT DDS_ReturnCode_t ZUV_DL_DDSEntities_getPublisherQos(ZUV_DL_DDSEntities *entities, DDS_PublisherQos *qos);
DDS_DLLEXPORT DDS_ReturnCode_t ZUV_DL_DDSEntities_getDataWriterQos(ZUV_DL_DDSEntities *entities, DDS_DataWriterQos *qos,
                                                                   const char *topic_name);
DDS_DLLEXPORT DDS_ReturnCode_t ZUV_DL_DDSEntities_getSubscriberQos(ZUV_DL_DDSEntities *entities,
                                                                   DDS_SubscriberQos *qos);
DDS_DLLEXPORT DDS_ReturnCode_t ZUV_DL_DDSEntities_getDataReaderQos(ZUV_DL_DDSEntities *entities, DDS_DataReaderQos *qos,
                                                                   const char *topic_name);

/* Whether the first State went out since the entities were last made. */
DDS_DLLEXPORT DDS_Boolean ZUV_DL_DDSEntities_hasInitialStateBeenSent(void);

DDS_DLLEXPORT DDS_Long ZUV_DL_DDSEntities_getRtpsHostId(const ZUV_DL_DDSEntities *entities);
DDS_DLLEXPORT DDS_Long ZUV_DL_DDSEntities_getRtpsAppId(const ZUV_DL_DDSEntities *entities);
DDS_DLLEXPORT DDS_DomainParticipant *ZUV_DL_DDSEntities_getDomainParticipant(const ZUV_DL_DDSEntities *entities);
DDS_DLLEXPORT ZUV_DL_LogMessageDataWriter *ZUV_DL_DDSEntities_getLogMessageWriter(const ZUV_DL_DDSEntities *entities);
DDS_DLLEXPORT ZUV_DL_ADMIN_StateDataWriter *ZUV_DL_DDSEntities_getStateWriter(const ZUV_DL_DDSEntities *entities);
DDS_DLLEXPORT ZUV_DL_ADMIN_CommandRequestDataReader *ZUV_DL_DDSEntities_getCommandRequestReader(
    const ZUV_DL_DDSEntities *entities);
DDS_DLLEXPORT ZUV_DL_ADMIN_CommandResponseDataWriter *ZUV_DL_DDSEntities_getCommandResponseWriter(
    const ZUV_DL_DDSEntities *entities);

/* The State writer's listener (listener data: the logger).  A first
 * reader's match sends the initial State once the logger is operational;
 * every send of the deferred State writer asks for the logger's current
 * State, which stays unchanged until the send gives it back. */
DDS_DLLEXPORT void ZUV_DL_DDSEntities_stateWriterOnPublicationMatched(void *listener_data, DDS_DataWriter *writer,
                                                                      const DDS_PublicationMatchedStatus *status);
DDS_DLLEXPORT void *ZUV_DL_DDSEntities_stateWriterOnDataRequest(void *listener_data, DDS_DataWriter *writer,
                                                                const DDS_Cookie_t *cookie);
DDS_DLLEXPORT void ZUV_DL_DDSEntities_stateWriterOnDataReturn(void *listener_data, DDS_DataWriter *writer, void *sample,
                                                              const DDS_Cookie_t *cookie);

DDS_C_END_DECLS

#endif
