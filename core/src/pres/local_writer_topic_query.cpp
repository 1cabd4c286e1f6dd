// A writer's answer to a topic query: its kept samples that pass the
// query's selection go to the asking reader alone, each a copy that names
// the query, so the samples the history shares with other readers stay as
// they were.
#include "pres/local_writer.h"

namespace zuv::pres {

int32_t LocalWriter::answerTopicQuery(const PRESGuid &reader, const PRESOctetGuid &query,
                                      const std::function<bool(const SerializedSample &)> &accept) {
    std::lock_guard<std::mutex> lock(mutex_);
    LocalReader *target = nullptr;
    for (LocalReader *r : matched_->readers) {
        if (r->guid() == reader) target = r;
    }
    if (target == nullptr) return -1;
    const ZUVNtpTime at = now();
    int32_t sent = 0;
    forEachKept(at, [&](SerializedSample *s) {
        // A sample the reader holds already is not stored twice.
        if (s->kind != kSampleData || s->cookieOnly || target->holds(s->keyHash, guid_, s->sequenceNumber) ||
            !accept(*s)) {
            return;
        }
        SampleRef answer(copyOf(s, 0));
        if (answer.get() == nullptr) return;
        answer->copyWriteFieldsFrom(*s);
        answer->topicQueryGuid = query;
        if (target->deliver(answer.get(), self_, at, false, false, kTimeZero) == LocalReader::Delivered::kStored) {
            ++sent;
        }
    });
    return sent;
}

}  // namespace zuv::pres
