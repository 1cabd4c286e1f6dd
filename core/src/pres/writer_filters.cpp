// A writer's filtering for its readers' content filters (see
// writer_filters.h): following the readers' filter texts, compiling them
// into the classes' writer state, and turning the class's answer (the
// cookies of the readers a sample passes) into a verdict per reader.
#include "pres/writer_filters.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace zuv::pres {

namespace {

// The allocation settings handed to a class's writer attach: initial,
// maximum (-1 unlimited), increment, cap of the GUID answers it keeps.
struct AttachSettings {
    int32_t initial;
    int32_t maximum;
    int32_t increment;
    int32_t cap;
};

bool sameClass(const PRESContentFilterType &a, const PRESContentFilterType &b) {
    return a.filterData == b.filterData && a.writerAttach == b.writerAttach;
}

}  // namespace

PRESFilterSampleInfo filterSampleInfoOf(const SerializedSample &s) {
    PRESFilterSampleInfo info{};
    const SampleRelationValues &related = s.related();
    info.relatedSampleIdentity = related.relatedIdentity;
    info.relatedSourceGuid = related.relatedSourceGuid;
    info.relatedReaderGuid = related.relatedReaderGuid;
    const PRESSampleIdentity identity = s.identity();
    info.sampleIdentity.writerGuid = octetGuid(identity.writerGuid);
    info.sampleIdentity.sequenceNumber = identity.sequenceNumber;
    info.sourceGuid = related.sourceGuid;
    info.priority = s.priority;
    return info;
}

// What the cookie visitor marks: the followed readers of one class.
struct WriterFilters::Decision {
    WriterFilters *self;
    const Attachment *attachment;
    std::vector<WriterInfo> *senders;
};

WriterFilters::WriterFilters(const TypeSupport &type, int32_t maxReaders) : type_(type), maxReaders_(maxReaders) {}

WriterFilters::~WriterFilters() {
    for (Followed &f : readers_) release(f);
    while (!attachments_.empty()) detach(attachments_.back().get());
    if (scratch_ != nullptr) type_.destroySample(type_.context, scratch_);
}

void WriterFilters::readerMatched(LocalReader *reader) {
    uint64_t generation = 0;
    const std::shared_ptr<const ReaderFilterText> text = reader->filterText(&generation);
    if (text == nullptr || !text->writerCapable()) return;
    Followed f;
    f.reader = reader;
    const PRESOctetGuid cookie = octetGuid(reader->guid());
    std::memcpy(f.cookie, cookie.value, sizeof f.cookie);
    f.generation = generation - 1;  // compiled before the first sample
    try {
        readers_.push_back(f);
    } catch (const std::bad_alloc &) {
        // Not followed: the reader evaluates its own filter.
    }
}

void WriterFilters::readerUnmatched(LocalReader *reader) {
    auto it = std::find_if(readers_.begin(), readers_.end(), [&](const Followed &f) { return f.reader == reader; });
    if (it == readers_.end()) return;
    release(*it);
    readers_.erase(it);
}

void WriterFilters::locate(const std::vector<LocalReader *> &matched) {
    for (Followed &f : readers_) {
        f.index = size_t(std::find(matched.begin(), matched.end(), f.reader) - matched.begin());
    }
}

void WriterFilters::decide(const SerializedSample &sample, std::vector<WriterInfo> &senders, bool readable) {
    for (Followed &f : readers_) {
        if (f.reader->filterGeneration() != f.generation) refresh(f);
        if (f.index < senders.size()) senders[f.index].verdict = WriterVerdict::kNone;
    }
    // Only data samples meet a content filter.
    if (!readable || sample.kind != kSampleData) return;
    const PRESFilterSampleInfo info = filterSampleInfoOf(sample);
    for (auto &a : attachments_) evaluate(*a, sample, info, senders);
}

// The reader's filter changed (or is seen for the first time): compiled
// again, into its class.
void WriterFilters::refresh(Followed &f) {
    const std::shared_ptr<const ReaderFilterText> text = f.reader->filterText(&f.generation);
    if (text == nullptr || !text->writerCapable()) {
        release(f);
        return;
    }
    if (f.attachment != nullptr && !sameClass(f.attachment->type, text->type)) release(f);
    if (f.attachment == nullptr && maxReaders_ >= 0 && compiledCount() >= maxReaders_) return;
    compile(f, *text);
}

void WriterFilters::compile(Followed &f, const ReaderFilterText &text) {
    Attachment *a = f.attachment != nullptr ? f.attachment : attachmentFor(text.type);
    if (a == nullptr) return;
    if (f.attachment == nullptr) {
        f.attachment = a;
        ++a->readers;
    }
    int32_t property[2] = {0, 0};
    int status = PRES_CONTENT_FILTER_COMPILE_FAILED;
    const char *parameters = text.packedParameters.empty() ? nullptr : text.packedParameters.data();
    a->type.writerCompile(a->type.filterData, a->state, property, text.expression.c_str(), parameters,
                          text.parameterCount, text.typeCode, nullptr, f.cookie, &status);
    f.filtered = status == PRES_CONTENT_FILTER_COMPILE_OK && property[1] == 1;
    // A reader the class does not take on costs it nothing.
    if (!f.filtered) release(f);
}

// The class forgets the reader; the last reader's going detaches it.
void WriterFilters::release(Followed &f) {
    Attachment *a = f.attachment;
    f.attachment = nullptr;
    f.filtered = false;
    if (a == nullptr) return;
    a->type.writerFinalize(a->type.filterData, a->state, f.cookie);
    if (--a->readers == 0) detach(a);
}

WriterFilters::Attachment *WriterFilters::attachmentFor(const PRESContentFilterType &type) {
    for (auto &a : attachments_) {
        if (sameClass(a->type, type)) return a.get();
    }
    auto a = std::unique_ptr<Attachment>(new (std::nothrow) Attachment());
    if (a == nullptr) return nullptr;
    a->type = type;
    AttachSettings settings{1, kUnlimited, 1, kWriterFilterGuidCacheCap};
    int status = 1;
    a->state = type.writerAttach(type.filterData, &settings, &status);
    if (status != 0) return nullptr;
    try {
        attachments_.push_back(std::move(a));
    } catch (const std::bad_alloc &) {
        type.writerDetach(type.filterData, a->state);
        return nullptr;
    }
    return attachments_.back().get();
}

void WriterFilters::detach(Attachment *a) {
    a->type.writerDetach(a->type.filterData, a->state);
    attachments_.erase(std::find_if(attachments_.begin(), attachments_.end(),
                                    [&](const std::unique_ptr<Attachment> &p) { return p.get() == a; }));
}

int32_t WriterFilters::compiledCount() const {
    return int32_t(
        std::count_if(readers_.begin(), readers_.end(), [](const Followed &f) { return f.attachment != nullptr; }));
}

// One sample through one class: its readers are filtered out unless the
// class names them; a class that cannot decide leaves them undecided.
void WriterFilters::evaluate(Attachment &a, const SerializedSample &sample, const PRESFilterSampleInfo &info,
                             std::vector<WriterInfo> &senders) {
    bool any = false;
    for (const Followed &f : readers_) {
        if (f.attachment != &a || !f.filtered || f.index >= senders.size()) continue;
        senders[f.index].verdict = WriterVerdict::kFilteredOut;
        any = true;
    }
    if (!any) return;
    Decision decision{this, &a, &senders};
    void *cookies = nullptr;
    if (a.type.evaluateOnSerialized != nullptr) {
        const PRESSerializedSampleData data{sample.data(), sample.size};
        cookies = a.type.writerEvaluate(a.type.filterData, a.state, &data, &info, 1, &WriterFilters::passed, &decision);
    } else if (const void *native = nativeSample(sample)) {
        cookies =
            a.type.writerEvaluate(a.type.filterData, a.state, native, &info, 0, &WriterFilters::passed, &decision);
    }
    if (cookies != nullptr) {
        a.type.writerReturnLoan(a.type.filterData, a.state, cookies);
        return;
    }
    for (const Followed &f : readers_) {
        if (f.attachment == &a && f.index < senders.size()) senders[f.index].verdict = WriterVerdict::kNone;
    }
}

// The sample deserialized for a class that reads native samples (null
// when it cannot be).
const void *WriterFilters::nativeSample(const SerializedSample &sample) {
    if (scratch_ == nullptr && type_.createSample != nullptr) scratch_ = type_.createSample(type_.context);
    if (scratch_ == nullptr || type_.deserialize == nullptr) return nullptr;
    return type_.deserialize(type_.context, scratch_, sample.data(), sample.size) ? scratch_ : nullptr;
}

void WriterFilters::passed(void *context, const unsigned char *cookie, int32_t length) {
    auto *d = static_cast<Decision *>(context);
    if (length != 16) return;
    for (const Followed &f : d->self->readers_) {
        if (f.attachment != d->attachment || !f.filtered || f.index >= d->senders->size()) continue;
        if (std::memcmp(f.cookie, cookie, 16) == 0) (*d->senders)[f.index].verdict = WriterVerdict::kPassed;
    }
}

}  // namespace zuv::pres
