// The periods of a writer's topic-query answers: each tick gives the
// answers under way a fresh budget of samples_per_period samples, and the
// ticks stop once no answer has kept samples left to send.
#include "pres/topic_query_pacing.h"

#include "qolvcore/ntp_time.h"

namespace zuv::pres {

LocalWriter::AnswerStart TopicQueryPacing::start(LocalWriter *writer, LocalWriter::TopicQueryAnswer answer,
                                                 const PRESTopicQueryDispatchQosPolicy &policy,
                                                 ZUVEventSmartTimer *timer) {
    std::lock_guard lock(mutex_);
    if (stopped_) return LocalWriter::AnswerStart::kNotMatched;
    writer_ = writer;
    const bool paced = timer != nullptr && policy.samplesPerPeriod >= 0;
    int32_t budget = !paced ? kUnlimited : period_ != 0 ? budget_ : policy.samplesPerPeriod;
    bool pending = false;
    const LocalWriter::AnswerStart started = writer->startTopicQueryAnswer(std::move(answer), &budget, &pending);
    if (!paced) return started;
    budget_ = budget;
    if (pending && period_ == 0) {
        timer_ = timer;
        length_ = policy.publicationPeriod;
        samplesPerPeriod_ = policy.samplesPerPeriod;
        scheduleLocked();
    }
    return started;
}

void TopicQueryPacing::scheduleLocked() {
    // An infinite period has no next one: the answers stop where the first
    // one's budget ended.
    if (ZUVNtpTime_isInfinite(&length_)) return;
    period_ = ZUVEventSmartTimer_postEvent(timer_, &length_, &TopicQueryPacing::onPeriod, this);
}

int TopicQueryPacing::onPeriod(void *data, const ZUVNtpTime *, ZUVNtpTime *next, REDAWorker *) {
    auto *self = static_cast<TopicQueryPacing *>(data);
    std::lock_guard lock(self->mutex_);
    self->budget_ = self->samplesPerPeriod_;
    if (self->stopped_ || !self->writer_->continueTopicQueryAnswers(&self->budget_)) {
        self->period_ = 0;
        return 0;
    }
    *next = self->length_;
    return 1;
}

void TopicQueryPacing::stop() {
    ZUVEventSmartTimer *timer = nullptr;
    ZUVEventTimerHandle pending = 0;
    LocalWriter *writer = nullptr;
    {
        std::lock_guard lock(mutex_);
        if (stopped_) return;
        stopped_ = true;
        timer = timer_;
        pending = period_;
        period_ = 0;
        writer = writer_;
    }
    // Waits for a period under way (it finds the pacing stopped).
    if (pending != 0) (void)ZUVEventSmartTimer_cancelEvent(timer, pending);
    if (writer != nullptr) writer->dropTopicQueryAnswers();
}

}  // namespace zuv::pres
