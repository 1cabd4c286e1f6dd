// A writer's answers to topic queries: its kept samples that pass a
// query's selection go to the asking reader alone, each a copy that names
// the query, so the samples the history shares with other readers stay as
// they were.  An answer may go in parts (the caller's budget per period);
// a continuous query's reader also gets each later write that passes as
// such a copy, until the query is withdrawn or the reader unmatches.
//
// A payload-protected writer keeps only the sealed form, which a selection
// cannot read.  The asking reader is local and holds the pair's key
// material (it opens these very samples when it takes them), so each kept
// sample is opened with it, for the selection alone, and the answer
// carries the sealed copy as before.  Other readers see nothing of it,
// the history keeps no second form, and a sample that does not open is
// not sent (the reader could not read it either).
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "pres/local_writer.h"

namespace zuv::pres {

namespace {

// The sealed sample opened by the reader's key material, as a record with
// the sample's write fields in the calling thread's scratch (valid until
// that thread's next call; kept, so warm threads allocate nothing per
// sample).  Null when it does not open.
const SerializedSample *openedForSelection(PayloadCrypto &readerCrypto, const SerializedSample &sealed) {
    thread_local std::vector<uint8_t> opened;
    thread_local std::vector<uint64_t> words;
    if (!readerCrypto.open(sealed.writerGuid, sealed.data(), sealed.size, opened)) return nullptr;
    words.resize((sizeof(SerializedSample) + opened.size() + 7) / 8);
    auto *clear = new (words.data()) SerializedSample();
    clear->copyWriteFieldsFrom(sealed);
    clear->size = uint32_t(opened.size());
    clear->capacity = clear->size;
    if (!opened.empty()) std::memcpy(clear->data(), opened.data(), opened.size());
    return clear;
}

}  // namespace

bool LocalWriter::answerAdmits(const AnswerInProgress &answer, const SerializedSample &sample) const {
    if (payloadCrypto() == nullptr) return answer.accept(sample);
    PayloadCrypto *readerCrypto = answer.reader->payloadCrypto();
    if (readerCrypto == nullptr) return false;
    const SerializedSample *clear = openedForSelection(*readerCrypto, sample);
    return clear != nullptr && answer.accept(*clear);
}

bool LocalWriter::deliverAnswer(const AnswerInProgress &answer, const SerializedSample &sample,
                                const WriterInfo &sender, const ZUVNtpTime &at, bool reserved) {
    // A sample the reader holds already is not stored twice.
    if (sample.kind != kSampleData || sample.cookieOnly ||
        answer.reader->holds(sample.keyHash, guid_, sample.sequenceNumber) || !answerAdmits(answer, sample)) {
        return false;
    }
    SampleRef copy(copyOf(&sample, 0));
    if (copy.get() == nullptr) return false;
    copy->copyWriteFieldsFrom(sample);
    copy->topicQueryGuid = answer.query;
    answer.reader->deliver(copy.get(), sender, at, reserved, false, kTimeZero);
    return true;
}

bool LocalWriter::sendSnapshot(AnswerInProgress &answer, int32_t *budget, const ZUVNtpTime &at) {
    bool spent = false;
    forEachKept(at, [&](SerializedSample *s) {
        if (spent || s->sequenceNumber < answer.next || s->sequenceNumber > answer.snapshotEnd) return;
        if (*budget == 0) {
            spent = true;
            return;
        }
        answer.next = s->sequenceNumber + 1;
        if (deliverAnswer(answer, *s, self_, at, false) && *budget > 0) --*budget;
    });
    if (!spent) answer.next = answer.snapshotEnd + 1;
    return !spent;
}

LocalWriter::AnswerStart LocalWriter::startTopicQueryAnswer(TopicQueryAnswer answer, int32_t *budget, bool *pending) {
    std::vector<AnswerInProgress> finished;
    std::lock_guard lock(mutex_);
    *pending = false;
    LocalReader *target = nullptr;
    for (LocalReader *r : matched_->readers) {
        if (r->guid() == answer.reader) target = r;
    }
    if (target == nullptr) return AnswerStart::kNotMatched;
    for (const AnswerInProgress &a : answers_) {
        if (a.reader == target && std::memcmp(a.query.value, answer.query.value, sizeof a.query.value) == 0) {
            return AnswerStart::kAlreadyAnswering;
        }
    }
    AnswerInProgress a;
    a.reader = target;
    a.query = answer.query;
    a.accept = std::move(answer.accept);
    a.continuous = answer.continuous;
    // What is still queued for delivery reaches the reader by the queue.
    a.snapshotEnd = acknowledged_;
    answers_.push_back(std::move(a));
    // Answers that came before spent the period's budget first.
    if (sendSnapshot(answers_.back(), budget, now()) && !answers_.back().continuous) {
        finished.push_back(std::move(answers_.back()));
        answers_.pop_back();
    }
    *pending = std::any_of(answers_.begin(), answers_.end(),
                           [](const AnswerInProgress &other) { return !other.snapshotDone(); });
    return AnswerStart::kStarted;
}

bool LocalWriter::continueTopicQueryAnswers(int32_t *budget) {
    std::vector<AnswerInProgress> finished;
    std::lock_guard lock(mutex_);
    const ZUVNtpTime at = now();
    bool pending = false;
    for (auto it = answers_.begin(); it != answers_.end();) {
        if (!it->snapshotDone() && !sendSnapshot(*it, budget, at)) pending = true;
        if (it->snapshotDone() && !it->continuous) {
            finished.push_back(std::move(*it));
            it = answers_.erase(it);
        } else {
            ++it;
        }
    }
    return pending;
}

bool LocalWriter::answerLaterWrite(LocalReader *reader, const SerializedSample &sample, const WriterInfo &sender,
                                   const ZUVNtpTime &at, bool reserved) {
    for (const AnswerInProgress &a : answers_) {
        if (a.continuous && a.reader == reader && sample.sequenceNumber > a.snapshotEnd &&
            deliverAnswer(a, sample, sender, at, reserved)) {
            return true;
        }
    }
    return false;
}

void LocalWriter::takeAnswersOf(const LocalReader *reader, std::vector<AnswerInProgress> *out) {
    for (auto it = answers_.begin(); it != answers_.end();) {
        if (it->reader == reader) {
            out->push_back(std::move(*it));
            it = answers_.erase(it);
        } else {
            ++it;
        }
    }
}

void LocalWriter::withdrawTopicQuery(const PRESOctetGuid &query, const PRESGuid &requester) {
    std::vector<AnswerInProgress> withdrawn;
    std::lock_guard lock(mutex_);
    for (auto it = answers_.begin(); it != answers_.end();) {
        const PRESGuid &reader = it->reader->guid();
        const bool ofRequester = reader.hostId == requester.hostId && reader.appId == requester.appId &&
                                 reader.instanceId == requester.instanceId;
        if (ofRequester && std::memcmp(it->query.value, query.value, sizeof query.value) == 0) {
            withdrawn.push_back(std::move(*it));
            it = answers_.erase(it);
        } else {
            ++it;
        }
    }
}

void LocalWriter::dropTopicQueryAnswers() {
    std::vector<AnswerInProgress> dropped;
    std::lock_guard lock(mutex_);
    dropped.swap(answers_);
}

}  // namespace zuv::pres
