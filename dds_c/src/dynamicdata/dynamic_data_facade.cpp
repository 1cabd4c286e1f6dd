// The public DynamicData handle: its life cycle (in caller storage or on
// the heap) and the operations that forward to the engine sample it owns,
// plus the few the handle answers itself.
#include "dynamicdata/dynamic_data2.h"
#include "qolvcore/osapi.h"

namespace {

// Wraps an engine sample, DDS_DynamicData2, in a handle whose _impl pointer is the state these
// functions work with. The life cycle functions create and release that engine sample, either
// inside storage the caller provides or together with a heap block for the handle. Most other
// operations unwrap their handles through implOf and forward the arguments unchanged, returning
// the engine's result as it is. A handle must therefore be initialized before implOf reads it, and
// the way it was created decides how it ends: DDS_DynamicData_finalize for caller storage,
// DDS_DynamicData_delete for the heap.
const char *const METHOD_NEW = "DDS_DynamicData_new";

// A null handle becomes a null engine sample, so the forwarding functions need no check of their
// own and leave the response to the engine. The const of the handle does not reach the engine
// sample: the result can be modified even when self is const.
DDS_DynamicData2 *implOf(const DDS_DynamicData *self) { return self != nullptr ? self->_impl : nullptr; }

// Returns true when the pointer is null, after logging it under the given name. It takes a void
// pointer because DDS_DynamicData_new also uses it for the property.
bool badHandle(const void *handle, const char *method, const char *name) {
    if (handle != nullptr) return false;
    DDDLog_exception(method, DDS_LOG_BAD_PARAMETER_s, name);
    return true;
}

// The handle's property counts: at most 0x40000000 octets initially, a
// maximum of 1 to 0x40000000 octets or unlimited, not below the initial
// size, an increment of at most 0x10000000 (0 when initial and maximum
// are equal, as the engine wants it).
bool invalidProperty(const char *operation, const char *field) {
    // The result is false in every case, so that a caller can log the offending field and refuse
    // the property in one return statement.
    DDDLog_warn(operation, DDS_LOG_DYNAMICDATA_INVALID_PROPERTY_s, field);
    return false;
}

}  // namespace

extern "C" {

DDS_Boolean DDS_DynamicData_initialize(DDS_DynamicData *self, const DDS_TypeCode *type,
                                       const DDS_DynamicDataProperty_t *property) {
    if (badHandle(self, "DDS_DynamicData_initialize", "self")) return DDS_BOOLEAN_FALSE;
    // The former value of _impl is overwritten without being read, so raw storage is acceptable. A
    // handle that already holds an engine sample must be finalized first, or that sample is lost.
    // On failure _impl is left null.
    self->_impl = DDS_DynamicData2_new(type, property);
    if (self->_impl == nullptr) {
        DDDLog_exception("DDS_DynamicData_initialize", DDS_LOG_INITIALIZE_FAILURE_s, "DDS_DynamicData2");
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean DDS_DynamicData_initialize_ex(DDS_DynamicData *self, const DDS_TypeCode *type,
                                          const DDS_DynamicDataProperty_t *property) {
    if (badHandle(self, "DDS_DynamicData_initialize_ex", "self")) return DDS_BOOLEAN_FALSE;
    // Unlike DDS_DynamicData_initialize this goes through DDS_DynamicData2_newI and gives null for
    // its three middle arguments. The rule about a handle already in use is the same: _impl is
    // replaced without being released.
    self->_impl = DDS_DynamicData2_newI(type, nullptr, nullptr, nullptr, property);
    if (self->_impl == nullptr) {
        DDDLog_exception("DDS_DynamicData_initialize_ex", DDS_LOG_INITIALIZE_FAILURE_s, "DDS_DynamicData2");
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean DDS_DynamicData_initialize_emptyI(DDS_DynamicData *self) {
    // The null type is deliberate, and the default property spares the caller from supplying one.
    // The sequence traits use this function to prepare each element, so it has to work on storage
    // that has not been initialized.
    return DDS_DynamicData_initialize(self, nullptr, &DDS_DYNAMIC_DATA_PROPERTY_DEFAULT);
}

// The handle is cleared: finalizing it again, or deleting it, does nothing.
DDS_Boolean DDS_DynamicData_finalize(DDS_DynamicData *self) {
    // Null counts as success, and the function has no failing path. The handle's own storage is
    // left alone because it belongs to the caller.
    if (self == nullptr) return DDS_BOOLEAN_TRUE;
    DDS_DynamicData2_delete(self->_impl);
    self->_impl = nullptr;
    return DDS_BOOLEAN_TRUE;
}

DDS_DynamicData *DDS_DynamicData_new(const DDS_TypeCode *type, const DDS_DynamicDataProperty_t *property) {
    // Only the property is checked here; a null type is passed on to the engine, as
    // DDS_DynamicData_initialize_emptyI also does.
    if (badHandle(property, METHOD_NEW, "properties")) return nullptr;
    DDS_DynamicData *self = nullptr;
    if (!ZUVOsapiHeap_reallocateMemoryInternal(reinterpret_cast<void **>(&self), sizeof(DDS_DynamicData), -1, 0, 0,
                                               METHOD_NEW, ZUV_OSAPI_HEAP_KIND_STRUCTURE, "DDS_DynamicData")) {
        return nullptr;
    }
    self->_impl = DDS_DynamicData2_new(type, property);
    if (self->_impl == nullptr) {
        // The handle block is already allocated at this point and has to be given back, or it
        // would leak. No message is added here, though newSampleOf logs the null it receives.
        ZUVOsapiHeap_freeStructure(self);
        return nullptr;
    }
    return self;
}

void DDS_DynamicData_delete(DDS_DynamicData *self) {
    if (self == nullptr) return;
    // The engine sample goes first, since its address is stored in the block freed next. This
    // suits only handles from DDS_DynamicData_new: for one in caller storage or inside a sequence
    // the second call would free memory that was not allocated on its own.
    DDS_DynamicData2_delete(self->_impl);
    ZUVOsapiHeap_freeStructure(self);
}

DDS_Boolean DDS_DynamicData_is_valid(const DDS_DynamicData *self) { return DDS_DynamicData2_is_valid(implOf(self)); }

DDS_Boolean DDS_DynamicData_verify_propertiesI(const DDS_DynamicDataProperty_t *p, const char *operation) {
    // The checks run in a fixed order and stop at the first that fails, so one warning is logged
    // per call and a later field may be out of range as well.
    if (p == nullptr) return invalidProperty(operation, "property");
    // The cast to unsigned covers negative sizes with the same comparison: -1 becomes 0xFFFFFFFF,
    // which is above 0x40000000 and is refused.
    if (DDS_UnsignedLong(p->buffer_initial_size) > 0x40000000u) return invalidProperty(operation, "initial_count");
    // DDS_LENGTH_UNLIMITED is negative and must be let through before the range test, which would
    // refuse it as below 1. A maximum of 0 is refused.
    if (p->buffer_max_size != DDS_LENGTH_UNLIMITED && (p->buffer_max_size < 1 || p->buffer_max_size > 0x40000000)) {
        return invalidProperty(operation, "max_count");
    }
    // The unlimited case is left out again because its negative value would make every accepted
    // initial size look too large. With a finite maximum, 2048 initially against 1024 at most is
    // reported as inconsistent, naming both fields.
    if (p->buffer_max_size != DDS_LENGTH_UNLIMITED && p->buffer_initial_size > p->buffer_max_size) {
        DDDLog_warn(operation, DDS_LOG_DYNAMICDATA_INCONSISTENT_PROPERTIES_ss, "max_count", "initial_count");
        return DDS_BOOLEAN_FALSE;
    }
    DDS_Long increment = p->buffer_max_size_increment;
    // A buffer that starts at its maximum cannot grow, hence 1024 and 1024 demand an increment of
    // 0 and refuse 512. With 1024 and 65536 an increment of 512 is accepted, and so is 0. An
    // unlimited maximum falls in the second case, as the initial size is known not to be negative.
    bool valid =
        p->buffer_initial_size == p->buffer_max_size ? increment == 0 : increment >= 0 && increment <= 0x10000000;
    return valid ? DDS_BOOLEAN_TRUE : invalidProperty(operation, "incremental_count");
}

DDS_ReturnCode_t DDS_DynamicData_copy(DDS_DynamicData *self, const DDS_DynamicData *src) {
    // Both handles are unwrapped, so the engine copies between two engine samples and self keeps
    // its own _impl pointer.
    return DDS_DynamicData2_copy(implOf(self), implOf(src));
}

DDS_ReturnCode_t DDS_DynamicData_clear_all_members(DDS_DynamicData *self) {
    return DDS_DynamicData2_clear_all_members(implOf(self));
}

DDS_ReturnCode_t DDS_DynamicData_clear_nonkey_members(DDS_DynamicData *self) {
    return DDS_DynamicData2_clear_nonkey_members(implOf(self));
}

DDS_ReturnCode_t DDS_DynamicData_compact(DDS_DynamicData *self) { return DDS_DynamicData2_compact(implOf(self)); }

const DDS_TypeCode *DDS_DynamicData_get_type(const DDS_DynamicData *self) {
    return DDS_DynamicData2_get_type(implOf(self));
}

DDS_TCKind DDS_DynamicData_get_type_kind(const DDS_DynamicData *self) {
    return DDS_DynamicData2_get_type_kind(implOf(self));
}

DDS_ReturnCode_t DDS_DynamicData_bind_type(DDS_DynamicData *self, const DDS_TypeCode *type) {
    return DDS_DynamicData2_bind_type(implOf(self), type);
}

DDS_ReturnCode_t DDS_DynamicData_unbind_type(DDS_DynamicData *self) {
    return DDS_DynamicData2_unbind_type(implOf(self));
}

void DDS_DynamicData_get_info(const DDS_DynamicData *self, DDS_DynamicDataInfo *info_out) {
    // There is no return value, so a caller cannot learn from this call whether info_out was
    // filled.
    DDS_DynamicData2_get_info(implOf(self), info_out);
}

DDS_UnsignedLong DDS_DynamicData_get_member_count(const DDS_DynamicData *self) {
    return DDS_DynamicData2_get_member_count(implOf(self));
}

DDS_ReturnCode_t DDS_DynamicData_one_based_indexing(DDS_DynamicData *self, DDS_Boolean enable) {
    return DDS_DynamicData2_one_based_indexing(implOf(self), enable);
}

DDS_ReturnCode_t DDS_DynamicData_get_string_encoding_kind(const DDS_DynamicData *self, DDS_Long *kind_out) {
    return DDS_DynamicData2_get_string_encoding_kind(implOf(self), kind_out);
}

// A constant meets the rule that equal samples have equal hash codes, even after their contents
// change. The price is that a hash table using it puts all samples in one bucket.
DDS_Long DDS_DynamicData_get_hashcodeI(const DDS_DynamicData *) { return 0; }

DDS_Boolean DDS_DynamicData_is_zero_copy_supported(const DDS_DynamicData *self) {
    // The check is made only for its log entry; its result is dropped because the answer is false
    // for a valid handle too.
    badHandle(self, "DDS_DynamicData_is_zero_copy_supported", "self");
    return DDS_BOOLEAN_FALSE;
}

DDS_Boolean DDS_DynamicData_is_native_format(const DDS_DynamicData *self) {
    return DDS_DynamicData2_is_native_format(implOf(self));
}

DDS_Boolean DDS_DynamicData_is_bound(const DDS_DynamicData *self) {
    // The order of the two tests matters: badHandle has to rule out a null self before _impl is
    // read. A null handle is logged, whereas a handle without an engine sample is quietly reported
    // as not bound.
    if (badHandle(self, "DDS_DynamicData_is_bound", "self") || self->_impl == nullptr) return DDS_BOOLEAN_FALSE;
    // The bound state is read from the engine sample's flags, with both flags passed in one mask,
    // so the handle keeps no copy that could go stale.
    return ddd::hasFlag(self->_impl, DDS_DYNAMIC_DATA2_BOUND | DDS_DYNAMIC_DATA2_HAS_BOUND_MEMBER) ? DDS_BOOLEAN_TRUE
                                                                                                   : DDS_BOOLEAN_FALSE;
}

void DDS_DynamicData_make_permanent(DDS_DynamicData *self) { DDS_DynamicData2_makePermanent(implOf(self)); }

DDS_ReturnCode_t DDS_DynamicData_set_buffer(DDS_DynamicData *self, DDS_Octet *storage, DDS_Long size) {
    // The storage pointer is handed on as it is; the handle neither copies the octets nor keeps a
    // note of the size.
    return DDS_DynamicData2_set_buffer(implOf(self), storage, size);
}

DDS_ReturnCode_t DDS_DynamicData_set_cdr_buffer(DDS_DynamicData *self, char *buffer, DDS_UnsignedLong length) {
    // The form of the data matters to other operations: DDS_DynamicData2_equal passes both samples
    // through ddd::refuseCdr and returns false for one that is refused.
    return DDS_DynamicData2_set_cdr_buffer(implOf(self), buffer, length);
}

char *DDS_DynamicData_get_cdr_buffer(const DDS_DynamicData *self, DDS_UnsignedLong *length) {
    return DDS_DynamicData2_get_cdr_buffer(implOf(self), length);
}

DDS_UnsignedLong DDS_DynamicData_get_buffer_size(const DDS_DynamicData *self) {
    return DDS_DynamicData2_get_buffer_size(implOf(self));
}

DDS_Boolean DDS_DynamicData_is_cdr(const DDS_DynamicData *self) { return DDS_DynamicData2_is_cdr(implOf(self)); }

DDS_ReturnCode_t DDS_DynamicData_ensure_buffer_size(DDS_DynamicData *self) {
    return DDS_DynamicData2_ensure_buffer_size(implOf(self));
}

DDS_Boolean DDS_DynamicData_member_exists(const DDS_DynamicData *self, const char *name, DDS_DynamicDataMemberId id) {
    // Here and in the member functions below, name and id are handed on together and unchecked, so
    // how the two combine is settled in the engine and not at this level.
    return DDS_DynamicData2_member_exists(implOf(self), name, id);
}

DDS_Boolean DDS_DynamicData_member_exists_in_type(const DDS_DynamicData *self, const char *name,
                                                  DDS_DynamicDataMemberId id) {
    return DDS_DynamicData2_member_exists_in_type(implOf(self), name, id);
}

DDS_ReturnCode_t DDS_DynamicData_get_member_info(const DDS_DynamicData *self, DDS_DynamicDataMemberInfo *info,
                                                 const char *name, DDS_DynamicDataMemberId id) {
    return DDS_DynamicData2_get_member_info(implOf(self), info, name, id);
}

DDS_ReturnCode_t DDS_DynamicData_get_member_info_by_index(const DDS_DynamicData *self, DDS_DynamicDataMemberInfo *info,
                                                          DDS_UnsignedLong index) {
    // The index is passed on as given; no shift for one-based indexing is made at this level.
    return DDS_DynamicData2_get_member_info_by_index(implOf(self), info, index);
}

DDS_ReturnCode_t DDS_DynamicData_get_member_type(const DDS_DynamicData *self, const DDS_TypeCode **type_out,
                                                 const char *name, DDS_DynamicDataMemberId id) {
    return DDS_DynamicData2_get_member_type(implOf(self), type_out, name, id);
}

DDS_ReturnCode_t DDS_DynamicData_is_member_key(const DDS_DynamicData *self, DDS_Boolean *is_key_out, const char *name,
                                               DDS_DynamicDataMemberId id) {
    return DDS_DynamicData2_is_member_key(implOf(self), is_key_out, name, id);
}

DDS_ReturnCode_t DDS_DynamicData_get_collection_size(const DDS_DynamicData *self, DDS_UnsignedLong *length,
                                                     const char *name, DDS_DynamicDataMemberId id) {
    return DDS_DynamicData2_get_collection_size(implOf(self), length, name, id);
}

DDS_UnsignedLong DDS_DynamicData_get_member_representation_count(const DDS_DynamicData *self, const char *name,
                                                                 DDS_DynamicDataMemberId id) {
    return DDS_DynamicData2_get_member_representation_count(implOf(self), name, id);
}

DDS_ReturnCode_t DDS_DynamicData_get_member_representation_info(const DDS_DynamicData *self,
                                                                DDS_DynamicDataMemberInfo *info, const char *name,
                                                                DDS_DynamicDataMemberId id, DDS_UnsignedLong index) {
    return DDS_DynamicData2_get_member_representation_info(implOf(self), info, name, id, index);
}

DDS_ReturnCode_t DDS_DynamicData_bind_complex_member(DDS_DynamicData *self, DDS_DynamicData *value_out,
                                                     const char *name, DDS_DynamicDataMemberId id) {
    // The engine receives value_out's _impl by value and so cannot give the handle a new one. The
    // value_out handle must therefore have been initialized beforehand, for instance by
    // DDS_DynamicData_initialize_emptyI.
    return DDS_DynamicData2_bind_complex_member(implOf(self), implOf(value_out), name, id);
}

DDS_ReturnCode_t DDS_DynamicData_unbind_complex_member(DDS_DynamicData *self, DDS_DynamicData *value) {
    // The handle passed as value should be the one that was given to
    // DDS_DynamicData_bind_complex_member, together with the same self.
    return DDS_DynamicData2_unbind_complex_member(implOf(self), implOf(value));
}

DDS_ReturnCode_t DDS_DynamicData_get_complex_member(const DDS_DynamicData *self, DDS_DynamicData *value_out,
                                                    const char *name, DDS_DynamicDataMemberId id) {
    // As with binding, value_out must already hold an engine sample, because only that sample and
    // not the handle is reachable from the engine.
    return DDS_DynamicData2_get_complex_member(implOf(self), implOf(value_out), name, id);
}

DDS_ReturnCode_t DDS_DynamicData_set_complex_member(DDS_DynamicData *self, const char *name, DDS_DynamicDataMemberId id,
                                                    const DDS_DynamicData *value) {
    // The name and id come before the value here, whereas the getters put their output first; the
    // order of the arguments changes between the two directions.
    return DDS_DynamicData2_set_complex_member(implOf(self), name, id, implOf(value));
}

DDS_ReturnCode_t DDS_DynamicData_clear_member(DDS_DynamicData *self, const char *name, DDS_DynamicDataMemberId id) {
    return DDS_DynamicData2_clear_member(implOf(self), name, id);
}

DDS_ReturnCode_t DDS_DynamicData_clear_optional_member(DDS_DynamicData *self, const char *name,
                                                       DDS_DynamicDataMemberId id) {
    return DDS_DynamicData2_clear_optional_member(implOf(self), name, id);
}

// Defines six functions for one kind of value: get and set for a single value, an array and a
// sequence. SUFFIX is pasted to the end of both the handle's and the engine's function name, so
// NAME long with SUFFIX _java makes DDS_DynamicData_get_long_array_java forward to
// DDS_DynamicData2_get_long_array_java. An array's length is a pointer in the getter and a plain
// value in the setter.
#define DDD_FACADE_ACCESSORS(NAME, T, SEQ, SUFFIX)                                                                     \
    DDS_ReturnCode_t DDS_DynamicData_get_##NAME##SUFFIX(const DDS_DynamicData *self, T *value_out, const char *name,   \
                                                        DDS_DynamicDataMemberId id) {                                  \
        return DDS_DynamicData2_get_##NAME##SUFFIX(implOf(self), value_out, name, id);                                 \
    }                                                                                                                  \
    DDS_ReturnCode_t DDS_DynamicData_set_##NAME##SUFFIX(DDS_DynamicData *self, const char *name,                       \
                                                        DDS_DynamicDataMemberId id, T value) {                         \
        return DDS_DynamicData2_set_##NAME##SUFFIX(implOf(self), name, id, value);                                     \
    }                                                                                                                  \
    DDS_ReturnCode_t DDS_DynamicData_get_##NAME##_array##SUFFIX(const DDS_DynamicData *self, T *array,                 \
                                                                DDS_UnsignedLong *length, const char *name,            \
                                                                DDS_DynamicDataMemberId id) {                          \
        return DDS_DynamicData2_get_##NAME##_array##SUFFIX(implOf(self), array, length, name, id);                     \
    }                                                                                                                  \
    DDS_ReturnCode_t DDS_DynamicData_set_##NAME##_array##SUFFIX(DDS_DynamicData *self, const char *name,               \
                                                                DDS_DynamicDataMemberId id, DDS_UnsignedLong length,   \
                                                                const T *array) {                                      \
        return DDS_DynamicData2_set_##NAME##_array##SUFFIX(implOf(self), name, id, length, array);                     \
    }                                                                                                                  \
    DDS_ReturnCode_t DDS_DynamicData_get_##NAME##_seq##SUFFIX(const DDS_DynamicData *self, SEQ *seq, const char *name, \
                                                              DDS_DynamicDataMemberId id) {                            \
        return DDS_DynamicData2_get_##NAME##_seq##SUFFIX(implOf(self), seq, name, id);                                 \
    }                                                                                                                  \
    DDS_ReturnCode_t DDS_DynamicData_set_##NAME##_seq##SUFFIX(DDS_DynamicData *self, const char *name,                 \
                                                              DDS_DynamicDataMemberId id, const SEQ *seq) {            \
        return DDS_DynamicData2_set_##NAME##_seq##SUFFIX(implOf(self), name, id, seq);                                 \
    }

// The empty last argument leaves the names without a suffix. KIND is accepted only because the
// list macros supply four arguments; the forwarding code has no use for it.
#define DDD_FACADE_PLAIN(NAME, T, SEQ, KIND) DDD_FACADE_ACCESSORS(NAME, T, SEQ, )
#define DDD_FACADE_JAVA(NAME, T, SEQ, KIND)  DDD_FACADE_ACCESSORS(NAME, T, SEQ, _java)
// Each entry of these lists expands to a full set of definitions, so a kind added to a list
// appears here without further edits, provided the engine offers all six functions under the
// matching names.
DDS_DYNAMIC_DATA2_VALUE_KINDS(DDD_FACADE_PLAIN)
DDS_DYNAMIC_DATA2_JAVA_KINDS(DDD_FACADE_JAVA)

DDS_ReturnCode_t DDS_DynamicData_get_wchar_array_java(const DDS_DynamicData *self, DDS_Wchar *array,
                                                      DDS_UnsignedLong *length, const char *name,
                                                      DDS_DynamicDataMemberId id) {
    // Written by hand because only the array getter is defined for wchar with this suffix. Listing
    // wchar among the Java kinds as well would define this function a second time.
    return DDS_DynamicData2_get_wchar_array_java(implOf(self), array, length, name, id);
}

DDS_ReturnCode_t DDS_DynamicData_get_string(const DDS_DynamicData *self, char **value, DDS_UnsignedLong *size,
                                            const char *name, DDS_DynamicDataMemberId id) {
    // One engine function serves the four string getters. The kind selects narrow or wide text,
    // the boolean tells a get from a loan, and the last argument names the public method. The cast
    // to void ** hides the character type from the compiler, so the kind must agree with the
    // pointer's real type.
    return DDS_DynamicData2_get_or_loan_string_or_wstringI(implOf(self), reinterpret_cast<void **>(value), size, name,
                                                           id, DDS_TK_STRING, DDS_BOOLEAN_FALSE,
                                                           "DDS_DynamicData_get_string");
}

DDS_ReturnCode_t DDS_DynamicData_get_wstring(const DDS_DynamicData *self, DDS_Wchar **value, DDS_UnsignedLong *size,
                                             const char *name, DDS_DynamicDataMemberId id) {
    // DDS_TK_WSTRING has to accompany the DDS_Wchar pointer; with DDS_TK_STRING the call would
    // still compile but treat the wide text as narrow.
    return DDS_DynamicData2_get_or_loan_string_or_wstringI(implOf(self), reinterpret_cast<void **>(value), size, name,
                                                           id, DDS_TK_WSTRING, DDS_BOOLEAN_FALSE,
                                                           "DDS_DynamicData_get_wstring");
}

DDS_ReturnCode_t DDS_DynamicData_loan_stringI(const DDS_DynamicData *self, char **value, DDS_UnsignedLong *size,
                                              const char *name, DDS_DynamicDataMemberId id) {
    // The true flag is what sets this apart from DDS_DynamicData_get_string; the kind and the
    // other arguments are the same.
    return DDS_DynamicData2_get_or_loan_string_or_wstringI(implOf(self), reinterpret_cast<void **>(value), size, name,
                                                           id, DDS_TK_STRING, DDS_BOOLEAN_TRUE,
                                                           "DDS_DynamicData_loan_stringI");
}

DDS_ReturnCode_t DDS_DynamicData_loan_wstringI(const DDS_DynamicData *self, DDS_Wchar **value, DDS_UnsignedLong *size,
                                               const char *name, DDS_DynamicDataMemberId id) {
    return DDS_DynamicData2_get_or_loan_string_or_wstringI(implOf(self), reinterpret_cast<void **>(value), size, name,
                                                           id, DDS_TK_WSTRING, DDS_BOOLEAN_TRUE,
                                                           "DDS_DynamicData_loan_wstringI");
}

DDS_ReturnCode_t DDS_DynamicData_set_string(DDS_DynamicData *self, const char *name, DDS_DynamicDataMemberId id,
                                            const char *value) {
    // The setters have one engine function for each text type, so unlike the getters they need no
    // cast and the compiler checks the character type.
    return DDS_DynamicData2_set_string(implOf(self), name, id, value);
}

DDS_ReturnCode_t DDS_DynamicData_set_wstring(DDS_DynamicData *self, const char *name, DDS_DynamicDataMemberId id,
                                             const DDS_Wchar *value) {
    return DDS_DynamicData2_set_wstring(implOf(self), name, id, value);
}

DDS_ReturnCode_t DDS_DynamicData_get_serialized_member(const DDS_DynamicData *self) {
    return DDS_DynamicData2_get_serialized_member(implOf(self));
}

DDS_ReturnCode_t DDS_DynamicData_loan_serialized_bufferI(const DDS_DynamicData *self) {
    return DDS_DynamicData2_loan_serialized_bufferI(implOf(self));
}

DDS_ReturnCode_t DDS_DynamicData_set_discriminator(DDS_DynamicData *self, DDS_Long value) {
    // The discriminator is exchanged as a DDS_Long and is addressed without name or id, unlike the
    // ordinary members.
    return DDS_DynamicData2_set_discriminator(implOf(self), value);
}

DDS_ReturnCode_t DDS_DynamicData_get_discriminator(const DDS_DynamicData *self, DDS_Long *value_out) {
    return DDS_DynamicData2_get_discriminator(implOf(self), value_out);
}

DDS_ReturnCode_t DDS_DynamicData_get_discriminator_info(const DDS_DynamicData *self, DDS_DynamicDataMemberInfo *info) {
    return DDS_DynamicData2_get_discriminator_info(implOf(self), info);
}

const DDS_TypeCode *DDS_DynamicData_get_typecode_for_test(const DDS_DynamicData *self, DDS_Boolean without_offsets) {
    return DDS_DynamicData2_get_typecode_for_test(implOf(self), without_offsets);
}

const struct ZUVXCdrInterpreterPrograms *DDS_DynamicData_get_programs_for_test(const DDS_DynamicData *self) {
    return DDS_DynamicData2_get_programs_for_test(implOf(self));
}

}  // extern "C"
