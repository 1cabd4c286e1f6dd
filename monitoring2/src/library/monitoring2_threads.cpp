// The library's two threads.  The periodic one reads every unpaused
// resource's published groups each polling period and writes them; the
// publication one writes, each publication period, the queued events (the
// last of each instance), the queued user logs, and the disposal of the
// instances of deleted resources.
#include <fnmatch.h>

#include <chrono>

#include "library/monitoring2_library.h"

namespace zuv::monitoring2 {

namespace {

std::chrono::nanoseconds periodOf(const DDS_Duration_t &d) {
    const auto ns = std::chrono::seconds(d.sec) + std::chrono::nanoseconds(d.nanosec);
    return ns <= std::chrono::nanoseconds(0) ? std::chrono::milliseconds(1) : ns;
}

// Sleeps a period; false once the library stops.
bool waitPeriod(Library *self, std::chrono::nanoseconds period) {
    std::unique_lock<std::mutex> lock(self->mutex);
    self->wake.wait_for(lock, period, [self] { return self->stopping; });
    return !self->stopping;
}

void write(Library *self, Stream stream, const std::string &key, const std::string &value) {
    if (self->writers[stream] == nullptr) return;
    if (DDS_KeyedStringDataWriter_write_string_w_key(self->writers[stream], key.c_str(), value.c_str(),
                                                     &DDS_HANDLE_NIL) != DDS_RETCODE_OK) {
        return;
    }
    if (stream == kLogging) return;
    std::lock_guard<std::mutex> lock(self->mutex);
    self->written[stream].insert(key);
}

bool matches(const char *pattern, const std::string &text) {
    return pattern != nullptr && fnmatch(pattern, text.c_str(), 0) == 0;
}

bool anyMatches(const DDS_StringSeq &patterns, const std::string &text) {
    for (DDS_Long i = 0; i < DDS_StringSeq_get_length(&patterns); ++i) {
        if (matches(DDS_StringSeq_get(&patterns, i), text)) return true;
    }
    return false;
}

// Reads one group through the forwarder and writes it.
void publishGroup(Library *self, Resource &r, DDS_UnsignedLong group) {
    void *value = nullptr;
    if (r.forwarder.get_metric_group_function == nullptr ||
        !r.forwarder.get_metric_group_function(&value, r.entity, group)) {
        return;
    }
    std::string json;
    const bool encoded = valueJson(r.text.resourceClass, group, value, &json);
    if (r.forwarder.return_metric_group_function != nullptr) r.forwarder.return_metric_group_function(value, group);
    if (encoded) write(self, kPeriodic, r.guid + "/" + std::to_string(group), metricSample(r.text, group, json));
}

void publishResource(Library *self, Resource &r) {
    std::lock_guard<std::mutex> reading(r.reading);
    if (r.paused || r.deleted) return;
    for (DDS_UnsignedLong group : publishedGroups(r.text.resourceClass)) {
        if (groupSelected(self, r, group)) publishGroup(self, r, group);
    }
}

// Tells stopThreads this thread is done with the library; it touches
// nothing of it afterwards.
void finished(Library *self) {
    std::lock_guard<std::mutex> lock(self->mutex);
    ++self->finishedThreads;
    self->wake.notify_all();
}

void runPeriodic(Library *self) {
    const auto period = periodOf(self->property.periodic.polling_period);
    while (waitPeriod(self, period)) {
        std::vector<Resource *> live;
        {
            std::lock_guard<std::mutex> lock(self->mutex);
            for (const auto &r : self->resources) {
                if (!r->deleted) live.push_back(r.get());
            }
        }
        for (Resource *r : live) publishResource(self, *r);
    }
    finished(self);
}

// Disposes every instance written for the resource.
void dispose(Library *self, const std::string &guid) {
    for (Stream stream : {kPeriodic, kEvent}) {
        std::vector<std::string> keys;
        {
            std::lock_guard<std::mutex> lock(self->mutex);
            auto &written = self->written[stream];
            for (auto it = written.lower_bound(guid + "/"); it != written.end() && it->rfind(guid + "/", 0) == 0;) {
                keys.push_back(*it);
                it = written.erase(it);
            }
        }
        for (const std::string &key : keys) {
            DDS_KeyedStringDataWriter_dispose_w_key(self->writers[stream], key.c_str(), &DDS_HANDLE_NIL);
        }
    }
}

void publishQueued(Library *self) {
    std::map<std::string, std::string> events;
    std::deque<LogEntry> logs;
    std::vector<std::string> disposals;
    {
        std::lock_guard<std::mutex> lock(self->mutex);
        events.swap(self->events);
        disposals.swap(self->disposals);
        const auto most = static_cast<size_t>(std::max<DDS_Long>(self->property.logging.max_logs_per_update, 1));
        while (!self->logs.empty() && logs.size() < most) {
            logs.push_back(std::move(self->logs.front()));
            self->logs.pop_front();
        }
    }
    for (const auto &[key, value] : events) write(self, kEvent, key, value);
    for (const LogEntry &log : logs) {
        write(self, kLogging, self->loggingKey, logSample(log.level, log.time, log.text.c_str()));
    }
    for (const std::string &guid : disposals) dispose(self, guid);
}

void runPublication(Library *self) {
    const auto period = periodOf(self->property.event.publication_period);
    while (waitPeriod(self, period)) publishQueued(self);
    publishQueued(self);  // what was queued before the stop
    finished(self);
}

}  // namespace

bool groupSelected(const Library *self, const Resource &resource, DDS_UnsignedLong group) {
    const DDS_MonitoringMetricSelectionSeq &list = self->property.metric_selection_list;
    const DDS_Long n = DDS_MonitoringMetricSelectionSeq_get_length(&list);
    if (n == 0) return true;
    const char *metric = metricName(resource.text.resourceClass, group);
    if (metric == nullptr) return false;
    bool selected = false;
    for (DDS_Long i = 0; i < n; ++i) {
        const DDS_MonitoringMetricSelection *s = DDS_MonitoringMetricSelectionSeq_get_reference(&list, i);
        if (!matches(s->resource_selection, resource.text.name)) continue;
        if (anyMatches(s->enabled_metrics_selection, metric)) selected = true;
        if (anyMatches(s->disabled_metrics_selection, metric)) selected = false;
    }
    return selected;
}

void startThreads(Library *self) {
    self->periodicThread = std::thread(runPeriodic, self);
    ++self->startedThreads;
    self->publicationThread = std::thread(runPublication, self);
    ++self->startedThreads;
}

void stopThreads(Library *self) {
    {
        std::lock_guard<std::mutex> lock(self->mutex);
        self->stopping = true;
    }
    self->wake.notify_all();
    // Waits for both to finish their work, then lets them go: a thread's
    // exit releases its C-library worker under the process lock, which a
    // disable holds while it finalizes the class.
    std::unique_lock<std::mutex> lock(self->mutex);
    self->wake.wait(lock, [self] { return self->finishedThreads == self->startedThreads; });
    lock.unlock();
    if (self->periodicThread.joinable()) self->periodicThread.detach();
    if (self->publicationThread.joinable()) self->publicationThread.detach();
}

}  // namespace zuv::monitoring2
