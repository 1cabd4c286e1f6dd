// What every C++ data reader does without a sample type: the read road
// down to the C untyped reads (always lending), the loan's return, the
// next-sample reads, statuses, acknowledgments, the wait for historical
// data, matched publications, discovery snapshots and the close of the
// reader's conditions.
#include <utility>
#include <vector>

#include "dds/core/exception.hpp"
#include "dds/sub/data_reader.hpp"
#include "dds_c/dds_c_cxx_support.h"
#include "dds_c/dds_c_discovered.h"
#include "dds_c/dds_c_read_condition.h"
#include "zuv/core/detail/exception_helpers.hpp"
#include "zuv/sub/cond/read_condition_impl.hpp"
#include "zuv/sub/topic_query.hpp"
#include "zuv/sub/untyped_data_reader.hpp"

namespace zuv::sub {

namespace {

// DDS_RETCODE_NO_DATA is not an error for a reader: it passes here, and the next-sample reads
// below turn it into a false result.
void checkReaderCall(DDS_ReturnCode_t code, const char *phrase) {
    if (code != DDS_RETCODE_OK && code != DDS_RETCODE_NO_DATA) zuv::core::detail::throw_return_code_ex(code, phrase);
}

// Reads a status with the C getter into a fresh value.
template <typename Status, typename Getter>
Status readStatus(DDS_DataReader *reader, Getter getter, const char *phrase) {
    // The getter writes into the C record inside the C++ status, so no conversion step is needed
    // afterwards.
    Status status;
    checkReaderCall(getter(reader, &status.native()), phrase);
    return status;
}

// Compares with the C equality function against DDS_HANDLE_NIL; a nil instance in the selector
// state means that the read is not limited to one instance.
bool isNil(const zuv::core::InstanceHandle &handle) {
    return DDS_InstanceHandle_equals(&handle.native(), &DDS_HANDLE_NIL) == DDS_BOOLEAN_TRUE;
}

// The arguments every untyped read shares, and the choice among the six
// C reads by instance, next instance and condition.
struct LendingRead {
    // These members are references or plain pointers, so the object is good for the duration of
    // one call. data is a reference to the caller's pointer, which lets the C read store the lent
    // array there.
    DDS_DataReader *reader;
    void **&data;
    DDS_SampleInfoSeq &infos;
    const SelectorState &state;
    DDS_ReadCondition *condition;
    DDS_Boolean take;

    // Picks by next_instance first, then by a nil instance, then by condition. For example,
    // next_instance false, a nil instance and no condition lead to
    // DDS_DataReader_read_or_take_untypedI with the three masks. With a condition the masks are
    // not passed, so the condition alone decides which states match.
    DDS_ReturnCode_t run(DDS_Long &count, DDS_Long sample_size) const {
        DDS_Boolean isLoan = DDS_BOOLEAN_FALSE;
        const DDS_Long max = state.max_samples;
        const DDS_InstanceHandle_t *handle = &state.instance.native();
        // The C++ state sets are bitsets; their numeric value is used directly as the C mask.
        const auto sampleMask = static_cast<DDS_SampleStateMask>(state.state.sample_state().to_ulong());
        const auto viewMask = static_cast<DDS_ViewStateMask>(state.state.view_state().to_ulong());
        const auto instanceMask = static_cast<DDS_InstanceStateMask>(state.state.instance_state().to_ulong());
        // Length 0, maximum 0, owning, no copy buffer: the C road lends.
        if (state.next_instance) {
            return condition != nullptr ? DDS_DataReader_read_or_take_next_instance_w_condition_untypedI(
                                              reader, &isLoan, &data, &count, &infos, 0, 0, DDS_BOOLEAN_TRUE, nullptr,
                                              sample_size, max, handle, condition, take)
                                        : DDS_DataReader_read_or_take_next_instance_untypedI(
                                              reader, &isLoan, &data, &count, &infos, 0, 0, DDS_BOOLEAN_TRUE, nullptr,
                                              sample_size, max, handle, sampleMask, viewMask, instanceMask, take);
        }
        // Without a specific instance the plain reads are used, which take no handle argument.
        if (isNil(state.instance)) {
            return condition != nullptr
                       ? DDS_DataReader_read_or_take_w_condition_untypedI(reader, &isLoan, &data, &count, &infos, 0, 0,
                                                                          DDS_BOOLEAN_TRUE, nullptr, sample_size, max,
                                                                          condition, take)
                       : DDS_DataReader_read_or_take_untypedI(reader, &isLoan, &data, &count, &infos, 0, 0,
                                                              DDS_BOOLEAN_TRUE, nullptr, sample_size, max, sampleMask,
                                                              viewMask, instanceMask, take);
        }
        return condition != nullptr ? DDS_DataReader_read_or_take_instance_w_condition_untypedI(
                                          reader, &isLoan, &data, &count, &infos, 0, 0, DDS_BOOLEAN_TRUE, nullptr,
                                          sample_size, max, handle, condition, take)
                                    : DDS_DataReader_read_or_take_instance_untypedI(
                                          reader, &isLoan, &data, &count, &infos, 0, 0, DDS_BOOLEAN_TRUE, nullptr,
                                          sample_size, max, handle, nullptr, sampleMask, viewMask, instanceMask, take);
    }
};

}  // namespace

UntypedDataReader::~UntypedDataReader() = default;

// Returns null for a closed reader instead of throwing. The noexcept members turn that null into
// DDS_RETCODE_ALREADY_DELETED; the others call assert_not_closed() first and so get a real
// pointer.
DDS_DataReader *UntypedDataReader::native_reader() const {
    return closed() ? nullptr : reinterpret_cast<DDS_DataReader *>(native_entity());
}

dds::sub::qos::DataReaderQos UntypedDataReader::qos() const {
    assert_not_closed();
    // The C getter fills the record inside this value, so it has to be constructed, and with it
    // initialized, before the call.
    dds::sub::qos::DataReaderQos value;
    checkReaderCall(DDS_DataReader_get_qos(native_reader(), &value.delegate().native()), "get DataReader qos");
    return value;
}

void UntypedDataReader::qos(const dds::sub::qos::DataReaderQos &qos) {
    assert_not_closed();
    checkReaderCall(DDS_DataReader_set_qos(native_reader(), &qos.delegate().native()), "set DataReader qos");
}

// The C++ duration is rebuilt as a C one from its seconds and nanoseconds. A timeout is neither OK
// nor no-data, so it reaches the caller as an exception.
void UntypedDataReader::wait_for_historical_data(const dds::core::Duration &max_wait) {
    assert_not_closed();
    const DDS_Duration_t wait{max_wait.sec(), max_wait.nanosec()};
    checkReaderCall(DDS_DataReader_wait_for_historical_data(native_reader(), &wait), "wait for historical data");
}

void UntypedDataReader::acknowledge_all() {
    assert_not_closed();
    checkReaderCall(DDS_DataReader_acknowledge_all(native_reader()), "acknowledge all");
}

void UntypedDataReader::acknowledge_sample(const SampleInfoImpl &info) {
    assert_not_closed();
    checkReaderCall(DDS_DataReader_acknowledge_sample(native_reader(), &info.native()), "acknowledge all");
}

// Defines one status member per use: closed check, then readStatus() with the C getter. CONSTNESS
// may be left empty, as requested_deadline_missed_status does, which makes that member non-const.
// The macro is undefined again right after its last use.
#define ZUV_READER_STATUS(TYPE, NAME, CONSTNESS, GETTER, PHRASE)  \
    TYPE UntypedDataReader::NAME() CONSTNESS {                    \
        assert_not_closed();                                      \
        return readStatus<TYPE>(native_reader(), GETTER, PHRASE); \
    }

ZUV_READER_STATUS(dds::core::status::LivelinessChangedStatus, liveliness_changed_status, const,
                  DDS_DataReader_get_liveliness_changed_status, "get liveliness changed status")
ZUV_READER_STATUS(dds::core::status::SampleRejectedStatus, sample_rejected_status, const,
                  DDS_DataReader_get_sample_rejected_status, "get sample rejected status")
ZUV_READER_STATUS(dds::core::status::SampleLostStatus, sample_lost_status, const, DDS_DataReader_get_sample_lost_status,
                  "get sample lost status")
ZUV_READER_STATUS(dds::core::status::RequestedDeadlineMissedStatus, requested_deadline_missed_status, ,
                  DDS_DataReader_get_requested_deadline_missed_status, "get requested deadline missed status")
ZUV_READER_STATUS(dds::core::status::RequestedIncompatibleQosStatus, requested_incompatible_qos_status, const,
                  DDS_DataReader_get_requested_incompatible_qos_status, "get requested incompatible Qos status")
ZUV_READER_STATUS(dds::core::status::SubscriptionMatchedStatus, subscription_matched_status, const,
                  DDS_DataReader_get_subscription_matched_status, "get subscription matched status")
ZUV_READER_STATUS(zuv::core::status::DataReaderCacheStatus, datareader_cache_status, const,
                  DDS_DataReader_get_datareader_cache_status, "get datareader cache status")
ZUV_READER_STATUS(zuv::core::status::DataReaderProtocolStatus, datareader_protocol_status, const,
                  DDS_DataReader_get_datareader_protocol_status, "get datareader protocol status")

#undef ZUV_READER_STATUS

zuv::core::status::DataReaderProtocolStatus UntypedDataReader::matched_publication_datareader_protocol_status(
    const zuv::core::InstanceHandle &publication) const {
    assert_not_closed();
    zuv::core::status::DataReaderProtocolStatus status;
    checkReaderCall(DDS_DataReader_get_matched_publication_datareader_protocol_status(native_reader(), &status.native(),
                                                                                      &publication.native()),
                    "get DataReaderProtocolStatus");
    return status;
}

// The throwing form of the read. It prepares a condition if the state carries a bare query, leaves
// the work to the noexcept form and turns its code into an exception. The result is the number of
// samples lent, 0 when there were none; the loan goes back through return_loan_untyped().
int32_t UntypedDataReader::read_or_take_untyped(void **&data, DDS_SampleInfoSeq &infos, const SelectorState &state,
                                                bool take) {
    assert_not_closed();
    // A condition goes first; a query alone reads through a condition made
    // for this read only.
    dds::sub::cond::QueryCondition temporary(dds::core::null);
    if (state.condition.is_nil() && state.query.is_set()) {
        // The state masks are built into the condition, because the C reads with a condition take
        // no masks of their own. If the state has a condition as well, the query is not used.
        temporary = dds::sub::cond::QueryCondition(state.query, state.state);
    }
    // A null pointer here does not mean reading without a condition: the noexcept form then looks
    // for one in the state.
    const ReadResult result = read_or_take_untyped_noexcept(
        data, infos, state, temporary.is_nil() ? nullptr : temporary->native_read_condition(), take);
    checkReaderCall(result.code, "failed to read data");
    return result.count;
}

// Reports failures through the returned code, so it can be called where exceptions are not
// allowed. A condition passed as argument wins over the one in the state.
ReadResult UntypedDataReader::read_or_take_untyped_noexcept(void **&data, DDS_SampleInfoSeq &infos,
                                                            const SelectorState &state, DDS_ReadCondition *condition,
                                                            bool take) noexcept {
    DDS_DataReader *reader = native_reader();
    // A closed reader gives a null pointer, which is reported as a code here, since
    // assert_not_closed() would throw out of a noexcept function and end the program.
    if (reader == nullptr) return ReadResult{DDS_RETCODE_ALREADY_DELETED, 0};
    if (condition == nullptr && !state.condition.is_nil()) {
        condition = state.condition.delegate()->native_read_condition();
        // The state names a condition whose native part is gone. Going on with null would turn the
        // call into a read without a condition and return samples the caller had filtered out.
        if (condition == nullptr) return ReadResult{DDS_RETCODE_ALREADY_DELETED, 0};
    }
    DDS_Long count = 0;
    const LendingRead read{reader, data, infos, state, condition, take ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE};
    const DDS_ReturnCode_t code = read.run(count, SAMPLE_SIZE);
    // No data is folded into success with a count of 0, so callers have one empty case to handle.
    // On an error the count is 0 too, whatever the C call wrote.
    if (code == DDS_RETCODE_OK) return ReadResult{DDS_RETCODE_OK, count};
    if (code == DDS_RETCODE_NO_DATA) return ReadResult{DDS_RETCODE_OK, 0};
    return ReadResult{code, 0};
}

// Takes the array and the info sequence that came out of the same read. The code is handed back
// rather than thrown, so a caller that is cleaning up can decide what to do with it.
DDS_ReturnCode_t UntypedDataReader::return_loan_untyped(void **data, DDS_SampleInfoSeq &infos) noexcept {
    DDS_DataReader *reader = native_reader();
    if (reader == nullptr) return DDS_RETCODE_ALREADY_DELETED;
    return DDS_DataReader_return_loan_untypedI(reader, data, &infos);
}

// Fills the caller's own sample instead of lending one, so there is no loan to return. True means
// a sample was delivered, false means there was none, and other codes throw. The info may still
// mark the sample as without valid data.
bool UntypedDataReader::read_or_take_next_sample(void *sample, SampleInfoImpl &info, bool take) {
    assert_not_closed();
    const DDS_ReturnCode_t code = DDS_DataReader_read_or_take_next_sample_untypedI(
        native_reader(), sample, &info.native(), take ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE);
    checkReaderCall(code, "read or take next sample");
    return code == DDS_RETCODE_OK;
}

// Keeps going until a sample with valid data arrives or the reader runs out. With two info-only
// samples before a valid one it makes three C calls and returns true; if nothing follows the two,
// the third call reports no data and the result is false.
bool UntypedDataReader::read_or_take_next_valid_sample(void *sample, bool take) {
    DDS_SampleInfo info = DDS_SAMPLEINFO_DEFAULT;
    struct InfoGuard {
        DDS_SampleInfo *info;
        // The guard finalizes the info on each way out, including the exceptions thrown inside the
        // loop and by the check after it.
        ~InfoGuard() { DDS_SampleInfo_finalize(info); }
    } guard{&info};
    DDS_ReturnCode_t code = DDS_RETCODE_OK;
    do {
        // Checked again in each round, since another thread may close the reader between two
        // reads. native_reader() would then return null.
        assert_not_closed();
        code = DDS_DataReader_read_or_take_next_sample_untypedI(native_reader(), sample, &info,
                                                                take ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE);
    } while (code == DDS_RETCODE_OK && info.valid_data != DDS_BOOLEAN_TRUE);
    checkReaderCall(code, "read or take next sample");
    return code == DDS_RETCODE_OK;
}

// Closes the read conditions first and the topic queries after them, both through their C++
// wrappers, so the wrappers learn that their C objects are gone. The reader must still be open.
void UntypedDataReader::close_contained_entities() {
    assert_not_closed();
    DDS_ReadConditionSeq conditions = DDS_SEQUENCE_INITIALIZER;
    struct SequenceGuard {
        DDS_ReadConditionSeq *seq;
        // The sequence is released by the guard, because close() on a wrapper may throw in the
        // middle of the loop.
        ~SequenceGuard() { DDS_ReadConditionSeq_finalize(seq); }
    } guard{&conditions};
    checkReaderCall(DDS_DataReader_get_all_read_conditions(native_reader(), &conditions), "get native read conditions");
    for (DDS_Long i = 0; i < DDS_ReadConditionSeq_get_length(&conditions); ++i) {
        DDS_Condition *condition = DDS_ReadCondition_as_condition(*DDS_ReadConditionSeq_get_reference(&conditions, i));
        // The user object is a void pointer, so it is cast to the Condition base first and to the
        // derived class by dynamic_cast afterwards. Casting directly to ReadConditionImpl could
        // give a wrong address if the base is not at its start.
        auto *base = static_cast<zuv::core::cond::Condition *>(DDS_Condition_get_user_objectI(condition));
        auto *wrapper = dynamic_cast<cond::ReadConditionImpl *>(base);
        // A condition without a user object, or with a wrapper of another kind, yields null here
        // and is skipped.
        if (wrapper != nullptr) wrapper->close();
    }
    close_topic_queries(native_reader());
}

// Copies the handles out of the C sequence into a vector, because the guard finalizes the sequence
// on return. A reader without matches gives an empty vector.
std::vector<zuv::core::InstanceHandle> matched_publications(const UntypedDataReader &reader) {
    reader.assert_not_closed();
    DDS_InstanceHandleSeq handles = DDS_SEQUENCE_INITIALIZER;
    struct SequenceGuard {
        DDS_InstanceHandleSeq *seq;
        ~SequenceGuard() { DDS_InstanceHandleSeq_finalize(seq); }
    } guard{&handles};
    checkReaderCall(DDS_DataReader_get_matched_publications(reader.native_reader(), &handles),
                    "get matched publications");
    std::vector<zuv::core::InstanceHandle> result;
    for (DDS_Long i = 0; i < DDS_InstanceHandleSeq_get_length(&handles); ++i) {
        result.emplace_back(*DDS_InstanceHandleSeq_get_reference(&handles, i));
    }
    return result;
}

// Looks up one publication by its handle. The C call writes into the initialized record of the
// returned value; a handle the reader does not accept ends in an exception.
zuv::topic::PublicationBuiltinTopicDataImpl matched_publication_data(const UntypedDataReader &reader,
                                                                     const zuv::core::InstanceHandle &handle) {
    reader.assert_not_closed();
    zuv::topic::PublicationBuiltinTopicDataImpl data;
    checkReaderCall(
        DDS_DataReader_get_matched_publication_data(reader.native_reader(), &data.native(), &handle.native()),
        "get matched publication data");
    return data;
}

// Takes the list of handles first and then asks for the data one by one, so the matches can change
// in between. If three handles were listed and one publication has left since, the result has two
// entries and no gap. Errors other than InvalidArgumentError end the whole call.
std::vector<zuv::topic::PublicationBuiltinTopicDataImpl> matched_publication_data_impl(
    const UntypedDataReader &reader) {
    std::vector<zuv::topic::PublicationBuiltinTopicDataImpl> result;
    for (const zuv::core::InstanceHandle &handle : matched_publications(reader)) {
        try {
            result.push_back(matched_publication_data(reader, handle));
        } catch (const dds::core::InvalidArgumentError &) {
            // Unmatched between the two calls.
        }
    }
    return result;
}

// Describes the participant that owns the matched publication, not the publication itself; the
// handle is still that of the publication.
zuv::topic::ParticipantBuiltinTopicDataImpl matched_publication_participant_data_impl(
    const UntypedDataReader &reader, const zuv::core::InstanceHandle &handle) {
    reader.assert_not_closed();
    zuv::topic::ParticipantBuiltinTopicDataImpl data;
    checkReaderCall(DDS_DataReader_get_matched_publication_participant_data(reader.native_reader(), &data.native(),
                                                                            &handle.native()),
                    "get matched publication participant data");
    return data;
}

bool is_matched_publication_alive_impl(const UntypedDataReader &reader, const zuv::core::InstanceHandle &handle) {
    reader.assert_not_closed();
    // Starts as false, so a call that passes the check without writing the flag reports the
    // publication as not alive.
    DDS_Boolean alive = DDS_BOOLEAN_FALSE;
    checkReaderCall(DDS_DataReader_is_matched_publication_alive(reader.native_reader(), &alive, &handle.native()),
                    "matched publication is alive");
    return alive == DDS_BOOLEAN_TRUE;
}

}  // namespace zuv::sub

namespace zuv::util::discovery {

// An empty file name is passed to the C call as null instead of as an empty string.
void take_snapshot(const dds::sub::AnyDataReader &reader, const std::string &file_name) {
    reader->assert_not_closed();
    const DDS_ReturnCode_t code = DDS_DataReader_take_discovery_snapshot(
        reader->native_reader(), file_name.empty() ? nullptr : file_name.c_str());
    // Stricter than checkReaderCall(): DDS_RETCODE_NO_DATA throws here as well.
    if (code != DDS_RETCODE_OK) zuv::core::detail::throw_return_code_ex(code, "failed to take discovery snapshot");
}

}  // namespace zuv::util::discovery
