// A DynamicData sample to and from a CDR buffer outside any endpoint:
// the type plug-in's own serialize, deserialize and size operations run
// on an endpoint built on the stack for the sample's type.
#include "dds_c/dds_c_dynamicdata_formatter.h"
#include "dds_c/dds_c_typecode_cache.h"
#include "dds_c/dds_c_typecode_support.h"
#include "dynamicdata/dynamic_data_type_plugin.h"
#include "typecode/typecode_private.h"

namespace {

// Converts DynamicData samples to and from CDR buffers, reports their actual and maximum
// serialized sizes, and prints a CDR buffer as text. The engine functions check the object, its
// type and its kind, then build a temporary endpoint and wrap the engine object in a stack handle
// for the type plug-in's operations. The public functions mostly unwrap their handle and forward.
// Printing goes the other way round: it builds a sample for a bare type, fills it through the
// public call and formats it.
constexpr DDS_UnsignedLong kMaxWhat = 16;

bool checkSelf(const DDS_DynamicData2 *self, const char *method) {
    if (self != nullptr) return true;
    DDDLog_exception(method, DDS_LOG_BAD_PARAMETER_s, "self");
    return false;
}

bool checkArgument(const void *argument, const char *name, const char *method) {
    if (argument != nullptr) return true;
    DDDLog_exception(method, DDS_LOG_BAD_PARAMETER_s, name);
    return false;
}

bool checkType(const DDS_DynamicData2 *self, const char *method) {
    if (ddd::originalType(self) != nullptr && ddd::maskedKind(ddd::originalType(self)) != DDS_TK_NULL) return true;
    DDDLog_exception(method, DDS_LOG_DYNAMICDATA2_NO_ASSOCIATED_TYPE);
    return false;
}

// Only struct, value and union samples have a serialized form of their own.
bool checkKind(const DDS_DynamicData2 *self, const char *method) {
    const DDS_UnsignedLong kind = self->_memberPlugin.kind;
    if (kind != DDS_TK_SEQUENCE && kind != DDS_TK_ARRAY) return true;
    DDDLog_exception(method, DDS_LOG_DYNAMICDATA2_SERIALIZATION_OPERATION_NOT_SUPPORTED_s,
                     DDS_TypeCodeSupport2_stringifyTypeKind(kind));
    return false;
}

// The type is checked first, so a sample without one is reported as such whatever its kind. Both
// failures give the same return code and differ only in the log.
DDS_ReturnCode_t commonChecks(const DDS_DynamicData2 *self, const char *method) {
    if (!checkType(self, method) || !checkKind(self, method)) return DDS_RETCODE_PRECONDITION_NOT_MET;
    return DDS_RETCODE_OK;
}

// Depends on the type and its programs alone; the sample's current values play no part.
DDS_UnsignedLong maxSizeOf(DDS_DynamicData2 *self, DDS_Boolean include, DDS_UnsignedShort id) {
    return DDS_TypeCode_get_cdr_serialized_sample_sizes(ddd::originalType(self), kMaxWhat, DDS_BOOLEAN_FALSE, include,
                                                        id, 0, self->_programs);
}

// The laid-out type of one printing, taken from the type-code factory's
// caches and given back when the printing is done, so that printing a
// sample leaves the caches as they were.
class PrintedType {
public:
    // Whether a factory exists is asked in the initializer list, before the body calls into the
    // type-code caches; asking later could no longer tell whether this printing caused it to be
    // built.
    explicit PrintedType(const DDS_TypeCode *type) : factoryWasBuilt_(DDS_TypeCodeFactory_is_builtI()) {
        optimized_ = DDS_DynamicData2_assert_typecode(&programs_, type, DDS_BOOLEAN_TRUE, 2);
        if (optimized_ == nullptr) return;
        original_ = optimized_;
        // If the laid-out type equals the given one, a single cache entry serves as both.
        // Otherwise the given type gets an entry of its own, without programs.
        if (!DDS_TypeCode_equal(type, optimized_->typeCode, nullptr)) {
            DDS_TypeCodeFactoryTypeCodeProgramsData *none = nullptr;
            original_ = DDS_DynamicData2_assert_typecode(&none, type, DDS_BOOLEAN_FALSE,
                                                         ZUVCdrTypeCode_hasCdrRepresentation(type) ? 1 : 0);
        }
    }
    ~PrintedType() {
        DDS_TypeCodeFactory *factory = DDS_TypeCodeFactory_get_instance();
        if (factory == nullptr || optimized_ == nullptr) return;
        // Programs go first, then the types. The original is removed separately only when it has
        // its own entry, since otherwise the same entry would be removed twice.
        DDS_TypeCodeFactory_remove_programs_from_global_list(factory, programs_);
        if (original_ != nullptr && original_ != optimized_) {
            DDS_TypeCodeFactory_remove_tc_from_global_list(factory, original_);
        }
        DDS_TypeCodeFactory_remove_tc_from_global_list(factory, optimized_);
        // A factory built only for this printing goes again with it.
        if (!factoryWasBuilt_) DDS_TypeCodeFactory_finalize_instance();
    }
    // A copy would give the same cache entries back a second time.
    PrintedType(const PrintedType &) = delete;
    PrintedType &operator=(const PrintedType &) = delete;

    // The caller owns the sample and must delete it before this object goes, because the sample
    // was built on the cache entries the destructor removes.
    DDS_DynamicData2 *newSample() const {
        if (optimized_ == nullptr || original_ == nullptr) return nullptr;
        return DDS_DynamicData2_newI(nullptr, original_, optimized_, programs_, &DDS_DYNAMIC_DATA_PROPERTY_DEFAULT);
    }

private:
    DDS_TypeCodeFactoryTypeCodeData *optimized_ = nullptr;
    DDS_TypeCodeFactoryTypeCodeData *original_ = nullptr;
    DDS_TypeCodeFactoryTypeCodeProgramsData *programs_ = nullptr;
    bool factoryWasBuilt_;
};

}  // namespace

extern "C" {

DDS_ReturnCode_t DDS_DynamicData_cdr_to_stringI(const DDS_TypeCode *type, const char *cdr, DDS_UnsignedLong length,
                                                char *str, DDS_UnsignedLong *size, const DDS_PrintFormat *format) {
    // Declared ahead of the sample so that its destructor runs last, after the explicit delete
    // below, and also on the early return.
    PrintedType printed(type);
    DDS_DynamicData sample{printed.newSample()};
    if (sample._impl == nullptr) return DDS_RETCODE_ERROR;
    DDS_ReturnCode_t rc = DDS_DynamicData_from_cdr_buffer(&sample, cdr, length);
    // Formatting is skipped when decoding failed, but the sample is deleted either way and the
    // first failure is what the caller gets.
    if (rc == DDS_RETCODE_OK) rc = DDS_DynamicDataFormatter_to_string_w_format(&sample, str, size, format);
    DDS_DynamicData2_delete(sample._impl);
    return rc;
}

// Measures the sample as it stands now, not the bound of its type. A result of 0 means failure;
// the checks have logged the reason.
DDS_UnsignedLong DDS_DynamicData2_get_serialized_size(struct DDS_DynamicData2 *self, DDS_Boolean include,
                                                      DDS_UnsignedShort id) {
    const char *method = "DDS_DynamicData2_get_serialized_size";
    if (!checkSelf(self, method) || commonChecks(self, method) != DDS_RETCODE_OK) return 0;
    ddd::plugin::TemporaryEndpoint ep(self);
    const DDS_DynamicData handle{self};
    return ddd::plugin::sampleSize(ep.data(), include, id, 0, &handle);
}

// Works in two modes. With a null buffer it only stores the needed size in length; with a buffer,
// length is its capacity on entry and the octets used on return. A caller can therefore ask first,
// allocate that many octets and call again with the same representation.
DDS_ReturnCode_t DDS_DynamicData2_to_cdr_buffer_ex(struct DDS_DynamicData2 *self, char *buffer,
                                                   DDS_UnsignedLong *length,
                                                   DDS_DataRepresentationId_t representation) {
    const char *method = "DDS_DynamicData2_to_cdr_buffer_ex";
    if (!checkSelf(self, method) || !checkArgument(length, "length", method)) return DDS_RETCODE_BAD_PARAMETER;
    DDS_ReturnCode_t rc = commonChecks(self, method);
    if (rc != DDS_RETCODE_OK) return rc;
    const DDS_UnsignedShort id = DDS_TypeCode_get_native_encapsulation(ddd::originalType(self), representation);
    // An id of 0xFFFF is treated as no usable encapsulation for this type and representation.
    if (id == 0xFFFF) return DDS_RETCODE_BAD_PARAMETER;
    if (buffer == nullptr) {
        *length = DDS_DynamicData2_get_serialized_size(self, DDS_BOOLEAN_TRUE, id);
        return *length == 0 ? DDS_RETCODE_ERROR : DDS_RETCODE_OK;
    }
    ddd::plugin::TemporaryEndpoint ep(self);
    // The endpoint's bound leaves the encapsulation out, unlike the size query above, which
    // includes it.
    ep.core.maxSizeSerializedSample = maxSizeOf(self, DDS_BOOLEAN_FALSE, 0);
    ZUVCdrStream stream;
    ZUVCdrStream_init(&stream, buffer, *length);
    const DDS_DynamicData handle{self};
    // On failure length still holds the capacity passed in, so it must not be read as a count of
    // octets written.
    if (!ddd::plugin::serialize(ep.data(), &handle, &stream, 1, id, 1, nullptr)) {
        DDDLog_exception(method, ZUV_CDR_LOG_SERIALIZE_FAILURE_s, "buffer");
        return DDS_RETCODE_ERROR;
    }
    *length = ZUVCdrStream_getCurrentPositionOffset(&stream);
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_DynamicData2_to_cdr_buffer(struct DDS_DynamicData2 *self, char *buffer, DDS_UnsignedLong *length) {
    return DDS_DynamicData2_to_cdr_buffer_ex(self, buffer, length, DDS_XCDR_DATA_REPRESENTATION);
}

// Replaces the whole content of the sample. Every refusal comes before the memory is reset, so a
// refused call leaves the old value alone; once decoding has begun, a failure does not bring it
// back.
DDS_ReturnCode_t DDS_DynamicData2_from_cdr_buffer(struct DDS_DynamicData2 *self, const char *buffer,
                                                  DDS_UnsignedLong length) {
    const char *method = "DDS_DynamicData2_from_cdr_buffer";
    if (!checkSelf(self, method) || !checkArgument(buffer, "buffer", method)) return DDS_RETCODE_BAD_PARAMETER;
    if (!checkType(self, method)) return DDS_RETCODE_PRECONDITION_NOT_MET;
    if (ddd::hasFlag(self, DDS_DYNAMIC_DATA2_BOUND)) {
        DDDLog_exception(method, DDS_LOG_DYNAMICDATA2_IS_BOUND_s, "self");
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    if (ddd::plugin::isCdr(self)) {
        DDDLog_exceptionTemplate(method, ZUV_LOG_PRECONDITION_TEMPLATE, "%s",
                                 "This operation cannot be invoked in a DynamicDataobject that is in CDR format.");
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    if (!checkKind(self, method)) return DDS_RETCODE_PRECONDITION_NOT_MET;
    ddd::plugin::TemporaryEndpoint ep(self);
    ZUVCdrStream stream;
    ZUVCdrStream_init(&stream, const_cast<char *>(buffer), length);
    // The sample pointer is cleared along with the reset so that nothing goes on using storage
    // from before it.
    if (self->_memoryManager != nullptr) REDAInlineMemory_reset(self->_memoryManager);
    self->_sample = nullptr;
    DDS_DynamicData handle{self};
    // The plug-in takes the address of a sample pointer, hence this extra variable around the
    // stack handle.
    void *sample = &handle;
    if (!ddd::plugin::deserialize(ep.data(), &sample, nullptr, &stream, 1, 1, nullptr)) {
        DDDLog_exception(method, ZUV_CDR_LOG_DESERIALIZE_FAILURE_s, "sample");
        return DDS_RETCODE_ERROR;
    }
    DDS_DynamicData2_makePermanent(self);
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_DynamicData2_get_serialized_sample_max_size(struct DDS_DynamicData2 *self, DDS_UnsignedLong *size,
                                                                 DDS_Boolean include, DDS_UnsignedShort id) {
    const char *method = "DDS_DynamicData2_get_serialized_sample_max_size";
    if (!checkSelf(self, method) || !checkArgument(size, "size", method)) return DDS_RETCODE_BAD_PARAMETER;
    DDS_ReturnCode_t rc = commonChecks(self, method);
    if (rc != DDS_RETCODE_OK) return rc;
    *size = maxSizeOf(self, include, id);
    return DDS_RETCODE_OK;
}

// Gives the inline memory size for a buffer as large as the type's maximum serialized size. It is
// an estimate because it starts from the serialized form, not from the native layout.
DDS_ReturnCode_t DDS_DynamicData2_get_estimated_max_buffer_size(struct DDS_DynamicData2 *self, DDS_UnsignedLong *size) {
    const char *method = "DDS_DynamicData2_get_estimated_max_buffer_size";
    if (!checkSelf(self, method) || !checkArgument(size, "size", method)) return DDS_RETCODE_BAD_PARAMETER;
    if (!checkType(self, method)) return DDS_RETCODE_PRECONDITION_NOT_MET;
    if (ddd::refuseCdr(self, method)) return DDS_RETCODE_PRECONDITION_NOT_MET;
    DDS_UnsignedLong max = 0;
    // The kind is checked inside this call, so sequence and array samples are refused here and
    // logged at both levels.
    DDS_ReturnCode_t rc = DDS_DynamicData2_get_serialized_sample_max_size(self, &max, DDS_BOOLEAN_FALSE, 7);
    if (rc != DDS_RETCODE_OK) {
        DDDLog_exception(method, DDS_LOG_GET_FAILURE_s, "serialized sample max size");
        return rc;
    }
    *size = REDAInlineMemory_minManagerSizeToHoldBuffer(max);
    return DDS_RETCODE_OK;
}

// ---- The public forwarders ----------------------------------------------------------------

DDS_ReturnCode_t DDS_DynamicData_to_cdr_buffer(const DDS_DynamicData *self, char *buffer, DDS_UnsignedLong *length) {
    return DDS_DynamicData2_to_cdr_buffer_ex(ddd::plugin::implOf(self), buffer, length, DDS_XCDR_DATA_REPRESENTATION);
}

DDS_ReturnCode_t DDS_DynamicData_to_cdr_buffer_ex(const DDS_DynamicData *self, char *buffer, DDS_UnsignedLong *length,
                                                  DDS_DataRepresentationId_t representation) {
    return DDS_DynamicData2_to_cdr_buffer_ex(ddd::plugin::implOf(self), buffer, length, representation);
}

DDS_ReturnCode_t DDS_DynamicData_from_cdr_buffer(DDS_DynamicData *self, const char *buffer, DDS_UnsignedLong length) {
    return DDS_DynamicData2_from_cdr_buffer(ddd::plugin::implOf(self), buffer, length);
}

DDS_UnsignedLong DDS_DynamicData_get_serialized_size(const DDS_DynamicData *self,
                                                     DDS_DataRepresentationId_t representation) {
    DDS_DynamicData2 *impl = ddd::plugin::implOf(self);
    // Without an object or a type no encapsulation can be looked up. The call is made anyway so
    // that its checks log the cause and return 0; the id passed is never used.
    if (impl == nullptr || ddd::originalType(impl) == nullptr) {
        return DDS_DynamicData2_get_serialized_size(impl, DDS_BOOLEAN_TRUE, 0);
    }
    const DDS_UnsignedShort id = DDS_TypeCode_get_native_encapsulation(ddd::originalType(impl), representation);
    return id == 0xFFFF ? 0 : DDS_DynamicData2_get_serialized_size(impl, DDS_BOOLEAN_TRUE, id);
}

DDS_ReturnCode_t DDS_DynamicData_get_serialized_sample_max_size(const DDS_DynamicData *self, DDS_UnsignedLong *size,
                                                                DDS_Boolean include_encapsulation,
                                                                DDS_UnsignedShort encapsulation_id) {
    return DDS_DynamicData2_get_serialized_sample_max_size(ddd::plugin::implOf(self), size, include_encapsulation,
                                                           encapsulation_id);
}

DDS_ReturnCode_t DDS_DynamicData_get_estimated_max_buffer_size(const DDS_DynamicData *self, DDS_UnsignedLong *size) {
    return DDS_DynamicData2_get_estimated_max_buffer_size(ddd::plugin::implOf(self), size);
}

// Streams are not a form DynamicData offers.
DDS_ReturnCode_t DDS_DynamicData_to_stream(const DDS_DynamicData *, void *) { return DDS_RETCODE_UNSUPPORTED; }
// As with the other stream calls, the arguments are ignored and nothing is logged; the return code
// alone tells the caller.
DDS_ReturnCode_t DDS_DynamicData_from_stream(DDS_DynamicData *, void *) { return DDS_RETCODE_UNSUPPORTED; }
DDS_ReturnCode_t DDS_DynamicData_to_key_stream(const DDS_DynamicData *, void *) { return DDS_RETCODE_UNSUPPORTED; }
DDS_ReturnCode_t DDS_DynamicData_from_key_streamI(DDS_DynamicData *, void *) { return DDS_RETCODE_UNSUPPORTED; }

}  // extern "C"
