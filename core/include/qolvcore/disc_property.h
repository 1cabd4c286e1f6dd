/* The records with which the discovery plug-ins are sized and configured:
 * the part every built-in discovery endpoint shares (the lengths of the
 * data announced), participant discovery (base and plug-in), endpoint
 * discovery and the plug-in manager.  Plain records: they own no memory.
 * A negative maximum means unlimited; booleans are 32-bit integers. */
#ifndef QOLVCORE_DISC_PROPERTY_H
#define QOLVCORE_DISC_PROPERTY_H

#include "qolvcore/core_types.h"
#include "qolvcore/pres_participant_property.h"

ZUV_CORE_BEGIN_DECLS

/* Transport aliases joined by ',' (128 characters and the terminator). */
#define DISC_ALIAS_LIST_SIZE 129

/* Lengths of the variable-length data that discovery carries. */
struct DISCBuiltinDataProperty {
    int32_t participantUserDataMaxLength;
    int32_t readerUserDataMaxLength;
    int32_t topicDataMaxLength;
    int32_t publisherGroupDataMaxLength;
    int32_t subscriberGroupDataMaxLength;
    int32_t writerUserDataMaxLength;
    int32_t maxPartitions;
    int32_t maxPartitionCumulativeCharacters;
    int32_t typeCodeMaxSerializedLength;
    struct PRESTypeRepresentationLimits typeRepresentation;
    int32_t contentFilterPropertyMaxLength;
    int32_t channelSeqMaxLength;
    int32_t channelFilterExpressionMaxLength;
};

/* What the participant-discovery implementations share. */
struct DISCSpdpBaseProperty {
    struct PRESRemoteParticipantPools remoteParticipants;
    int32_t participantPropertyListMaxLength;
    int32_t participantPropertyStringMaxLength;
    int32_t transportInfoListMaxLength;
    struct DISCBuiltinDataProperty builtinData;
    int32_t transportPriority;
    char aliasList[DISC_ALIAS_LIST_SIZE];
    int32_t acceptUnknownPeers;
};

/* The simple participant-discovery plug-in: its announcing writer and its
 * receiving reader each have their transports. */
struct DISCSpdpProperty {
    struct PRESRemoteParticipantPools remoteParticipants;
    int32_t transportPriority;
    char writerAliasList[DISC_ALIAS_LIST_SIZE];
    char readerAliasList[DISC_ALIAS_LIST_SIZE];
};

/* One built-in endpoint of endpoint discovery. */
struct DISCBuiltinEndpointProperty {
    char aliasList[DISC_ALIAS_LIST_SIZE];
    int32_t transportPriority;
};

/* The remote endpoints of one kind (publications or subscriptions) that
 * endpoint discovery keeps. */
struct DISCRemoteEndpointPools {
    struct REDAFastBufferPoolGrowthProperty remoteParticipants;
    struct REDAFastBufferPoolGrowthProperty remoteEndpoints;
    /* Endpoints expected per remote participant (-1 unlimited). */
    int32_t endpointsPerRemoteParticipant;
};

struct DISCSedpProperty {
    struct DISCRemoteEndpointPools publications;
    struct DISCRemoteEndpointPools subscriptions;
    struct REDAFastBufferPoolGrowthProperty localWriters;
    struct REDAFastBufferPoolGrowthProperty localReaders;
    struct DISCBuiltinDataProperty builtinData;
    struct PRESPropertyLimits writerPropertyLimits;
    struct PRESPropertyLimits readerPropertyLimits;
    int32_t writerDataTagListMaxLength;
    int32_t writerDataTagStringMaxLength;
    int32_t readerDataTagListMaxLength;
    int32_t readerDataTagStringMaxLength;
    struct DISCBuiltinEndpointProperty publicationWriter;
    struct DISCBuiltinEndpointProperty publicationReader;
    struct DISCBuiltinEndpointProperty subscriptionWriter;
    struct DISCBuiltinEndpointProperty subscriptionReader;
};

/* The plug-in manager's view of the remote entities. */
struct DISCPluginManagerProperty {
    int32_t pluginInfoParameterMaxLength;
    struct PRESTableProperty remoteParticipants;
    struct PRESTableProperty remoteWriters;
    struct PRESTableProperty remoteReaders;
};

ZUV_CORE_END_DECLS

#endif
