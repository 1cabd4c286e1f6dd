// The participant's protocol status and its reaction to a change of the
// host's network interfaces: its own locators, then those of its local
// readers and writers, and on request those of remote endpoints, are
// brought up to date.  Enable uses the same update of the local
// endpoints.
#include <arpa/inet.h>
#include <sys/socket.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "domain/domain_participant_impl.h"
#include "domain/domain_participant_network.h"
#include "domain/domain_participant_presentation.h"
#include "qos/domain_participant_qos_private.h"
#include "infrastructure/activity_scope.h"
#include "publication/datawriter_impl.h"
#include "qolvcore/mig.h"
#include "qolvcore/ntp_time.h"
#include "qolvcore/pres_participant.h"
#include "qolvcore/pres_ps_reader.h"
#include "qolvcore/pres_ps_writer.h"
#include "qolvcore/result.h"
#include "runtime/log_private.h"
#include "subscription/datareader_impl.h"

// Handles network interface changes for a participant and reads its protocol statistics. A change
// notice enters through a process-wide gate that tracks running calls, may wait out a delay, and
// then takes the entity lock. Under the lock it updates the participant's locators first and the
// local readers and writers after them; remote endpoints follow once the lock is released. Each
// step runs only if the one before it succeeded. The gate must be opened before notices are let
// through, and closed before the participant's memory goes away.
#define SUBMODULE DDS_SUBMODULE_MASK_DOMAIN

namespace {

// True means the argument is missing and has already been logged under the caller's method name,
// so callers only have to return their error value.
bool missingArgument(const void *argument, const char *name, const char *method) {
    if (argument != nullptr) return false;
    DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, name);
    return true;
}

// The participants whose network-change callback may run, and the calls
// in flight of each.  A call finds its participant here before touching
// it; deletion takes it out and waits for the calls in flight, which end
// their delay early.
class NetworkChangeGate {
public:
    // One gate serves the whole process. The function-local static is built on first use, and the
    // language makes that safe when several threads arrive together.
    static NetworkChangeGate &instance() {
        static NetworkChangeGate gate;
        return gate;
    }

    // Assigning a new entry resets the count and the closing mark, so this must not run for a
    // participant that still has calls in flight.
    void open(DDS_DomainParticipant *participant) {
        std::lock_guard<std::mutex> lock(mutex_);
        calls_[participant] = Entry{};
    }

    // Returns only when the last call in flight has left. It must therefore not be called from
    // inside such a call, which would be waiting for itself. A participant that was not opened
    // returns at once.
    void close(DDS_DomainParticipant *participant) {
        std::unique_lock<std::mutex> lock(mutex_);
        auto it = calls_.find(participant);
        if (it == calls_.end()) return;
        // Set under the same mutex that enter takes, so from here on no new call gets in and the
        // count can only fall.
        it->second.closing = true;
        changed_.notify_all();
        // The wait releases the mutex, so other participants may be added meanwhile and the map
        // may rehash, which invalidates iterators. That is why the entry is looked up by key again
        // here and in the erase, and the iterator is not used after the wait.
        changed_.wait(lock, [&] { return calls_.at(participant).inFlight == 0; });
        calls_.erase(participant);
    }

    // False when the participant takes no calls (deleted or being deleted).
    bool enter(DDS_DomainParticipant *participant) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = calls_.find(participant);
        if (it == calls_.end() || it->second.closing) return false;
        // The test and the count happen under one lock. Were they separate, close could see a
        // count of zero and erase the entry between them.
        ++it->second.inFlight;
        return true;
    }

    void leave(DDS_DomainParticipant *participant) {
        std::lock_guard<std::mutex> lock(mutex_);
        --calls_.at(participant).inFlight;
        // Delays and closers of all participants wait on this one condition variable, so all are
        // woken. Waking a single waiter could pick one whose condition has not changed, and leave
        // the closer asleep.
        changed_.notify_all();
    }

    // Waits for the delay; false when deletion started meanwhile.
    bool delay(DDS_DomainParticipant *participant, std::chrono::milliseconds duration) {
        std::unique_lock<std::mutex> lock(mutex_);
        // wait_for answers the predicate's value, so the result is inverted. With a delay of 500
        // ms and a close after 100 ms it returns false at about 100 ms; without a close it returns
        // true after the full time. The caller must have entered: its count keeps the entry in the
        // map, which at() relies on.
        return !changed_.wait_for(lock, duration, [&] { return calls_.at(participant).closing; });
    }

private:
    struct Entry {
        // Calls that have entered and not yet left; close waits for this to reach zero.
        int inFlight = 0;
        // Once set it stays set until the entry is erased or opened anew.
        bool closing = false;
    };
    // Guards the map and the entries in it. It is released during both waits, so one participant's
    // delay does not hold up the others.
    std::mutex mutex_;
    std::condition_variable changed_;
    // Keyed by address alone. The gate does not look inside a participant, so a pointer to a
    // deleted one can still be asked about.
    std::unordered_map<DDS_DomainParticipant *, Entry> calls_;
};

// Holds one place in the gate for the length of a scope, so each return path of the handler gives
// it back. Declare it ahead of anything that touches the participant, because its destructor then
// runs last.
class GateCall {
public:
    explicit GateCall(DDS_DomainParticipant *participant)
        : participant_(participant), entered_(NetworkChangeGate::instance().enter(participant)) {}
    ~GateCall() {
        // A refused call was not counted. Leaving anyway would take away another call's count, or
        // throw from at() when there is no entry.
        if (entered_) NetworkChangeGate::instance().leave(participant_);
    }
    // A copy would leave the gate a second time for a single enter.
    GateCall(const GateCall &) = delete;
    GateCall &operator=(const GateCall &) = delete;
    bool entered() const { return entered_; }

private:
    DDS_DomainParticipant *participant_;
    bool entered_;
};

// The address in its family's text form: IPv6 when any of the first
// twelve octets is set.
void formatAddress(const uint8_t (&address)[16], char (&text)[72]) {
    bool v6 = false;
    for (int i = 0; i < 12; ++i) v6 = v6 || address[i] != 0;
    // Twelve zero octets select IPv4, read from octets 12 to 15; a first octet of 254, say,
    // selects IPv6 over all sixteen. The buffer exceeds the longest text of either family, and a
    // failed conversion yields an empty string instead of uninitialized bytes.
    if (inet_ntop(v6 ? AF_INET6 : AF_INET, v6 ? address : address + 12, text, sizeof text) == nullptr) text[0] = '\0';
}

// The endpoint's unicast locators start over from the participant's
// defaults; the transport conversion gives it its own when its policies
// name any.
template <typename Property>
void takeParticipantLocators(Property *property) {
    // The property has just been read from the core, so without this reset it would still carry
    // the locators from before the change.
    property->useParticipantLocators = 1;
    property->unicastLocators.count = 0;
}

// An endpoint with locators of its own is announced again; the others
// only when the participant asks for it.
template <typename Property>
int announceFlag(const Property &property, DDS_DomainParticipant *participant) {
    // Must be evaluated after the transport conversion, since that is what may clear
    // useParticipantLocators. Flag 0 gives 1; flag 1 gives 1 only if the participant forces
    // announcements, and 0 otherwise.
    return property.useParticipantLocators == 0 ||
                   DDS_DomainParticipant_get_force_endpoint_announcement_on_ip_mobility_eventI(participant)
               ? 1
               : 0;
}

DDS_ReturnCode_t updateReader(DDS_DomainParticipant *self, PRESPsReader *core, DDS_Boolean atEnable, REDAWorker *worker,
                              const char *method) {
    auto *reader = static_cast<DDS_DataReader *>(PRESLocalEndpoint_getUserObject(core));
    // A core reader without an API reader has no policies to apply. Answering OK lets the walk go
    // on to the next one.
    if (reader == nullptr) return DDS_RETCODE_OK;
    // A reader that is not initialized yet is logged and passed over; an error here would stop the
    // walk and leave the remaining readers with old locators.
    if (!reader->is_initialized) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_GET_FAILURE_s, "reader");
        return DDS_RETCODE_OK;
    }
    PRESPsReaderProperty property{};
    // The current property is read, changed and written back, so settings that have nothing to do
    // with locators keep their values.
    if (!PRESPsReader_getProperty(core, &property, worker)) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, "reader property");
        return DDS_RETCODE_ERROR;
    }
    takeParticipantLocators(&property);
    DDS_ReturnCode_t rc = DDS_DataReaderQosHelper_transport_qos_policies_to_presentation_qos(
        &property, &reader->transport_selection, &reader->unicast, &reader->multicast, &reader->encapsulation, self,
        reader->meta_entity, atEnable);
    if (rc != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, "transport Qos policies");
    } else {
        int reason = ZUV_RESULT_OK;
        // The property is written only after a successful conversion. The core puts its cause into
        // reason, which becomes the return code.
        if (!PRESPsReader_setProperty(core, &reason, &property, announceFlag(property, self), worker)) {
            DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, "reader property");
            rc = DDS_ReturnCode_from_presentation_return_codeI(reason);
        }
    }
    return rc;
}

// Takes the same steps as updateReader, with one more duty: the encapsulation list has to be
// released before returning.
DDS_ReturnCode_t updateWriter(DDS_DomainParticipant *self, PRESPsWriter *core, DDS_Boolean atEnable, REDAWorker *worker,
                              const char *method) {
    DDS_DataWriter *writer = DDS_DataWriter_get_facadeI(core);
    if (writer == nullptr) return DDS_RETCODE_OK;
    if (!writer->initialized) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_GET_FAILURE_s, "writer");
        return DDS_RETCODE_OK;
    }
    PRESPsWriterProperty property{};
    if (!PRESPsWriter_getProperty(core, &property, worker)) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, "writer property");
        // Returning here skips the release below, which is fine because the conversion has not
        // attached anything yet.
        return DDS_RETCODE_ERROR;
    }
    // The list the conversion attaches is this road's to release.
    property.encapsulation = PRESTransportEncapsulationQosPolicy{};
    takeParticipantLocators(&property);
    DDS_ReturnCode_t rc = DDS_DataWriterQosHelper_transport_qos_policies_to_presentation_qos(
        &property, &writer->transport_selection, &writer->unicast, &writer->encapsulation, self,
        DDS_DataWriter_is_meta(writer), atEnable);
    if (rc != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, "transport Qos policies");
    } else {
        int reason = ZUV_RESULT_OK;
        if (!PRESPsWriter_setProperty(core, &reason, &property, announceFlag(property, self), worker)) {
            DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, "writer property");
            rc = DDS_ReturnCode_from_presentation_return_codeI(reason);
        }
    }
    // Reached on success and after a failed conversion or set. Because the encapsulation was
    // emptied after the read, this frees what the conversion attached and not a list that came
    // with the core's property.
    DDS_TransportEncapsulationQosPolicy_free_presentation_qos_policy(&property.encapsulation);
    return rc;
}

// Walks one kind of local endpoint; stops at the first that fails.
template <typename Endpoint, typename Update>
DDS_ReturnCode_t updateEndpoints(PRESPsService *service, PRESLocalEndpointIterator *iterator, const char *what,
                                 Update update, const char *method) {
    // With no iterator there is nothing to hand back, so this return may skip the release at the
    // end.
    if (iterator == nullptr) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_GET_FAILURE_s, what);
        return DDS_RETCODE_ERROR;
    }
    DDS_ReturnCode_t rc = DDS_RETCODE_OK;
    while (void *endpoint = PRESLocalEndpointIterator_next(iterator)) {
        // The iterator yields untyped pointers, so Endpoint must match the kind of iterator passed
        // in; the compiler cannot notice a mix-up.
        rc = update(static_cast<Endpoint *>(endpoint));
        // Leaves the loop instead of the function, so the iterator is still returned to the
        // service. The failing code is kept as the result.
        if (rc != DDS_RETCODE_OK) break;
    }
    PRESPsService_returnLocalEndpointIterator(service, iterator);
    return rc;
}

// Has no result: failures are logged only, because the local updates are already in place by the
// time this runs.
void updateRemoteEndpoints(PRESParticipant *core, REDAWorker *worker, const char *method) {
    void *cursor = nullptr;
    // When the iteration cannot begin, the function returns without the matching end call.
    if (!PRESParticipant_beginGetRemoteParticipants(core, &cursor, worker)) {
        DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_FAILED_TO_INITIALIZE_TEMPLATE, "%s",
                                 "Remote participant iteration.");
        DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_FAILED_TO_UPDATE_TEMPLATE, "%s",
                                 "Remote endpoint locators.");
        return;
    }
    PRESRemoteParticipantInfo info{};
    // The information filled in here is not read; the call serves to move the cursor to the next
    // remote participant.
    while (PRESParticipant_getNextRemoteParticipant(core, cursor, &info)) {
        int reason = ZUV_RESULT_OK;
        // Works on the participant the cursor stands at. A failure ends the walk, so participants
        // after it are not updated in this pass.
        if (!PRESParticipant_updateRemoteEndpointUnicastLocatorsWithCursor(core, &reason, cursor, worker)) {
            DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_FAILED_TO_UPDATE_TEMPLATE, "%s",
                                     "Remote participant locators.");
            DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_FAILED_TO_UPDATE_TEMPLATE, "%s",
                                     "Remote endpoint locators.");
            break;
        }
    }
    // Runs after a full walk and after an early break, so each iteration that began is also ended.
    PRESParticipant_endGetRemoteParticipants(core, cursor);
}

}  // namespace

extern "C" {

// ---- The protocol status record -------------------------------------------------------

DDS_ReturnCode_t DDS_DomainParticipantProtocolStatus_initialize(DDS_DomainParticipantProtocolStatus *self) {
    if (missingArgument(self, "self", "DDS_DomainParticipantProtocolStatus_initialize")) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    *self = DDS_DomainParticipantProtocolStatus_INITIALIZER;
    return DDS_RETCODE_OK;
}

// A plain structure assignment, which also holds when both pointers name the same record.
DDS_ReturnCode_t DDS_DomainParticipantProtocolStatus_copy(DDS_DomainParticipantProtocolStatus *self,
                                                          const DDS_DomainParticipantProtocolStatus *source) {
    static const char *const METHOD_NAME = "DDS_DomainParticipantProtocolStatus_copy";
    if (missingArgument(self, "self", METHOD_NAME) || missingArgument(source, "source", METHOD_NAME)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    *self = *source;
    return DDS_RETCODE_OK;
}

// There is nothing to release in the record; the call only checks its argument.
DDS_ReturnCode_t DDS_DomainParticipantProtocolStatus_finalize(DDS_DomainParticipantProtocolStatus *self) {
    return missingArgument(self, "self", "DDS_DomainParticipantProtocolStatus_finalize") ? DDS_RETCODE_BAD_PARAMETER
                                                                                         : DDS_RETCODE_OK;
}

DDS_Boolean DDS_DomainParticipantProtocolStatus_equals(const DDS_DomainParticipantProtocolStatus *left,
                                                       const DDS_DomainParticipantProtocolStatus *right) {
    // Two null pointers count as equal, and a null and a record as different, so the fields below
    // are read only when both exist.
    if (left == nullptr || right == nullptr) return left == right ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    return left->interpreter_count_1 == right->interpreter_count_1 &&
                   left->interpreter_count_2 == right->interpreter_count_2 &&
                   DDS_Time_compare(&left->interpreter_time, &right->interpreter_time) == 0
               ? DDS_BOOLEAN_TRUE
               : DDS_BOOLEAN_FALSE;
}

// The first counter is the statistics' second, the second their first.
void DDS_DomainParticipantProtocolStatus_from_mig_status(DDS_DomainParticipantProtocolStatus *self,
                                                         const MIGInterpreterStat *stat) {
    // A change of 3 with a total of 10 gives interpreter_count_1 = 3 and interpreter_count_2 = 10.
    self->interpreter_count_1 = stat->deliveredSampleCountChange;
    self->interpreter_count_2 = stat->deliveredSampleCount;
    DDS_Time_from_ntp_time(&self->interpreter_time, &stat->lastDeliveryTime);
}

DDS_ReturnCode_t DDS_DomainParticipant_get_participant_protocol_status_ex(DDS_DomainParticipant *self,
                                                                          DDS_DomainParticipantProtocolStatus *status,
                                                                          DDS_Boolean clear_change) {
    static const char *const METHOD_NAME = "DDS_DomainParticipant_get_participant_protocol_status_ex";
    if (missingArgument(self, "self", METHOD_NAME) || missingArgument(status, "status", METHOD_NAME)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    REDAWorker *worker = DDS_DomainParticipant_get_workerI(&self->entity);
    if (worker == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_GET_FAILURE_s, "worker");
        return DDS_RETCODE_ERROR;
    }
    qolv::ActivityScope scope;
    scope.entity(self, "DP", self->name);
    scope.activity(DDS_ACTIVITY_GET_STATUS_s, "PROTOCOL");
    if (!DDS_DomainParticipant_is_operation_legalI(&self->entity, self->entity.exclusive_area, DDS_BOOLEAN_FALSE,
                                                   nullptr, worker)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_ILLEGAL_OPERATION);
        return DDS_RETCODE_ILLEGAL_OPERATION;
    }
    MIGInterpreterStat stat{};
    // Preset to the invalid time, so if the interpreter leaves the field alone the caller does not
    // receive zero as though it were a real delivery time.
    stat.lastDeliveryTime = ZUVNtpTime{ZUV_NTP_TIME_INVALID_SEC, ZUV_NTP_TIME_INVALID_FRAC};
    MIGInterpreter *interpreter = COMMENDFacade_getMessageInterpreter(
        PRESParticipant_getFacade(DDS_DomainParticipant_get_presentation_participantI(self)));
    // The statistics are asked for only if there is an interpreter. With clear_change set, the
    // request to reset the change count goes along with the read.
    if (interpreter == nullptr || !MIGInterpreter_getStat(interpreter, &stat, clear_change ? 1 : 0, worker)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "interpreter statistics");
        return DDS_RETCODE_ERROR;
    }
    // The caller's record is written only here, so on each error return above it keeps its earlier
    // contents.
    DDS_DomainParticipantProtocolStatus_from_mig_status(status, &stat);
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_DomainParticipant_get_participant_protocol_status(DDS_DomainParticipant *self,
                                                                       DDS_DomainParticipantProtocolStatus *status) {
    static const char *const METHOD_NAME = "DDS_DomainParticipant_get_participant_protocol_status";
    if (missingArgument(self, "self", METHOD_NAME) || missingArgument(status, "status", METHOD_NAME)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // The short form always asks for the change to be cleared. A caller that wants to look without
    // resetting uses the _ex form with false.
    return DDS_DomainParticipant_get_participant_protocol_status_ex(self, status, DDS_BOOLEAN_TRUE);
}

// A count of -1 stands for failure: a missing argument, an operation that is not legal now, or no
// core participant.
DDS_Long DDS_DomainParticipant_get_type_object_countI(DDS_DomainParticipant *self) {
    static const char *const METHOD_NAME = "DDS_DomainParticipant_get_type_object_countI";
    if (missingArgument(self, "self", METHOD_NAME)) return -1;
    REDAWorker *worker = DDS_DomainParticipant_get_workerI(&self->entity);
    if (!DDS_DomainParticipant_is_operation_legalI(&self->entity, self->entity.exclusive_area, DDS_BOOLEAN_FALSE,
                                                   nullptr, worker)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_ILLEGAL_OPERATION);
        return -1;
    }
    PRESParticipant *core = DDS_DomainParticipant_get_presentation_participantI(self);
    if (core == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "presentation participant");
        return -1;
    }
    return PRESParticipant_getTypeObjectCount(core, worker);
}

// ---- Local endpoints ----------------------------------------------------------------------

DDS_ReturnCode_t DDS_DomainParticipant_update_local_endpoint_locatorsI(DDS_DomainParticipant *self,
                                                                       DDS_Boolean at_enable, REDAWorker *worker) {
    static const char *const METHOD_NAME = "DDS_DomainParticipant_update_local_endpoint_locatorsI";
    PRESPsService *service = PRESParticipant_getService(DDS_DomainParticipant_get_presentation_participantI(self));
    // The lambda captures by reference, which holds because updateEndpoints calls it before
    // returning and does not keep it. The method name goes along so that messages from the helpers
    // carry this function's name.
    DDS_ReturnCode_t rc = updateEndpoints<PRESPsReader>(
        service, PRESPsService_getLocalReaderIterator(service, worker), "presReader iterator",
        [&](PRESPsReader *reader) { return updateReader(self, reader, at_enable, worker, METHOD_NAME); }, METHOD_NAME);
    // A failing reader ends the update here, so the writers are not touched. Readers handled
    // before the failure keep their new locators.
    if (rc != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_PARTICIPANT_UPDATE_LOCATORS_FAILURE_s, "reader locators");
        return rc;
    }
    rc = updateEndpoints<PRESPsWriter>(
        service, PRESPsService_getLocalWriterIterator(service, worker), "writer iterator",
        [&](PRESPsWriter *writer) { return updateWriter(self, writer, at_enable, worker, METHOD_NAME); }, METHOD_NAME);
    if (rc != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_PARTICIPANT_UPDATE_LOCATORS_FAILURE_s, "writer locators");
    }
    return rc;
}

// ---- Network interface changes ------------------------------------------------------------

void DDS_DomainParticipant_open_network_change_callbackI(DDS_DomainParticipant *self) {
    // Until this has run, a change notice for the participant is turned away at the gate.
    NetworkChangeGate::instance().open(self);
}

// Blocks until running notices have left. The caller must not hold the entity lock: a notice
// waiting for that lock could not leave, and the two would wait for each other.
void DDS_DomainParticipant_close_network_change_callbackI(DDS_DomainParticipant *self) {
    NetworkChangeGate::instance().close(self);
}

// Fits the transport's untyped callback to the handler. Any nonzero refresh_remote, 2 for
// instance, becomes true.
void DDS_DomainParticipant_onTransportInterfaceChangeI(void *participant, const ZUVNetioInterfaceEvent *event,
                                                       int refresh_remote) {
    DDS_DomainParticipant_onNetworkInterfaceChanged(static_cast<DDS_DomainParticipant *>(participant), nullptr, event,
                                                    refresh_remote != 0 ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE);
}

void DDS_DomainParticipant_onNetworkInterfaceChanged(DDS_DomainParticipant *self, void *,
                                                     const struct ZUVNetioInterfaceEvent *event,
                                                     DDS_Boolean refresh_remote) {
    static const char *const METHOD_NAME = "DDS_DomainParticipant_onNetworkInterfaceChanged";
    // Logged ahead of the gate, which is possible because the message reads nothing from the
    // participant.
    DDSLog_local(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_s, "network change detected");
    // A participant that is gone, or going, is not touched.
    GateCall call(self);
    if (!call.entered()) return;
    // A cheap early exit without the lock. The same question is asked again under the lock, since
    // the answer may change during the delay or while waiting for the lock.
    if (DDS_DomainParticipant_is_being_deletedI(self)) return;
    const DDS_UnsignedLong delay = DDS_DomainParticipant_get_network_interface_event_notification_delayI(self);
    // Only an interface that appeared is delayed; other kinds, and a notice without an event, go
    // on at once.
    if (delay > 0 && event != nullptr && event->kind == ZUV_NETIO_INTERFACE_APPEARED) {
        char address[72];
        formatAddress(event->address, address);
        DDSLog_local(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_ss, "Network change notification delayed for address ",
                     address);
        // The wait happens before the entity lock is taken, so the participant stays usable
        // meanwhile. When deletion cuts it short, the handler returns without having updated
        // anything.
        if (!NetworkChangeGate::instance().delay(self, std::chrono::milliseconds(delay))) return;
    }
    DDS_Entity *entity = &self->entity;
    if (DDS_Entity_lock(entity) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_LOCK_ENTITY_FAILURE);
        return;
    }
    REDAWorker *worker = DDS_DomainParticipant_get_workerI(entity);
    if (worker == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "worker");
        // The lock is already held here, so this early return has to release it.
        DDS_Entity_unlock(entity);
        return;
    }
    qolv::CategoryScope category(qolv::kLogCategoryLifecycle);
    // A participant that is not fully enabled skips the updates and goes straight to the unlock at
    // the end.
    if (!DDS_DomainParticipant_is_being_deletedI(self) && DDS_DomainParticipant_is_fully_enabledI(self)) {
        // The participant's own locators come first because endpoints without their own use them.
        // If this fails, the endpoints are left as they are.
        if (DDS_DomainParticipantPresentation_update_participant_locatorsI(
                &self->presentation, self, DDS_DomainParticipant_get_participant_indexI(self), worker) !=
            DDS_RETCODE_OK) {
            DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_PARTICIPANT_UPDATE_LOCATORS_FAILURE_s,
                             "participant locators");
            DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_PARTICIPANT_UPDATE_LOCATORS_FAILURE_s,
                             "update participant locators");
        } else if (DDS_DomainParticipant_update_local_endpoint_locatorsI(self, DDS_BOOLEAN_FALSE, worker) !=
                   DDS_RETCODE_OK) {
            DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_PARTICIPANT_UPDATE_LOCATORS_FAILURE_s,
                             "update endpoint locators");
        } else if (refresh_remote) {
            // The core walks remote participants under its own locks.
            if (DDS_Entity_unlock(entity) != DDS_RETCODE_OK) {
                DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_FAILED_TO_UNLOCK_TEMPLATE, "%s",
                                         "DomainParticipant");
                return;
            }
            // The entity lock is gone by now, but the gate call is still counted, so a close waits
            // for this walk and the participant stays alive during it.
            updateRemoteEndpoints(DDS_DomainParticipant_get_presentation_participantI(self), worker, METHOD_NAME);
            // Returns here because the lock has already been released; falling through would
            // unlock it a second time.
            return;
        }
    }
    // Releases the lock for the remaining outcomes: updates skipped, an update failed, or no
    // remote refresh asked for.
    if (DDS_Entity_unlock(entity) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_UNLOCK_ENTITY_FAILURE);
    }
}

}  // extern "C"
