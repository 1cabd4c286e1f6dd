// What a participant discovered (handles, data, subject names), ignoring
// and banishing, and the capture and snapshot utilities of one
// participant.
#include <string>
#include <vector>

#include "dds/domain/discovery.hpp"
#include "dds_c/dds_c_discovered.h"
#include "dds_c/dds_c_utility.h"
#include "zuv/core/detail/exception_helpers.hpp"
#include "zuv/domain/participant_functions.hpp"
#include "zuv/util/participant_utilities.hpp"

namespace {

// DDS_RETCODE_NO_DATA passes as success, so a query that finds nothing leaves its output as it was
// prepared: an empty handle sequence, for example, becomes an empty vector. Every other code but
// DDS_RETCODE_OK is thrown with the phrase as context.
void checkDiscoveryCall(DDS_ReturnCode_t code, const char *phrase) {
    if (code != DDS_RETCODE_OK && code != DDS_RETCODE_NO_DATA) zuv::core::detail::throw_return_code_ex(code, phrase);
}

// The check comes before the pointer is fetched, so a closed participant is reported before any C
// function is called with its native pointer.
DDS_DomainParticipant *nativeOfOpen(const dds::domain::DomainParticipant &participant) {
    participant->assert_not_closed();
    return participant->native_participant();
}

// An owned handle sequence, finalized on every exit.
struct DiscoveredHandles {
    DiscoveredHandles() { DDS_InstanceHandleSeq_initialize(&handles); }
    // Copying is disabled because a member-wise copy would share the sequence's buffer, and both
    // destructors would then finalize it.
    DiscoveredHandles(const DiscoveredHandles &) = delete;
    DiscoveredHandles &operator=(const DiscoveredHandles &) = delete;
    ~DiscoveredHandles() { DDS_InstanceHandleSeq_finalize(&handles); }

    // The handles are copied out because the sequence is finalized when this object goes away. The
    // vector is sized first with NIL handles and each one is overwritten: a length of 3 fills
    // indexes 0 to 2, and a length of 0 gives an empty vector.
    std::vector<zuv::core::InstanceHandle> values() const {
        std::vector<zuv::core::InstanceHandle> result(
            static_cast<std::size_t>(DDS_InstanceHandleSeq_get_length(&handles)), zuv::core::InstanceHandle::NIL);
        for (std::size_t i = 0; i < result.size(); ++i) {
            result[i] =
                zuv::core::InstanceHandle(*DDS_InstanceHandleSeq_get_reference(&handles, static_cast<DDS_Long>(i)));
        }
        return result;
    }

    DDS_InstanceHandleSeq handles;
};

}  // namespace

namespace dds::domain {

void ignore(const DomainParticipant &participant, const zuv::core::InstanceHandle &handle) {
    checkDiscoveryCall(DDS_DomainParticipant_ignore_participant(nativeOfOpen(participant), &handle.native()),
                       "ignore domain participant");
}

std::vector<zuv::core::InstanceHandle> discovered_participants(const DomainParticipant &participant) {
    DiscoveredHandles found;
    // If the participant is closed or the call fails, the exception leaves through found, whose
    // destructor finalizes the sequence.
    checkDiscoveryCall(DDS_DomainParticipant_get_discovered_participants(nativeOfOpen(participant), &found.handles),
                       "get discovered participants");
    return found.values();
}

dds::topic::ParticipantBuiltinTopicData discovered_participant_data(const DomainParticipant &participant,
                                                                    const zuv::core::InstanceHandle &handle) {
    dds::topic::ParticipantBuiltinTopicData data;
    // The C call writes straight into the record inside data, so no separate C structure has to be
    // converted or finalized here.
    checkDiscoveryCall(DDS_DomainParticipant_get_discovered_participant_data(nativeOfOpen(participant), &data.native(),
                                                                             &handle.native()),
                       "get discovered participant data");
    return data;
}

}  // namespace dds::domain

namespace zuv::domain {

// Takes no handle: it acts on the participants already ignored, so ignore() has to come first for
// those that are to be banished.
void banish_ignored_participants(const dds::domain::DomainParticipant &participant) {
    checkDiscoveryCall(DDS_DomainParticipant_banish_ignored_participants(nativeOfOpen(participant)),
                       "banish ignored participants");
}

// Asks the C layer twice, first with a null buffer to learn the size and then with a buffer of
// that size. An unset result means that no size was reported.
zuv::core::optional_value<std::string> discovered_participant_subject_name(
    const dds::domain::DomainParticipant &participant, const zuv::core::InstanceHandle &handle) {
    DDS_DomainParticipant *native = nativeOfOpen(participant);
    DDS_UnsignedLong size = 0;
    checkDiscoveryCall(
        DDS_DomainParticipant_get_discovered_participant_subject_name(native, nullptr, &size, &handle.native()),
        "discovered_participant_subject_name failed to calculate string size");
    if (size == 0) return zuv::core::optional_value<std::string>();
    // The size counts the terminating NUL, which std::string keeps beyond its own length. A size
    // of 6 makes a string of 5 characters, and the C call may write all 6 bytes, the last over the
    // string's own terminator. A size of 1 gives a set but empty name; 0 has to be excluded above,
    // because the unsigned subtraction would wrap.
    std::string name(size - 1, '\0');
    checkDiscoveryCall(
        DDS_DomainParticipant_get_discovered_participant_subject_name(native, name.data(), &size, &handle.native()),
        "discovered_participant_subject_name failed to populate string");
    return zuv::core::optional_value<std::string>(name);
}

std::vector<zuv::core::InstanceHandle> discovered_participants_from_subject_name(
    const dds::domain::DomainParticipant &participant, const zuv::core::optional_value<std::string> &subject_name) {
    DiscoveredHandles found;
    // An unset name is passed as a null pointer, which keeps it distinct from a name that is set
    // but empty.
    checkDiscoveryCall(
        DDS_DomainParticipant_get_discovered_participants_from_subject_name(
            nativeOfOpen(participant), &found.handles, subject_name.is_set() ? subject_name.value().c_str() : nullptr),
        "get discovered participants from subject name");
    return found.values();
}

}  // namespace zuv::domain

namespace zuv::util {

// A capture that cannot be started is reported as false and not thrown, so the result has to be
// checked; a closed participant still throws from nativeOfOpen(). The other capture functions
// follow the same rule.
bool network_capture::start(const dds::domain::DomainParticipant &participant, const std::string &file_name) {
    return QOLV_Utility_start_network_capture_for_participant(nativeOfOpen(participant), file_name.c_str()) != 0;
}

bool network_capture::start(const dds::domain::DomainParticipant &participant, const std::string &file_name,
                            const NetworkCaptureParams &params) {
    return QOLV_Utility_start_network_capture_w_params_for_participant(nativeOfOpen(participant), file_name.c_str(),
                                                                       &params.native()) != 0;
}

bool network_capture::stop(const dds::domain::DomainParticipant &participant) {
    return QOLV_Utility_stop_network_capture_for_participant(nativeOfOpen(participant)) != 0;
}

bool network_capture::pause(const dds::domain::DomainParticipant &participant) {
    return QOLV_Utility_pause_network_capture_for_participant(nativeOfOpen(participant)) != 0;
}

bool network_capture::resume(const dds::domain::DomainParticipant &participant) {
    return QOLV_Utility_resume_network_capture_for_participant(nativeOfOpen(participant)) != 0;
}

// Unlike the capture functions, this one throws when the C call fails. An empty file name is
// passed as null, so the C layer sees no name at all instead of an empty one.
void discovery::take_snapshot(const dds::domain::DomainParticipant &participant, const std::string &file_name) {
    checkDiscoveryCall(DDS_DomainParticipant_take_discovery_snapshot(nativeOfOpen(participant),
                                                                     file_name.empty() ? nullptr : file_name.c_str()),
                       "failed to take discovery snapshot");
}

}  // namespace zuv::util
