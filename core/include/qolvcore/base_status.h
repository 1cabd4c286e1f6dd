/* The reader counters that discovery's built-in readers fill as well as
 * the engine's readers, kept below both. */
#ifndef QOLVCORE_BASE_STATUS_H
#define QOLVCORE_BASE_STATUS_H

#include "qolvcore/core_types.h"

ZUV_CORE_BEGIN_DECLS

/* The reader cache's counts, in the core's order. */
struct PRESDataReaderCacheStatus {
    int64_t sampleCount;
    int64_t sampleCountPeak;
    int64_t samplesOnLoanCount;
    int64_t contentFilterDroppedSampleCount;
    int64_t timeBasedFilterDroppedSampleCount;
    int64_t oldSourceTimestampDroppedSampleCount;
    int64_t toleranceSourceTimestampDroppedSampleCount;
    int64_t ownershipDroppedSampleCount;
    int64_t expiredDroppedSampleCount;
    int64_t virtualDuplicateDroppedSampleCount;
    int64_t replacedDroppedSampleCount;
    int64_t writerRemovedBatchSampleDroppedSampleCount;
    int64_t totalSamplesDroppedByInstanceReplacement;
    int64_t aliveInstanceCount;
    int64_t aliveInstanceCountPeak;
    int64_t noWritersInstanceCount;
    int64_t noWritersInstanceCountPeak;
    int64_t disposedInstanceCount;
    int64_t disposedInstanceCountPeak;
    int64_t detachedInstanceCount;
    int64_t detachedInstanceCountPeak;
    int64_t compressedSampleCount;
};

/* The reader's protocol counters, each followed by its change since the
 * last read with reset.  The received and duplicate counts and the
 * rejected samples are real; the counters of messages that never travel
 * between endpoints of one process stay zero. */
struct PRESDataReaderProtocolStatus {
    int64_t receivedSampleCount;
    int64_t receivedSampleCountChange;
    int64_t receivedSampleBytes;
    int64_t receivedSampleBytesChange;
    int64_t duplicateSampleCount;
    int64_t duplicateSampleCountChange;
    int64_t duplicateSampleBytes;
    int64_t duplicateSampleBytesChange;
    int64_t reservedSampleCount;
    int64_t reservedSampleCountChange;
    int64_t reservedSampleBytes;
    int64_t reservedSampleBytesChange;
    int64_t receivedHeartbeatCount;
    int64_t receivedHeartbeatCountChange;
    int64_t receivedHeartbeatBytes;
    int64_t receivedHeartbeatBytesChange;
    int64_t sentAckCount;
    int64_t sentAckCountChange;
    int64_t sentAckBytes;
    int64_t sentAckBytesChange;
    int64_t sentNackCount;
    int64_t sentNackCountChange;
    int64_t sentNackBytes;
    int64_t sentNackBytesChange;
    int64_t receivedGapCount;
    int64_t receivedGapCountChange;
    int64_t receivedGapBytes;
    int64_t receivedGapBytesChange;
    int64_t rejectedSampleCount;
    int64_t rejectedSampleCountChange;
    int64_t outOfRangeRejectedSampleCount;
    int64_t receivedFragmentCount;
    int64_t droppedFragmentCount;
    int64_t reassembledSampleCount;
    int64_t sentNackFragmentCount;
    int64_t sentNackFragmentBytes;
};

ZUV_CORE_END_DECLS

#endif
