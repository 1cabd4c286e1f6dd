// DynamicData readers: creation over a C++ topic or content-filtered
// topic, the C++ object of an existing C reader, instances by key, the
// reader's listener, and close (conditions first, then the C reader).
#include <cstring>
#include <utility>

#include "dds/core/exception.hpp"
#include "dds/sub/data_reader.hpp"
#include "dds_c/dds_c_content_filtered_topic.h"
#include "dds_c/dds_c_cxx_support.h"
#include "dds_c/dds_c_dynamicdata_type_support.h"
#include "dds_c/dds_c_subscriber.h"
#include "dds_c/dds_c_topic.h"
#include "zuv/core/detail/exception_helpers.hpp"
#include "zuv/sub/data_reader_impl.hpp"

namespace zuv::sub {

namespace {

using ReadData = zuv::core::xtypes::DynamicDataImpl;

// Lets DDS_RETCODE_NO_DATA through as well as OK, so a caller that must tell the two apart has to
// look at the code itself.
void checkDynamicReaderCall(DDS_ReturnCode_t code, const char *phrase) {
    if (code != DDS_RETCODE_OK && code != DDS_RETCODE_NO_DATA) zuv::core::detail::throw_return_code_ex(code, phrase);
}

using ReaderListenerHolder = zuv::core::detail::SharedPtrListenerHolder<dds::sub::DataReaderListener<ReadData> >;

// Narrows the caller's mask to the statuses the native listener record forwards. A request for
// data available and data on readers, for example, keeps at most data available.
DDS_StatusMask readerMask(const dds::core::status::StatusMask &mask) {
    // Data on readers is the subscriber's.
    return dds::core::status::StatusMask(mask & detail::forwarded_reader_statuses() &
                                         ~dds::core::status::StatusMask::data_on_readers())
        .native();
}

// Returns the new C reader with a flag for whether it is to be enabled. The reader is created
// disabled, and the flag travels to the base class constructor, so the C++ object exists before
// enabling is dealt with.
std::pair<DDS_DataReader *, bool> createNativeReader(const dds::sub::Subscriber &subscriber,
                                                     const dds::topic::TopicDescription<ReadData> &topic,
                                                     const dds::sub::qos::DataReaderQos *qos,
                                                     dds::sub::DataReaderListener<ReadData> *listener,
                                                     const dds::core::status::StatusMask &mask) {
    // Both checks come before the native handles are read, so a closed subscriber or topic ends in
    // an exception and not in a C call.
    subscriber->assert_not_closed();
    topic->assert_not_closed();
    DDS_Boolean enable = DDS_BOOLEAN_FALSE;
    const DDS_DataReaderListener record = detail::create_native_reader_listener(listener);
    // A null QoS selects the C default, and a null listener gives a null record with an empty
    // mask. The record is a local variable, so its address is good for this call only.
    DDS_DataReader *reader = DDS_Subscriber_create_datareader_disabledI(
        subscriber->native_subscriber(), &enable, topic->native_topic_description(),
        qos != nullptr ? &qos->delegate().native() : &DDS_DATAREADER_QOS_DEFAULT,
        listener != nullptr ? &record : nullptr, listener != nullptr ? readerMask(mask) : 0);
    // Creation reports failure by a null pointer, without a return code, hence the separate helper
    // for the exception.
    if (reader == nullptr) zuv::core::detail::throw_create_entity_ex("DataReader");
    return std::make_pair(reader, enable == DDS_BOOLEAN_TRUE);
}

// The endpoint type name of the reader's topic description (null without
// one).
const char *endpointTypeName(DDS_DataReader *reader) {
    DDS_TopicDescription *description = DDS_DataReader_get_topicdescription(reader);
    return description != nullptr ? DDS_TopicDescription_get_endpoint_type_name(description) : nullptr;
}

// A reader without a description or type name counts as not dynamic; the null test also keeps
// strcmp from getting a null pointer.
bool readsDynamicData(DDS_DataReader *reader) {
    const char *name = endpointTypeName(reader);
    return name != nullptr && std::strcmp(name, DDS_DYNAMIC_DATA_PLUGIN_TYPE_NAME) == 0;
}

// The C++ description of a C topic or content-filtered topic.
dds::topic::TopicDescription<ReadData> descriptionOf(DDS_TopicDescription *description) {
    // Tries a plain topic first, then a content-filtered one. A null description, or one that is
    // neither, gives a null C++ description, which callers must test before using.
    if (description == nullptr) return dds::topic::TopicDescription<ReadData>(dds::core::null);
    if (DDS_Topic *topic = DDS_Topic_narrow(description)) {
        return dds::topic::Topic<ReadData>(zuv::topic::topic_from_native<ReadData>(topic, true));
    }
    if (DDS_ContentFilteredTopic *filtered = DDS_ContentFilteredTopic_narrow(description)) {
        return dds::topic::ContentFilteredTopic<ReadData>(
            zuv::topic::content_filtered_topic_from_native<ReadData>(filtered, true));
    }
    return dds::topic::TopicDescription<ReadData>(dds::core::null);
}

}  // namespace

using DynamicDataReaderImpl = DataReaderImpl<ReadData>;

// Creates the C reader while evaluating the argument of the next constructor, so a failure there
// throws before any base or member is built.
DynamicDataReaderImpl::DataReaderImpl(const dds::sub::Subscriber &subscriber,
                                      const dds::topic::TopicDescription<T> &topic,
                                      const dds::sub::qos::DataReaderQos *qos, Listener *listener,
                                      const dds::core::status::StatusMask &mask)
    : DataReaderImpl(createNativeReader(subscriber, topic, qos, listener, mask), subscriber, topic, listener) {}

// Wraps a C reader that has just been created. The topic and type names are copied here because
// close_impl drops topic_.
DynamicDataReaderImpl::DataReaderImpl(const std::pair<DDS_DataReader *, bool> &created,
                                      const dds::sub::Subscriber &subscriber,
                                      const dds::topic::TopicDescription<T> &topic, Listener *listener)
    : UntypedDataReader(std::make_pair(DDS_DataReader_as_entity(created.first), created.second),
                        std::make_shared<ReaderListenerHolder>()),
      subscriber_(subscriber),
      topic_(topic),
      topic_name_(topic.name()),
      type_name_(topic.type_name()) {
    // A listener given as a raw pointer is not stored in the holder; this retain is undone by
    // unretain_for_listener when the listener is removed or replaced through set_listener.
    if (listener != nullptr) retain_for_listener();
}

// Wraps a C reader that already exists, passing false so that no enabling is asked for. The topic
// starts out null and is filled in once the type name has passed the check.
DynamicDataReaderImpl::DataReaderImpl(DDS_DataReader *native)
    : UntypedDataReader(std::make_pair(DDS_DataReader_as_entity(native), false),
                        std::make_shared<ReaderListenerHolder>()),
      subscriber_(dds::sub::Subscriber(subscriber_from_native(DDS_DataReader_get_subscriber(native), true))),
      topic_(dds::core::null) {
    const char *endpointType = endpointTypeName(native);
    // A missing type name is accepted here, while reader_from_native turns such a reader away
    // before calling this constructor.
    if (endpointType != nullptr && std::strcmp(endpointType, DDS_DYNAMIC_DATA_PLUGIN_TYPE_NAME) != 0) {
        throw dds::core::InvalidArgumentError(
            "Incorrect DataReader type: the type of the reader being looked up doesn't match the requested type");
    }
    topic_ = descriptionOf(DDS_DataReader_get_topicdescription(native));
    if (!topic_.is_nil()) {
        topic_name_ = topic_.name();
        type_name_ = topic_.type_name();
    }
}

// close_impl can throw when the C reader cannot be deleted, which a destructor must not let out.
// Passing false leaves the C reader of an adopted object in place.
DynamicDataReaderImpl::~DataReaderImpl() {
    zuv::core::detail::call_without_throwing("~DataReaderImpl()", [this] { close_impl(false); });
}

zuv::core::InstanceHandle DynamicDataReaderImpl::lookup_instance(const T &key) {
    assert_not_closed();
    return zuv::core::InstanceHandle(DDS_DataReader_lookup_instance_untypedI(native_reader(), &key.native()));
}

// Fills the caller's key in place and returns the same object. With DDS_RETCODE_NO_DATA there is
// no exception.
DynamicDataReaderImpl::T &DynamicDataReaderImpl::key_value(T &key, const zuv::core::InstanceHandle &handle) {
    assert_not_closed();
    checkDynamicReaderCall(DDS_DataReader_get_key_value_untypedI(native_reader(), &key.native(), &handle.native()),
                           "get key value");
    return key;
}

// With retain set, the raw listener is paired with a retain or unretain call; set_listener passes
// false because the holder owns its listener instead.
void DynamicDataReaderImpl::listener_impl(Listener *listener, const dds::core::status::StatusMask &mask, bool retain) {
    assert_legal_listener_setter_call(retain);
    if (listener == nullptr) {
        (void)DDS_DataReader_set_listener(native_reader(), nullptr, 0);
        if (retain) unretain_for_listener();
        return;
    }
    const DDS_DataReaderListener record = detail::create_native_reader_listener(listener);
    assert_not_closed();
    checkDynamicReaderCall(DDS_DataReader_set_listener(native_reader(), &record, readerMask(mask)),
                           "failed to set listener");
    // Reached only if the C call did not throw, so a failed set adds no retain.
    if (retain) retain_for_listener();
}

// Reads the pointer back from the C listener record. The cast relies on
// create_native_reader_listener having stored a Listener pointer in listener_data.
DynamicDataReaderImpl::Listener *DynamicDataReaderImpl::listener_impl() const {
    assert_not_closed();
    return static_cast<Listener *>(DDS_DataReader_get_listener(native_reader()).listener_data);
}

// The order matters. The C reader is switched first, so a failure throws with the holder
// unchanged; then the raw listener's retain is dropped, and last the holder lets go of the old
// listener, which the C reader no longer uses. A null listener removes the current one and empties
// the holder.
void DynamicDataReaderImpl::set_listener(std::shared_ptr<Listener> listener,
                                         const dds::core::status::StatusMask &mask) {
    assert_not_closed();
    listener_impl(listener.get(), mask, false);
    unretain_for_listener();
    static_cast<ReaderListenerHolder &>(*listener_holder()).listener(std::move(listener));
}

// Returns what set_listener stored; a listener set as a raw pointer does not show up here.
std::shared_ptr<DynamicDataReaderImpl::Listener> DynamicDataReaderImpl::get_listener() const {
    assert_not_closed();
    return static_cast<ReaderListenerHolder &>(*listener_holder()).listener();
}

void DynamicDataReaderImpl::close_impl(bool explicit_close) {
    // Makes a repeated close harmless, such as the destructor running after an explicit close.
    if (closed()) return;
    DDS_DataReader *reader = native_reader();
    // Conditions go first because a C reader cannot be deleted while it still has read conditions.
    close_contained_entities();
    // The link from the C reader back to this object is cleared before deletion and kept in a
    // local, so it can be put back if deletion fails.
    void *const selfReference = reserved_data();
    reserved_data(nullptr);
    const bool userCreated = DDS_Entity_is_user_created(DDS_DataReader_as_entity(reader)) == DDS_BOOLEAN_TRUE;
    // An adopted reader outlives its C++ object unless closed explicitly: user created,
    // created_from_native true and explicit_close false gives true && (false || false), so nothing
    // is deleted. A reader that is not user created is not deleted in either case.
    if (userCreated && (!created_from_native() || explicit_close)) {
        const DDS_ReturnCode_t code = DDS_Subscriber_delete_datareader(DDS_DataReader_get_subscriber(reader), reader);
        if (code != DDS_RETCODE_OK) {
            // Still open: found again from its C reader.
            reserved_data(selfReference);
            zuv::core::detail::throw_return_code_ex(code, "Failed to close DataReader");
        }
    }
    // The subscriber and topic are released after the C reader is gone, since it depends on both.
    // A failed delete throws before this point and leaves them set.
    subscriber_ = dds::core::null;
    topic_ = dds::core::null;
    Entity::close();
}

// Looks for an existing C++ object first, so one C reader does not get a second wrapper. Without
// create, or for a null reader, the result may be empty.
std::shared_ptr<UntypedDataReader> reader_from_native(DDS_DataReader *native, bool create) {
    std::shared_ptr<UntypedDataReader> found =
        zuv::core::detail::get_ptr_from_native_entity<UntypedDataReader, DDS_DataReader>::do_it(native);
    if (found || !create || native == nullptr) return found;
    if (!readsDynamicData(native)) {
        throw dds::core::UnsupportedError(
            "Can't create an AnyDataReader from a native reader. Try a typed DataReader<T>");
    }
    std::shared_ptr<DynamicDataReaderImpl> created(new DynamicDataReaderImpl(native));
    // Marked before the reference is remembered: if that step throws, the destructor sees an
    // adopted reader and leaves the C reader alone.
    created->created_from_native(true);
    created->remember_reference(created);
    return created;
}

}  // namespace zuv::sub
