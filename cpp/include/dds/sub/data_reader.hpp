// The standard data reader reference over DynamicData samples.  Reads and
// takes lend the reader's own samples (LoanedSamples: nothing is copied);
// select() narrows a read to an instance, states, a query, a condition or
// a number of samples.
#ifndef DDS_SUB_DATA_READER_HPP
#define DDS_SUB_DATA_READER_HPP

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dds/core/entity.hpp"
#include "dds/sub/any_data_reader.hpp"
#include "dds/sub/cond/read_condition.hpp"
#include "dds/sub/loaned_samples.hpp"
#include "dds/sub/qos/data_reader_qos.hpp"
#include "dds/sub/query.hpp"
#include "dds/sub/sample_info.hpp"
#include "dds/sub/subscriber.hpp"
#include "dds/sub/subscriber_listener.hpp"
#include "dds/topic/content_filtered_topic.hpp"
#include "dds/topic/topic.hpp"
#include "dds/topic/topic_description.hpp"
#include "zuv/sub/data_reader_impl.hpp"
#include "zuv/sub/selector_state.hpp"

namespace dds {
namespace sub {

// Typed front end of a data reader: construction builds or wraps a DELEGATE, and the methods
// forward to it through the entity reference. Loaning reads, whether called directly or through a
// Selector, meet in the private read_or_take(), which asks the delegate for untyped pointers and
// wraps them in a LoanedSamples that gives the loan back. The next-sample calls go around that
// path and fill the caller's own objects. The free functions after the class accept other reader
// types too, by converting them to AnyDataReader first.
template <typename T, template <typename Q> class DELEGATE = zuv::sub::DataReaderImpl>
class DataReader : public dds::core::TEntity<DELEGATE<T> > {
public:
    using DELEGATE_T = DELEGATE<T>;
    using Listener = DataReaderListener<T>;

    // Not explicit, so dds::core::null converts to an empty reader; no delegate is created.
    DataReader(dds::core::null_type) noexcept : dds::core::TEntity<DELEGATE_T>(dds::core::null) {}
    // With the subscriber's default reader QoS.
    DataReader(const Subscriber &subscriber, const dds::topic::TopicDescription<T> &topic)
        : dds::core::TEntity<DELEGATE_T>(
              new DELEGATE_T(subscriber, topic, nullptr, nullptr, dds::core::status::StatusMask::none())) {}
    // The listener (may be null) hears the mask's statuses.
    DataReader(const Subscriber &subscriber, const dds::topic::TopicDescription<T> &topic,
               const qos::DataReaderQos &qos, Listener *listener = nullptr,
               const dds::core::status::StatusMask &mask = dds::core::status::StatusMask::all())
        : dds::core::TEntity<DELEGATE_T>(new DELEGATE_T(subscriber, topic, &qos, listener, mask)) {}
    DataReader(dds::core::construct_from_native_tag_t, DELEGATE_T *impl) : dds::core::TEntity<DELEGATE_T>(impl) {}
    // Shares ownership of an existing implementation instead of creating one; explicit, so a
    // shared_ptr never turns into a reader silently.
    explicit DataReader(const std::shared_ptr<DELEGATE_T> &impl) : dds::core::TEntity<DELEGATE_T>(impl) {}

    // A read or take narrowed step by step, then done with read() or
    // take().
    class Selector {
    public:
        explicit Selector(const DataReader &reader) : reader_(reader) {}
        Selector &instance(const zuv::core::InstanceHandle &handle) {
            state_.instance = handle;
            // Clears the flag an earlier next_instance() may have left. Both methods write the
            // same two fields, so the last call wins: next_instance(a).instance(b) selects exactly
            // b.
            state_.next_instance = false;
            return *this;
        }
        // The instance after the handle's (nil: the first).
        Selector &next_instance(const zuv::core::InstanceHandle &handle) {
            state_.instance = handle;
            state_.next_instance = true;
            return *this;
        }
        Selector &state(const status::DataState &state) {
            // Replaces all three state sets at once. A lone SampleState converts to a DataState
            // with any view and any instance state, so
            // state(SampleState::not_read()).state(ViewState::new_view()) ends up accepting read
            // samples again.
            state_.state = state;
            return *this;
        }
        // A condition given as well goes first.
        Selector &content(const Query &query) {
            state_.query = query;
            return *this;
        }
        Selector &condition(const cond::ReadCondition &condition) {
            // Kept apart from the query, so setting one does not clear the other.
            state_.condition = condition;
            return *this;
        }
        Selector &max_samples(int32_t count) {
            state_.max_samples = count;
            return *this;
        }
        // The selection is passed as const and kept, so the same Selector can be run again or
        // narrowed further between calls.
        LoanedSamples<T> read() { return reader_.read_or_take(state_, false); }
        // Differs from read() only in the flag: in DDS a take removes the samples from the reader,
        // while a read leaves them there marked as read.
        LoanedSamples<T> take() { return reader_.read_or_take(state_, true); }
        // Refers into this Selector, so a reference obtained from a temporary, as in
        // select().selector_state(), must not outlive the full expression.
        const zuv::sub::SelectorState &selector_state() const { return state_; }

    private:
        // Held by value, so the Selector does not depend on the lifetime of the DataReader object
        // it was made from.
        DataReader reader_;
        // Starts default-constructed; the delegate's default_selector_state(), which the direct
        // read() and take() use, is not copied in.
        zuv::sub::SelectorState state_;
    };

    Selector select() const { return Selector(*this); }
    // Every sample in any state.
    LoanedSamples<T> read() { return read_or_take((*this)->default_selector_state(), false); }
    LoanedSamples<T> take() { return read_or_take((*this)->default_selector_state(), true); }
    // Copies the next sample into the caller's; false when there is none.
    bool take_next_sample(T &sample, SampleInfo &info) {
        // No loan is involved: sample and info belong to the caller and there is nothing to return
        // afterwards.
        return (*this)->read_or_take_next_sample(&sample, info, true);
    }
    bool read_next_sample(T &sample, SampleInfo &info) {
        return (*this)->read_or_take_next_sample(&sample, info, false);
    }

    zuv::core::InstanceHandle lookup_instance(const T &key) { return (*this)->lookup_instance(key); }
    T &key_value(T &key, const zuv::core::InstanceHandle &handle) { return (*this)->key_value(key, handle); }

    // The plain-pointer listener: the reader stays alive while it is
    // installed (null removes it).
    void listener(Listener *listener, const dds::core::status::StatusMask &mask) {
        (*this)->listener_impl(listener, mask, true);
    }
    Listener *listener() const { return (*this)->listener_impl(); }
    void set_listener(std::shared_ptr<Listener> listener,
                      const dds::core::status::StatusMask &mask = dds::core::status::StatusMask::all()) {
        (*this)->set_listener(std::move(listener), mask);
    }
    std::shared_ptr<Listener> get_listener() const { return (*this)->get_listener(); }

    // Returned by value: changing the result has no effect on the reader until it is passed back
    // to the setter.
    qos::DataReaderQos qos() const { return (*this)->qos(); }
    void qos(const qos::DataReaderQos &qos) { (*this)->qos(qos); }
    const Subscriber &subscriber() const { return (*this)->subscriber(); }
    const dds::topic::TopicDescription<T> &topic_description() const { return (*this)->topic_description(); }
    void wait_for_historical_data(const dds::core::Duration &max_wait) { (*this)->wait_for_historical_data(max_wait); }
    void acknowledge_all() { (*this)->acknowledge_all(); }
    void acknowledge_sample(const SampleInfo &info) { (*this)->acknowledge_sample(info); }
    void close_contained_entities() { (*this)->close_contained_entities(); }

    // In DDS, fetching a communication status resets its change counts, so independent pollers of
    // one reader each see only part of the changes.
    dds::core::status::LivelinessChangedStatus liveliness_changed_status() {
        return (*this)->liveliness_changed_status();
    }
    dds::core::status::SampleRejectedStatus sample_rejected_status() { return (*this)->sample_rejected_status(); }
    dds::core::status::SampleLostStatus sample_lost_status() { return (*this)->sample_lost_status(); }
    dds::core::status::RequestedDeadlineMissedStatus requested_deadline_missed_status() {
        return (*this)->requested_deadline_missed_status();
    }
    dds::core::status::RequestedIncompatibleQosStatus requested_incompatible_qos_status() {
        return (*this)->requested_incompatible_qos_status();
    }
    dds::core::status::SubscriptionMatchedStatus subscription_matched_status() {
        return (*this)->subscription_matched_status();
    }
    zuv::core::status::DataReaderCacheStatus datareader_cache_status() { return (*this)->datareader_cache_status(); }
    zuv::core::status::DataReaderProtocolStatus datareader_protocol_status() {
        return (*this)->datareader_protocol_status();
    }

private:
    LoanedSamples<T> read_or_take(const zuv::sub::SelectorState &state, bool take) const {
        void **data = nullptr;
        // A plain C struct without a constructor; it needs the initializer, or the call would
        // receive indeterminate fields.
        DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
        const int32_t count = (*this)->read_or_take_untyped(data, infos, state, take);
        // The container takes over data and infos, so neither is released here. With a count of 3
        // it keeps the delegate alive and returns the loan once; with 0 it drops the reader
        // pointer and its destructor returns nothing.
        return LoanedSamples<T>(this->delegate(), data, infos, count);
    }
};

template <typename READER>
std::vector<zuv::core::InstanceHandle> matched_publications(const READER &reader) {
    // The temporary AnyDataReader lives until the call ends, which keeps the dereferenced delegate
    // valid throughout; the reader must not be null.
    return zuv::sub::matched_publications(*AnyDataReader(reader).delegate());
}
template <typename READER>
zuv::topic::PublicationBuiltinTopicDataImpl matched_publication_data(const READER &reader,
                                                                     const zuv::core::InstanceHandle &handle) {
    // The handle is meant to be one that matched_publications() gave for the same reader.
    return zuv::sub::matched_publication_data(*AnyDataReader(reader).delegate(), handle);
}

}  // namespace sub
}  // namespace dds

namespace zuv {
namespace util {
namespace discovery {

// What the reader discovered, into the file (an empty name: the C
// library's default output).
void take_snapshot(const dds::sub::AnyDataReader &reader, const std::string &file_name = std::string());

}  // namespace discovery
}  // namespace util
}  // namespace zuv

#endif
