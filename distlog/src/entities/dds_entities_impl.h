// The record of the logger's DDS entities.
#ifndef DISTLOG_ENTITIES_DDS_ENTITIES_IMPL_H
#define DISTLOG_ENTITIES_DDS_ENTITIES_IMPL_H

#include "distlog/distlog_entities.h"

struct ZUV_DL_DDSEntities {
    DDS_Boolean participantCreatedHere;
    DDS_DomainParticipantFactory *factory;
    DDS_DomainParticipant *participant;
    DDS_Topic *logTopic;
    DDS_Publisher *publisher;
    DDS_Subscriber *subscriber;
    DDS_Topic *stateTopic;
    DDS_DataWriterListener stateWriterListener;
    ZUV_DL_LogMessageDataWriter *logWriter;
    ZUV_DL_ADMIN_StateDataWriter *stateWriter;
    DDS_Topic *commandRequestTopic;
    DDS_TopicDescription *commandRequestFilteredTopic;  // with remote administration
    ZUV_DL_ADMIN_CommandRequestDataReader *commandRequestReader;
    DDS_Topic *commandResponseTopic;
    ZUV_DL_ADMIN_CommandResponseDataWriter *commandResponseWriter;
    // Topics this record created: only these are deleted.
    DDS_Topic *ownedLogTopic;
    DDS_Topic *ownedStateTopic;
    DDS_Topic *ownedCommandRequestTopic;
    DDS_Topic *ownedCommandResponseTopic;
    DDS_Long hostId;
    DDS_Long appId;
    // The options' names, borrowed.
    const char *qosLibrary;
    const char *qosProfile;
    const char *applicationKind;
};

namespace zuv::dl {

// Whether the entities' QoS comes from the options' library and profile.
bool usesProfile(ZUV_DL_DDSEntities *entities);

}  // namespace zuv::dl

#endif
