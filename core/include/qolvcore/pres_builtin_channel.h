/* The conversions between the core's built-in channel records (service
 * requests, participant generic messages) and the samples the channels'
 * readers and writers carry.  The API layer supplies one forwarder per
 * participant; the core converts every sample it is handed through it
 * before the channel's handler sees it.
 *
 * Every entry receives the channel topic name first and the service id
 * (for the generic-message channel the message kind) second.  Channel data
 * is what the conversion needs besides the sample: the sample information
 * for topic queries (id 1), a PRESLocatorReachabilityChannelData for
 * locator reachability (id 2). */
#ifndef QOLVCORE_PRES_BUILTIN_CHANNEL_H
#define QOLVCORE_PRES_BUILTIN_CHANNEL_H

#include <stdint.h>

#include "qolvcore/base_types.h"
#include "qolvcore/core_types.h"

ZUV_CORE_BEGIN_DECLS

struct PRESGuid;
struct REDAWorker;

/* A message identity as the core keeps it: the writer GUID and the 64-bit
 * sequence number as two words, high first. */
struct PRESMessageIdentity {
    struct PRESGuid guid;
    uint32_t high;
    uint32_t low;
};

/* The header of a participant generic message in the core's form; the
 * message data stay in the sample, which the core does not read. */
struct PRESParticipantGenericMessage {
    struct PRESMessageIdentity messageIdentity;
    struct PRESMessageIdentity relatedMessageIdentity;
    struct PRESGuid sourceEndpointKey;
    struct PRESGuid destinationParticipantKey;
    struct PRESGuid destinationEndpointKey;
    /* The sample the header was read from (null when made by the core). */
    const void *sample;
};

struct PRESBuiltinChannelForwarder {
    /* A new channel sample (null when none can be made). */
    void *(*createSample)(const char *channel, int32_t id, void *channelData, struct REDAWorker *worker);
    /* 1 when the sample was released. */
    int (*deleteSample)(const char *channel, int32_t id, void *channelData, void *sample, struct REDAWorker *worker);
    /* Fills the sample from the core record of the local entity guid. */
    int (*transformSampleFromPres)(const char *channel, int32_t id, const struct PRESGuid *guid, void *sample,
                                   const void *presRecord);
    int (*returnSampleLoan)(const char *channel, int32_t id, void *channelData, void *sample);
    /* Sets *presRecord to the core record of the sample; it is on loan
     * until returnPresSampleLoan. */
    int (*transformSampleToPres)(const char *channel, int32_t id, void *channelData, void **presRecord,
                                 const void *sample);
    int (*returnPresSampleLoan)(const char *channel, int32_t id, void *channelData, void *presRecord);
};

/* 1 when the topic is one of the service-request channel's: the internal
 * topics its endpoints carry requests on, and the "DDSServiceRequest"
 * built-in topic that shows them.  Those topics and their endpoints are
 * the middleware's own plumbing, kept out of every discovery view. */
ZUV_CORE_EXPORT int PRESBuiltinChannel_isServiceRequestTopic(const char *topicName);
/* 1 when the endpoint (writer or reader) of the topic belongs to the
 * channel. */
ZUV_CORE_EXPORT int PRESBuiltinChannel_isServiceRequestEndpoint(const char *topicName);

ZUV_CORE_END_DECLS

#endif
