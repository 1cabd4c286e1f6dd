// A writer's answers to topic queries: its kept samples that pass a
// query's selection go to the asking reader alone, each a copy that names
// the query, so the samples the history shares with other readers stay as
// they were.  An answer may go in parts (the caller's budget per period);
// a continuous query's reader also gets each later write that passes as
// such a copy, until the query is withdrawn or the reader unmatches.
//
// A reader of another process gets the copy on the wire: a sequence
// number of the writer's own (no local reader is sent it), directed to that
// reader alone (the others learn by a gap that it is not for them), with
// the query's GUID and the copied sample's sequence number in this
// system's own inline parameter.  A payload-protected writer answers no
// reader of another process (no handshake reaches them).
//
// A payload-protected writer keeps only the sealed form, which a selection
// cannot read.  The asking reader is local and holds the pair's key
// material (it opens these very samples when it takes them), so each kept
// sample is opened with it, for the selection alone, and the answer
// carries the sealed copy as before.  Other readers see nothing of it,
// the history keeps no second form, and a sample that does not open is
// not sent (the reader could not read it either).
#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>
#include <vector>

#include "mig/parameter_list.h"
#include "pres/local_writer.h"
#include "pres/remote_endpoints.h"
#include "rtps/wire_writer.h"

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
    clear->borrowWriteFieldsFrom(sealed);
    clear->size = uint32_t(opened.size());
    clear->capacity = clear->size;
    if (!opened.empty()) std::memcpy(clear->data(), opened.data(), opened.size());
    return clear;
}

}  // namespace

const PRESGuid &LocalWriter::AnswerInProgress::target() const {
    return reader != nullptr ? reader->guid() : remoteReader;
}

bool LocalWriter::answerAdmits(const AnswerInProgress &answer, const SerializedSample &sample) const {
    if (payloadCrypto() == nullptr) return answer.accept(sample);
    if (answer.reader == nullptr) return false;
    PayloadCrypto *readerCrypto = answer.reader->payloadCrypto();
    if (readerCrypto == nullptr) return false;
    const SerializedSample *clear = openedForSelection(*readerCrypto, sample);
    return clear != nullptr && answer.accept(*clear);
}

namespace {

// An answer waits this long for its reader's match.
constexpr int64_t kAwaitMatchNs = 30'000'000'000;

int64_t steadyNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

void LocalWriter::dropStaleAwaited(std::vector<AnswerInProgress> *dropped) {
    const int64_t now = steadyNowNs();
    for (auto it = answers_.begin(); it != answers_.end();) {
        if (it->awaiting() && now - it->awaitingSinceNs > kAwaitMatchNs) {
            dropped->push_back(std::move(*it));
            it = answers_.erase(it);
        } else {
            ++it;
        }
    }
}

void LocalWriter::startAwaitedAnswers(const PRESGuid &reader, std::vector<AnswerInProgress> *finished) {
    dropStaleAwaited(finished);
    const ZUVNtpTime at = now();
    int32_t unlimited = -1;
    for (auto it = answers_.begin(); it != answers_.end();) {
        if (!it->awaiting() || !(it->remoteReader == reader)) {
            ++it;
            continue;
        }
        it->awaitingSinceNs = 0;
        it->snapshotEnd = acknowledged_;
        (void)sendSnapshot(*it, &unlimited, at);
        if (!it->continuous) {
            finished->push_back(std::move(*it));
            it = answers_.erase(it);
        } else {
            ++it;
        }
    }
}

void LocalWriter::noteLocallyUnsent(int64_t sequenceNumber) {
    if (acknowledged_ == sequenceNumber - 1) {
        acknowledged_ = sequenceNumber;
        return;
    }
    locallyUnsent_.push_back(sequenceNumber);
}

void LocalWriter::absorbLocallyUnsent() {
    while (!locallyUnsent_.empty() && locallyUnsent_.front() <= acknowledged_ + 1) {
        acknowledged_ = std::max(acknowledged_, locallyUnsent_.front());
        locallyUnsent_.pop_front();
    }
}

void LocalWriter::publishAnswerCopy(const PRESGuid &reader, const PRESOctetGuid &query, SerializedSample &sample) {
    auto verdicts = std::make_shared<rtps::FilterVerdicts>();
    verdicts->directed = true;
    verdicts->directedTo = reader;
    mig::ParameterListWriter w(&verdicts->extraQos);
    w.guid(mig::kPidDirectedWrite, reader);
    w.open(mig::kPidTopicQueryAnswer);
    w.octets(query.value, sizeof query.value);
    w.i32(int32_t(sample.sequenceNumber >> 32));
    w.u32(uint32_t(sample.sequenceNumber));
    w.close();
    rtps::OutgoingSample out = wireSampleOf(&sample, type_.keyed);
    out.sequenceNumber = ++sequenceNumber_;
    noteLocallyUnsent(out.sequenceNumber);
    out.filter = std::move(verdicts);
    wire_->publish(out);
}

void LocalWriter::remoteContinuousTakers(const SerializedSample &sample,
                                         std::vector<const AnswerInProgress *> *out) const {
    if (sample.kind != kSampleData || sample.cookieOnly) return;
    for (const AnswerInProgress &a : answers_) {
        if (a.reader == nullptr && !a.awaiting() && a.continuous && sample.sequenceNumber > a.snapshotEnd &&
            answerAdmits(a, sample)) {
            out->push_back(&a);
        }
    }
}

bool LocalWriter::deliverAnswer(const AnswerInProgress &answer, const SerializedSample &sample,
                                const WriterInfo &sender, const ZUVNtpTime &at, bool reserved) {
    if (answer.reader == nullptr) {
        // The reader of another process tells apart what it holds already.
        if (sample.kind != kSampleData || sample.cookieOnly || wire_ == nullptr || !answerAdmits(answer, sample)) {
            return false;
        }
        publishAnswerCopy(answer.remoteReader, answer.query, const_cast<SerializedSample &>(sample));
        return true;
    }
    // A sample the reader holds already is not stored twice.
    if (sample.kind != kSampleData || sample.cookieOnly ||
        answer.reader->holds(sample.keyHash, guid_, sample.sequenceNumber) || !answerAdmits(answer, sample)) {
        return false;
    }
    SampleRef copy(copyOf(&sample, 0));
    if (copy.get() == nullptr) return false;
    copy->copyWriteFieldsFrom(sample);
    SampleRelationValues related = sample.related();
    related.topicQueryGuid = answer.query;
    SampleRelations *relations = SampleRelations::make(related);
    if (relations == nullptr) return false;
    copy->holdRelations(relations);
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
    const bool remote = target == nullptr && wire_ != nullptr &&
                        std::any_of(remoteReaders_.begin(), remoteReaders_.end(),
                                    [&](const PRESGuid &g) { return g == answer.reader; });
    const bool awaiting = target == nullptr && !remote && answer.mayAwaitMatch && wire_ != nullptr;
    if (target == nullptr && !remote && !awaiting) return AnswerStart::kNotMatched;
    for (const AnswerInProgress &a : answers_) {
        if (a.target() == answer.reader && std::memcmp(a.query.value, answer.query.value, sizeof a.query.value) == 0) {
            return AnswerStart::kAlreadyAnswering;
        }
    }
    AnswerInProgress a;
    a.reader = target;
    a.remoteReader = answer.reader;
    a.query = answer.query;
    a.accept = std::move(answer.accept);
    a.continuous = answer.continuous;
    // What is still queued for delivery reaches the reader by the queue.
    a.snapshotEnd = acknowledged_;
    if (awaiting) {
        dropStaleAwaited(&finished);
        a.awaitingSinceNs = steadyNowNs();
        answers_.push_back(std::move(a));
        return AnswerStart::kStarted;
    }
    answers_.push_back(std::move(a));
    // Answers that came before spent the period's budget first.
    if (sendSnapshot(answers_.back(), budget, now()) && !answers_.back().continuous) {
        finished.push_back(std::move(answers_.back()));
        answers_.pop_back();
    }
    *pending = std::any_of(answers_.begin(), answers_.end(),
                           [](const AnswerInProgress &other) { return !other.awaiting() && !other.snapshotDone(); });
    return AnswerStart::kStarted;
}

bool LocalWriter::continueTopicQueryAnswers(int32_t *budget) {
    std::vector<AnswerInProgress> finished;
    std::lock_guard lock(mutex_);
    const ZUVNtpTime at = now();
    bool pending = false;
    for (auto it = answers_.begin(); it != answers_.end();) {
        if (it->awaiting()) {  // its reader is not matched yet
            ++it;
            continue;
        }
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

void LocalWriter::takeAnswersOf(const PRESGuid &remoteReader, std::vector<AnswerInProgress> *out) {
    for (auto it = answers_.begin(); it != answers_.end();) {
        if (it->reader == nullptr && it->remoteReader == remoteReader) {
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
        const PRESGuid &reader = it->target();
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
