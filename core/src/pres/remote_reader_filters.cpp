// A writer's filtering for the content filters of remote readers (see
// remote_reader_filters.h): compiling what each reader announced with the
// participant's class of that name, and deciding per data sample.
#include "pres/remote_reader_filters.h"

#include <algorithm>
#include <new>

#include "pres/writer_filters.h"

namespace zuv::pres {

// Hands back what each followed filter holds, its compiled form and its hold on the class, before
// the scratch sample goes. Both steps use the participant and type support stored in this object,
// so these must still be usable at this point.
RemoteReaderFilters::~RemoteReaderFilters() {
    for (auto &f : readers_) release(*f);
    if (scratch_ != nullptr) type_.destroySample(type_.context, scratch_);
}

// Only stores the context. Filters already followed are not compiled again, and release() looks up
// the class through participant_, so the context belongs before the first follow().
void RemoteReaderFilters::setContext(PRESParticipant *participant, const ZUVCdrTypeCode *typeCode,
                                     const TypeSupport &type) {
    participant_ = participant;
    typeCode_ = typeCode;
    type_ = type;
}

void RemoteReaderFilters::follow(const PRESGuid &reader, const std::optional<disc::ContentFilterProperty> &filter) {
    auto it = std::find_if(readers_.begin(), readers_.end(), [&](const auto &f) { return f->reader == reader; });
    // Keeps the compiled filter when an announcement repeats the same one. A reader whose filter
    // failed to compile has no entry, so a repeat for it goes on to another attempt.
    if (it != readers_.end() && filter.has_value() && (*it)->filter == *filter) return;  // unchanged
    if (it != readers_.end()) {
        // The old filter goes before the new one is tried. If the new one is absent or does not
        // compile, the reader ends with no entry and is sent every sample, never judged by an
        // outdated expression.
        release(**it);
        readers_.erase(it);
    }
    if (!filter.has_value() || participant_ == nullptr || typeCode_ == nullptr) return;
    try {
        auto f = std::make_unique<Followed>();
        f->reader = reader;
        f->filter = *filter;
        f->signature = filter->signature();
        if (!compile(*f)) return;  // the reader filters for itself
        readers_.push_back(std::move(f));
    } catch (const std::bad_alloc &) {
        // Not filtered for: the reader evaluates every sample itself.
    }
}

void RemoteReaderFilters::forget(const PRESGuid &reader) { follow(reader, std::nullopt); }

// Takes a hold on the class first, then compiles. When it returns false neither is left behind, so
// the caller can drop the entry without calling release(); after true, release() is owed.
bool RemoteReaderFilters::compile(Followed &f) {
    if (!acquireFilterClass(participant_, f.filter.className, &f.type)) return false;
    std::vector<const char *> parameters;
    // The pointers borrow from f.filter's strings, which must stay unmodified until the compile
    // call returns.
    for (const std::string &p : f.filter.parameters) parameters.push_back(p.c_str());
    // Starts as failed, so a class that never writes the status is treated as not having compiled.
    int status = PRES_CONTENT_FILTER_COMPILE_FAILED;
    f.compiled = f.type.compile(nullptr, f.type.filterData, f.filter.expression.c_str(),
                                parameters.empty() ? nullptr : parameters.data(), int32_t(parameters.size()), typeCode_,
                                nullptr, nullptr, &status);
    if (status == PRES_CONTENT_FILTER_COMPILE_OK) return true;
    // A class may return an object and still report failure; it is finalized while the hold on the
    // class lasts.
    if (f.compiled != nullptr && f.type.finalize != nullptr) f.type.finalize(nullptr, f.type.filterData, f.compiled);
    f.compiled = nullptr;
    releaseFilterClass(participant_, f.filter.className);
    return false;
}

void RemoteReaderFilters::release(Followed &f) {
    if (f.compiled != nullptr && f.type.finalize != nullptr) f.type.finalize(nullptr, f.type.filterData, f.compiled);
    f.compiled = nullptr;
    releaseFilterClass(participant_, f.filter.className);
}

RemoteReaderFilters::Verdict RemoteReaderFilters::evaluate(const Followed &f, const SerializedSample &sample,
                                                           const PRESFilterSampleInfo &info) {
    bool passed = false;
    // Evaluating the serialized bytes is preferred because it needs no deserializing. Otherwise
    // the sample is deserialized into scratch_ for each reader in turn.
    if (f.type.evaluateOnSerialized != nullptr) {
        const PRESSerializedSampleData data{sample.data(), sample.size};
        passed = f.type.evaluateOnSerialized(nullptr, f.type.filterData, f.compiled, &data, &info) != 0;
        return passed ? Verdict::kPassed : Verdict::kFilteredOut;
    }
    // Created on first need and reused for later readers and samples, until the destructor returns
    // it.
    if (scratch_ == nullptr && type_.createSample != nullptr) scratch_ = type_.createSample(type_.context);
    // A sample the writer cannot read is the reader's to decide.
    if (scratch_ == nullptr || type_.deserialize == nullptr ||
        !type_.deserialize(type_.context, scratch_, sample.data(), sample.size)) {
        return Verdict::kUndecided;
    }
    passed = f.type.evaluate(nullptr, f.type.filterData, f.compiled, scratch_, &info) != 0;
    return passed ? Verdict::kPassed : Verdict::kFilteredOut;
}

std::shared_ptr<const rtps::FilterVerdicts> RemoteReaderFilters::decide(const SerializedSample &sample,
                                                                        int32_t *filteredOut) {
    *filteredOut = 0;
    // A sample that carries only a key has no full content to evaluate, so it gets no verdicts.
    if (readers_.empty() || sample.kind != kSampleData || sample.keyOnly) return nullptr;
    try {
        auto verdicts = std::make_shared<rtps::FilterVerdicts>();
        std::vector<mig::FilterResult> results;
        results.reserve(readers_.size());
        const PRESFilterSampleInfo info = filterSampleInfoOf(sample);
        for (const auto &f : readers_) {
            const Verdict v = evaluate(*f, sample, info);
            // An undecided reader enters neither list, so the sample still goes to it without a
            // verdict. With one reader passed, one filtered out and one undecided, results has two
            // entries, the verdicts' filteredOut has one, and the count returned is 1.
            if (v == Verdict::kUndecided) continue;
            results.push_back(mig::FilterResult{f->signature, v == Verdict::kPassed});
            if (v == Verdict::kFilteredOut) verdicts->filteredOut.push_back(f->reader);
        }
        verdicts->info = mig::encodeContentFilterInfo(results);
        *filteredOut = int32_t(verdicts->filteredOut.size());
        return verdicts;
    } catch (const std::bad_alloc &) {
        // The count is written only after encoding succeeded, so it is still 0 here.
        return nullptr;  // sent to every reader, which filters it itself
    }
}

}  // namespace zuv::pres
