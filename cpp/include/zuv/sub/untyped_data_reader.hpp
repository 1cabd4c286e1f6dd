// What every C++ data reader does without knowing its sample type: the
// read road down to the C reader's untyped reads (always on loan), the
// loan's return, the statuses, acknowledgments and the wait for
// historical data.  The typed readers add the samples' type on top.
#ifndef ZUV_SUB_UNTYPED_DATA_READER_HPP
#define ZUV_SUB_UNTYPED_DATA_READER_HPP

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dds/core/duration.hpp"
#include "dds/core/status/reader_status.hpp"
#include "dds/sub/qos/data_reader_qos.hpp"
#include "dds/sub/subscriber.hpp"
#include "dds_c/dds_c_datareader.h"
#include "dds_c/dds_c_sample_info.h"
#include "zuv/core/detail/native_entity.hpp"
#include "zuv/core/entity.hpp"
#include "zuv/core/instance_handle.hpp"
#include "zuv/topic/builtin_topic_data.hpp"

namespace zuv {

namespace core {
namespace detail {

template <>
struct NativeEntityTraits<DDS_DataReader> {
    static DDS_Entity *as_entity(DDS_DataReader *native) { return DDS_DataReader_as_entity(native); }
};

}  // namespace detail
}  // namespace core

namespace sub {

struct SelectorState;
class SampleInfoImpl;

// The outcome of a read that throws nothing: the C return code (OK when
// there was no data) and the number of samples lent.
struct ReadResult {
    DDS_ReturnCode_t code;
    int32_t count;
};

class UntypedDataReader : public zuv::core::Entity {
public:
    ~UntypedDataReader() override;

    // Null once closed.
    DDS_DataReader *native_reader() const;
    virtual const dds::sub::Subscriber &subscriber() const = 0;
    virtual const std::string &topic_name() const = 0;
    virtual const std::string &type_name() const = 0;

    dds::sub::qos::DataReaderQos qos() const;
    void qos(const dds::sub::qos::DataReaderQos &qos);

    // TimeoutError when the wait runs out.
    void wait_for_historical_data(const dds::core::Duration &max_wait);
    void acknowledge_all();
    void acknowledge_sample(const SampleInfoImpl &info);

    // Each read and cleared of its change counts.
    dds::core::status::LivelinessChangedStatus liveliness_changed_status() const;
    dds::core::status::SampleRejectedStatus sample_rejected_status() const;
    dds::core::status::SampleLostStatus sample_lost_status() const;
    dds::core::status::RequestedDeadlineMissedStatus requested_deadline_missed_status();
    dds::core::status::RequestedIncompatibleQosStatus requested_incompatible_qos_status() const;
    dds::core::status::SubscriptionMatchedStatus subscription_matched_status() const;
    zuv::core::status::DataReaderCacheStatus datareader_cache_status() const;
    zuv::core::status::DataReaderProtocolStatus datareader_protocol_status() const;
    zuv::core::status::DataReaderProtocolStatus matched_publication_datareader_protocol_status(
        const zuv::core::InstanceHandle &publication) const;

    // Lends the selected samples: data points at the reader's array of
    // sample pointers and infos (empty, owning, maximum 0 on entry) holds
    // their information, until return_loan_untyped.  No data is a count
    // of 0 with nothing lent.  AlreadyClosedError "failed to read data"
    // through a closed condition.
    int32_t read_or_take_untyped(void **&data, DDS_SampleInfoSeq &infos, const SelectorState &state, bool take);
    // The same without exceptions; condition (may be null) is read through
    // in place of the state's.  A closed reader or condition gives
    // DDS_RETCODE_ALREADY_DELETED.
    ReadResult read_or_take_untyped_noexcept(void **&data, DDS_SampleInfoSeq &infos, const SelectorState &state,
                                             DDS_ReadCondition *condition, bool take) noexcept;
    // DDS_RETCODE_ALREADY_DELETED, calling nothing, once closed.
    DDS_ReturnCode_t return_loan_untyped(void **data, DDS_SampleInfoSeq &infos) noexcept;
    // Copies the next sample into the caller's; false when there is none.
    bool read_or_take_next_sample(void *sample, SampleInfoImpl &info, bool take);
    // The same, passing over samples without valid data.
    bool read_or_take_next_valid_sample(void *sample, bool take);

    // Closes the C++ read and query conditions of the reader.
    void close_contained_entities();

protected:
    UntypedDataReader(const std::pair<DDS_EntityImpl *, bool> &native,
                      std::shared_ptr<zuv::core::detail::ListenerHolder> holder)
        : Entity(native, std::move(holder)) {}

    // The size of one sample as the C road takes it: a DynamicData sample
    // is lent as a pointer.
    static constexpr DDS_Long SAMPLE_SIZE = sizeof(void *);
};

std::vector<zuv::core::InstanceHandle> matched_publications(const UntypedDataReader &reader);
zuv::topic::PublicationBuiltinTopicDataImpl matched_publication_data(const UntypedDataReader &reader,
                                                                     const zuv::core::InstanceHandle &handle);
// Every matched publication's data; a publication that went meanwhile is
// left out.
std::vector<zuv::topic::PublicationBuiltinTopicDataImpl> matched_publication_data_impl(const UntypedDataReader &reader);
zuv::topic::ParticipantBuiltinTopicDataImpl matched_publication_participant_data_impl(
    const UntypedDataReader &reader, const zuv::core::InstanceHandle &handle);
bool is_matched_publication_alive_impl(const UntypedDataReader &reader, const zuv::core::InstanceHandle &handle);

// The C++ object of a C reader: the existing one, else (with create) a new
// DynamicData reader marked created from native, UnsupportedError when the
// reader's samples are of another type plug-in; else an empty pointer.
std::shared_ptr<UntypedDataReader> reader_from_native(DDS_DataReader *native, bool create);

}  // namespace sub
}  // namespace zuv

#endif
