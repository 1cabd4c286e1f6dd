// The library's three threads.  The periodic one reads every unpaused
// resource's published groups each polling period and writes them; the
// event one writes, each event publication period, the queued events (the
// last of each instance) and the disposal of the instances of deleted
// resources; the logging one writes the queued user logs each logging
// publication period.
#include <fnmatch.h>

#include <chrono>

#include "dds_c/dds_c_domain_participant_qos.h"
#include "dds_c/dds_c_policy_participant.h"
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

DDS_Long builtinTransports(DDS_DomainParticipant *participant) {
    DDS_DomainParticipantQos qos;
    DDS_DomainParticipantQos_initialize(&qos);
    const DDS_Long mask = DDS_DomainParticipant_get_qos(participant, &qos) == DDS_RETCODE_OK
                              ? static_cast<DDS_Long>(qos.transport_builtin.mask)
                              : 0;
    DDS_DomainParticipantQos_finalize(&qos);
    return mask;
}

// A participant's utilisation groups exist for its built-in UDP
// transports only: 21 to 30 over UDPv4, 33 to 42 over UDPv6.
bool groupExists(Resource &r, DDS_UnsignedLong group) {
    if (r.text.resourceClass != ZUV_MONITORING_RESOURCE_CLASS_PARTICIPANT || group < 21) return true;
    if (r.transports < 0) r.transports = builtinTransports(static_cast<DDS_DomainParticipant *>(r.entity));
    const DDS_Long transport = group < 33 ? DDS_TRANSPORTBUILTIN_UDPv4 : DDS_TRANSPORTBUILTIN_UDPv6;
    return (r.transports & transport) != 0;
}

void publishResource(Library *self, Resource &r) {
    std::lock_guard<std::mutex> reading(r.reading);
    if (r.paused || r.deleted) return;
    for (DDS_UnsignedLong group : publishedGroups(r.text.resourceClass)) {
        if (groupExists(r, group) && groupSelected(self, r, group)) publishGroup(self, r, group);
    }
}

// Tells stopThreads this thread is done with the library; it touches
// nothing of it afterwards.
void finished(Library *self) {
    std::lock_guard<std::mutex> lock(self->mutex);
    ++self->finishedThreads;
    self->wake.notify_all();
}

void *runPeriodic(void *argument) {
    auto *self = static_cast<Library *>(argument);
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
    return nullptr;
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

void publishEvents(Library *self) {
    std::map<std::string, std::string> events;
    std::vector<std::string> disposals;
    {
        std::lock_guard<std::mutex> lock(self->mutex);
        events.swap(self->events);
        disposals.swap(self->disposals);
    }
    for (const auto &[key, value] : events) write(self, kEvent, key, value);
    for (const std::string &guid : disposals) dispose(self, guid);
}

void publishLogs(Library *self) {
    std::deque<LogEntry> logs;
    {
        std::lock_guard<std::mutex> lock(self->mutex);
        const auto most = static_cast<size_t>(std::max<DDS_Long>(self->property.logging.max_logs_per_update, 1));
        while (!self->logs.empty() && logs.size() < most) {
            logs.push_back(std::move(self->logs.front()));
            self->logs.pop_front();
        }
    }
    for (const LogEntry &log : logs) {
        write(self, kLogging, self->loggingKey, logSample(log.level, log.time, log.text.c_str()));
    }
}

// Publishes every period, and once more what was queued before the stop.
void runQueue(Library *self, const DDS_Duration_t &publicationPeriod, void (*publish)(Library *)) {
    const auto period = periodOf(publicationPeriod);
    while (waitPeriod(self, period)) publish(self);
    publish(self);
    finished(self);
}

void *runEvents(void *argument) {
    auto *self = static_cast<Library *>(argument);
    runQueue(self, self->property.event.publication_period, publishEvents);
    return nullptr;
}

void *runLogs(void *argument) {
    auto *self = static_cast<Library *>(argument);
    runQueue(self, self->property.logging.publication_period, publishLogs);
    return nullptr;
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

bool startThreads(Library *self) {
    const struct {
        const DDS_ThreadSettings_t &settings;
        const char *name;
        void *(*routine)(void *);
    } threads[] = {{self->property.periodic.thread_setting, "zuvMonPeriodic", runPeriodic},
                   {self->property.event.thread_setting, "zuvMonEvent", runEvents},
                   {self->property.logging.thread_setting, "zuvMonLogging", runLogs}};
    for (const auto &t : threads) {
        std::lock_guard<std::mutex> lock(self->mutex);  // a thread may finish before the count rises
        if (!startThread(t.settings, t.name, t.routine, self)) return false;
        ++self->startedThreads;
    }
    return true;
}

void stopThreads(Library *self) {
    {
        std::lock_guard<std::mutex> lock(self->mutex);
        self->stopping = true;
    }
    self->wake.notify_all();
    // Waits for every thread to finish its work; they are not joined: a
    // thread's exit releases its C-library worker under the process lock,
    // which a disable holds while it finalizes the class.
    std::unique_lock<std::mutex> lock(self->mutex);
    self->wake.wait(lock, [self] { return self->finishedThreads == self->startedThreads; });
}

}  // namespace zuv::monitoring2
