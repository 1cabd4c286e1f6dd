// A sample that arrives in fragments, put back together: the octets so
// far, which fragments came, and what the first fragment's submessage said
// about the sample.  The reader bounds how many of them it holds and how
// large they may be.
#ifndef QOLVCORE_RTPS_FRAGMENT_ASSEMBLY_H
#define QOLVCORE_RTPS_FRAGMENT_ASSEMBLY_H

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "mig/message_parser.h"
#include "rtps/sample_buffer.h"

namespace zuv::rtps {

// What a reader holds of samples in fragments (-1: no limit).
struct FragmentLimits {
    int32_t maxSamples = 1024;   // partial samples of all writers
    int32_t maxPerWriter = 256;  // partial samples of one writer
    int32_t maxFragmentsPerSample = -1;
    uint64_t maxSampleSize = 256u << 20;  // octets of one sample
    uint64_t maxOctets = 512u << 20;      // octets of all (one sample may always start)
};

struct FragmentStatistics {
    uint64_t received = 0;     // fragments
    uint64_t dropped = 0;      // fragments refused: repeated, contradicting, over a limit
    uint64_t reassembled = 0;  // samples
    uint64_t sentNackFrags = 0;
    uint64_t sentNackFragBytes = 0;
};

class PartialSample {
public:
    // Whether a first fragment of this shape may start a sample.
    static bool allowed(const mig::DataFragIn &data, const FragmentLimits &limits);
    // The sample's octets go in a buffer of the source, left unset: every
    // octet is written by its fragment before the sample is whole.
    explicit PartialSample(const mig::DataFragIn &data, const BufferSource &source = BufferSource{});
    // Whether there was memory for the sample.
    bool hasRoom() const { return !octets_.empty(); }

    // The fragments' octets go in place; false when the submessage does not
    // agree with the sample's size or fragment size.  Fragments that came
    // before are counted in repeated.
    bool add(const mig::ReceiveContext &context, const mig::DataFragIn &data, uint32_t *repeated);
    bool complete() const { return missing_ == 0; }
    size_t octets() const { return octets_.size(); }
    uint32_t received() const { return fragmentCount_ - missing_; }
    // The fragments up to last still missing, from the first of them.
    mig::FragmentNumberSet missingUpTo(uint32_t last) const;

    // The whole sample, once complete: a context with its source time and
    // the DATA it would have been; the octets stay here.
    mig::ReceiveContext context(const mig::ReceiveContext &received) const;
    mig::DataIn whole(const mig::DataFragIn &last) const;
    SampleBuffer takeOctets() { return std::move(octets_); }

private:
    uint32_t sampleSize_;
    uint32_t fragmentSize_;
    uint32_t fragmentCount_;
    uint32_t missing_;
    SampleBuffer octets_;
    std::vector<bool> have_;
    bool keyOnly_;
    uint32_t statusInfo_ = 0;
    bool hasKeyHash_ = false;
    uint8_t keyHash_[16] = {};
    mig::DirectedQos directed_;
    bool hasTimestamp_ = false;
    ZUVNtpTime timestamp_{};
};

// A sample put back together, its octets with it (data.payload points
// into them).
struct WholeSample {
    mig::ReceiveContext context;
    mig::DataIn data;
    SampleBuffer octets;
};

// Samples of a writer no reader is matched with (participant
// announcements, sent to anybody): one partial sample per source
// participant, the newest; few of them, each small, and none kept long.
class SourceAssembly {
public:
    struct Limits {
        size_t maxSources = 32;
        uint32_t maxSampleSize = 128u << 10;
        int64_t lifeNs = 10'000'000'000;  // a partial sample not completed by then is dropped
    };
    explicit SourceAssembly(const Limits &limits) : limits_(limits) {}

    // The sample, once this submessage completed it.
    std::optional<WholeSample> add(const mig::ReceiveContext &context, const mig::DataFragIn &data, int64_t nowNs);
    // Drops the partial samples older than their life.
    void expire(int64_t nowNs);
    size_t partialCount() const;
    FragmentStatistics statistics() const;

private:
    struct Entry {
        int64_t sequenceNumber = 0;
        int64_t startedNs = 0;
        PartialSample sample;
    };
    // Where the submessage's fragments go (null: they are dropped).
    Entry *entryFor(const mig::ReceiveContext &context, const mig::DataFragIn &data, int64_t nowNs);  // under mutex_

    const Limits limits_;
    mutable std::mutex mutex_;
    std::map<mig::GuidPrefix, Entry> partial_;
    FragmentStatistics statistics_;
};

}  // namespace zuv::rtps

#endif
