// Putting a sample back together from its fragments.
#include "rtps/fragment_assembly.h"

#include <algorithm>
#include <cstring>

namespace zuv::rtps {

namespace {

// Rebuilds samples by copying each fragment to its place in one buffer and counting down the
// fragments still missing. A PartialSample does this for one sample; SourceAssembly holds at most
// one of them per source, picks or starts it in entryFor, and hands the sample out and forgets it
// once nothing is missing. Its map and statistics are shared under one mutex, which the public
// methods take and entryFor expects to be held.
uint32_t fragmentsIn(uint32_t sampleSize, uint32_t fragmentSize) {
    return uint32_t((uint64_t(sampleSize) + fragmentSize - 1) / fragmentSize);
}

}  // namespace

bool PartialSample::allowed(const mig::DataFragIn &d, const FragmentLimits &limits) {
    if (d.sampleSize > limits.maxSampleSize) return false;
    // The count is rounded up, so a short last fragment counts too: 2500 octets in fragments of
    // 1000 make 3. The division needs a fragment size other than zero.
    return limits.maxFragmentsPerSample < 0 ||
           fragmentsIn(d.sampleSize, d.fragmentSize) <= uint32_t(limits.maxFragmentsPerSample);
}

// missing_ is set from fragmentCount_, which works because the class declares fragmentCount_
// first; members are initialized in the order of their declaration. Failed memory shows afterwards
// as hasRoom() being false.
PartialSample::PartialSample(const mig::DataFragIn &d, const BufferSource &source)
    : sampleSize_(d.sampleSize),
      fragmentSize_(d.fragmentSize),
      fragmentCount_(fragmentsIn(d.sampleSize, d.fragmentSize)),
      missing_(fragmentCount_),
      octets_(SampleBuffer::make(source, d.sampleSize)),
      have_(fragmentCount_, false),
      keyOnly_(d.keyOnly) {}

bool PartialSample::add(const mig::ReceiveContext &context, const mig::DataFragIn &d, uint32_t *repeated) {
    *repeated = 0;
    if (!hasRoom()) return false;
    if (d.sampleSize != sampleSize_ || d.fragmentSize != fragmentSize_ || d.keyOnly != keyOnly_) return false;
    // The parser saw to it that the fragments lie inside the sample.
    const uint64_t from = uint64_t(d.fragmentStart - 1) * fragmentSize_;
    for (uint32_t i = 0; i < d.fragmentCount; ++i) {
        const uint32_t k = d.fragmentStart - 1 + i;
        // A repeat leaves the octets as they are and missing_ untouched, so missing_ reaches zero
        // only when every fragment has come.
        if (have_[k]) {
            ++*repeated;
            continue;
        }
        // Offsets in the sample count from its start, those in d.fragments from the submessage's
        // first fragment. With 2500 octets in fragments of 1000, a submessage of fragments 2 and 3
        // has from = 1000; fragment 3 goes to 2000, is read at 1000 and is cut to 500 octets.
        const uint64_t at = uint64_t(k) * fragmentSize_;
        const uint64_t length = std::min<uint64_t>(fragmentSize_, sampleSize_ - at);
        std::memcpy(octets_.data() + at, d.fragments + (at - from), size_t(length));
        have_[k] = true;
        --missing_;
    }
    // What the first fragment's submessage carries stands for the sample.
    if (d.fragmentStart == 1) {
        statusInfo_ = d.statusInfo;
        hasKeyHash_ = d.hasKeyHash;
        std::memcpy(keyHash_, d.keyHash, 16);
        directed_ = d.directed;
    }
    // Any fragment's timestamp serves until the first fragment brings its own, which then replaces
    // it.
    if (context.hasTimestamp && (d.fragmentStart == 1 || !hasTimestamp_)) {
        hasTimestamp_ = true;
        timestamp_ = context.timestamp;
    }
    return true;
}

mig::FragmentNumberSet PartialSample::missingUpTo(uint32_t last) const {
    mig::FragmentNumberSet set;
    // With fragments 1, 2 and 4 of 6 here and last = 5, the base is 3 and bits 0 and 2 are set,
    // for fragments 3 and 5. When nothing up to last is missing, the base is one past it and no
    // bit is set.
    last = std::min(last, fragmentCount_);
    uint32_t first = 0;
    while (first < last && have_[first]) ++first;
    set.base = first + 1;
    for (uint32_t k = first; k < last && k - first < mig::FragmentNumberSet::kMaxBits; ++k) {
        if (!have_[k]) set.set(k - first);
    }
    return set;
}

mig::ReceiveContext PartialSample::context(const mig::ReceiveContext &received) const {
    mig::ReceiveContext c = received;
    c.hasTimestamp = hasTimestamp_;
    c.timestamp = timestamp_;
    return c;
}

mig::DataIn PartialSample::whole(const mig::DataFragIn &last) const {
    mig::DataIn d;
    d.readerId = last.readerId;
    d.writerId = last.writerId;
    d.sequenceNumber = last.sequenceNumber;
    d.payload = octets_.data();
    d.payloadSize = sampleSize_;
    d.keyOnly = keyOnly_;
    d.statusInfo = statusInfo_;
    d.hasKeyHash = hasKeyHash_;
    std::memcpy(d.keyHash, keyHash_, 16);
    d.directed = directed_;
    // The options' low bits tell the padding added at the end, as in DATA.
    const uint32_t pad = octets_.data()[3] & 0x3u;
    if (d.payloadSize - 4 >= pad) d.payloadSize -= pad;
    return d;
}

// ---- Samples of writers matched with no reader --------------------------------------------------

SourceAssembly::Entry *SourceAssembly::entryFor(const mig::ReceiveContext &context, const mig::DataFragIn &data,
                                                int64_t nowNs) {
    auto it = partial_.find(context.source);
    // Only a sequence number newer than the one under way gets past this test.
    if (it != partial_.end() && data.sequenceNumber <= it->second.sequenceNumber) {
        // The one under way, or older than it.
        return data.sequenceNumber == it->second.sequenceNumber ? &it->second : nullptr;
    }
    FragmentLimits limits;
    limits.maxSampleSize = limits_.maxSampleSize;
    if (!PartialSample::allowed(data, limits)) return nullptr;
    // Replacing a source's own sample does not raise the number of sources, so only a new source
    // is held to maxSources.
    if (it != partial_.end()) {
        partial_.erase(it);  // a newer sample replaces it
    } else if (partial_.size() >= limits_.maxSources) {
        return nullptr;
    }
    Entry entry{data.sequenceNumber, nowNs, PartialSample(data)};
    if (!entry.sample.hasRoom()) return nullptr;
    return &partial_.emplace(context.source, std::move(entry)).first->second;
}

std::optional<WholeSample> SourceAssembly::add(const mig::ReceiveContext &context, const mig::DataFragIn &data,
                                               int64_t nowNs) {
    // Held to the end, since entry points into the map.
    std::lock_guard<std::mutex> lock(mutex_);
    statistics_.received += data.fragmentCount;
    Entry *entry = entryFor(context, data, nowNs);
    uint32_t repeated = 0;
    if (entry == nullptr || !entry->sample.add(context, data, &repeated)) {
        statistics_.dropped += data.fragmentCount;
        return std::nullopt;
    }
    statistics_.dropped += repeated;
    if (!entry->sample.complete()) return std::nullopt;
    // The braces evaluate from left to right: whole() reads the octets, so it has to come before
    // takeOctets() moves them away.
    WholeSample whole{entry->sample.context(context), entry->sample.whole(data), entry->sample.takeOctets()};
    // Points the payload at the buffer's new owner before the entry it came from is erased.
    whole.data.payload = whole.octets.data();
    partial_.erase(context.source);
    ++statistics_.reassembled;
    return whole;
}

void SourceAssembly::expire(int64_t nowNs) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Age counts from the sample's first accepted submessage; later fragments do not extend it.
    std::erase_if(partial_, [&](const auto &p) { return nowNs - p.second.startedNs > limits_.lifeNs; });
}

size_t SourceAssembly::partialCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return partial_.size();
}

FragmentStatistics SourceAssembly::statistics() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return statistics_;
}

}  // namespace zuv::rtps
