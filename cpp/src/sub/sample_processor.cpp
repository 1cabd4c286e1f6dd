// The sample processor over the C one: construction on its own or a given
// asynchronous wait set, attach and detach of C readers, the list of
// attached readers, and the forwarders that call the handler objects and
// delete them when the C library gives their handlers back.
#include "zuv/sub/sample_processor.hpp"

#include <exception>

#include "dds/core/exception.hpp"
#include "dds_c/dds_c_datareader.h"
#include "dds_c/dds_c_read_condition.h"
#include "zuv/core/detail/exception_helpers.hpp"
#include "zuv/sub/untyped_data_reader.hpp"

namespace zuv::sub {

namespace {

// DDS_RETCODE_NO_DATA is accepted along with OK; other codes become an exception that carries the
// phrase.
void checkProcessorCall(DDS_ReturnCode_t code, const char *phrase) {
    if (code != DDS_RETCODE_OK && code != DDS_RETCODE_NO_DATA) zuv::core::detail::throw_return_code_ex(code, phrase);
}

// The cast must name the type under which the handler object was stored, because handler_data is a
// bare void pointer. Deleting here ends the object's life, so each handler may be given back only
// once.
void deleteHandlerObject(void *handler_data) { delete static_cast<SampleHandlerObject *>(handler_data); }

// Used in the constructors' initializer lists, so a failed creation throws while the object is
// still being built. Its destructor then does not run, and DDS_SampleProcessor_delete is not
// called with null.
DDS_SampleProcessor *checkedProcessor(DDS_SampleProcessor *created) {
    if (created == nullptr) throw dds::core::Error("Failed to create SampleProcessor");
    return created;
}

}  // namespace

void SampleProcessorListenerForwarder::on_reader_already_attached(void *, DDS_ReadCondition *,
                                                                  const DDS_SampleHandler *handler) {
    // The first handler stays in use: the new one is not.
    if (handler != nullptr && handler->handler_data != nullptr) deleteHandlerObject(handler->handler_data);
}

// The C library passes only the condition, so the handler is looked up from it. If the lookup
// fails, no handler is known and nothing is deleted.
void SampleProcessorListenerForwarder::on_reader_detached(void *, DDS_ReadCondition *condition) {
    DDS_SampleHandler handler = DDS_SampleHandler_INITIALIZER;
    if (condition == nullptr || DDS_SampleProcessor_get_sample_handler_from_conditionI(
                                    &handler, DDS_ReadCondition_as_condition(condition)) != DDS_RETCODE_OK) {
        return;
    }
    if (handler.handler_data != nullptr) deleteHandlerObject(handler.handler_data);
}

// Called from the C library, so an exception from the user's handler is stopped here. The sample
// stays an untyped pointer; giving it a type is left to the handler object.
void SampleProcessorListenerForwarder::on_new_sample(void *handler_data, const void *sample,
                                                     const DDS_SampleInfo *info) {
    if (handler_data == nullptr || sample == nullptr || info == nullptr) return;
    zuv::core::detail::call_without_throwing("SampleProcessor::on_new_sample", [&] {
        static_cast<SampleHandlerObject *>(handler_data)->on_new_sample(sample, *info);
    });
}

// A nil wait set is passed to C as null, which selects a processor with its own wait set. The
// result may be null, so the constructors pass it through checkedProcessor.
DDS_SampleProcessor *create_native_sample_processor(const zuv::core::cond::AsyncWaitSetProperty &property,
                                                    const zuv::core::cond::AsyncWaitSet &aws) {
    DDS_SampleProcessorListener listener = DDS_SampleProcessorListener_INITIALIZER;
    listener.on_reader_already_attached = SampleProcessorListenerForwarder::on_reader_already_attached;
    listener.on_reader_detached = SampleProcessorListenerForwarder::on_reader_detached;
    return DDS_SampleProcessor_new_with_params(&property.native(), aws.is_nil() ? nullptr : aws->native_aws(),
                                               &listener);
}

// The initializer of native_ reads aws_, so aws_ has to be declared before native_ in the class:
// members are initialised in declaration order, whatever the order written here.
SampleProcessorImpl::SampleProcessorImpl()
    : aws_(dds::core::null),
      native_(
          checkedProcessor(create_native_sample_processor(zuv::core::cond::AsyncWaitSet::property_default(), aws_))) {}

SampleProcessorImpl::SampleProcessorImpl(const zuv::core::cond::AsyncWaitSetProperty &property)
    : aws_(dds::core::null), native_(checkedProcessor(create_native_sample_processor(property, aws_))) {}

// Keeping a reference in aws_ holds the given wait set for as long as the processor that runs on
// it.
SampleProcessorImpl::SampleProcessorImpl(const zuv::core::cond::AsyncWaitSet &aws)
    : aws_(aws),
      native_(
          checkedProcessor(create_native_sample_processor(zuv::core::cond::AsyncWaitSet::property_default(), aws_))) {}

SampleProcessorImpl::~SampleProcessorImpl() {
    // Gives every attached reader's handler back to on_reader_detached.
    (void)DDS_SampleProcessor_delete(native_);
    native_ = nullptr;
}

// The handler passes to the C processor, which gives it back through on_reader_already_attached or
// on_reader_detached, and these delete the handler object.
void SampleProcessorImpl::attach_reader(DDS_DataReader *reader, DDS_SampleHandler *handler) {
    checkProcessorCall(DDS_SampleProcessor_attach_reader(native_, reader, handler), "attach_reader");
}

void SampleProcessorImpl::detach_reader(DDS_DataReader *reader) {
    checkProcessorCall(DDS_SampleProcessor_detach_reader(native_, reader), "detach_reader");
}

std::vector<dds::sub::AnyDataReader> &SampleProcessorImpl::readers(
    std::vector<dds::sub::AnyDataReader> &readers) const {
    // Cleared before the C call, so if that call fails the caller is left with an empty list and
    // not the old entries.
    readers.clear();
    DDS_DataReaderSeq attached = DDS_SEQUENCE_INITIALIZER;
    struct SequenceGuard {
        DDS_DataReaderSeq *seq;
        ~SequenceGuard() { DDS_DataReaderSeq_finalize(seq); }
    } guard{&attached};
    checkProcessorCall(DDS_SampleProcessor_get_datareaders(native_, &attached), "error getting native datareaders");
    const DDS_Long count = DDS_DataReaderSeq_get_length(&attached);
    readers.reserve(static_cast<size_t>(count));
    for (DDS_Long i = 0; i < count; ++i) {
        // The false asks for an existing C++ object only. Readers without one are left out, so the
        // list can be shorter than count: three attached readers, one of them without a C++
        // object, give two entries.
        std::shared_ptr<UntypedDataReader> reader =
            reader_from_native(*DDS_DataReaderSeq_get_reference(&attached, i), false);
        if (reader) readers.emplace_back(reader);
    }
    return readers;
}

std::vector<dds::sub::AnyDataReader> SampleProcessorImpl::readers() const {
    std::vector<dds::sub::AnyDataReader> result;
    readers(result);
    return result;
}

}  // namespace zuv::sub
