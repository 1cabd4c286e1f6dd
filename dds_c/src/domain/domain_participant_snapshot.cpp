// The participant described as text: a header about itself (GUID, domain,
// tag, name, role, partitions) then the core's lines on the remote
// participants it registered, measured first and then rendered, into a
// caller's buffer, a file or the log.  Beside it, two thin services over
// the core participant: printing its tables and asking whether one of its
// readers holds an instance registered by a writer.
#include <cstdio>
#include <cstring>
#include <string>

#include "dds_c/dds_c_discovered.h"
#include "dds_c/dds_c_domain.h"
#include "dds_c/dds_c_policy_property.h"
#include "domain/domain_participant_impl.h"
#include "domain/domain_participant_parts.h"
#include "infrastructure/discovery_snapshot.h"
#include "infrastructure/participant_access.h"
#include "qolvcore/pres_participant.h"
#include "qolvcore/result.h"
#include "runtime/log_private.h"

// Builds the discovery text in two parts, a header assembled from a copy of the participant's QoS
// and the lines written by the core. A call with a null buffer goes to measure() and one with a
// buffer to render(), and both get the core's part through coreLines(). The file form wraps the
// same public function in a lambda with narrower lengths. Text is assembled in std::string, so the
// public entry turns allocation exceptions into return codes.
#define SUBMODULE DDS_SUBMODULE_MASK_DOMAIN

namespace {

const char *const SNAPSHOT_METHOD = "DDS_DomainParticipant_get_discovery_snapshot_as_string";
const char *const kRule = "----------------------------------------------------------------------------";
const char *const kDomainTagProperty = "dds.domain_participant.domain_tag";

// The key brings its own equals sign and a trailing space separates the pieces: quoted("name=",
// "A") gives name="A" followed by a space.
std::string quoted(const char *key, const std::string &value) { return std::string(key) + "\"" + value + "\" "; }

// The QoS copy a snapshot reads, finalized however the snapshot ends.
struct QosCopy {
    DDS_DomainParticipantQos qos{};
    // Set by snapshot() after initialize has succeeded, so a record that failed to initialize is
    // not finalized.
    bool initialized = false;
    ~QosCopy() {
        if (initialized) (void)DDS_DomainParticipantQos_finalize(&qos);
    }
};

// The partition piece ("" without partitions); false when a name cannot
// be read.
bool partitionPiece(const DDS_DomainParticipantQos &qos, std::string *piece) {
    // Two partitions A and B give participant_partitions="A,B". With no partitions the piece is
    // left untouched, so the caller has to pass in an empty string.
    const DDS_Long count = DDS_StringSeq_get_length(&qos.partition.name);
    if (count == 0) return true;
    std::string names;
    for (DDS_Long i = 0; i < count; ++i) {
        const char *name = DDS_StringSeq_get(&qos.partition.name, i);
        if (name == nullptr) {
            DDSLog_exceptionTemplate(SUBMODULE, SNAPSHOT_METHOD, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "Partition %d of %d",
                                     int(i), int(count));
            return false;
        }
        if (i > 0) names += ',';
        names += name;
    }
    *piece = quoted("participant_partitions=", names);
    return true;
}

// Everything before the core's lines.
DDS_ReturnCode_t header(DDS_DomainParticipant *self, PRESParticipant *core, const DDS_DomainParticipantQos &qos,
                        std::string *text) {
    // Four words of 10 characters, two commas and a colon make 43 characters, 44 with the NUL, so
    // 48 bytes are enough.
    char guid[48];
    std::snprintf(guid, sizeof guid, "0x%08X,0x%08X,0x%08X:0x%08X", PRESParticipant_getHostId(core),
                  PRESParticipant_getAppId(core), PRESParticipant_getInstanceId(core), 0x000001C1u);
    // Assembled in a local string and moved to the caller at the end, so a partition name that
    // cannot be read leaves *text unchanged.
    std::string h = std::string("\n") + kRule + "\nParticipant ";
    h += quoted("guid=", guid);
    h += "domain_id=" + std::to_string(self->domain_id) + " ";
    const DDS_Property_t *tag = DDS_PropertyQosPolicyHelper_lookup_property(&qos.property, kDomainTagProperty);
    // A missing tag property prints nothing, whereas one with a null value prints as
    // domain_tag="". The substitution matters because a std::string cannot be built from a null
    // pointer.
    if (tag != nullptr) h += quoted("domain_tag=", tag->value != nullptr ? tag->value : "");
    if (qos.participant_name.name != nullptr) h += quoted("name=", qos.participant_name.name);
    if (const char *role = PRESParticipant_getRoleName(core)) h += quoted("role=", role);
    std::string partitions;
    if (!partitionPiece(qos, &partitions)) return DDS_RETCODE_ERROR;
    h += partitions;
    h += std::string("\n") + kRule + "\nMatched Participants:\n" + kRule + "\n";
    *text = std::move(h);
    return DDS_RETCODE_OK;
}

// The core's lines: their size added to *length (buffer null), or
// appended to buffer within capacity.
DDS_ReturnCode_t coreLines(PRESParticipant *core, char *buffer, uint32_t *length, REDAWorker *worker) {
    // The meaning of *length depends on buffer: without one it receives the size of the lines,
    // with one it brings in the capacity.
    const int reason = PRESParticipant_getStringRegisteredParticipantDiscoverySnapshot(core, buffer, length, worker);
    if (reason == ZUV_RESULT_OK) return DDS_RETCODE_OK;
    if (buffer == nullptr) return DDS_RETCODE_ERROR;
    // Too little room is an ordinary outcome for the caller, who can come back with a larger
    // buffer, so it is returned without a log message, unlike the other rendering failures.
    if (reason == ZUV_RESULT_TOO_SMALL) return DDS_RETCODE_OUT_OF_RESOURCES;
    DDSLog_exception(SUBMODULE, SNAPSHOT_METHOD, DDS_LOG_TO_STRING_ERROR_s, "discovery snapshot (remote participants)");
    return DDS_ReturnCode_from_presentation_return_codeI(reason);
}

// Adds the size a buffer needs to *length, so the result is the size itself only when the caller
// starts from zero. A header of 300 characters and 120 of lines add 422.
DDS_ReturnCode_t measure(PRESParticipant *core, const std::string &head, DDS_UnsignedLongLong *length,
                         REDAWorker *worker) {
    uint32_t lines = 0;
    const DDS_ReturnCode_t rc = coreLines(core, nullptr, &lines, worker);
    if (rc != DDS_RETCODE_OK) return rc;
    *length += DDS_UnsignedLongLong(head.size()) + lines + 2;  // the closing line feed and the NUL
    return DDS_RETCODE_OK;
}

// Writes the header, the core's lines and a closing line feed into buffer. On failure *length
// keeps its value, but the buffer may already hold the header or more.
DDS_ReturnCode_t render(PRESParticipant *core, const std::string &head, char *buffer, DDS_UnsignedLongLong *length,
                        REDAWorker *worker) {
    // The core counts in 32 bits; a larger capacity is capped, because plain truncation would turn
    // 0x100000000 into 0.
    const uint32_t capacity = *length > 0xffffffffull ? 0xffffffffu : uint32_t(*length);
    if (head.size() + 1 > capacity) return DDS_RETCODE_OUT_OF_RESOURCES;
    // The NUL is copied too: the core appends its lines to the text already in the buffer, and
    // strnlen below looks for the end.
    std::memcpy(buffer, head.c_str(), head.size() + 1);
    // This is the capacity of the whole buffer, header included, not the space left behind the
    // header.
    uint32_t room = capacity;
    const DDS_ReturnCode_t rc = coreLines(core, buffer, &room, worker);
    if (rc != DDS_RETCODE_OK) return rc;
    const size_t used = strnlen(buffer, capacity);
    // Two more bytes are needed, for the line feed and the NUL. With 420 characters used, 422
    // bytes suffice, and the length returned is 421 because it leaves out the NUL that measure()
    // counts.
    if (used + 2 > capacity) return DDS_RETCODE_OUT_OF_RESOURCES;
    buffer[used] = '\n';
    buffer[used + 1] = '\0';
    *length = used + 1;
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t snapshot(DDS_DomainParticipant *self, char *buffer, DDS_UnsignedLongLong *length) {
    QosCopy copy;
    // Failing to initialize is reported as a lack of resources, while failing to read the QoS
    // below is a plain error.
    if (DDS_DomainParticipantQos_initialize(&copy.qos) != DDS_RETCODE_OK) return DDS_RETCODE_OUT_OF_RESOURCES;
    copy.initialized = true;
    if (DDS_DomainParticipant_get_qos(self, &copy.qos) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, SNAPSHOT_METHOD, DDS_LOG_GET_FAILURE_s, "DomainParticipantQos");
        return DDS_RETCODE_ERROR;
    }
    PRESParticipant *core = DDS_DomainParticipant_get_presentation_participantI(self);
    if (core == nullptr) {
        DDSLog_exception(SUBMODULE, SNAPSHOT_METHOD, DDS_LOG_GET_FAILURE_s, "presentation participant");
        return DDS_RETCODE_ERROR;
    }
    REDAWorker *worker = DDS_DomainParticipant_get_workerI(DDS_DomainParticipant_as_entity(self));
    std::string head;
    const DDS_ReturnCode_t rc = header(self, core, copy.qos, &head);
    if (rc != DDS_RETCODE_OK) return rc;
    // The text is rebuilt on each call, so if it grew between a measuring call and a rendering
    // call, render() answers out of resources instead of writing past the end.
    return buffer == nullptr ? measure(core, head, length, worker) : render(core, head, buffer, length, worker);
}

using qolv::participant::badParameter;

}  // namespace

extern "C" {

DDS_ReturnCode_t DDS_DomainParticipant_get_discovery_snapshot_as_string(DDS_DomainParticipant *self, char *buffer,
                                                                        DDS_UnsignedLongLong *length) {
    if (badParameter(self, "self", SNAPSHOT_METHOD) || badParameter(length, "length", SNAPSHOT_METHOD)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Building the strings can throw, and an exception must not cross the C interface.
    try {
        return snapshot(self, buffer, length);
    } catch (const std::bad_alloc &) {
        return DDS_RETCODE_OUT_OF_RESOURCES;
    }
}

DDS_ReturnCode_t DDS_DomainParticipant_take_discovery_snapshot(DDS_DomainParticipant *self, const char *file_name) {
    static const char *const METHOD_NAME = "DDS_DomainParticipant_take_discovery_snapshot";
    if (badParameter(self, "self", METHOD_NAME)) return DDS_RETCODE_BAD_PARAMETER;
    return qolv::takeSnapshot(
        [self](char *buffer, DDS_UnsignedLong *length) {
            // The helper works with 32-bit lengths and the snapshot with 64-bit ones. The value is
            // widened on the way in and capped on the way out, so an oversized length does not
            // wrap to a small one.
            DDS_UnsignedLongLong wide = *length;
            const DDS_ReturnCode_t rc = DDS_DomainParticipant_get_discovery_snapshot_as_string(self, buffer, &wide);
            *length = wide > 0xffffffffull ? 0xffffffffu : DDS_UnsignedLong(wide);
            return rc;
        },
        file_name, "DomainParticipant", SUBMODULE, METHOD_NAME);
}

DDS_Boolean DDS_DomainParticipant_print_table(DDS_DomainParticipant *self, DDS_UnsignedLong table) {
    static const char *const METHOD_NAME = "DDS_DomainParticipant_print_table";
    if (badParameter(self, "self", METHOD_NAME)) return DDS_BOOLEAN_FALSE;
    PRESParticipant *core = DDS_DomainParticipant_get_presentation_participantI(self);
    if (core == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "presentation participant");
        return DDS_BOOLEAN_FALSE;
    }
    REDAWorker *worker = DDS_DomainParticipant_get_workerI(DDS_DomainParticipant_as_entity(self));
    // The table number goes to the core as given; a failure there is logged and returned as false.
    if (!PRESParticipant_printTable(core, table, worker)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "print table");
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

// False means either that the instance is not registered or that the question could not be asked;
// in the argument and worker checks below, a log message marks the second case.
DDS_Boolean DDS_DomainParticipant_isInstanceRegisteredToReaderI(DDS_DomainParticipant *self,
                                                                const DDS_InstanceHandle_t *instance,
                                                                DDS_UnsignedLong reader) {
    static const char *const METHOD_NAME = "DDS_DomainParticipant_isInstanceRegisteredToReaderI";
    if (self == nullptr || instance == nullptr || !instance->isValid) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "instance handle");
        return DDS_BOOLEAN_FALSE;
    }
    REDAWorker *worker = DDS_DomainParticipant_get_workerI(DDS_DomainParticipant_as_entity(self));
    if (worker == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "worker");
        return DDS_BOOLEAN_FALSE;
    }
    // The core has its own handle type, so the public handle is converted first, after isValid has
    // been checked.
    PRESInstanceHandle handle{};
    DDS_InstanceHandle_tcopy_to_pres_instance_handle(instance, &handle);
    return PRESPsService_isInstanceRegisteredToReader(DDS_DomainParticipant_get_publish_subscribe_serviceI(self),
                                                      &handle, reader, worker)
               ? DDS_BOOLEAN_TRUE
               : DDS_BOOLEAN_FALSE;
}

}  // extern "C"
