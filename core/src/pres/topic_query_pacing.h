// A writer's pace for its topic-query answers: at most samples_per_period
// samples go per publication_period.  What an answer cannot send at once
// goes on the following periods, each a tick of the participant's event
// thread, while some answer has kept samples left to send.
#ifndef QOLVCORE_PRES_TOPIC_QUERY_PACING_H
#define QOLVCORE_PRES_TOPIC_QUERY_PACING_H

#include <mutex>

#include "pres/local_writer.h"
#include "qolvcore/event.h"
#include "qolvcore/pres_qos_extension.h"

namespace zuv::pres {

class TopicQueryPacing {
public:
    TopicQueryPacing() = default;
    TopicQueryPacing(const TopicQueryPacing &) = delete;
    TopicQueryPacing &operator=(const TopicQueryPacing &) = delete;
    ~TopicQueryPacing() { stop(); }

    // Starts answering with what the current period has left (a whole
    // period when none is under way).  timer: the event thread's (null:
    // the answer goes whole at once).
    LocalWriter::AnswerStart start(LocalWriter *writer, LocalWriter::TopicQueryAnswer answer,
                                   const PRESTopicQueryDispatchQosPolicy &policy, ZUVEventSmartTimer *timer);
    // The writer is going: no period runs from now on (one running ends
    // first) and its answers end.
    void stop();

private:
    static int onPeriod(void *data, const ZUVNtpTime *now, ZUVNtpTime *next, REDAWorker *worker);
    // Under mutex_: the next period is due after one period from now.
    void scheduleLocked();

    std::mutex mutex_;  // taken before the writer's lock
    LocalWriter *writer_ = nullptr;
    ZUVEventSmartTimer *timer_ = nullptr;
    ZUVEventTimerHandle period_ = 0;  // 0: no period under way
    ZUVNtpTime length_{};
    int32_t samplesPerPeriod_ = -1;
    int32_t budget_ = -1;  // left in the period under way
    bool stopped_ = false;
};

}  // namespace zuv::pres

#endif
