// Topic queries over the C queries of a reader: creation from a selection,
// lookups that find the same implementation again, close rules for owned
// and found queries, the value of a received query, and the coherent
// access scope of a subscriber.
#include "zuv/sub/topic_query.hpp"

#include <new>
#include <vector>

#include "dds/core/exception.hpp"
#include "dds/sub/coherent_access.hpp"
#include "dds_c/dds_c_datareader.h"
#include "dds_c/dds_c_filter_names.h"
#include "dds_c/dds_c_string.h"
#include "zuv/core/detail/exception_helpers.hpp"
#include "zuv/core/native_conversions.hpp"
#include "zuv/sub/untyped_data_reader.hpp"

namespace zuv::sub {

namespace {

// DDS_RETCODE_NO_DATA passes like DDS_RETCODE_OK; other codes go to throw_return_code_ex together
// with the phrase that names the failed step.
void checkTopicQueryCall(DDS_ReturnCode_t code, const char *phrase) {
    if (code != DDS_RETCODE_OK && code != DDS_RETCODE_NO_DATA) zuv::core::detail::throw_return_code_ex(code, phrase);
}

// The closed check comes first because native_reader() returns null on a closed reader, and the
// callers hand the result straight to C functions.
DDS_DataReader *openNativeReader(const dds::sub::AnyDataReader &reader) {
    reader->assert_not_closed();
    return reader->native_reader();
}

// Throws instead of returning null, so a constructor that calls this either ends up with a live C
// query or does not complete.
DDS_TopicQuery *createNativeTopicQuery(const dds::sub::AnyDataReader &reader,
                                       const DDS_TopicQuerySelection &selection) {
    DDS_TopicQuery *created = DDS_DataReader_create_topic_query(openNativeReader(reader), &selection);
    if (created == nullptr) zuv::core::detail::throw_create_entity_ex("native TopicQuery");
    return created;
}

// The C selection of a C++ one; the filter name and expression are
// borrowed, the parameters owned (and finalized with the holder).
struct NativeSelection {
    // The strings are copied into the members before their c_str() pointers are taken, so the C
    // struct points at storage this holder keeps alive. An empty filter name is replaced by
    // DDS_SQLFILTER_NAME.
    explicit NativeSelection(const TopicQuerySelection &selection) {
        // The whole struct is assigned from the macro first, which gives each field a value; the
        // parameter sequence is then initialized on its own before to_native() fills it.
        native = DDS_TOPIC_QUERY_SELECTION_USE_READER_CONTENT_FILTER;
        DDS_StringSeq_initialize(&native.filter_parameters);
        const dds::topic::Filter &filter = selection.filter();
        name = filter.name().empty() ? std::string(DDS_SQLFILTER_NAME) : filter.name();
        expression = filter.expression();
        native.filter_class_name = const_cast<char *>(name.c_str());
        native.filter_expression = const_cast<char *>(expression.c_str());
        native.kind = static_cast<DDS_TopicQuerySelectionKind>(selection.kind().underlying());
        try {
            zuv::core::native_conversions::to_native(native.filter_parameters, filter.parameters());
        } catch (...) {
            // A throw from a constructor skips the destructor, so the sequence has to be finalized
            // here or its strings would leak.
            DDS_StringSeq_finalize(&native.filter_parameters);
            throw;
        }
    }
    // A member-wise copy would point at the strings of the source holder and finalize the same
    // parameter sequence a second time.
    NativeSelection(const NativeSelection &) = delete;
    NativeSelection &operator=(const NativeSelection &) = delete;
    ~NativeSelection() { DDS_StringSeq_finalize(&native.filter_parameters); }

    // native.filter_class_name and native.filter_expression point into these two strings, so they
    // must not change while native is in use.
    std::string name;
    std::string expression;
    DDS_TopicQuerySelection native;
};

// Goes from the C query back to its C reader and wraps that as a C++ reader. A null result throws,
// so an implementation built on a found query starts with a reader.
dds::sub::AnyDataReader readerOfTopicQuery(DDS_TopicQuery *native) {
    std::shared_ptr<UntypedDataReader> reader = reader_from_native(DDS_TopicQuery_get_datareader(native), true);
    if (!reader) zuv::core::detail::throw_get_entity_ex("TopicQuery DataReader");
    return dds::sub::AnyDataReader(reader);
}

}  // namespace

// ---- Topic queries --------------------------------------------------------------------------

TopicQueryImpl::TopicQueryImpl(const dds::sub::AnyDataReader &reader, const TopicQuerySelection &selection)
    : reader_(reader), native_(nullptr), created_from_native_(false) {
    // The holder is a named local so that its strings and parameters stay valid through the C
    // create call on the next line; the C query is created while they are still alive.
    const NativeSelection native(selection);
    native_ = createNativeTopicQuery(reader, native.native);
}

// Takes a ready C selection, which the two factories below use with the predefined constants. If
// creation throws, the destructor does not run, so there is no half-made query to close.
TopicQueryImpl::TopicQueryImpl(const dds::sub::AnyDataReader &reader, const DDS_TopicQuerySelection &selection)
    : reader_(reader), native_(createNativeTopicQuery(reader, selection)), created_from_native_(false) {}

// Wraps a query that already exists in C. The flag set here keeps the destructor from deleting it,
// although an explicit close() still does.
TopicQueryImpl::TopicQueryImpl(DDS_TopicQuery *native)
    : reader_(readerOfTopicQuery(native)), native_(native), created_from_native_(true) {}

// An owned query is deleted through close(); a found one is merely unlinked from its C query by
// detach(). After a successful close() the detach() call returns at once, because native_ is
// already null.
TopicQueryImpl::~TopicQueryImpl() {
    if (!created_from_native_) {
        try {
            close();
        } catch (...) {
            // A destructor has nowhere to report to.
        }
    }
    detach();
}

// A query counts as closed as well when its reader was closed, even though native_ still holds the
// old pointer. The nil check must come before reader_->closed().
bool TopicQueryImpl::closed() const { return native_ == nullptr || reader_.is_nil() || reader_->closed(); }

void TopicQueryImpl::assert_not_closed() const {
    if (closed()) throw dds::core::AlreadyClosedError("TopicQuery already closed");
}

zuv::core::Guid TopicQueryImpl::guid() const {
    assert_not_closed();
    zuv::core::Guid guid;
    checkTopicQueryCall(DDS_TopicQuery_get_guid(native_, &guid.native()), "get native guid");
    return guid;
}

dds::sub::AnyDataReader TopicQueryImpl::datareader() const {
    assert_not_closed();
    return reader_;
}

// Stores the address of this object's weak pointer as the user object of the C query.
// create_topic_query_from_native() reads it back as exactly that type, so both places must change
// together.
void TopicQueryImpl::remember_reference(const std::shared_ptr<TopicQueryImpl> &self) {
    assert_not_closed();
    remember_self(self);
    DDS_TopicQuery_set_user_object(native_, &weak_self());
}

void TopicQueryImpl::detach() {
    // A closed reader deleted its C queries: nothing is left to touch.
    if (closed()) return;
    // The user object is cleared when it is still this object's own weak pointer. Left in place,
    // it would point into destroyed memory at the next lookup; one set by another implementation
    // stays.
    if (DDS_TopicQuery_get_user_object(native_) == &weak_self()) DDS_TopicQuery_set_user_object(native_, nullptr);
    native_ = nullptr;
}

// A second call does nothing. If the C delete fails, the exception leaves native_ and reader_ as
// they were, so the query still counts as open and close() can be tried again.
void TopicQueryImpl::close() {
    if (native_ == nullptr) return;
    DDS_DataReader *reader = openNativeReader(reader_);
    checkTopicQueryCall(DDS_DataReader_delete_topic_query(reader, native_), "failed to delete native topic query");
    native_ = nullptr;
    reader_ = dds::core::null;
    // Last: dropping the pin may destroy this implementation.
    release_all_retains();
}

TopicQuery TopicQuery::UseReaderContentFilter(const dds::sub::AnyDataReader &reader) {
    return TopicQuery(std::make_shared<TopicQueryImpl>(reader, DDS_TOPIC_QUERY_SELECTION_USE_READER_CONTENT_FILTER));
}

TopicQuery TopicQuery::SelectAll(const dds::sub::AnyDataReader &reader) {
    return TopicQuery(std::make_shared<TopicQueryImpl>(reader, DDS_TOPIC_QUERY_SELECTION_SELECT_ALL));
}

// Three outcomes: a live implementation is shared, a missing one is made if create is true, and
// the rest give a null query. An expired weak pointer also gives null, even with create set, since
// the old implementation has not yet cleared its link.
TopicQuery create_topic_query_from_native(DDS_TopicQuery *native, bool create) {
    if (native == nullptr) return TopicQuery(dds::core::null);
    void *user_object = DDS_TopicQuery_get_user_object(native);
    if (user_object != nullptr) {
        std::shared_ptr<TopicQueryImpl> found = static_cast<std::weak_ptr<TopicQueryImpl> *>(user_object)->lock();
        return found ? TopicQuery(found) : TopicQuery(dds::core::null);
    }
    if (!create) return TopicQuery(dds::core::null);
    return TopicQuery(std::make_shared<TopicQueryImpl>(native));
}

// Passes create as true, so a query known to the C reader but without a C++ implementation gets a
// non-owning one. An unknown guid for which the lookup returns null gives a null query.
TopicQuery find_topic_query(const dds::sub::AnyDataReader &reader, const zuv::core::Guid &guid) {
    DDS_TopicQuery *native = DDS_DataReader_lookup_topic_query(openNativeReader(reader), &guid.native());
    return create_topic_query_from_native(native, true);
}

// Closes the queries that have a live C++ implementation. With create false, the others come back
// null and are skipped.
void close_topic_queries(DDS_DataReader *reader) {
    DDS_TopicQuerySeq queries = DDS_SEQUENCE_INITIALIZER;
    struct SequenceGuard {
        DDS_TopicQuerySeq *seq;
        ~SequenceGuard() { DDS_TopicQuerySeq_finalize(seq); }
    } guard{&queries};
    checkTopicQueryCall(DDS_DataReader_get_all_topic_queries(reader, &queries), "get native topic queries");
    for (DDS_Long i = 0; i < DDS_TopicQuerySeq_get_length(&queries); ++i) {
        // The local TopicQuery holds a reference during the round, so the implementation outlives
        // the release_all_retains() at the end of its own close().
        TopicQuery query = create_topic_query_from_native(*DDS_TopicQuerySeq_get_reference(&queries, i), false);
        if (!query.is_nil()) query.close();
    }
}

// ---- Received topic queries -----------------------------------------------------------------

TopicQueryData::TopicQueryData() {
    // The destructor does not run when this constructor throws, so whatever a failed
    // initialization left behind is finalized here.
    if (!DDS_TopicQueryData_initialize(&native_)) {
        DDS_TopicQueryData_finalize(&native_);
        throw std::bad_alloc();
    }
}

// Delegating first gives the C copy an initialized target. Once the delegated constructor has
// finished, a throw from the assignment runs the destructor, which finalizes the record.
TopicQueryData::TopicQueryData(const TopicQueryData &other) : TopicQueryData() { *this = other; }

TopicQueryData &TopicQueryData::operator=(const TopicQueryData &other) {
    if (this != &other && !DDS_TopicQueryData_copy(&native_, &other.native_)) throw std::bad_alloc();
    return *this;
}

TopicQueryData::~TopicQueryData() { DDS_TopicQueryData_finalize(&native_); }

// Builds a C++ selection that shares no memory with the C record. Null strings become empty ones,
// for the expression, the filter name and the single parameters alike.
TopicQuerySelection TopicQueryData::selection() const {
    const DDS_TopicQuerySelection &native = native_.topic_query_selection;
    std::vector<std::string> parameters;
    const DDS_Long count = DDS_StringSeq_get_length(&native.filter_parameters);
    parameters.reserve(static_cast<size_t>(count));
    for (DDS_Long i = 0; i < count; ++i) {
        const char *parameter = *DDS_StringSeq_get_reference(&native.filter_parameters, i);
        parameters.emplace_back(parameter != nullptr ? parameter : "");
    }
    dds::topic::Filter filter(native.filter_expression != nullptr ? native.filter_expression : "", parameters);
    filter.name(native.filter_class_name != nullptr ? native.filter_class_name : "");
    return TopicQuerySelection(filter, static_cast<TopicQuerySelectionKind::type>(native.kind));
}

// Selections are compared as C++ values, so a null string in one record equals an empty string in
// the other. Both halves of the sequence number must match.
bool TopicQueryData::operator==(const TopicQueryData &other) const {
    return selection() == other.selection() &&
           native_.sync_sequence_number.high == other.native_.sync_sequence_number.high &&
           native_.sync_sequence_number.low == other.native_.sync_sequence_number.low &&
           topic_name() == other.topic_name() &&
           DDS_GUID_equals(&native_.original_related_reader_guid, &other.native_.original_related_reader_guid);
}

TopicQueryData create_topic_query_data_from_service_request(const zuv::topic::ServiceRequest &request) {
    TopicQueryData data;
    if (!DDS_TopicQueryHelper_topic_query_data_from_service_request(&data.native(), &request.native())) {
        zuv::core::detail::throw_get_entity_ex("topic query data");
    }
    return data;
}

// ---- Coherent access ---------------------------------------------------------------------

CoherentAccessImpl::CoherentAccessImpl(const dds::sub::Subscriber &subscriber) : subscriber_(subscriber), open_(true) {
    subscriber_->assert_not_closed();
    checkTopicQueryCall(DDS_Subscriber_begin_access(subscriber_->native_subscriber()), "begin access");
}

CoherentAccessImpl::~CoherentAccessImpl() {
    zuv::core::detail::call_without_throwing("~CoherentAccess", [this] { end(); });
}

// open_ is cleared after the C call has succeeded. A failed end() therefore leaves the scope open,
// and the destructor tries once more, this time without letting an exception out.
void CoherentAccessImpl::end() {
    if (!open_) return;
    subscriber_->assert_not_closed();
    checkTopicQueryCall(DDS_Subscriber_end_access(subscriber_->native_subscriber()), "end access");
    open_ = false;
}

}  // namespace zuv::sub
