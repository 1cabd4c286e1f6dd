// What a participant's discovery learnt, as the participant tells it: the
// remote participants (all, by subject name, partially discovered) and
// their data, the topics it knows and their data, whether a handle is one
// of its own entities, the writers and readers of other participants and
// their data, banishing participants, and the count of announcement
// destinations.
#include <cstring>
#include <functional>
#include <utility>

#include "dds_c/dds_c_discovered.h"
#include "dds_c/dds_c_string.h"
#include "domain/domain_participant_concurrency.h"
#include "domain/domain_participant_impl.h"
#include "domain/domain_participant_parts.h"
#include "security/trust_plugins.h"
#include "infrastructure/entity_impl.h"
#include "infrastructure/activity_scope.h"
#include "infrastructure/handle_walk.h"
#include "infrastructure/participant_access.h"
#include "qolvcore/pres_discovered.h"
#include "qolvcore/pres_participant.h"
#include "qolvcore/result.h"
#include "runtime/log_private.h"

// Turns C calls about discovery into lookups in the presentation core and translates the results
// back. Apart from the entity check, the entry points work through a Query, which must take the
// worker before legality is tested or the core is asked. Lists are described as HandleWalk
// closures that fillHandles runs against the caller's sequence. Participant and endpoint lookups
// borrow a core record, copy it into the caller's structure and give it back whether or not the
// copy worked, while topic lookups have the core write into buffers supplied here. The banishing
// calls change the core: they ignore a peer, trigger new keys, or both.
#define SUBMODULE DDS_SUBMODULE_MASK_DOMAIN

namespace {

// Used twice for topic data: as the length asked for when the name strings are allocated, and as
// the limit told to the core that writes into them. The two uses must stay equal, or the core
// could be promised more room than was reserved.
constexpr DDS_Long kNameMax = 255;
// The length given to the setup of the participant's three locator lists. The endpoint sides pass
// their own literal 16, so a change here does not reach them.
constexpr DDS_Long kParticipantLocators = 16;
// The last word of a participant's guid. Written high byte first it is 00 00 01 c1, the same four
// bytes that isParticipantHandle tests for, so the two must change together.
constexpr DDS_UnsignedLong kParticipantObjectId = 0x1c1;

// The participant record is reached through its accessors only: its
// header and the built-in topic records do not go together.
DDS_Entity *asEntity(DDS_DomainParticipant *self) { return DDS_DomainParticipant_as_entity(self); }
// The core object belongs to the participant; callers here use the pointer for the length of one
// call and do not release it.
PRESParticipant *coreOf(DDS_DomainParticipant *self) {
    return DDS_DomainParticipant_get_presentation_participantI(self);
}
// The area that legality is tested against for lists, endpoint data, subject names and banishing.
// Topic data and the entity check use the participant's own exclusive area instead.
REDAExclusiveArea *tableAreaOf(DDS_DomainParticipant *self) {
    return DDS_DomainParticipant_get_concurrencyI(self)->table_ea;
}

using qolv::participant::badParameter;

// Bytes 12 to 15 of a handle hold the object id, high byte first. A handle ending in 00 00 01 c1
// passes, while one ending in 00 00 01 c2 names some other entity and fails. An invalid handle
// fails before its bytes are looked at.
bool isParticipantHandle(const DDS_InstanceHandle_t &h) {
    return h.isValid != 0 && h.value[12] == 0 && h.value[13] == 0 && h.value[14] == 0x01 && h.value[15] == 0xc1;
}

// The validity flag is not tested here, so a result from an invalid handle must not be used for a
// lookup. Callers test isValid themselves, some of them after the conversion because they want the
// host id for the activity first.
PRESGuid guidOf(const DDS_InstanceHandle_t &h) {
    PRESGuid guid{};
    DDS_InstanceHandle_to_pres_guid(&h, &guid);
    return guid;
}

// The prologue of the guarded queries: the worker, the activity, then
// (as asked) enablement and legality against an exclusive area.
class Query {
public:
    // Construction stores the two pointers and does nothing that can fail, which is why the steps
    // that can fail are separate methods. The method name is kept as a pointer and must outlive
    // the query; callers pass string literals.
    Query(DDS_DomainParticipant *self, const char *method) : self_(self), method_(method) {}
    // Must succeed before usable is called with an area or worker() is handed to the core, since
    // both rely on worker_. Callers turn false into DDS_RETCODE_ERROR; the reason has already been
    // logged here.
    bool takeWorker() {
        worker_ = DDS_DomainParticipant_get_workerI(asEntity(self_));
        if (worker_ == nullptr) DDSLog_exception(SUBMODULE, method_, DDS_LOG_GET_FAILURE_s, "worker");
        return worker_ != nullptr;
    }
    // The arguments are passed on by value and must fit the activity template: a template naming a
    // kind takes "DP" or "Topic", and the ones ending in eX take a host id as well. Pushing before
    // the usable test means that its log messages already fall within this activity.
    template <typename... Args>
    void push(const ZUVLogMessageTemplate *activity, Args... args) {
        scope_.entity(self_, "DP", nullptr);
        scope_.activity(activity, args...);
    }
    // Enablement is tested first, so a participant that is both disabled and called in the wrong
    // context reports NOT_ENABLED. Failures are logged here, and callers return the code as it is.
    DDS_ReturnCode_t usable(REDAExclusiveArea *legalityArea) {
        if (!DDS_Entity_is_enabled(asEntity(self_))) {
            DDSLog_exception(SUBMODULE, method_, DDS_LOG_NOT_ENABLED);
            return DDS_RETCODE_NOT_ENABLED;
        }
        // A null area skips the legality test entirely; the participant data lookup makes use of
        // that. With an area, worker_ must already be set.
        if (legalityArea != nullptr && !DDS_DomainParticipant_is_operation_legalI(asEntity(self_), legalityArea,
                                                                                  DDS_BOOLEAN_TRUE, nullptr, worker_)) {
            DDSLog_exception(SUBMODULE, method_, DDS_LOG_ILLEGAL_OPERATION);
            return DDS_RETCODE_ILLEGAL_OPERATION;
        }
        return DDS_RETCODE_OK;
    }
    // Null until takeWorker has succeeded. The worker is borrowed from the participant, not owned
    // by the query.
    REDAWorker *worker() const { return worker_; }

private:
    DDS_DomainParticipant *self_;
    const char *method_;
    REDAWorker *worker_ = nullptr;
    // Held as a member so that the scope lasts as long as the query. The query must therefore stay
    // alive across the core calls that the activity is meant to cover.
    qolv::ActivityScope scope_;
};

// Builds the handle that the participant data and subject name calls accept, so a handle from a
// list can be passed straight back in. The object id is set here from the constant, not taken from
// the guid.
PRESInstanceHandle participantHandle(const PRESGuid &guid) {
    PRESInstanceHandle h{};
    const uint32_t words[4] = {guid.hostId, guid.appId, guid.instanceId, kParticipantObjectId};
    for (int w = 0; w < 4; ++w) {
        // Spells out each word high byte first, whatever the byte order of the machine. For w = 3
        // and the word 0x1c1, the shifts 24, 16, 8 and 0 give 00, 00, 01 and c1 in bytes 12 to 15,
        // which is what isParticipantHandle looks for.
        for (int b = 0; b < 4; ++b) h.keyHash[w * 4 + b] = uint8_t(words[w] >> (24 - 8 * b));
    }
    h.length = 16;
    h.isValid = 1;
    return h;
}

// Which remote participants a list by subject name keeps: with
// authentication, those whose identity the plug-in finds to have the
// requested name (held as its handle); without, those whose subject name
// text is the requested one (none has one while authentication is off).
struct SubjectFilter {
    // When false, the two fields below are ignored and participants are kept or dropped by state
    // alone.
    bool bySubject = false;
    // Set only when authentication is enabled, and then it takes precedence over text. The filter
    // borrows it: listParticipants obtains it and gives it back, so copies of the filter inside a
    // walk must not be used after that.
    DDS_TrustHandle handle = nullptr;
    // Borrowed from the caller, so it must stay valid while the walk runs. With both handle and
    // text null, a filter by subject matches nobody.
    const char *text = nullptr;
};

// Called back by the core with the peer's identity. The context must point to exactly the pair
// type that hasSubjectName builds, because the cast from void pointer cannot check it.
int identityMatches(void *context, void *identity) {
    const auto *visit = static_cast<const std::pair<DDS_DomainParticipant *, DDS_TrustHandle> *>(context);
    return DDS_DomainParticipantTrustPlugins_identityMatchesSubjectName(&visit->first->trust_plugins, identity,
                                                                        visit->second) != 0;
}

bool hasSubjectName(DDS_DomainParticipant *self, const PRESGuid &guid, const SubjectFilter &filter,
                    REDAWorker *worker) {
    // With a handle, the comparison is left to the plug-in, and the core lends the identity to the
    // callback during the visit. The pair lives on this stack frame, so the visit has to be
    // finished when the call returns. A zero result, whatever its cause, counts as no match.
    if (filter.handle != nullptr) {
        std::pair<DDS_DomainParticipant *, DDS_TrustHandle> visit{self, filter.handle};
        return PRESParticipant_visitRemoteParticipantIdentity(coreOf(self), &guid, identityMatches, &visit) != 0;
    }
    if (filter.text == nullptr) return false;
    // The core is told the full buffer size. A subject name that does not fit makes the lookup
    // return something other than OK, and the participant is then treated as not matching; the
    // list goes on without an error.
    char name[1024];
    uint32_t size = sizeof name;
    if (PRESParticipant_getRemoteParticipantSubjectName(coreOf(self), name, &size, &guid, worker) != ZUV_RESULT_OK) {
        return false;
    }
    // Guarantees an end for strcmp even if the core filled the buffer to its last byte.
    name[sizeof name - 1] = '\0';
    return std::strcmp(name, filter.text) == 0;
}

// The remote participant walk as handles, less those in the excluded
// state and, when asked, those of another subject name.
qolv::HandleWalk participantWalk(DDS_DomainParticipant *self, REDAWorker *worker, const SubjectFilter &filter,
                                 DDS_Long excludedState, const char *method) {
    // The closures below capture by value, because they run after this function has returned. That
    // includes the filter, which arrives as a reference but is copied into the closure; what it
    // points to is not copied and must outlive the walk.
    PRESParticipant *core = coreOf(self);
    qolv::HandleWalk walk;
    walk.begin = [=](void **cursor, DDS_Long *count) {
        // The count is read after the cursor has opened, and it covers the remote participants
        // before any filtering. With 5 records of which 2 are in the excluded state, begin reports
        // 5 while next yields 3, so the count is an upper estimate and not the length of the
        // result.
        if (!PRESParticipant_beginGetRemoteParticipants(core, cursor, worker)) return 0;
        *count = PRESParticipant_getRemoteParticipantCount(core);
        return 1;
    };
    walk.next = [=](void *cursor, PRESInstanceHandle *handle) {
        PRESRemoteParticipantInfo info{};
        // One call of next may pass over several records: it keeps reading until one survives both
        // filters, and returns 0 when the core has no more.
        while (PRESParticipant_getNextRemoteParticipant(core, cursor, &info)) {
            // The cheap state test comes first, so the subject name lookup, which goes back into
            // the core or the plug-in, is spared for records that are dropped anyway.
            if (info.state == excludedState) continue;
            if (filter.bySubject && !hasSubjectName(self, info.guid, filter, worker)) continue;
            *handle = participantHandle(info.guid);
            return 1;
        }
        return 0;
    };
    // Reports success without looking at the core call, so closing this cursor cannot turn a good
    // list into a failure. The topic and endpoint walks pass on the result of their end calls.
    walk.end = [=](void *cursor) {
        PRESParticipant_endGetRemoteParticipants(core, cursor);
        return 1;
    };
    walk.beginName = "PRESParticipant_beginGetRemoteParticipants";
    walk.endName = "PRESParticipant_endGetRemoteParticipants";
    walk.inconsistency = "remoteParticipantCount inconsistent with sequenceMaxLength";
    walk.submodule = SUBMODULE;
    walk.method = method;
    return walk;
}

// The participant list, by subject name when asked: with authentication
// the requested name becomes one subject-name handle of the plug-in, which
// every authenticated peer is compared with and which goes back at the end.
DDS_ReturnCode_t listParticipants(DDS_DomainParticipant *self, DDS_InstanceHandleSeq *handles, REDAWorker *worker,
                                  bool bySubject, const char *subjectName, DDS_Long excludedState, const char *method) {
    // Starts with no handle and no text. Which of them is filled in decides how hasSubjectName
    // compares, and the handle also decides whether there is something to give back at the end.
    SubjectFilter filter;
    filter.bySubject = bySubject;
    if (bySubject && PRESParticipant_isAuthenticationEnabled(coreOf(self))) {
        // The plug-in needs a name to make a handle from, so null is refused here. Without
        // authentication a null name is accepted and replaced further down.
        if (subjectName == nullptr) {
            DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_BAD_PARAMETER_FAILURE_TEMPLATE, "subject_name\n");
            return DDS_RETCODE_BAD_PARAMETER;
        }
        DDS_TrustPluginException ex{};
        filter.handle = DDS_DomainParticipantTrustPlugins_getSubjectNameHandle(&self->trust_plugins, subjectName, &ex);
        // Nothing has been acquired at this point, so returning early leaks nothing. From here on
        // the function must run through to its end, because that is where the handle is returned.
        if (filter.handle == nullptr) {
            DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_FAILED_TO_GET_TEMPLATE,
                                     "Subject name handle from subject name string.%s%s\n",
                                     ex.message != nullptr ? " Plugin message: " : "",
                                     ex.message != nullptr ? ex.message : "");
            return DDS_RETCODE_BAD_PARAMETER;
        }
    } else if (bySubject) {
        // The text must not stay null: hasSubjectName takes null text as a filter that matches
        // nobody and would skip the comparison.
        filter.text = subjectName != nullptr ? subjectName : "";
    }
    // The walk runs to completion inside this call. Its copied filter still holds the plug-in's
    // handle, so the handle may be returned only after this line.
    DDS_ReturnCode_t rc = qolv::fillHandles(handles, participantWalk(self, worker, filter, excludedState, method));
    DDS_TrustPluginException ex{};
    // Reached whether or not filling the list succeeded. If the handle cannot be returned, the
    // result becomes ERROR even when the handles were already written, so a caller may find
    // entries in the sequence together with a failure.
    if (filter.handle != nullptr &&
        !DDS_DomainParticipantTrustPlugins_returnSubjectNameHandle(&self->trust_plugins, filter.handle, &ex)) {
        DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_FAILED_TO_RETURN_TEMPLATE, "Subject name handle.%s%s\n",
                                 ex.message != nullptr ? " Plugin message: " : "",
                                 ex.message != nullptr ? ex.message : "");
        rc = DDS_RETCODE_ERROR;
    }
    return rc;
}

// The core already deals in handles and gives the count when the cursor opens, so the closures
// forward their arguments and results unchanged and nothing is filtered.
qolv::HandleWalk topicWalk(DDS_DomainParticipant *self, REDAWorker *worker, const char *method) {
    PRESParticipant *core = coreOf(self);
    qolv::HandleWalk walk;
    walk.begin = [=](void **cursor, DDS_Long *count) {
        return PRESParticipant_beginGetTopicTypes(core, cursor, count, worker);
    };
    walk.next = [=](void *cursor, PRESInstanceHandle *handle) {
        return PRESParticipant_getNextTopicType(core, cursor, handle);
    };
    walk.end = [=](void *cursor) { return PRESParticipant_endGetTopicTypes(core, cursor); };
    walk.beginName = "PRESParticipant_beginGetTopicTypes";
    walk.endName = "PRESParticipant_endGetTopicTypes";
    walk.inconsistency = "topicCount inconsistent with sequenceMaxLength";
    walk.submodule = SUBMODULE;
    walk.method = method;
    return walk;
}

qolv::HandleWalk endpointWalk(DDS_DomainParticipant *self, REDAWorker *worker, bool writers, DDS_Boolean flag,
                              const char *method) {
    // Looked up once and captured by value, since the closures outlive this function. The worker
    // is captured too: the endpoint calls want it at begin, next and end.
    PRESPsService *service = PRESParticipant_getService(coreOf(self));
    qolv::HandleWalk walk;
    if (writers) {
        walk.begin = [=](void **cursor, DDS_Long *count) {
            return PRESPsService_beginGetRemoteWriters(service, cursor, count, worker);
        };
        walk.next = [=](void *cursor, PRESInstanceHandle *handle) {
            // The null argument names no local endpoint to restrict the walk, and flag is handed
            // to the core as the caller gave it.
            return PRESPsService_getNextRemoteWriter(service, nullptr, flag, cursor, handle, worker);
        };
        walk.end = [=](void *cursor) { return PRESPsService_endGetRemoteWriters(service, cursor, worker); };
        walk.beginName = "PRESPsService_beginGetRemoteWriters";
        walk.endName = "PRESPsService_endGetRemoteWriters";
        walk.inconsistency = "remoteWritersCount inconsistent with sequenceMaxLength";
    } else {
        // Mirrors the writer branch with the reader calls. Begin, next and end must come from the
        // same family, because the cursor that one opens is read and closed by the others.
        walk.begin = [=](void **cursor, DDS_Long *count) {
            return PRESPsService_beginGetRemoteReaders(service, cursor, count, worker);
        };
        walk.next = [=](void *cursor, PRESInstanceHandle *handle) {
            return PRESPsService_getNextRemoteReader(service, nullptr, flag, cursor, handle, worker);
        };
        walk.end = [=](void *cursor) { return PRESPsService_endGetRemoteReaders(service, cursor, worker); };
        walk.beginName = "PRESPsService_beginGetRemoteReaders";
        walk.endName = "PRESPsService_endGetRemoteReaders";
        walk.inconsistency = "remoteReadersCount inconsistent with sequenceMaxLength";
    }
    walk.submodule = SUBMODULE;
    walk.method = method;
    return walk;
}

// ---- Participant data ---------------------------------------------------------------------

// The lent core record of a remote participant, returned when it goes.
class LentParticipant {
public:
    // Takes the core now because the destructor needs it to give the record back; the core must
    // outlive this object.
    explicit LentParticipant(PRESParticipant *core) : core_(core) {}
    ~LentParticipant() {
        // Runs on each way out of the caller, so a failed copy cannot leave the record on loan.
        // After a failed get, lent_ is false and nothing is returned.
        if (lent_) PRESParticipant_returnRemoteParticipantProperty(core_, &params_);
    }
    // A copy would give the same record back twice.
    LentParticipant(const LentParticipant &) = delete;
    LentParticipant &operator=(const LentParticipant &) = delete;
    // Meant for one call per object: a second success would overwrite params_ while the first
    // record was still on loan. The result is the core's own code, so the caller can tell a
    // participant that was not found from other failures.
    int get(DDS_DomainParticipant *self, const PRESGuid &guid, REDAWorker *worker) {
        // The participant's configured maximum lengths, read anew for this lookup. The order is
        // that of the struct: user data, property list, property string, transport info list.
        const PRESRemoteParticipantLimits limits{
            DDS_DomainParticipant_get_participant_user_data_max_lengthI(self),
            DDS_DomainParticipant_get_participant_property_list_max_lengthI(self),
            DDS_DomainParticipant_get_participant_property_string_max_lengthI(self),
            DDS_DomainParticipant_get_transport_info_list_max_lengthI(self)};
        const int rc = PRESParticipant_getRemoteParticipantProperty(core_, &params_, &limits, &guid, worker);
        lent_ = rc == ZUV_RESULT_OK;
        return rc;
    }
    // The reference points into this object, and the record is on loan only while the object
    // lives, so what is needed must be copied before it goes out of scope.
    const DISCParticipantParameters &params() const { return params_; }

private:
    PRESParticipant *core_;
    DISCParticipantParameters params_{};
    bool lent_ = false;
};

DDS_ReturnCode_t prepareLocators(DDS_ParticipantBuiltinTopicData *data, const char *method) {
    // Pairs each list with its name so that a failure can be logged by name.
    const std::pair<DDS_LocatorSeq *, const char *> lists[] = {
        {&data->metatraffic_unicast_locators, "metatraffic_unicast_locators"},
        {&data->metatraffic_multicast_locators, "metatraffic_multicast_locators"},
        {&data->default_unicast_locators, "default_unicast_locators"}};
    // Stops at the first list that cannot be set up. Must run before the record is copied into the
    // same structure.
    for (const auto &[list, name] : lists) {
        if (DDS_LocatorSeq_setup_policyI(list, kParticipantLocators) != DDS_RETCODE_OK) {
            DDSLog_exception(SUBMODULE, method, DDS_LOG_GET_FAILURE_s, name);
            return DDS_RETCODE_ERROR;
        }
    }
    return DDS_RETCODE_OK;
}

// ---- Endpoint data ---------------------------------------------------------------------------

// What the two endpoint kinds differ in.
struct PublicationSide {
    using Data = DDS_PublicationBuiltinTopicData;
    using Core = DISCPublicationDiscoveryData;
    using Local = PRESPsReader;
    // The traits give endpointData one flow for both kinds. Reading a remote writer takes a local
    // reader as Local, and the subscription side has it the other way round.
    static constexpr const char *kData = "publication_data";
    static constexpr const char *kHandle = "publication_handle";
    static const ZUVLogMessageTemplate *activity() { return DDS_ACTIVITY_GET_PUBLICATION_DATA; }
    // Returns nonzero for success and puts the cause of a failure in reason, unlike the
    // participant property call, which returns the result code itself. A success must be matched
    // by giveBack.
    static int get(PRESPsService *s, int *reason, Core *core, Local *local, const PRESGuid *guid, REDAWorker *w) {
        return PRESPsService_getRemoteWriterProperty(s, reason, core, local, guid, w);
    }
    static void giveBack(PRESPsService *s, Core *core, REDAWorker *w) {
        PRESPsService_returnRemoteWriterProperty(s, core, w);
    }
    static DDS_ReturnCode_t prepare(Data *data) { return DDS_LocatorSeq_setup_policyI(&data->unicast_locators, 16); }
    static DDS_ReturnCode_t copy(Data *data, const Core &core) {
        return DDS_PublicationBuiltinTopicData_copy_from_presentation_propertyI(data, core.parameters);
    }
    // The group a publication belongs to is its publisher. finishEndpointData writes through this
    // pointer, so it must point into the data itself and not to a copy.
    static DDS_BuiltinTopicKey_t *groupKey(Data *data) { return &data->publisher_key; }
};

// Has the same members as PublicationSide, since the templates use both by name; a member added to
// one is needed in the other. The real differences are the second locator list and the key of the
// subscriber.
struct SubscriptionSide {
    using Data = DDS_SubscriptionBuiltinTopicData;
    using Core = DISCSubscriptionDiscoveryData;
    using Local = PRESPsWriter;
    static constexpr const char *kData = "subscription_data";
    static constexpr const char *kHandle = "subscription_handle";
    static const ZUVLogMessageTemplate *activity() { return DDS_ACTIVITY_GET_SUBSCRIPTION_DATA; }
    static int get(PRESPsService *s, int *reason, Core *core, Local *local, const PRESGuid *guid, REDAWorker *w) {
        return PRESPsService_getRemoteReaderProperty(s, reason, core, local, guid, w);
    }
    static void giveBack(PRESPsService *s, Core *core, REDAWorker *w) {
        PRESPsService_returnRemoteReaderProperty(s, core, w);
    }
    static DDS_ReturnCode_t prepare(Data *data) {
        // The unicast failure is turned into a plain ERROR, and the multicast list is not touched
        // in that case.
        if (DDS_LocatorSeq_setup_policyI(&data->unicast_locators, 16) != DDS_RETCODE_OK) return DDS_RETCODE_ERROR;
        return DDS_LocatorSeq_setup_policyI(&data->multicast_locators, 16);
    }
    static DDS_ReturnCode_t copy(Data *data, const Core &core) {
        return DDS_SubscriptionBuiltinTopicData_copy_from_presentation_propertyI(data, core.parameters);
    }
    static DDS_BuiltinTopicKey_t *groupKey(Data *data) { return &data->subscriber_key; }
};

// The keys and names the record copy leaves to its caller.
template <typename Side>
DDS_ReturnCode_t finishEndpointData(typename Side::Data *data, const typename Side::Core &core) {
    // Must run after the record copy, because it reads the object id that the copy left in the
    // group key. With the key {A, B, C, 0x202} and a group key ending in 0x309, the result is {A,
    // B, C, 0x1c1} for the participant and {A, B, C, 0x309} for the group.
    DDS_BuiltinTopicKey_from_mig_rtps_guidI(&data->key, &core.guid);
    data->participant_key = data->key;
    data->participant_key.value[3] = kParticipantObjectId;
    DDS_BuiltinTopicKey_t *group = Side::groupKey(data);
    // Saved before the whole key is overwritten on the next line. The first three words are the
    // same for entities of one participant, so just the last one has to survive.
    const DDS_UnsignedLong groupObjectId = group->value[3];
    *group = data->key;
    group->value[3] = groupObjectId;
    // A record without a name gives an empty string, so the replace calls below receive a real
    // pointer and a null result from them can be read as a failed allocation.
    const char *topic = core.parameters->topicName != nullptr ? core.parameters->topicName : "";
    const char *type = core.parameters->typeName != nullptr ? core.parameters->typeName : "";
    if (DDS_String_replace(&data->topic_name, topic) == nullptr ||
        DDS_String_replace(&data->type_name, type) == nullptr) {
        return DDS_RETCODE_OUT_OF_RESOURCES;
    }
    return DDS_RETCODE_OK;
}

// Takes over the borrowed core record: on return it has been given back, and the caller must not
// use it again. The branches set rc instead of returning, so that control reaches giveBack in each
// case.
template <typename Side>
DDS_ReturnCode_t copyEndpointData(PRESPsService *service, typename Side::Data *data, typename Side::Core &core,
                                  REDAWorker *worker, const char *method) {
    DDS_ReturnCode_t rc = Side::prepare(data);
    if (rc != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_GET_FAILURE_s, "unicast_locators");
        // Whatever code the preparation gave is reported as ERROR, while a failure of the copy or
        // of the names below keeps its own code.
        rc = DDS_RETCODE_ERROR;
    } else if ((rc = Side::copy(data, core)) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_COPY_FAILURE_s, Side::kData);
    } else {
        rc = finishEndpointData<Side>(data, core);
    }
    // Comes last because finishEndpointData still reads the topic and type names through
    // core.parameters.
    Side::giveBack(service, &core, worker);
    return rc;
}

// The common path of the publication and subscription calls: check arguments, prepare the query,
// borrow the record, then leave copying and returning it to copyEndpointData. The caller's
// structure is first written in that last step, so earlier failures leave it as it was.
template <typename Side>
DDS_ReturnCode_t endpointData(DDS_DomainParticipant *self, typename Side::Data *data, DDS_Long *failReason,
                              const DDS_InstanceHandle_t *handle, typename Side::Local *local, const char *method) {
    // Reset before the argument checks, so the caller does not read a stale value. If the call
    // fails and this is still ZUV_RESULT_OK, the failure did not come from the core lookup.
    if (failReason != nullptr) *failReason = ZUV_RESULT_OK;
    if (badParameter(self, "self", method) || badParameter(data, Side::kData, method)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (handle == nullptr || handle->isValid == 0) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, Side::kHandle);
        return DDS_RETCODE_BAD_PARAMETER;
    }
    Query query(self, method);
    if (!query.takeWorker()) return DDS_RETCODE_ERROR;
    query.push(Side::activity());
    DDS_ReturnCode_t rc = query.usable(tableAreaOf(self));
    if (rc != DDS_RETCODE_OK) return rc;
    PRESPsService *service = PRESParticipant_getService(coreOf(self));
    const PRESGuid guid = guidOf(*handle);
    typename Side::Core core{};
    // Starts as OK and is read only when the lookup reports failure.
    int reason = ZUV_RESULT_OK;
    // A failed lookup lends nothing, so the returns in this block do not call giveBack.
    if (!Side::get(service, &reason, &core, local, &guid, query.worker())) {
        if (failReason != nullptr) *failReason = reason;
        // An endpoint that is not there, for example because it has left since its handle was
        // listed, is logged as a warning and not as an exception. The caller gets BAD_PARAMETER,
        // and failReason tells it apart from a bad argument.
        if (reason == ZUV_RESULT_NOT_FOUND) {
            DDSLog_warn(SUBMODULE, method, DDS_LOG_GET_FAILURE_s, Side::kData);
            return DDS_RETCODE_BAD_PARAMETER;
        }
        DDSLog_exception(SUBMODULE, method, DDS_LOG_GET_FAILURE_s, Side::kData);
        return DDS_ReturnCode_from_presentation_return_codeI(reason);
    }
    return copyEndpointData<Side>(service, data, core, query.worker(), method);
}

DDS_ReturnCode_t handleList(DDS_DomainParticipant *self, DDS_InstanceHandleSeq *handles, const char *handlesName,
                            const ZUVLogMessageTemplate *activity, const char *parameter,
                            const std::function<DDS_ReturnCode_t(REDAWorker *)> &fill, const char *method) {
    // The shared front of the list calls. It checks the two pointers, prepares the query and runs
    // fill once; when a step before that fails, the caller's sequence is left untouched.
    if (badParameter(self, "self", method) || badParameter(handles, handlesName, method)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    Query query(self, method);
    if (!query.takeWorker()) return DDS_RETCODE_ERROR;
    // The endpoint activities take no argument while the participant and topic ones take a kind
    // name. A null parameter selects the form without arguments, so the template does not receive
    // one it has no place for.
    if (parameter != nullptr) {
        query.push(activity, parameter);
    } else {
        query.push(activity);
    }
    const DDS_ReturnCode_t rc = query.usable(tableAreaOf(self));
    if (rc != DDS_RETCODE_OK) return rc;
    // Runs while query is still alive, so the activity covers the whole walk. The callers'
    // closures capture by reference, which is sound because fill is finished before this function
    // returns.
    return fill(query.worker());
}

const char *subjectNameFailure(int reason, DDS_ReturnCode_t *rc) {
    // Sets the code for the caller and returns the words that complete the message "Remote
    // participant subject name because ...". ZUV_RESULT_OK must not be passed in, since it would
    // fall to the default and become an error.
    switch (reason) {
        case ZUV_RESULT_UNSUPPORTED:
            *rc = DDS_RETCODE_UNSUPPORTED;
            return "the Authentication Plugin does not support the operation";
        case ZUV_RESULT_NOT_FOUND: *rc = DDS_RETCODE_PRECONDITION_NOT_MET; return "the participant was not found";
        case ZUV_RESULT_TOO_SMALL:
            *rc = DDS_RETCODE_BAD_PARAMETER;
            // The caller can allocate again with the size that the core wrote back and repeat the
            // call.
            return "the subject_name_size is too small for the subject_name. The size has been corrected";
        case ZUV_RESULT_NOT_YET_AUTHENTICATED:
            *rc = DDS_RETCODE_NO_DATA;
            // NO_DATA marks a state that may pass: the same call can succeed once authentication
            // has completed.
            return "the participant has not yet completed authentication";
        default: *rc = DDS_RETCODE_ERROR; return "of an internal error";
    }
}

constexpr const char *kSecurityManual =
    "This API is currently only supported when enabling the ZUV Security Plugins. Please refer to the ZUV Security "
    "Plugins User's Manual for more information.";

}  // namespace

extern "C" {

// ---- Participants --------------------------------------------------------------------------

DDS_ReturnCode_t DDS_DomainParticipant_getDiscoveredParticipantsWithParams(DDS_DomainParticipant *self,
                                                                           DDS_InstanceHandleSeq *participant_handles,
                                                                           DDS_Boolean filter_by_subject_name,
                                                                           const char *subject_name,
                                                                           DDS_Long excluded_state) {
    static const char *const METHOD_NAME = "DDS_DomainParticipant_getDiscoveredParticipantsWithParams";
    // Anything other than DDS_BOOLEAN_FALSE counts as true. The flag picks both the activity and
    // the filter, and subject_name is ignored when it is false.
    const bool bySubject = filter_by_subject_name != DDS_BOOLEAN_FALSE;
    return handleList(
        self, participant_handles, "participant_handles",
        bySubject ? DDS_ACTIVITY_GET_DISCOVERED_FROM_SUBJECT_NAME_e : DDS_ACTIVITY_GET_DISCOVERED_e, "DP",
        [&](REDAWorker *worker) {
            return listParticipants(self, participant_handles, worker, bySubject, subject_name, excluded_state,
                                    METHOD_NAME);
        },
        METHOD_NAME);
}

// Lists are defined by the state they leave out. This one excludes state 0 and
// get_partially_discovered_participants excludes state 1, so a record in state 1 appears here and
// not there, and a record in state 0 the other way round.
DDS_ReturnCode_t DDS_DomainParticipant_get_discovered_participants(DDS_DomainParticipant *self,
                                                                   DDS_InstanceHandleSeq *participant_handles) {
    return DDS_DomainParticipant_getDiscoveredParticipantsWithParams(self, participant_handles, DDS_BOOLEAN_FALSE,
                                                                     nullptr, 0);
}

// Leaves out state 0 as get_discovered_participants does, and keeps those of the rest that match
// the name. A null name is refused with BAD_PARAMETER when authentication is enabled.
DDS_ReturnCode_t DDS_DomainParticipant_get_discovered_participants_from_subject_name(
    DDS_DomainParticipant *self, DDS_InstanceHandleSeq *participant_handles, const char *subject_name) {
    return DDS_DomainParticipant_getDiscoveredParticipantsWithParams(self, participant_handles, DDS_BOOLEAN_TRUE,
                                                                     subject_name, 0);
}

DDS_ReturnCode_t DDS_DomainParticipant_get_partially_discovered_participants(
    DDS_DomainParticipant *self, DDS_InstanceHandleSeq *participant_handles) {
    return DDS_DomainParticipant_getDiscoveredParticipantsWithParams(self, participant_handles, DDS_BOOLEAN_FALSE,
                                                                     nullptr, 1);
}

// Fills the caller's structure from a borrowed core record. After a failure in the later steps the
// structure may be partly written, so its contents count only when the result is OK.
DDS_ReturnCode_t DDS_DomainParticipant_get_discovered_participant_data(
    DDS_DomainParticipant *self, DDS_ParticipantBuiltinTopicData *participant_data,
    const DDS_InstanceHandle_t *participant_handle) {
    static const char *const METHOD_NAME = "DDS_DomainParticipant_get_discovered_participant_data";
    if (badParameter(self, "self", METHOD_NAME) || badParameter(participant_data, "participant_data", METHOD_NAME) ||
        badParameter(participant_handle, "participant_handle", METHOD_NAME)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    Query query(self, METHOD_NAME);
    if (!query.takeWorker()) return DDS_RETCODE_ERROR;
    query.push(DDS_ACTIVITY_GET_DISCOVERED_DATA_e, "DP");
    // Refuses handles of writers, readers and topics before the core is asked. This test precedes
    // the enablement test, so a wrong handle gives BAD_PARAMETER even on a disabled participant.
    if (!isParticipantHandle(*participant_handle)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "participant_handle");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Tests enablement only; the null area leaves out the legality test that the list calls make.
    DDS_ReturnCode_t rc = query.usable(nullptr);
    if (rc != DDS_RETCODE_OK) return rc;
    const PRESGuid guid = guidOf(*participant_handle);
    // Declared before the lookup so that the returns below give the record back without further
    // code.
    LentParticipant lent(coreOf(self));
    const int found = lent.get(self, guid, query.worker());
    // A participant that is unknown or has gone is an expected outcome: it is logged as a warning
    // and reported as PRECONDITION_NOT_MET, apart from the ERROR used for other failures.
    if (found == ZUV_RESULT_NOT_FOUND) {
        DDSLog_warn(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "discovered_participant_data");
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    if (found != ZUV_RESULT_OK) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "discovered_participant_data");
        return DDS_RETCODE_ERROR;
    }
    if ((rc = prepareLocators(participant_data, METHOD_NAME)) != DDS_RETCODE_OK) return rc;
    // Must follow prepareLocators, which sets up the lists that this copy fills, and must happen
    // while lent is alive.
    rc = DDS_ParticipantBuiltinTopicData_copy_from_presentation_propertyI(participant_data, &lent.params());
    if (rc != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_COPY_FAILURE_s, "participant_data");
        return rc;
    }
    // The key is derived from the requested handle and written after the copy, so it stands
    // whatever the copy put there. The object id is then set to the participant's.
    DDS_BuiltinTopicKey_from_mig_rtps_guidI(&participant_data->key, &guid);
    participant_data->key.value[3] = kParticipantObjectId;
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_DomainParticipant_get_discovered_participant_subject_name(
    DDS_DomainParticipant *self, char *subject_name, DDS_UnsignedLong *subject_name_size,
    const DDS_InstanceHandle_t *discovered_participant_handle) {
    static const char *const METHOD_NAME = "DDS_DomainParticipant_get_discovered_participant_subject_name";
    if (badParameter(self, "self", METHOD_NAME) ||
        badParameter(discovered_participant_handle, "discovered_participant_handle is NULL", METHOD_NAME)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Converted before the validity test because the activity below shows the host id. Until the
    // handle has passed the tests, the guid serves for nothing else.
    const PRESGuid guid = guidOf(*discovered_participant_handle);
    Query query(self, METHOD_NAME);
    if (!query.takeWorker()) return DDS_RETCODE_ERROR;
    query.push(DDS_ACTIVITY_GET_DISCOVERED_SUBJECT_NAME_eX, "DP", guid.hostId);
    if (discovered_participant_handle->isValid == 0) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_BAD_PARAMETER_FAILURE_TEMPLATE, "%s",
                                 "discovered_participant_handle is NIL\n");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (!isParticipantHandle(*discovered_participant_handle)) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_BAD_PARAMETER_FAILURE_TEMPLATE,
                                 "discovered_participant_handle does not correspond to a %s\n", "DP");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // The size goes in as the room available and comes back corrected when that was too small, so
    // it is required. subject_name itself is not checked here and goes to the core as given.
    if (subject_name_size == nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_BAD_PARAMETER_FAILURE_TEMPLATE, "%s",
                                 "subject_name_size\n");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    DDS_ReturnCode_t rc = query.usable(tableAreaOf(self));
    if (rc != DDS_RETCODE_OK) return rc;
    const int reason = PRESParticipant_getRemoteParticipantSubjectName(coreOf(self), subject_name, subject_name_size,
                                                                       &guid, query.worker());
    if (reason == ZUV_RESULT_OK) return DDS_RETCODE_OK;
    // Replaces rc, which is still OK from the usable test, with the code that fits the reason.
    const char *why = subjectNameFailure(reason, &rc);
    DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_FAILED_TO_GET_TEMPLATE,
                             "Remote participant subject name because %s.\n", why);
    return rc;
}

// ---- Topics --------------------------------------------------------------------------------

DDS_ReturnCode_t DDS_DomainParticipant_get_discovered_topics(DDS_DomainParticipant *self,
                                                             DDS_InstanceHandleSeq *topic_handles) {
    static const char *const METHOD_NAME = "DDS_DomainParticipant_get_discovered_topics";
    return handleList(
        self, topic_handles, "topic_handles", DDS_ACTIVITY_GET_DISCOVERED_e, "Topic",
        [&](REDAWorker *worker) { return qolv::fillHandles(topic_handles, topicWalk(self, worker, METHOD_NAME)); },
        METHOD_NAME);
}

// Unlike the participant and endpoint calls, nothing is borrowed: the core writes the names
// straight into the caller's strings and the topic data into a local buffer. The caller's
// structure can therefore be changed even when the lookup fails.
DDS_ReturnCode_t DDS_DomainParticipant_get_discovered_topic_data(DDS_DomainParticipant *self,
                                                                 DDS_TopicBuiltinTopicData *topic_data,
                                                                 const DDS_InstanceHandle_t *topic_handle) {
    static const char *const METHOD_NAME = "DDS_DomainParticipant_get_discovered_topic_data";
    if (badParameter(self, "self", METHOD_NAME) || badParameter(topic_data, "topic_data", METHOD_NAME)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (topic_handle == nullptr || topic_handle->isValid == 0) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "topic_handle");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    Query query(self, METHOD_NAME);
    if (!query.takeWorker()) return DDS_RETCODE_ERROR;
    query.push(DDS_ACTIVITY_GET_DISCOVERED_DATA_e, "Topic");
    // Legality is tested against the participant's own exclusive area, not the table area of the
    // other data calls.
    DDS_ReturnCode_t rc = query.usable(asEntity(self)->exclusive_area);
    if (rc != DDS_RETCODE_OK) return rc;
    // Both strings must have their room before the lookup, since the core is told it may write up
    // to kNameMax into each.
    if (!DDS_String_alloc_if_necessary(&topic_data->name, kNameMax, METHOD_NAME, "name") ||
        !DDS_String_alloc_if_necessary(&topic_data->type_name, kNameMax, METHOD_NAME, "type_name")) {
        return DDS_RETCODE_ERROR;
    }
    PRESTopicProperty property{};
    PRESSequenceOctet topicData{};
    const DDS_Long topicDataMax = DDS_DomainParticipant_get_topic_data_max_lengthI(self);
    // A negative or zero maximum gives an empty vector, which avoids the huge size that a negative
    // number would become as size_t. The vector lives to the end of the function and so covers the
    // copy from property below.
    std::vector<uint8_t> room(size_t(topicDataMax > 0 ? topicDataMax : 0));
    topicData.maximum = uint32_t(room.size());
    // With no room the core is given a null pointer together with a maximum of 0.
    topicData.pointer = room.empty() ? nullptr : room.data();
    property.topicData = topicData;
    // The cast relies on the public handle and the core's handle having the same layout; a change
    // to either type must keep that true.
    const int reason = PRESParticipant_getTopicPropertyByHandle(
        coreOf(self), &property, topic_data->name, topic_data->type_name, uint32_t(kNameMax),
        reinterpret_cast<const PRESInstanceHandle *>(topic_handle), query.worker());
    // Logged as a warning and kept apart from the next case, so a caller can tell a topic whose
    // data cannot be had from a handle that failed for another reason. Other reasons are reported
    // together as PRECONDITION_NOT_MET.
    if (reason == ZUV_RESULT_UNSUPPORTED) {
        DDSLog_warn(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "discovered_topic_data (remote)");
        return DDS_RETCODE_UNSUPPORTED;
    }
    if (reason != ZUV_RESULT_OK) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "discovered_topic_data");
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    // Comes after the names are in place and while room is still alive, because property points
    // into it.
    rc = DDS_TopicBuiltinTopicData_copy_from_presentation_propertyI(topic_data, &property);
    if (rc != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_COPY_FAILURE_s, "topic_data");
        return rc;
    }
    // The key comes from the handle as it is. No object id is put in, since the handle already
    // names the topic itself.
    const PRESGuid guid = guidOf(*topic_handle);
    DDS_BuiltinTopicKey_from_mig_rtps_guidI(&topic_data->key, &guid);
    return DDS_RETCODE_OK;
}

DDS_Boolean DDS_DomainParticipant_contains_entity(DDS_DomainParticipant *self, const DDS_InstanceHandle_t *a_handle) {
    static const char *const METHOD_NAME = "DDS_DomainParticipant_contains_entity";
    // The result has no place for an error code: false stands for an entity that is not contained,
    // for a bad argument and for an illegal call alike, and only the log tells them apart.
    if (badParameter(self, "self", METHOD_NAME)) return DDS_BOOLEAN_FALSE;
    if (a_handle == nullptr || a_handle->isValid == 0) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "a-handle");
        return DDS_BOOLEAN_FALSE;
    }
    // No Query here: the call pushes no activity and does not ask for enablement, so it also
    // answers for a participant that is not yet enabled.
    REDAWorker *worker = DDS_DomainParticipant_get_workerI(asEntity(self));
    if (!DDS_DomainParticipant_is_operation_legalI(asEntity(self), asEntity(self)->exclusive_area, DDS_BOOLEAN_TRUE,
                                                   nullptr, worker)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_ILLEGAL_OPERATION);
        return DDS_BOOLEAN_FALSE;
    }
    const PRESGuid guid = guidOf(*a_handle);
    // Turns the core's nonzero result into DDS_BOOLEAN_TRUE, so callers may compare with that
    // constant.
    return PRESParticipant_containsEntity(coreOf(self), &guid, worker) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

// ---- Remote writers and readers -------------------------------------------------------------

DDS_ReturnCode_t DDS_DomainParticipant_get_publications(DDS_DomainParticipant *self,
                                                        DDS_InstanceHandleSeq *publication_handles, DDS_Boolean flag) {
    static const char *const METHOD_NAME = "DDS_DomainParticipant_get_publications";
    return handleList(
        self, publication_handles, "publication_handles", DDS_ACTIVITY_GET_PUBLICATION, nullptr,
        [&](REDAWorker *worker) {
            // The true selects the writer calls in endpointWalk. No activity parameter was given
            // above, which makes handleList push the template without arguments.
            return qolv::fillHandles(publication_handles, endpointWalk(self, worker, true, flag, METHOD_NAME));
        },
        METHOD_NAME);
}

DDS_ReturnCode_t DDS_DomainParticipant_get_subscriptions(DDS_DomainParticipant *self,
                                                         DDS_InstanceHandleSeq *subscription_handles,
                                                         DDS_Boolean flag) {
    static const char *const METHOD_NAME = "DDS_DomainParticipant_get_subscriptions";
    return handleList(
        self, subscription_handles, "subscription_handles", DDS_ACTIVITY_GET_SUBSCRIPTION, nullptr,
        [&](REDAWorker *worker) {
            // The false selects the reader calls; in other respects this is the path of
            // get_publications.
            return qolv::fillHandles(subscription_handles, endpointWalk(self, worker, false, flag, METHOD_NAME));
        },
        METHOD_NAME);
}

// The form with two extra arguments: fail_reason receives the core's cause and may be null, and
// local_reader is passed to the core's lookup.
DDS_ReturnCode_t DDS_DomainParticipant_get_publication_dataI(DDS_DomainParticipant *self,
                                                             DDS_PublicationBuiltinTopicData *publication_data,
                                                             DDS_Long *fail_reason,
                                                             const DDS_InstanceHandle_t *publication_handle,
                                                             PRESPsReader *local_reader) {
    return endpointData<PublicationSide>(self, publication_data, fail_reason, publication_handle, local_reader,
                                         "DDS_DomainParticipant_get_publication_dataI");
}

// Calls the fuller form with no place for the reason and no local reader. A caller who must tell a
// missing writer from a bad argument needs that form, because both give BAD_PARAMETER here.
DDS_ReturnCode_t DDS_DomainParticipant_get_publication_data(DDS_DomainParticipant *self,
                                                            DDS_PublicationBuiltinTopicData *publication_data,
                                                            const DDS_InstanceHandle_t *publication_handle) {
    return DDS_DomainParticipant_get_publication_dataI(self, publication_data, nullptr, publication_handle, nullptr);
}

// The counterpart of get_publication_dataI, with a local writer because the remote side is a
// reader.
DDS_ReturnCode_t DDS_DomainParticipant_get_subscription_dataI(DDS_DomainParticipant *self,
                                                              DDS_SubscriptionBuiltinTopicData *subscription_data,
                                                              DDS_Long *fail_reason,
                                                              const DDS_InstanceHandle_t *subscription_handle,
                                                              PRESPsWriter *local_writer) {
    return endpointData<SubscriptionSide>(self, subscription_data, fail_reason, subscription_handle, local_writer,
                                          "DDS_DomainParticipant_get_subscription_dataI");
}

// Passes null for both extra arguments, as get_publication_data does.
DDS_ReturnCode_t DDS_DomainParticipant_get_subscription_data(DDS_DomainParticipant *self,
                                                             DDS_SubscriptionBuiltinTopicData *subscription_data,
                                                             const DDS_InstanceHandle_t *subscription_handle) {
    return DDS_DomainParticipant_get_subscription_dataI(self, subscription_data, nullptr, subscription_handle, nullptr);
}

// ---- Banishing -----------------------------------------------------------------------------

DDS_ReturnCode_t DDS_DomainParticipant_banish_participant(DDS_DomainParticipant *self,
                                                          const DDS_InstanceHandle_t *handle) {
    static const char *const METHOD_NAME = "DDS_DomainParticipant_banish_participant";
    if (badParameter(self, "self", METHOD_NAME)) return DDS_RETCODE_BAD_PARAMETER;
    if (handle == nullptr || handle->isValid == 0) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "handle");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Taken before the query because the activity shows the host id of the peer to be banished.
    const PRESGuid guid = guidOf(*handle);
    Query query(self, METHOD_NAME);
    if (!query.takeWorker()) return DDS_RETCODE_ERROR;
    query.push(DDS_ACTIVITY_BANISH_eX, "DP", guid.hostId);
    // The same two tests as Query::usable, written out because an illegal call is logged with a
    // different message here.
    if (!DDS_Entity_is_enabled(asEntity(self))) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_NOT_ENABLED);
        return DDS_RETCODE_NOT_ENABLED;
    }
    if (!DDS_DomainParticipant_is_operation_legalI(asEntity(self), tableAreaOf(self), DDS_BOOLEAN_TRUE, nullptr,
                                                   query.worker())) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_FAILURE_TEMPLATE, "%s",
                                 "INTERNAL ERROR: illegal operation.\n");
        return DDS_RETCODE_ILLEGAL_OPERATION;
    }
    // Only an authenticated peer ever held keys that a renewal takes away.
    PRESParticipant *core = coreOf(self);
    // Asked before the ignore call, so that the answer describes the peer as it was before this
    // function changes anything. With authentication off, the second question is not asked.
    const bool authenticated = PRESParticipant_isAuthenticationEnabled(core) != 0 &&
                               PRESParticipant_isRemoteParticipantAuthenticated(core, &guid) != 0;
    int reason = ZUV_RESULT_OK;
    // Done before new keys are triggered, so that the peer is already ignored when the renewal
    // starts. In the other order it could still be counted among those who receive the new keys.
    if (!PRESParticipant_ignoreRemoteParticipant(core, &reason, &guid, query.worker())) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_FAILURE_TEMPLATE, "%s",
                                 "Ignore remote participant.\n");
        return DDS_RETCODE_ERROR;
    }
    // New keys are skipped without an error when the peer was not authenticated or regeneration is
    // not enabled; ignoring it is then the whole effect. A failed trigger gives ERROR after the
    // ignore has gone through, and nothing here takes that back.
    if (authenticated && PRESParticipant_isKeyRegenerationEnabled(core) &&
        !PRESParticipant_triggerKeyRegeneration(core, query.worker())) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_FAILURE_TEMPLATE, "%s", "Trigger key regeneration.\n");
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

namespace {

// Whether the participant's plug-ins can renew keys at all.
bool providesKeyRevisions(DDS_DomainParticipant *self) {
    // The suite pointer is null when no plug-ins are loaded, so it is tested before the function
    // inside it. The answer says that renewal is offered, not that it is enabled; the caller asks
    // the core about that separately.
    const DDS_TrustPluginSuite *suite = self->trust_plugins.suite;
    return suite != nullptr && suite->interceptor.create_local_key_revision != nullptr;
}

}  // namespace

DDS_ReturnCode_t DDS_DomainParticipant_banish_ignored_participants(DDS_DomainParticipant *self) {
    static const char *const METHOD_NAME = "DDS_DomainParticipant_banish_ignored_participants";
    if (badParameter(self, "self", METHOD_NAME)) return DDS_RETCODE_BAD_PARAMETER;
    Query query(self, METHOD_NAME);
    if (!query.takeWorker()) return DDS_RETCODE_ERROR;
    query.push(DDS_ACTIVITY_BANISH_IGNORED_PARTICIPANTS);
    // The configuration tests come before enablement and legality. A disabled participant without
    // security therefore gets PRECONDITION_NOT_MET and not NOT_ENABLED.
    if (!PRESParticipant_isAuthenticationEnabled(coreOf(self))) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_CONFIG_FAILURE_TEMPLATE,
                                 "Precondition not met because the participant has not enabled security using the "
                                 "\"com.zuv.serv.load_plugin\" property. %s\n",
                                 kSecurityManual);
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    // Authentication alone is not enough: the loaded plug-ins must also offer a function that
    // creates a key revision.
    if (!providesKeyRevisions(self)) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_CONFIG_FAILURE_TEMPLATE, "Precondition not met. %s\n",
                                 kSecurityManual);
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    PRESParticipant *core = coreOf(self);
    // Last of the three configuration tests, so that its message about the history depth property
    // appears when security is on and the plug-ins could renew keys, which is when setting that
    // property helps.
    if (!PRESParticipant_isKeyRegenerationEnabled(core)) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_CONFIG_FAILURE_TEMPLATE, "%s",
                                 "Precondition not met because the participant has not enabled key regeneration using "
                                 "the \"dds.participant.trust_plugins.key_revision_max_history_depth\" property.\n");
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    if (!DDS_Entity_is_enabled(asEntity(self))) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_NOT_ENABLED);
        return DDS_RETCODE_NOT_ENABLED;
    }
    if (!DDS_DomainParticipant_is_operation_legalI(asEntity(self), tableAreaOf(self), DDS_BOOLEAN_TRUE, nullptr,
                                                   query.worker())) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_FAILURE_TEMPLATE, "%s",
                                 "INTERNAL ERROR: illegal operation.\n");
        return DDS_RETCODE_ILLEGAL_OPERATION;
    }
    // One renewal serves for the participants ignored so far, which is why no handle is taken.
    // Failure is an error here, whereas banish_participant may leave the renewal out.
    if (!PRESParticipant_triggerKeyRegeneration(core, query.worker())) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_FAILURE_TEMPLATE, "%s", "Trigger key regeneration.\n");
        return DDS_RETCODE_ERROR;
    }
    DDSLog_messageParamString(DDS_LOG_LEVEL_LOCAL, SUBMODULE, METHOD_NAME, ZUV_LOG_SENDING_TEMPLATE, "%s",
                              "Banished ignored participants.\n");
    return DDS_RETCODE_OK;
}

}  // extern "C"
