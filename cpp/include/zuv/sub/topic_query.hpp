// Topic queries: a reader's request that matching writers send it the
// samples of their history (or, continuously, also later ones) that a
// filter selects.  A query this library created is deleted when closed or
// when its last reference goes; one that C code made, found by lookup,
// only detaches when dropped (an explicit close deletes it).  Every lookup
// of one C query gives the same implementation while a reference to it
// lives.  Once its reader is closed, a query is closed too: the C reader
// took its queries with it.
#ifndef ZUV_SUB_TOPIC_QUERY_HPP
#define ZUV_SUB_TOPIC_QUERY_HPP

#include <cstdint>
#include <memory>
#include <string>

#include "dds/core/reference.hpp"
#include "dds/core/safe_enumeration.hpp"
#include "dds/sub/any_data_reader.hpp"
#include "dds/topic/content_filtered_topic.hpp"
#include "dds_c/dds_c_topic_query.h"
#include "zuv/core/detail/retainable_type.hpp"
#include "zuv/core/guid.hpp"
#include "zuv/core/sequence_number.hpp"
#include "zuv/topic/builtin_topic_data.hpp"

namespace zuv {
namespace sub {

struct TopicQuerySelectionKind_def {
    enum type : int32_t {
        HISTORY_SNAPSHOT = DDS_TOPIC_QUERY_SELECTION_KIND_HISTORY_SNAPSHOT,
        CONTINUOUS = DDS_TOPIC_QUERY_SELECTION_KIND_CONTINUOUS
    };
};
using TopicQuerySelectionKind = dds::core::safe_enum<TopicQuerySelectionKind_def>;

// Which samples a query asks for: a filter (an empty filter name stands
// for the SQL filter) and whether later samples follow.
class TopicQuerySelection {
public:
    explicit TopicQuerySelection(const dds::topic::Filter &filter,
                                 TopicQuerySelectionKind kind = TopicQuerySelectionKind::HISTORY_SNAPSHOT)
        : filter_(filter), kind_(kind) {}

    const dds::topic::Filter &filter() const { return filter_; }
    TopicQuerySelection &filter(const dds::topic::Filter &filter) {
        filter_ = filter;
        return *this;
    }
    TopicQuerySelectionKind kind() const { return kind_; }
    TopicQuerySelection &kind(TopicQuerySelectionKind kind) {
        kind_ = kind;
        return *this;
    }

    // The filters' expressions and parameters (not their names) and the
    // kinds.
    bool operator==(const TopicQuerySelection &other) const { return filter_ == other.filter_ && kind_ == other.kind_; }
    bool operator!=(const TopicQuerySelection &other) const { return !(*this == other); }

private:
    dds::topic::Filter filter_;
    TopicQuerySelectionKind kind_;
};

class TopicQueryImpl : public zuv::core::detail::RetainableType<TopicQueryImpl, 1ul> {
public:
    // A new C query of the reader; Error "Failed to create native
    // TopicQuery" when the C layer refuses it.
    TopicQueryImpl(const dds::sub::AnyDataReader &reader, const TopicQuerySelection &selection);
    TopicQueryImpl(const dds::sub::AnyDataReader &reader, const DDS_TopicQuerySelection &selection);
    // Around a C query made elsewhere: dropping it only detaches.
    explicit TopicQueryImpl(DDS_TopicQuery *native);
    // An owned query is closed (a failure dropped); a found one detaches.
    ~TopicQueryImpl();

    // AlreadyClosedError "TopicQuery already closed".
    void assert_not_closed() const;
    bool closed() const;
    zuv::core::Guid guid() const;
    dds::sub::AnyDataReader datareader() const;
    bool created_from_native() const { return created_from_native_; }
    // Makes later lookups of the C query give this implementation.
    void remember_reference(const std::shared_ptr<TopicQueryImpl> &self);
    // Deletes the C query (AlreadyClosedError when the reader is closed);
    // a second close does nothing.
    void close();

    void retain() { retain_for(0); }
    void unretain() { unretain_for(0); }

    // Null once closed.
    DDS_TopicQuery *native_topic_query() const { return closed() ? nullptr : native_; }

private:
    // Clears the C query's user object when it is this implementation's.
    void detach();

    dds::sub::AnyDataReader reader_;
    DDS_TopicQuery *native_;
    bool created_from_native_;
};

class TopicQuery : public dds::core::Reference<TopicQueryImpl> {
public:
    TopicQuery(dds::core::null_type) noexcept : dds::core::Reference<TopicQueryImpl>(dds::core::null) {}
    TopicQuery(const dds::sub::AnyDataReader &reader, const TopicQuerySelection &selection)
        : dds::core::Reference<TopicQueryImpl>(new TopicQueryImpl(reader, selection)) {}
    explicit TopicQuery(const std::shared_ptr<TopicQueryImpl> &impl) : dds::core::Reference<TopicQueryImpl>(impl) {}

    // The reader's own content filter (every sample on a plain topic).
    static TopicQuery UseReaderContentFilter(const dds::sub::AnyDataReader &reader);
    // Every sample of the writers' histories.
    static TopicQuery SelectAll(const dds::sub::AnyDataReader &reader);

    zuv::core::Guid guid() const { return (*this)->guid(); }
    dds::sub::AnyDataReader datareader() const { return (*this)->datareader(); }
    void close() { (*this)->close(); }
    bool closed() const { return (*this)->closed(); }
};

// The query's implementation when it has one; with create, one is built
// (created from native) and remembered; else a null reference.
TopicQuery create_topic_query_from_native(DDS_TopicQuery *native, bool create);
// The reader's query of that GUID, or a null reference.
TopicQuery find_topic_query(const dds::sub::AnyDataReader &reader, const zuv::core::Guid &guid);
// The sweep of a reader's close: closes the C++ queries of the C reader.
void close_topic_queries(DDS_DataReader *reader);

// What a received topic query asks for.
class TopicQueryData {
public:
    // An empty selection of history, a zero sequence number, no topic
    // name, the unknown GUID.
    TopicQueryData();
    TopicQueryData(const TopicQueryData &other);
    TopicQueryData &operator=(const TopicQueryData &other);
    ~TopicQueryData();

    TopicQuerySelection selection() const;
    zuv::core::SequenceNumber sync_sequence_number() const {
        return zuv::core::SequenceNumber(native_.sync_sequence_number);
    }
    std::string topic_name() const { return native_.topic_name != nullptr ? native_.topic_name : ""; }
    zuv::core::Guid original_related_reader_guid() const {
        return zuv::core::Guid(native_.original_related_reader_guid);
    }

    bool operator==(const TopicQueryData &other) const;
    bool operator!=(const TopicQueryData &other) const { return !(*this == other); }

    const DDS_TopicQueryData &native() const { return native_; }
    DDS_TopicQueryData &native() { return native_; }

private:
    DDS_TopicQueryData native_;
};

// The topic query a service request carries; Error "Failed to get topic
// query data" for a request of another service or a body that does not
// decode.
TopicQueryData create_topic_query_data_from_service_request(const zuv::topic::ServiceRequest &request);

}  // namespace sub
}  // namespace zuv

#endif
