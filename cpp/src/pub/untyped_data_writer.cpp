// What every C++ data writer does without a sample: instances by handle,
// QoS, liveliness, statuses, acknowledgment waits, matched subscriptions
// and discovery snapshots.
#include <utility>
#include <vector>

#include "dds/core/exception.hpp"
#include "dds/pub/data_writer.hpp"
#include "dds_c/dds_c_cxx_support.h"
#include "dds_c/dds_c_discovered.h"
#include "zuv/core/detail/exception_helpers.hpp"
#include "zuv/pub/data_writer_impl.hpp"

namespace zuv::pub {

namespace {

// Lets NO_DATA through as success. A getter then returns its value as the C call left it, so
// callers that need a known answer must initialise the value beforehand, as
// is_sample_app_acknowledged() does.
void checkUntypedWriterCall(DDS_ReturnCode_t code, const char *phrase) {
    if (code != DDS_RETCODE_OK && code != DDS_RETCODE_NO_DATA) zuv::core::detail::throw_return_code_ex(code, phrase);
}

// Field by field and positional, sec before nanosec: 250 milliseconds becomes {0, 250000000}.
DDS_Duration_t writerDuration(const dds::core::Duration &duration) {
    return DDS_Duration_t{duration.sec(), duration.nanosec()};
}

// Starts from a zeroed structure, so any member besides the two set here is zero and not
// indeterminate. A time of 2.25 seconds gives sec 2 and nanosec 250000000.
DDS_Time_t writerTime(const dds::core::Time &time) {
    DDS_Time_t native{};
    native.sec = time.sec();
    native.nanosec = time.nanosec();
    return native;
}

// Reads a status with the C getter into a fresh value.
template <typename Status, typename Getter>
Status readStatus(DDS_DataWriter *writer, Getter getter, const char *phrase) {
    // The getter must accept the writer and the pointer that native() yields, so pairing a status
    // type with the wrong C getter fails to compile. The C call fills the value in place, and an
    // error throws before anything is returned.
    Status status;
    checkUntypedWriterCall(getter(writer, &status.native()), phrase);
    return status;
}

}  // namespace

// Closes nothing itself. Parts of a derived class are already destroyed when this runs, so any
// closing that needs them has to happen in the derived destructor.
UntypedDataWriter::~UntypedDataWriter() = default;

// Null after closing. Callers check for closure first and so get an exception instead of passing
// null to C.
DDS_DataWriter *UntypedDataWriter::native_writer() const {
    return closed() ? nullptr : reinterpret_cast<DDS_DataWriter *>(native_entity());
}

// The null arguments stand where a sample-based call would supply data, leaving the handle as the
// only thing that names the instance. Unregistering says that this writer will no longer update
// the instance; dispose_instance() says that the instance itself is gone.
void UntypedDataWriter::unregister_instance(const zuv::core::InstanceHandle &handle) {
    assert_not_closed();
    checkUntypedWriterCall(
        DDS_DataWriter_unregister_instance_untyped_generalI(native_writer(), nullptr, nullptr, &handle.native()),
        "unregister instance");
}

// Same path with a source timestamp chosen by the caller. The converted time is a local, so its
// address is good only for the duration of the call.
void UntypedDataWriter::unregister_instance(const zuv::core::InstanceHandle &handle, const dds::core::Time &timestamp) {
    assert_not_closed();
    const DDS_Time_t time = writerTime(timestamp);
    checkUntypedWriterCall(DDS_DataWriter_unregister_instance_w_timestamp_untyped_generalI(
                               native_writer(), nullptr, nullptr, &handle.native(), &time),
                           "unregister instance");
}

// The instance and any timestamp come from the parameters, not from separate arguments. They are
// passed by address and not copied, so whatever the C call writes into them is visible to the
// caller.
void UntypedDataWriter::unregister_instance(WriteParams &params) {
    assert_not_closed();
    checkUntypedWriterCall(DDS_DataWriter_unregister_instance_w_params_untyped_generalI(native_writer(), nullptr,
                                                                                        nullptr, &params.native()),
                           "unregister instance");
}

// Works like unregister_instance(), but the C dispose call takes three nulls ahead of the handle
// where the unregister call takes two. The variant with WriteParams takes two in both cases.
void UntypedDataWriter::dispose_instance(const zuv::core::InstanceHandle &handle) {
    assert_not_closed();
    checkUntypedWriterCall(
        DDS_DataWriter_dispose_untyped_generalI(native_writer(), nullptr, nullptr, nullptr, &handle.native()),
        "dispose instance");
}

// The nulls match the overload without a timestamp; the time follows the handle.
void UntypedDataWriter::dispose_instance(const zuv::core::InstanceHandle &handle, const dds::core::Time &timestamp) {
    assert_not_closed();
    const DDS_Time_t time = writerTime(timestamp);
    checkUntypedWriterCall(DDS_DataWriter_dispose_w_timestamp_untyped_generalI(native_writer(), nullptr, nullptr,
                                                                               nullptr, &handle.native(), &time),
                           "dispose instance");
}

void UntypedDataWriter::dispose_instance(WriteParams &params) {
    assert_not_closed();
    checkUntypedWriterCall(
        DDS_DataWriter_dispose_w_params_untyped_generalI(native_writer(), nullptr, nullptr, &params.native()),
        "dispose instance");
}

// The C call writes straight into the returned object's native structure, so the result is a
// snapshot: editing it changes nothing until it is passed to the setter.
dds::pub::qos::DataWriterQos UntypedDataWriter::qos() const {
    assert_not_closed();
    dds::pub::qos::DataWriterQos value;
    checkUntypedWriterCall(DDS_DataWriter_get_qos(native_writer(), &value.delegate().native()), "get DataWriter qos");
    return value;
}

// Some policies cannot change once a writer is enabled. The C call refuses such a change with an
// error code, which surfaces here as an exception.
void UntypedDataWriter::qos(const dds::pub::qos::DataWriterQos &qos) {
    assert_not_closed();
    checkUntypedWriterCall(DDS_DataWriter_set_qos(native_writer(), &qos.delegate().native()), "set DataWriter qos");
}

void UntypedDataWriter::assert_liveliness() {
    assert_not_closed();
    checkUntypedWriterCall(DDS_DataWriter_assert_liveliness(native_writer()), "assert liveliness");
}

void UntypedDataWriter::flush() {
    assert_not_closed();
    checkUntypedWriterCall(DDS_DataWriter_flush(native_writer()), "flush");
}

// Defines one status accessor per use: the closed check, then readStatus with the matching C
// getter. The check has to stay first because native_writer() is null on a closed writer. TYPE
// must not contain a bare comma, which the preprocessor would take as an argument separator.
#define ZUV_WRITER_STATUS(TYPE, NAME, GETTER, PHRASE)             \
    TYPE UntypedDataWriter::NAME() {                              \
        assert_not_closed();                                      \
        return readStatus<TYPE>(native_writer(), GETTER, PHRASE); \
    }

// Reading is not neutral for DDS communication statuses such as this one: it resets the change
// counters. After two new losses on top of three, the first read shows a total of 5 and a change
// of 2, and a second read right after it shows 5 and 0.
ZUV_WRITER_STATUS(dds::core::status::LivelinessLostStatus, liveliness_lost_status,
                  DDS_DataWriter_get_liveliness_lost_status, "get LivelinessLostStatus")
ZUV_WRITER_STATUS(dds::core::status::OfferedDeadlineMissedStatus, offered_deadline_missed_status,
                  DDS_DataWriter_get_offered_deadline_missed_status, "get OfferedDeadlineMissedStatus")
ZUV_WRITER_STATUS(dds::core::status::OfferedIncompatibleQosStatus, offered_incompatible_qos_status,
                  DDS_DataWriter_get_offered_incompatible_qos_status, "get OfferedIncompatibleQosStatus")
ZUV_WRITER_STATUS(dds::core::status::PublicationMatchedStatus, publication_matched_status,
                  DDS_DataWriter_get_publication_matched_status, "get PublicationMatchedStatus")
ZUV_WRITER_STATUS(zuv::core::status::ReliableWriterCacheChangedStatus, reliable_writer_cache_changed_status,
                  DDS_DataWriter_get_reliable_writer_cache_changed_status, "get ReliableWriterCacheChangedStatus")
ZUV_WRITER_STATUS(zuv::core::status::ReliableReaderActivityChangedStatus, reliable_reader_activity_changed_status,
                  DDS_DataWriter_get_reliable_reader_activity_changed_status, "get ReliableReaderActivityChangedStatus")
ZUV_WRITER_STATUS(zuv::core::status::DataWriterCacheStatus, datawriter_cache_status,
                  DDS_DataWriter_get_datawriter_cache_status, "get DataWriterCacheStatus")
ZUV_WRITER_STATUS(zuv::core::status::DataWriterProtocolStatus, datawriter_protocol_status,
                  DDS_DataWriter_get_datawriter_protocol_status, "get DataWriterProtocolStatus")
ZUV_WRITER_STATUS(zuv::core::status::ServiceRequestAcceptedStatus, service_request_accepted_status,
                  DDS_DataWriter_get_service_request_accepted_status, "get ServiceRequestAcceptedStatus")

#undef ZUV_WRITER_STATUS

zuv::core::status::DataWriterProtocolStatus UntypedDataWriter::matched_subscription_datawriter_protocol_status(
    const zuv::core::InstanceHandle &subscription) {
    // Narrows datawriter_protocol_status() to one matched reader. readStatus does not fit because
    // this C getter takes the subscription handle as a third argument.
    assert_not_closed();
    zuv::core::status::DataWriterProtocolStatus status;
    checkUntypedWriterCall(DDS_DataWriter_get_matched_subscription_datawriter_protocol_status(
                               native_writer(), &status.native(), &subscription.native()),
                           "get DataWriterProtocolStatus");
    return status;
}

// Same figures selected by destination address instead of by reader. The error phrase is shared
// with the handle overload, so the message alone does not tell which was called.
zuv::core::status::DataWriterProtocolStatus UntypedDataWriter::matched_subscription_datawriter_protocol_status(
    const zuv::core::Locator &locator) {
    assert_not_closed();
    zuv::core::status::DataWriterProtocolStatus status;
    checkUntypedWriterCall(DDS_DataWriter_get_matched_subscription_datawriter_protocol_status_by_locator(
                               native_writer(), &status.native(), &locator.native()),
                           "get DataWriterProtocolStatus");
    return status;
}

// Blocks the calling thread for at most max_wait. A timeout code is neither OK nor NO_DATA, so
// running out of time is reported by exception and a normal return means that the wait succeeded.
void UntypedDataWriter::wait_for_acknowledgments(const dds::core::Duration &max_wait) {
    assert_not_closed();
    const DDS_Duration_t wait = writerDuration(max_wait);
    checkUntypedWriterCall(DDS_DataWriter_wait_for_acknowledgments(native_writer(), &wait), "wait for acknowledgments");
}

bool UntypedDataWriter::is_sample_app_acknowledged(const zuv::core::SampleIdentity &identity) {
    assert_not_closed();
    // Starts as false, so the answer is "not acknowledged" if the C call succeeds without setting
    // it.
    DDS_Boolean acknowledged = DDS_BOOLEAN_FALSE;
    checkUntypedWriterCall(
        DDS_DataWriter_is_sample_app_acknowledged(native_writer(), &acknowledged, &identity.native()),
        "is sample app acknowledged");
    return acknowledged == DDS_BOOLEAN_TRUE;
}

// Waits for the one sample that the identity names, while wait_for_acknowledgments() covers what
// the writer has sent so far.
void UntypedDataWriter::wait_for_sample_acknowledgment(const zuv::core::SampleIdentity &identity,
                                                       const dds::core::Duration &max_wait) {
    assert_not_closed();
    const DDS_Duration_t wait = writerDuration(max_wait);
    checkUntypedWriterCall(DDS_DataWriter_wait_for_sample_acknowledgment(native_writer(), &identity.native(), &wait),
                           "wait for sample acknowledgment");
}

// Concerns samples handed to asynchronous publishing and bounds the wait by max_wait; it is not a
// wait for acknowledgments.
void UntypedDataWriter::wait_for_asynchronous_publishing(const dds::core::Duration &max_wait) {
    assert_not_closed();
    const DDS_Duration_t wait = writerDuration(max_wait);
    checkUntypedWriterCall(DDS_DataWriter_wait_for_asynchronous_publishing(native_writer(), &wait),
                           "wait_for_asynchronous_publishing");
}

// Returns the handles matched at the moment of the call. Readers can come and go straight
// afterwards, so a later call with one of these handles may fail.
std::vector<zuv::core::InstanceHandle> matched_subscriptions(const UntypedDataWriter &writer) {
    writer.assert_not_closed();
    DDS_InstanceHandleSeq handles = DDS_SEQUENCE_INITIALIZER;
    // Finalizes the sequence on every way out, including an exception from the C call or from
    // growing the vector. The result holds its own handles, so it outlives the sequence.
    struct SequenceGuard {
        DDS_InstanceHandleSeq *seq;
        ~SequenceGuard() { DDS_InstanceHandleSeq_finalize(seq); }
    } guard{&handles};
    checkUntypedWriterCall(DDS_DataWriter_get_matched_subscriptions(writer.native_writer(), &handles),
                           "get matched subscriptions");
    std::vector<zuv::core::InstanceHandle> result;
    for (DDS_Long i = 0; i < DDS_InstanceHandleSeq_get_length(&handles); ++i) {
        result.emplace_back(*DDS_InstanceHandleSeq_get_reference(&handles, i));
    }
    return result;
}

// Fetches the discovery data of one reader. matched_subscription_data_impl() depends on an
// unmatched handle surfacing as InvalidArgumentError, so a change of that exception type would
// break its skipping.
zuv::topic::SubscriptionBuiltinTopicDataImpl matched_subscription_data(const UntypedDataWriter &writer,
                                                                       const zuv::core::InstanceHandle &handle) {
    writer.assert_not_closed();
    zuv::topic::SubscriptionBuiltinTopicDataImpl data;
    checkUntypedWriterCall(
        DDS_DataWriter_get_matched_subscription_data(writer.native_writer(), &data.native(), &handle.native()),
        "get matched subscription data");
    return data;
}

std::vector<zuv::topic::SubscriptionBuiltinTopicDataImpl> matched_subscription_data_impl(
    const UntypedDataWriter &writer) {
    // Needs no closed check of its own, since matched_subscriptions() makes one before anything
    // else.
    std::vector<zuv::topic::SubscriptionBuiltinTopicDataImpl> result;
    // Handles are listed first and looked up one at a time, so the set can change in between. If
    // the second of three readers unmatches, two entries come back, and positions no longer line
    // up with those from matched_subscriptions(). Other exceptions pass through and discard what
    // was gathered.
    for (const zuv::core::InstanceHandle &handle : matched_subscriptions(writer)) {
        try {
            result.push_back(matched_subscription_data(writer, handle));
        } catch (const dds::core::InvalidArgumentError &) {
            // Unmatched between the two calls.
        }
    }
    return result;
}

// Describes the participant that owns the matched reader, not the reader. Unlike the list above, a
// handle that the C call rejects is reported to the caller.
zuv::topic::ParticipantBuiltinTopicDataImpl matched_subscription_participant_data_impl(
    const UntypedDataWriter &writer, const zuv::core::InstanceHandle &handle) {
    writer.assert_not_closed();
    zuv::topic::ParticipantBuiltinTopicDataImpl data;
    checkUntypedWriterCall(DDS_DataWriter_get_matched_subscription_participant_data(writer.native_writer(),
                                                                                    &data.native(), &handle.native()),
                           "get matched subscription participant data");
    return data;
}

std::vector<zuv::core::Locator> matched_subscriptions_locators_impl(const UntypedDataWriter &writer) {
    writer.assert_not_closed();
    DDS_LocatorSeq locators = DDS_SEQUENCE_INITIALIZER;
    struct SequenceGuard {
        DDS_LocatorSeq *seq;
        ~SequenceGuard() { DDS_LocatorSeq_finalize(seq); }
    } guard{&locators};
    checkUntypedWriterCall(DDS_DataWriter_get_matched_subscription_locators(writer.native_writer(), &locators),
                           "get matched subscription locators");
    // Sized up front so that each slot has a native structure to copy into. With no locators the
    // vector is empty and the loop does not run.
    std::vector<zuv::core::Locator> result(static_cast<size_t>(DDS_LocatorSeq_get_length(&locators)));
    for (size_t i = 0; i < result.size(); ++i) {
        // Copied through the adapter, destination first, while the sequence still exists; the
        // guard finalizes it when the function returns.
        zuv::core::LocatorAdapter::copy(result[i].native(),
                                        *DDS_LocatorSeq_get_reference(&locators, static_cast<DDS_Long>(i)));
    }
    return result;
}

bool is_matched_subscription_active_impl(const UntypedDataWriter &writer, const zuv::core::InstanceHandle &handle) {
    writer.assert_not_closed();
    DDS_Boolean active = DDS_BOOLEAN_FALSE;
    checkUntypedWriterCall(
        DDS_DataWriter_is_matched_subscription_active(writer.native_writer(), &active, &handle.native()),
        "matched subscription is active");
    // Anything other than DDS_BOOLEAN_FALSE counts as active, and the flag starts as false in case
    // the C call leaves it alone.
    return active != DDS_BOOLEAN_FALSE;
}

}  // namespace zuv::pub

namespace zuv::util::discovery {

// An empty file_name goes to C as a null pointer, meaning that no file was named, and not as an
// empty path.
void take_snapshot(const dds::pub::AnyDataWriter &writer, const std::string &file_name) {
    writer->assert_not_closed();
    const DDS_ReturnCode_t code = DDS_DataWriter_take_discovery_snapshot(
        writer->native_writer(), file_name.empty() ? nullptr : file_name.c_str());
    // Stricter than checkUntypedWriterCall: NO_DATA throws here too, so a normal return means that
    // the C call reported OK.
    if (code != DDS_RETCODE_OK) zuv::core::detail::throw_return_code_ex(code, "failed to take discovery snapshot");
}

}  // namespace zuv::util::discovery
