// DynamicData writers: creation over a C++ topic, the C++ object of an
// existing C writer, the sample operations (each hands the sample's own C
// record to the C writer), close, and the publisher's writer sweep.
#include <cstring>
#include <utility>

#include "dds/core/exception.hpp"
#include "dds/pub/data_writer.hpp"
#include "dds_c/dds_c_cxx_support.h"
#include "dds_c/dds_c_dynamicdata_type_support.h"
#include "zuv/core/detail/exception_helpers.hpp"
#include "zuv/pub/data_writer_listener_record.hpp"
#include "zuv/pub/data_writer_impl.hpp"

namespace zuv::pub {

namespace {

using WrittenData = zuv::core::xtypes::DynamicDataImpl;

// Wraps C DynamicData writers, from creation or lookup to deletion. A new writer is created
// disabled and enabled only when its self reference is remembered; an existing C writer is either
// found through its binding slot or wrapped on request. The sample operations check for a closed
// writer first and then pass the native record on. All closing runs through close_impl, where
// created_from_native decides whether the C writer is deleted too. The check below accepts NO_DATA
// as well as OK, while close_impl accepts only OK.
void checkWriterCall(DDS_ReturnCode_t code, const char *phrase) {
    if (code != DDS_RETCODE_OK && code != DDS_RETCODE_NO_DATA) zuv::core::detail::throw_return_code_ex(code, phrase);
}

DDS_Time_t sampleTime(const dds::core::Time &time) {
    DDS_Time_t native{};
    native.sec = time.sec();
    native.nanosec = time.nanosec();
    return native;
}

using WriterListenerHolder = zuv::core::detail::SharedPtrListenerHolder<dds::pub::DataWriterListener<WrittenData> >;

// Drops the bits that no forwarder handles. A mask of publication_matched and inconsistent_topic,
// for instance, leaves publication_matched alone, so the C layer isn't told that this listener
// takes a status it has no callback for.
DDS_StatusMask writerMask(const dds::core::status::StatusMask &mask) {
    return dds::core::status::StatusMask(mask & detail::forwarded_writer_statuses()).native();
}

// Creates the C writer in a disabled state. The C call reports through enable whether the writer
// should be enabled; the flag travels in the returned pair to the Entity constructor, and
// remember_reference acts on it. This keeps callbacks from arriving before the C++ object can be
// found.
std::pair<DDS_DataWriter *, bool> createNativeWriter(const dds::pub::Publisher &publisher,
                                                     const dds::topic::Topic<WrittenData> &topic,
                                                     const dds::pub::qos::DataWriterQos *qos,
                                                     dds::pub::DataWriterListener<WrittenData> *listener,
                                                     const dds::core::status::StatusMask &mask) {
    publisher->assert_not_closed();
    topic->assert_not_closed();
    DDS_Boolean enable = DDS_BOOLEAN_FALSE;
    const DDS_DataWriterListener record = detail::create_native_writer_listener(listener);
    DDS_DataWriter *writer = DDS_Publisher_create_datawriter_disabledI(
        publisher->native_publisher(), &enable, topic->native_topic(),
        qos != nullptr ? &qos->delegate().native() : &DDS_DATAWRITER_QOS_DEFAULT,
        listener != nullptr ? &record : nullptr, listener != nullptr ? writerMask(mask) : 0);
    if (writer == nullptr) zuv::core::detail::throw_create_entity_ex("DataWriter");
    return std::make_pair(writer, enable == DDS_BOOLEAN_TRUE);
}

// The endpoint type name of the writer's topic (null without one).
const char *endpointTypeName(DDS_DataWriter *writer) {
    DDS_Topic *topic = DDS_DataWriter_get_topic(writer);
    return topic != nullptr ? DDS_TopicDescription_get_endpoint_type_name(DDS_Topic_as_topicdescription(topic))
                            : nullptr;
}

// A writer without a topic or type name counts as not DynamicData.
bool writesDynamicData(DDS_DataWriter *writer) {
    const char *name = endpointTypeName(writer);
    return name != nullptr && std::strcmp(name, DDS_DYNAMIC_DATA_PLUGIN_TYPE_NAME) == 0;
}

}  // namespace

using DynamicDataWriterImpl = DataWriterImpl<WrittenData>;

// Delegates to the constructor below, so the C writer exists before the base and the members are
// set up.
DynamicDataWriterImpl::DataWriterImpl(const dds::pub::Publisher &publisher, const dds::topic::Topic<T> &topic,
                                      const dds::pub::qos::DataWriterQos *qos, Listener *listener,
                                      const dds::core::status::StatusMask &mask)
    : DataWriterImpl(createNativeWriter(publisher, topic, qos, listener, mask), publisher, topic, listener) {}

DynamicDataWriterImpl::DataWriterImpl(const std::pair<DDS_DataWriter *, bool> &created,
                                      const dds::pub::Publisher &publisher, const dds::topic::Topic<T> &topic,
                                      Listener *listener)
    : UntypedDataWriter(std::make_pair(DDS_DataWriter_as_entity(created.first), created.second),
                        std::make_shared<WriterListenerHolder>()),
      publisher_(publisher),
      topic_(topic),
      topic_name_(topic.name()),
      type_name_(topic.type_name()) {
    // A listener given as a raw pointer comes with a retain on the writer, as in listener_impl
    // with retain set. Removing that listener releases it.
    if (listener != nullptr) retain_for_listener();
}

// Shared by both listener setters. The retain flag is true for the raw pointer setter: it makes
// the legality check refuse a mix with a shared listener, and it ties a retain on the writer to
// the listener being set.
void DynamicDataWriterImpl::listener_impl(Listener *listener, const dds::core::status::StatusMask &mask, bool retain) {
    assert_legal_listener_setter_call(retain);
    if (listener == nullptr) {
        (void)DDS_DataWriter_set_listener(native_writer(), nullptr, 0);
        // The retain is released only after the C writer has let go of the listener.
        if (retain) unretain_for_listener();
        return;
    }
    const DDS_DataWriterListener record = detail::create_native_writer_listener(listener);
    checkWriterCall(DDS_DataWriter_set_listener(native_writer(), &record, writerMask(mask)), "failed to set listener");
    // Reached only if the C call succeeded, so a failed change adds no retain.
    if (retain) retain_for_listener();
}

DynamicDataWriterImpl::Listener *DynamicDataWriterImpl::listener_impl() const {
    assert_not_closed();
    // The cast relies on create_native_writer_listener having stored a pointer of exactly this
    // type as the record's data. With no listener set, the result is null.
    return static_cast<Listener *>(DDS_DataWriter_get_listener(native_writer()).listener_data);
}

void DynamicDataWriterImpl::set_listener(std::shared_ptr<Listener> listener,
                                         const dds::core::status::StatusMask &mask) {
    assert_not_closed();
    // The C writer is switched to the new listener first. The holder still owns the old one at
    // this point, so the old listener isn't destroyed while the C writer points to it. If the
    // switch throws, the holder is unchanged.
    listener_impl(listener.get(), mask, false);
    // Releases the retain a raw pointer listener may have left; a shared listener doesn't keep the
    // writer alive.
    unretain_for_listener();
    static_cast<WriterListenerHolder &>(*listener_holder()).listener(std::move(listener));
}

std::shared_ptr<DynamicDataWriterImpl::Listener> DynamicDataWriterImpl::get_listener() const {
    assert_not_closed();
    return static_cast<WriterListenerHolder &>(*listener_holder()).listener();
}

// Wraps a C writer that already exists. The false in the pair means no enable is requested, so the
// writer keeps the state it has. The publisher and topic wrappers are looked up from the C writer
// and created if needed.
DynamicDataWriterImpl::DataWriterImpl(DDS_DataWriter *native)
    : UntypedDataWriter(std::make_pair(DDS_DataWriter_as_entity(native), false),
                        std::make_shared<WriterListenerHolder>()),
      publisher_(dds::pub::Publisher(publisher_from_native(DDS_DataWriter_get_publisher(native), true))),
      topic_(dds::core::null) {
    const char *endpointType = endpointTypeName(native);
    // Only a known, different type name is refused; a missing name passes. Throwing here doesn't
    // touch the C writer, since the destructor of an unfinished object doesn't run and so
    // close_impl isn't called.
    if (endpointType != nullptr && std::strcmp(endpointType, DDS_DYNAMIC_DATA_PLUGIN_TYPE_NAME) != 0) {
        throw dds::core::InvalidArgumentError(
            "Incorrect DataWriter type: the type of the writer being looked up doesn't match the requested type");
    }
    topic_ = dds::topic::TopicDescription<T>(zuv::topic::topic_from_native<T>(DDS_DataWriter_get_topic(native), true));
    // With no topic found, both names stay empty.
    if (!topic_.is_nil()) {
        topic_name_ = topic_.name();
        type_name_ = topic_.type_name();
    }
}

DynamicDataWriterImpl::~DataWriterImpl() {
    // close_impl can throw when the C deletion fails, and an exception must not leave a
    // destructor. Passing false leaves a wrapped C writer in existence.
    zuv::core::detail::call_without_throwing("~DataWriterImpl()", [this] { close_impl(false); });
}

void DynamicDataWriterImpl::write(const T &sample) {
    assert_not_closed();
    checkWriterCall(
        DDS_DataWriter_write_untyped_generalI(native_writer(), nullptr, nullptr, &sample.native(), &DDS_HANDLE_NIL),
        "write");
}

void DynamicDataWriterImpl::write(const T &sample, const zuv::core::InstanceHandle &handle) {
    assert_not_closed();
    checkWriterCall(
        DDS_DataWriter_write_untyped_generalI(native_writer(), nullptr, nullptr, &sample.native(), &handle.native()),
        "write");
}

void DynamicDataWriterImpl::write(const T &sample, const dds::core::Time &timestamp) {
    write(sample, zuv::core::InstanceHandle(DDS_HANDLE_NIL), timestamp);
}

void DynamicDataWriterImpl::write(const T &sample, const zuv::core::InstanceHandle &handle,
                                  const dds::core::Time &timestamp) {
    assert_not_closed();
    const DDS_Time_t time = sampleTime(timestamp);
    checkWriterCall(DDS_DataWriter_write_w_timestamp_untyped_generalI(native_writer(), nullptr, nullptr,
                                                                      &sample.native(), &handle.native(), &time),
                    "write");
}

void DynamicDataWriterImpl::write(const T &sample, WriteParams &params) {
    assert_not_closed();
    // The parameters are passed as a modifiable record, so the caller's object can come back
    // changed.
    checkWriterCall(
        DDS_DataWriter_write_w_params_untyped_generalI(native_writer(), nullptr, &sample.native(), &params.native()),
        "write");
}

zuv::core::InstanceHandle DynamicDataWriterImpl::register_instance(const T &key) {
    assert_not_closed();
    // Starts as nil, so the caller gets a nil handle if the C call stores none.
    DDS_InstanceHandle_t handle = DDS_HANDLE_NIL;
    DDS_DataWriter_register_instance_untypedI(&handle, native_writer(), &key.native());
    return zuv::core::InstanceHandle(handle);
}

zuv::core::InstanceHandle DynamicDataWriterImpl::register_instance(const T &key, const dds::core::Time &timestamp) {
    assert_not_closed();
    DDS_InstanceHandle_t handle = DDS_HANDLE_NIL;
    const DDS_Time_t time = sampleTime(timestamp);
    DDS_DataWriter_register_instance_w_timestamp_untypedI(&handle, native_writer(), &key.native(), &time);
    return zuv::core::InstanceHandle(handle);
}

zuv::core::InstanceHandle DynamicDataWriterImpl::register_instance(const T &key, WriteParams &params) {
    assert_not_closed();
    // The C call sets the handle in the parameters only.
    DDS_InstanceHandle_t unused = DDS_HANDLE_NIL;
    DDS_DataWriter_register_instance_w_params_untypedI(&unused, native_writer(), &key.native(), &params.native());
    return params.handle();
}

zuv::core::InstanceHandle DynamicDataWriterImpl::lookup_instance(const T &key) {
    assert_not_closed();
    // A key the writer doesn't know gives back the nil handle instead of an exception.
    DDS_InstanceHandle_t handle = DDS_HANDLE_NIL;
    DDS_DataWriter_lookup_instance_untypedI(native_writer(), &handle, &key.native());
    return zuv::core::InstanceHandle(handle);
}

// Fills the caller's own sample and returns a reference to it, so no copy is made here.
DynamicDataWriterImpl::T &DynamicDataWriterImpl::key_value(T &key, const zuv::core::InstanceHandle &handle) {
    assert_not_closed();
    checkWriterCall(DDS_DataWriter_get_key_value_untypedI(native_writer(), &key.native(), &handle.native()),
                    "get key value");
    return key;
}

void DynamicDataWriterImpl::dispose_instance(const T &key) {
    assert_not_closed();
    checkWriterCall(
        DDS_DataWriter_dispose_untyped_generalI(native_writer(), nullptr, nullptr, &key.native(), &DDS_HANDLE_NIL),
        "dispose instance");
}

void DynamicDataWriterImpl::unregister_instance(const T &key) {
    assert_not_closed();
    checkWriterCall(
        DDS_DataWriter_unregister_instance_untyped_generalI(native_writer(), nullptr, &key.native(), &DDS_HANDLE_NIL),
        "unregister instance");
}

// Closes at most once. The C writer is deleted if this object created it, or if the close is
// explicit. A wrapped writer that is merely destroyed loses only its C++ side, while the same
// writer closed with explicit_close set is deleted as well.
void DynamicDataWriterImpl::close_impl(bool explicit_close) {
    if (closed()) return;
    DDS_DataWriter *writer = native_writer();
    void *const selfReference = reserved_data();
    // Emptied before the deletion, so a callback arriving meanwhile finds no C++ writer and is
    // dropped.
    reserved_data(nullptr);
    if ((!created_from_native() || explicit_close) && !publisher_.is_nil()) {
        // The publisher is taken from the C writer itself; publisher_ only has to be non-nil.
        const DDS_ReturnCode_t code = DDS_Publisher_delete_datawriter(DDS_DataWriter_get_publisher(writer), writer);
        if (code != DDS_RETCODE_OK) {
            // Still open: found again from its C writer.
            reserved_data(selfReference);
            zuv::core::detail::throw_return_code_ex(code, "Failed to close DataWriter");
        }
    }
    // Released only now, so this writer's publisher and topic references last until the C writer
    // has been dealt with.
    publisher_ = dds::core::null;
    topic_ = dds::core::null;
    Entity::close();
}

// Finds the C++ writer through the C writer's slot. If there is none, a null result comes back
// unless create is set; then a DynamicData writer is wrapped and any other kind is refused.
std::shared_ptr<UntypedDataWriter> writer_from_native(DDS_DataWriter *native, bool create) {
    std::shared_ptr<UntypedDataWriter> found =
        zuv::core::detail::get_ptr_from_native_entity<UntypedDataWriter, DDS_DataWriter>::do_it(native);
    if (found || !create || native == nullptr) return found;
    if (!writesDynamicData(native)) {
        throw dds::core::UnsupportedError(
            "Can't create an AnyDataWriter from a native writer. Try a typed DataWriter<T>");
    }
    std::shared_ptr<DynamicDataWriterImpl> created(new DynamicDataWriterImpl(native));
    // Set before remember_reference: if that throws, the destructor reads this flag to decide
    // whether to delete the C writer.
    created->created_from_native(true);
    created->remember_reference(created);
    return created;
}

void PublisherImpl::close_writers() {
    DDS_DataWriterSeq writers = DDS_SEQUENCE_INITIALIZER;
    // Finalizes the sequence on every way out, including an exception from a close below.
    struct SequenceGuard {
        DDS_DataWriterSeq *seq;
        ~SequenceGuard() { DDS_DataWriterSeq_finalize(seq); }
    } guard{&writers};
    checkWriterCall(DDS_Publisher_get_all_datawriters(native_publisher(), &writers), "get native datawriters");
    const DDS_Long count = DDS_DataWriterSeq_get_length(&writers);
    // Both bounds are tested each round, so the index stays inside the sequence even if its length
    // changes during the loop.
    for (DDS_Long i = 0; i < count && i < DDS_DataWriterSeq_get_length(&writers); ++i) {
        std::shared_ptr<UntypedDataWriter> writer =
            writer_from_native(*DDS_DataWriterSeq_get_reference(&writers, i), false);
        if (writer) writer->close();
    }
}

}  // namespace zuv::pub
