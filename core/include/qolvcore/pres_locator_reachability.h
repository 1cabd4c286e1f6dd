/* A locator-reachability report as the core keeps it: the participant it
 * is about and the locators it reaches, as nodes of an inline list taken
 * from a pool of nodes. */
#ifndef QOLVCORE_PRES_LOCATOR_REACHABILITY_H
#define QOLVCORE_PRES_LOCATOR_REACHABILITY_H

#include "qolvcore/base_types.h"
#include "qolvcore/reda_inline_list.h"
#include "qolvcore/reda_pool.h"

ZUV_CORE_BEGIN_DECLS

/* One locator of a report; the list node comes first. */
struct PRESLocatorReachabilityNode {
    struct REDAInlineListNode node;
    struct PRESLocator locator;
};

/* locatorList.size is the number of locators. */
struct PRESLocatorReachabilitySample {
    struct PRESGuid participantGuid;
    struct REDAInlineList locatorList;
};

/* The channel data of every locator-reachability entry of the built-in
 * channel forwarder.  Sending: report is the report to send (its
 * participantGuid names the request's instance).  Receiving: the
 * forwarder fills report (empty, the dispatcher's) with nodes of nodePool
 * and gives them back when the report's loan is returned; sampleInfo is
 * the API layer's information of the received request, which names its
 * sender. */
struct PRESLocatorReachabilityChannelData {
    struct REDAFastBufferPool *nodePool;
    struct PRESLocatorReachabilitySample *report;
    const void *sampleInfo;
};

/* A zero GUID and an empty list. */
ZUV_CORE_EXPORT void PRESLocatorReachabilitySample_initialize(struct PRESLocatorReachabilitySample *self);
/* A pool of PRESLocatorReachabilityNode buffers; null when it cannot be
 * made. */
ZUV_NODISCARD ZUV_CORE_EXPORT struct REDAFastBufferPool *PRESLocatorReachabilityNodePool_new(
    const struct REDAFastBufferPoolGrowthProperty *growth);

ZUV_CORE_END_DECLS

#endif
