// A reader that recovers instance states asks each recovering writer it
// matches (again) for that writer's instance states: one instance-state
// request on the participant's service-request writer per match.  The
// channel keeps a single request per reader (the request's instance is the
// reader), so a second one written before the first was taken would
// replace it: each reader has at most one request out, and the next one
// leaves once the writer answered or is no longer matched.
//
// A writer of another process may not know the reader's match yet when
// the request comes (their announcements race the request), nor its
// publisher the reader's subscriber when it answers: a request to such a
// writer still unanswered after a second is written again, each second,
// until the answer comes or the pair unmatches.
#include <chrono>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <new>
#include <set>
#include <tuple>
#include <vector>

#include "builtin/instance_state_channel.h"
#include "dds_c/dds_c_builtin.h"
#include "dds_c/dds_c_service_request.h"
#include "domain/domain_participant_impl.h"
#include "infrastructure/participant_access.h"
#include "qolvcore/event.h"
#include "qolvcore/pres_instance_state.h"
#include "runtime/log_private.h"

#define SUBMODULE DDS_SUBMODULE_MASK_BUILTIN

namespace {

constexpr const char *kMethod = "DDS_InstanceStateRequests_send";

using GuidKey = std::tuple<uint32_t, uint32_t, uint32_t, uint32_t>;

GuidKey guidKeyOf(const PRESGuid &g) { return {g.hostId, g.appId, g.instanceId, g.objectId}; }

bool sameGuid(const PRESGuid &a, const PRESGuid &b) { return guidKeyOf(a) == guidKeyOf(b); }

using Clock = std::chrono::steady_clock;
constexpr Clock::duration kAnswerPatience = std::chrono::seconds(1);

// The request a reader has out (sent when, by which participant) and
// those waiting behind it.
struct ReaderRequests {
    PRESInstanceStateRequest out{};
    DDS_DomainParticipant *participant = nullptr;
    Clock::time_point sent{};
    std::deque<PRESInstanceStateRequest> waiting;
};

struct Registry {
    std::mutex mutex;
    std::map<GuidKey, ReaderRequests> readers;  // only readers with a request out
    // The participants whose timer looks for unanswered requests.
    std::set<DDS_DomainParticipant *> watching;
};

Registry &registry() {
    static Registry *r = new Registry();  // outlives every thread that matches
    return *r;
}

// Writes the request on the participant's service-request writer.
bool send(DDS_DomainParticipant *participant, const PRESInstanceStateRequest &request) {
    DDS_DataWriter *writer =
        DDS_DomainParticipant_get_builtin_datawriterI(participant, DDS_SERVICE_REQUEST_TOPIC_NAME, DDS_BOOLEAN_FALSE);
    if (writer == nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, kMethod, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "%s", "service request writer");
        return false;
    }
    DDS_ServiceRequest *sample = DDS_InstanceStateRequest_create_sample(nullptr);
    if (sample == nullptr) return false;
    bool ok = DDS_InstanceStateRequest_transform_sample_from_pres(sample, &request.requestInstanceGuid, &request) !=
              DDS_BOOLEAN_FALSE;
    ok = ok && DDS_ServiceRequestDataWriter_write(DDS_ServiceRequestDataWriter_narrow(writer), sample,
                                                  &DDS_HANDLE_NIL) == DDS_RETCODE_OK;
    DDS_ServiceRequestPluginSupport_destroy_data(sample);
    if (!ok) {
        DDSLog_exceptionTemplate(SUBMODULE, kMethod, ZUV_LOG_FAILED_TO_PROCESS_TEMPLATE, "%s",
                                 "writing instance state request");
    }
    return ok;
}

int resendUnanswered(void *data, const ZUVNtpTime *, ZUVNtpTime *next, REDAWorker *);

// The participant's timer looks for its unanswered requests from now on
// (once: it goes on while any is out).
void watch(DDS_DomainParticipant *participant) {
    Registry &r = registry();
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        if (!r.watching.insert(participant).second) return;
    }
    const ZUVNtpTime delay{1, 0};
    if (ZUVEventSmartTimer_postEvent(participant->database.timer, &delay, resendUnanswered, participant) == 0) {
        std::lock_guard<std::mutex> lock(r.mutex);
        r.watching.erase(participant);
    }
}

// Writes again each request of the participant that waited a second for
// its answer; runs again while the participant has any out.
int resendUnanswered(void *data, const ZUVNtpTime *, ZUVNtpTime *next, REDAWorker *) {
    auto *participant = static_cast<DDS_DomainParticipant *>(data);
    Registry &r = registry();
    std::vector<PRESInstanceStateRequest> again;
    bool outstanding = false;
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        if (r.watching.count(participant) == 0) return 0;  // it stopped listening
        const Clock::time_point now = Clock::now();
        for (auto &[reader, requests] : r.readers) {
            if (requests.participant != participant || !PRESPsService_isOfAnotherProcess(&requests.out.writerGuid)) {
                continue;
            }
            outstanding = true;
            if (now - requests.sent < kAnswerPatience) continue;
            requests.sent = now;
            try {
                again.push_back(requests.out);
            } catch (const std::bad_alloc &) {
                break;  // the next look sends it
            }
        }
        if (!outstanding) {
            r.watching.erase(participant);
            return 0;
        }
    }
    for (const PRESInstanceStateRequest &request : again) (void)send(participant, request);
    *next = ZUVNtpTime{1, 0};
    return 1;
}

// The reader's request to the writer is settled: the next waiting one
// leaves (one that cannot be written is skipped).
void settle(DDS_DomainParticipant *participant, const PRESGuid &reader, PRESGuid writer) {
    Registry &r = registry();
    for (;;) {
        PRESInstanceStateRequest next{};
        {
            std::lock_guard<std::mutex> lock(r.mutex);
            auto it = r.readers.find(guidKeyOf(reader));
            if (it == r.readers.end() || !sameGuid(it->second.out.writerGuid, writer)) return;
            if (it->second.waiting.empty()) {
                r.readers.erase(it);
                return;
            }
            next = it->second.out = it->second.waiting.front();
            it->second.waiting.pop_front();
            it->second.sent = Clock::now();
        }
        if (send(participant, next)) {
            if (PRESPsService_isOfAnotherProcess(&next.writerGuid)) watch(participant);
            return;
        }
        writer = next.writerGuid;
    }
}

}  // namespace

extern "C" {

void DDS_InstanceStateRequests_onPairMatched(void *listener_data, const PRESInstanceStateRequest *request) {
    auto *participant = static_cast<DDS_DomainParticipant *>(listener_data);
    if (participant == nullptr || request == nullptr) return;
    Registry &r = registry();
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        try {
            auto [it, fresh] = r.readers.try_emplace(guidKeyOf(request->requestInstanceGuid));
            if (!fresh) {
                it->second.waiting.push_back(*request);
                return;
            }
            it->second.out = *request;
            it->second.participant = participant;
            it->second.sent = Clock::now();
        } catch (const std::bad_alloc &) {
            DDSLog_exceptionTemplate(SUBMODULE, kMethod, ZUV_LOG_FAILED_TO_ALLOCATE_TEMPLATE, "%s",
                                     "instance state request");
            return;
        }
    }
    if (!send(participant, *request)) {
        settle(participant, request->requestInstanceGuid, request->writerGuid);
        return;
    }
    if (PRESPsService_isOfAnotherProcess(&request->writerGuid)) watch(participant);
}

void DDS_InstanceStateRequests_onPairUnmatched(void *listener_data, const PRESGuid *reader, const PRESGuid *writer) {
    auto *participant = static_cast<DDS_DomainParticipant *>(listener_data);
    if (participant == nullptr || reader == nullptr || writer == nullptr) return;
    Registry &r = registry();
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        auto it = r.readers.find(guidKeyOf(*reader));
        if (it == r.readers.end()) return;
        std::erase_if(it->second.waiting,
                      [&](const PRESInstanceStateRequest &q) { return sameGuid(q.writerGuid, *writer); });
    }
    settle(participant, *reader, *writer);
}

void DDS_InstanceStateRequests_onAnswered(DDS_DomainParticipant *participant, const PRESGuid *reader,
                                          const PRESGuid *writer) {
    if (participant == nullptr || reader == nullptr || writer == nullptr) return;
    settle(participant, *reader, *writer);
}

DDS_Boolean DDS_InstanceStateRequests_listen(DDS_DomainParticipant *participant,
                                             PRESPsServiceInstanceStateListener *listener) {
    *listener = PRESPsServiceInstanceStateListener{participant, DDS_InstanceStateRequests_onPairMatched,
                                                   DDS_InstanceStateRequests_onPairUnmatched};
    return PRESPsService_setInstanceStateListener(DDS_DomainParticipant_get_publish_subscribe_serviceI(participant),
                                                  listener) != 0
               ? DDS_BOOLEAN_TRUE
               : DDS_BOOLEAN_FALSE;
}

void DDS_InstanceStateRequests_stopListening(DDS_DomainParticipant *participant) {
    {
        Registry &r = registry();
        std::lock_guard<std::mutex> lock(r.mutex);
        r.watching.erase(participant);
        std::erase_if(r.readers, [participant](const auto &entry) { return entry.second.participant == participant; });
    }
    (void)PRESPsService_setInstanceStateListener(DDS_DomainParticipant_get_publish_subscribe_serviceI(participant),
                                                 nullptr);
}

}  // extern "C"
