// The bundled monitoring class: the resources the C library registers,
// the queues that pushes and posts fill, the participant (in its own
// domain) whose writers publish them, and the two threads that do the
// publishing.  Push, post and notice only queue; the threads write.
#ifndef ZUVMONITORING2_LIBRARY_MONITORING2_LIBRARY_H
#define ZUVMONITORING2_LIBRARY_MONITORING2_LIBRARY_H

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "dds_c/dds_c_builtin_types.h"
#include "dds_c/dds_c_domain.h"
#include "dds_c/dds_c_monitoring.h"
#include "json/metric_json.h"

namespace zuv::monitoring2 {

struct Resource {
    std::string guid;  // 32 hex digits
    ResourceText text;
    void *entity = nullptr;
    ZUV_MonitoringResourceForwarder forwarder{};
    Resource *parent = nullptr;
    std::mutex reading;   // held while one of its groups is read
    bool paused = false;  // under reading
    // A participant's built-in transports, read once by the periodic
    // thread (-1 until then): only theirs have utilisation groups.
    DDS_Long transports = -1;
    std::atomic<bool> deleted{false};
};

struct LogEntry {
    int level;
    DDS_Duration_t time;
    std::string text;
};

// The three topics, in this order everywhere.
enum Stream { kPeriodic, kEvent, kLogging, kStreams };

struct Library {
    ZUV_MonitoringClass base;  // first: the C library holds a pointer to it
    ZUV_MonitoringProperty_t property{};
    DDS_DomainParticipantFactory *factory = nullptr;
    DDS_DomainParticipant *participant = nullptr;
    DDS_Publisher *publisher = nullptr;
    DDS_KeyedStringDataWriter *writers[kStreams] = {};
    std::string loggingKey;
    Resource root;

    std::mutex mutex;  // everything below
    std::condition_variable wake;
    bool stopping = false;
    std::vector<std::unique_ptr<Resource>> resources;
    std::map<std::string, std::string> events;  // key: last value
    std::deque<LogEntry> logs;
    std::vector<std::string> disposals;       // resource GUIDs whose instances go
    std::set<std::string> written[kStreams];  // instance keys written, per stream
    std::atomic<DDS_UnsignedLong> nextIndex{0};
    int startedThreads = 0;
    int finishedThreads = 0;

    static Library *of(ZUV_MonitoringClass *c) { return reinterpret_cast<Library *>(c); }
};

// Makes the participant, its topics and writers; false after logging
// (what was made stays for destroyParticipant).
bool createParticipant(Library *self);
void destroyParticipant(Library *self);
// False when a thread could not be started (those started run on).
bool startThreads(Library *self);
void stopThreads(Library *self);
// Starts a detached thread with the settings' stack size, real-time
// priority and CPUs (each best effort); false when none could start.
bool startThread(const DDS_ThreadSettings_t &settings, const char *name, void *(*routine)(void *), void *argument);
// Whether the metric selection lets the group of the resource through.
bool groupSelected(const Library *self, const Resource &resource, DDS_UnsignedLong group);

}  // namespace zuv::monitoring2

#endif
