// The typed readers and writers of the four built-in types, their sample
// sequences, and the operations that spare the application a sample
// record: keys as strings (_w_key) and payloads as octets or strings.
//
// Those operations build the record on the stack around the caller's
// key, value and octets; nothing is copied (except the octets of a
// sequence that holds no contiguous buffer) and nothing is freed.
#include <cstring>

#include "builtintypes/builtin_common.h"
#include "dds_c/dds_c_builtin_types.h"
#include "dds_c/dds_c_string.h"
#include "infrastructure/sequence_impl.h"
#include "infrastructure/typed_endpoint_pattern.h"
#include "qolvcore/osapi.h"

// Provides the typed layer over the built-in types: sequences of the record types with copy and
// comparison, readers and writers generated by macros, and shortcuts that take bare keys, strings
// or octets. A shortcut wraps its arguments in a temporary record and passes it to the ordinary
// typed operation, whose result it returns. Variants that take an octet sequence go through
// SequencePayload first, and must check its status before using the value. Reading a key back runs
// the other way: keyInto lets the typed call fill a holder, copies the text out and finalizes the
// holder.
#define SUBMODULE DDS_SUBMODULE_MASK_TYPED_DATA

namespace {

// Two null strings are equal, and null never equals a string, not even an empty one. The pointer
// test also spares strcmp when both sides share a buffer.
bool sameText(const char *a, const char *b) {
    return a == b || (a != nullptr && b != nullptr && std::strcmp(a, b) == 0);
}

// With equal lengths of zero or less the buffers are not looked at, so {0, null} equals {0, some
// buffer}. For a positive length, say 3, one null side makes the values differ, while the same
// pointer on both sides counts as equal without reading a byte.
bool sameOctets(DDS_Long length, const DDS_Octet *a, DDS_Long otherLength, const DDS_Octet *b) {
    if (length != otherLength) return false;
    return length <= 0 || a == b || (a != nullptr && b != nullptr && std::memcmp(a, b, size_t(length)) == 0);
}

DDS_Boolean octetsEqual(const DDS_Octets *a, const DDS_Octets *b) {
    return sameOctets(a->length, a->value, b->length, b->value) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}
DDS_Boolean keyedOctetsEqual(const DDS_KeyedOctets *a, const DDS_KeyedOctets *b) {
    return sameText(a->key, b->key) && sameOctets(a->length, a->value, b->length, b->value) ? DDS_BOOLEAN_TRUE
                                                                                            : DDS_BOOLEAN_FALSE;
}
// Both fields follow sameText, so a record with a null value differs from one whose value is an
// empty string.
DDS_Boolean keyedStringEqual(const DDS_KeyedString *a, const DDS_KeyedString *b) {
    return sameText(a->key, b->key) && sameText(a->value, b->value) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

// A sequence owns its elements' buffers: a copy into an element makes
// them fit (the sample copies only fill buffers that already hold the
// source), and an absent member is copied as absent.
bool copyText(char **dst, const char *src) {
    if (src == nullptr) {
        // The old buffer is released, and the pointer has to be cleared with it, or the next copy
        // or finalize of this element would work on freed memory.
        DDS_String_free(*dst);
        *dst = nullptr;
        return true;
    }
    // The count includes the terminator: "abc" needs 4 bytes, and an empty string still needs 1,
    // which keeps it distinct from an absent one.
    const size_t need = std::strlen(src) + 1;
    if (!qolv::builtin::ensureString(dst, need, need)) return false;
    std::memmove(*dst, src, need);
    return true;
}
// Copies octets only when there are some. A length of 0 just sets the target's length and leaves
// its buffer in place, while a positive length with a null source fails before the target is
// touched. The length is written last, so after a failure the target still reports its old one.
bool copyValueGrowing(DDS_Long *dstLength, DDS_Octet **dst, DDS_Long length, const DDS_Octet *src) {
    if (length > 0) {
        if (src == nullptr || !qolv::builtin::ensureOctets(dst, size_t(length), size_t(length))) return false;
        std::memmove(*dst, src, size_t(length));
    }
    *dstLength = length;
    return true;
}
DDS_Boolean octetsCopy(DDS_Octets *dst, const DDS_Octets *src) {
    return copyValueGrowing(&dst->length, &dst->value, src->length, src->value) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}
// The key goes first, and a failure there leaves the octets alone. If the octets fail afterwards,
// the target keeps the new key beside its old length, so a false result does not mean an unchanged
// element.
DDS_Boolean keyedOctetsCopy(DDS_KeyedOctets *dst, const DDS_KeyedOctets *src) {
    return copyText(&dst->key, src->key) && copyValueGrowing(&dst->length, &dst->value, src->length, src->value)
               ? DDS_BOOLEAN_TRUE
               : DDS_BOOLEAN_FALSE;
}
// Copies the key, then the value, each by copyText, so either may be null in the source and comes
// out null in the target. As with keyed octets, a failed value leaves the new key in place.
DDS_Boolean keyedStringCopy(DDS_KeyedString *dst, const DDS_KeyedString *src) {
    return copyText(&dst->key, src->key) && copyText(&dst->value, src->value) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

// Tells the sequence template how to set up, release, copy and compare an element. The copy passed
// here is the growing one, since an element's buffer may be smaller than the source.
struct OctetsTraits
    : qolv::seq::StructExTraits<DDS_Octets, DDS_Octets_initialize_ex, DDS_Octets_finalize_ex, octetsCopy, octetsEqual> {
    static constexpr const char *typeName = "DDS_Octets";
};
struct KeyedOctetsTraits : qolv::seq::StructExTraits<DDS_KeyedOctets, DDS_KeyedOctets_initialize_ex,
                                                     DDS_KeyedOctets_finalize_ex, keyedOctetsCopy, keyedOctetsEqual> {
    static constexpr const char *typeName = "DDS_KeyedOctets";
};
struct KeyedStringTraits : qolv::seq::StructExTraits<DDS_KeyedString, DDS_KeyedString_initialize_ex,
                                                     DDS_KeyedString_finalize_ex, keyedStringCopy, keyedStringEqual> {
    static constexpr const char *typeName = "DDS_KeyedString";
};

// These access objects are what the reader macros below receive next to the sequence type, so each
// must name the sequence and element type its reader uses.
QOLV_TYPED_SEQUENCE_ACCESS(kOctetsSeq, DDS_OctetsSeq, DDS_Octets);
QOLV_TYPED_SEQUENCE_ACCESS(kKeyedOctetsSeq, DDS_KeyedOctetsSeq, DDS_KeyedOctets);
QOLV_TYPED_SEQUENCE_ACCESS(kKeyedStringSeq, DDS_KeyedStringSeq, DDS_KeyedString);
// An element is a char pointer here, not a record, which matches the base form of the reader macro
// used for strings.
QOLV_TYPED_SEQUENCE_ACCESS(kStringSeq, DDS_StringSeq, char *);

// The record fields are not const, although callers pass const data. The cast only makes the types
// fit: the records built from it are const locals handed to typed calls, and nothing in these
// wrappers writes through the pointer.
char *mutableText(const char *text) { return const_cast<char *>(text); }
DDS_Octet *mutableOctets(const DDS_Octet *octets) { return const_cast<DDS_Octet *>(octets); }

// The records the key operations hand over: the key alone (a keyed
// string written without a value carries "", one read carries none).
DDS_KeyedOctets keyedOctetsKey(const char *key) { return {mutableText(key), 0, nullptr}; }
// The empty literal is constant storage, so this record must be passed on as read-only and never
// finalized.
DDS_KeyedString keyedStringWriteKey(const char *key) { return {mutableText(key), mutableText("")}; }
DDS_KeyedString keyedStringReadKey(const char *key) { return {mutableText(key), nullptr}; }

// An octets payload from a sequence: its contiguous buffer, or its octets
// gathered into a temporary array that lives as long as this record.
class SequencePayload {
public:
    // Leaves ok_ false on two paths, a null sequence and a failed allocation, and status tells
    // them apart. Otherwise value_ either borrows the sequence's buffer or points to the gathered
    // array, so the sequence must stay alive and unchanged while this object is used.
    explicit SequencePayload(const DDS_OctetSeq *octets) {
        if (octets == nullptr) return;
        length_ = DDS_OctetSeq_get_length(octets);
        value_ = DDS_OctetSeq_get_contiguous_bufferI(octets);
        // An empty sequence may have no buffer and still counts as a valid payload: length 0 with
        // a null value. Only a positive length without a buffer goes on to the allocation.
        if (value_ != nullptr || length_ <= 0) {
            ok_ = true;
            return;
        }
        if (!ZUVOsapiHeap_allocateArray(&gathered_, length_, DDS_Octet)) {
            DDSLog_exception(SUBMODULE, "write_octets_seq", DDS_LOG_OUT_OF_RESOURCES_s, "initializing sample");
            return;
        }
        // Access by index works where there is no single buffer: with a length of 3, octets 0, 1
        // and 2 land side by side in the array.
        for (DDS_Long i = 0; i < length_; ++i) gathered_[i] = DDS_OctetSeq_get(octets, i);
        value_ = gathered_;
        ok_ = true;
    }
    // Frees just the array made here. A borrowed contiguous buffer is in value_ but not in
    // gathered_, and stays with the sequence.
    ~SequencePayload() {
        if (gathered_ != nullptr) ZUVOsapiHeap_freeArray(gathered_);
    }
    // A copy would hold the same gathered_ pointer, and both destructors would free it.
    SequencePayload(const SequencePayload &) = delete;
    SequencePayload &operator=(const SequencePayload &) = delete;

    // DDS_RETCODE_OK, or why nothing can be written.
    DDS_ReturnCode_t status(const DDS_OctetSeq *octets) const {
        // The caller passes the same pointer it gave the constructor, because the object does not
        // remember whether it was null. For a sequence that is not null, a false ok_ can only mean
        // that the allocation failed.
        if (octets == nullptr) return DDS_RETCODE_BAD_PARAMETER;
        return ok_ ? DDS_RETCODE_OK : DDS_RETCODE_OUT_OF_RESOURCES;
    }
    DDS_Long length() const { return length_; }
    // The pointer must not be freed by the caller or, when gathered, kept past this object's life.
    // It is null for an empty sequence without a buffer and also after a failure, which is why
    // status has to be asked first.
    DDS_Octet *value() const { return value_; }

private:
    DDS_Long length_ = 0;
    DDS_Octet *value_ = nullptr;
    DDS_Octet *gathered_ = nullptr;
    bool ok_ = false;
};

// The writers call this for a null sequence only; a failed allocation has already been logged in
// the constructor.
void logNullSequence(const char *method) { DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, "octets"); }

}  // namespace

// Generates the sequence functions for the three record types from the traits above, each with an
// equality function that rests on the comparison named in its traits.
DDS_SEQUENCE_DEFINE(DDS_OctetsSeq, OctetsTraits)
DDS_SEQUENCE_DEFINE_EQUALS(DDS_OctetsSeq)
DDS_SEQUENCE_DEFINE(DDS_KeyedOctetsSeq, KeyedOctetsTraits)
DDS_SEQUENCE_DEFINE_EQUALS(DDS_KeyedOctetsSeq)
DDS_SEQUENCE_DEFINE(DDS_KeyedStringSeq, KeyedStringTraits)
DDS_SEQUENCE_DEFINE_EQUALS(DDS_KeyedStringSeq)

// ---- The typed readers and writers ---------------------------------------------------------

QOLV_TYPED_DATAREADER_DEFINE(DDS_OctetsDataReader, DDS_Octets, DDS_OctetsSeq, kOctetsSeq, DDS_OctetsTYPENAME)
QOLV_TYPED_DATAWRITER_DEFINE(DDS_OctetsDataWriter, DDS_Octets, DDS_OctetsPluginSupport, DDS_OctetsTYPENAME)
QOLV_TYPED_DATAREADER_DEFINE(DDS_KeyedOctetsDataReader, DDS_KeyedOctets, DDS_KeyedOctetsSeq, kKeyedOctetsSeq,
                             DDS_KeyedOctetsTYPENAME)
QOLV_TYPED_DATAWRITER_DEFINE(DDS_KeyedOctetsDataWriter, DDS_KeyedOctets, DDS_KeyedOctetsPluginSupport,
                             DDS_KeyedOctetsTYPENAME)
QOLV_TYPED_DATAREADER_DEFINE(DDS_KeyedStringDataReader, DDS_KeyedString, DDS_KeyedStringSeq, kKeyedStringSeq,
                             DDS_KeyedStringTYPENAME)
QOLV_TYPED_DATAWRITER_DEFINE(DDS_KeyedStringDataWriter, DDS_KeyedString, DDS_KeyedStringPluginSupport,
                             DDS_KeyedStringTYPENAME)

// The string reader and writer: a sample is the string itself, handed to
// the untyped road as the address of a pointer to it.
QOLV_TYPED_DATAREADER_DEFINE_BASE(DDS_StringDataReader, char, char *, DDS_StringSeq, kStringSeq, DDS_StringTYPENAME,
                                  ::qolv::typed::kStringReader)
QOLV_TYPED_DATAWRITER_DEFINE_ROAD(DDS_StringDataWriter, char, QOLV_TYPED_STRING_LOCAL, QOLV_TYPED_AS_STRING,
                                  DDS_StringTYPENAME)

extern "C" {

// The writer is only checked for null; the allocation is given alloc_params and nothing else. A
// null result means either a bad argument, which is logged here, or a null passed on from the type
// support. When both arguments are null, the message names the writer.
char *DDS_StringDataWriter_create_data_w_params(DDS_StringDataWriter *self,
                                                const DDS_TypeAllocationParams_t *alloc_params) {
    const char *const method = "DDS_StringDataWriter_create_data_w_params";
    if (self == nullptr || alloc_params == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s,
                         self == nullptr ? "null writer" : "null alloc_params");
        return nullptr;
    }
    return DDS_StringTypeSupport_create_data_w_params(alloc_params);
}

// Does no check of its own: a null writer is caught and logged by the call below, under that
// function's name.
char *DDS_StringDataWriter_create_data(DDS_StringDataWriter *self) {
    return DDS_StringDataWriter_create_data_w_params(self, &DDS_TYPE_ALLOCATION_PARAMS_DEFAULT);
}

// The boolean speaks only for the two checked pointers. The sample itself is passed on unchecked,
// and true is returned whatever the type support does with it, as that call gives nothing back
// here.
DDS_Boolean DDS_StringDataWriter_delete_data_w_params(DDS_StringDataWriter *self, char *sample,
                                                      const DDS_TypeDeallocationParams_t *dealloc_params) {
    const char *const method = "DDS_StringDataWriter_delete_data_w_params";
    if (self == nullptr || dealloc_params == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s,
                         self == nullptr ? "null writer" : "null dealloc_params");
        return DDS_BOOLEAN_FALSE;
    }
    DDS_StringTypeSupport_delete_data_w_params(sample, dealloc_params);
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean DDS_StringDataWriter_delete_data(DDS_StringDataWriter *self, char *sample) {
    return DDS_StringDataWriter_delete_data_w_params(self, sample, &DDS_TYPE_DEALLOCATION_PARAMS_DEFAULT);
}

// Neither argument is read. The result comes straight from the shared helper, which is given this
// function's name; discard_loan works the same way.
DDS_ReturnCode_t DDS_StringDataWriter_get_loan(DDS_StringDataWriter *, char **) {
    return qolv::typed::unsupportedLoan("DDS_StringDataWriter_get_loan", nullptr, false);
}

DDS_ReturnCode_t DDS_StringDataWriter_discard_loan(DDS_StringDataWriter *, char *) {
    return qolv::typed::unsupportedLoan("DDS_StringDataWriter_discard_loan", nullptr, false);
}

// ---- Octets payloads -----------------------------------------------------------------------------

DDS_ReturnCode_t DDS_OctetsDataWriter_write_octets(DDS_OctetsDataWriter *self, const DDS_Octet *octets, DDS_Long length,
                                                   const DDS_InstanceHandle_t *handle) {
    // The initializer is positional, length before value, while the parameters come in the
    // opposite order. Length and pointer are not checked against each other here; the caller must
    // supply at least length readable octets.
    const DDS_Octets sample = {length, mutableOctets(octets)};
    return DDS_OctetsDataWriter_write(self, &sample, handle);
}

DDS_ReturnCode_t DDS_OctetsDataWriter_write_octets_w_timestamp(DDS_OctetsDataWriter *self, const DDS_Octet *octets,
                                                               DDS_Long length, const DDS_InstanceHandle_t *handle,
                                                               const DDS_Time_t *source_timestamp) {
    const DDS_Octets sample = {length, mutableOctets(octets)};
    return DDS_OctetsDataWriter_write_w_timestamp(self, &sample, handle, source_timestamp);
}

DDS_ReturnCode_t DDS_OctetsDataWriter_write_octets_w_params(DDS_OctetsDataWriter *self, const DDS_Octet *octets,
                                                            DDS_Long length, DDS_WriteParams_t *params) {
    // The caller's own non-const params pointer goes through, so whatever the typed write stores
    // in it reaches the caller.
    const DDS_Octets sample = {length, mutableOctets(octets)};
    return DDS_OctetsDataWriter_write_w_params(self, &sample, params);
}

DDS_ReturnCode_t DDS_OctetsDataWriter_write_octets_seq(DDS_OctetsDataWriter *self, const DDS_OctetSeq *octets,
                                                       const DDS_InstanceHandle_t *handle) {
    // The payload has to outlive the write below: its destructor frees a gathered array, and it
    // runs only after the write has returned its code.
    const SequencePayload payload(octets);
    // Nothing is written unless the status is OK. Only the null case is logged here, with this
    // function's name.
    if (const DDS_ReturnCode_t rc = payload.status(octets); rc != DDS_RETCODE_OK) {
        if (octets == nullptr) logNullSequence("DDS_OctetsDataWriter_write_octets_seq");
        return rc;
    }
    return DDS_OctetsDataWriter_write_octets(self, payload.value(), payload.length(), handle);
}

DDS_ReturnCode_t DDS_OctetsDataWriter_write_octets_seq_w_timestamp(DDS_OctetsDataWriter *self,
                                                                   const DDS_OctetSeq *octets,
                                                                   const DDS_InstanceHandle_t *handle,
                                                                   const DDS_Time_t *source_timestamp) {
    // The sequence is checked before the typed write is called, so a null sequence is reported as
    // BAD_PARAMETER even when the writer is null too.
    const SequencePayload payload(octets);
    if (const DDS_ReturnCode_t rc = payload.status(octets); rc != DDS_RETCODE_OK) {
        if (octets == nullptr) logNullSequence("DDS_OctetsDataWriter_write_octets_seq_w_timestamp");
        return rc;
    }
    return DDS_OctetsDataWriter_write_octets_w_timestamp(self, payload.value(), payload.length(), handle,
                                                         source_timestamp);
}

DDS_ReturnCode_t DDS_OctetsDataWriter_write_octets_seq_w_params(DDS_OctetsDataWriter *self, const DDS_OctetSeq *octets,
                                                                DDS_WriteParams_t *params) {
    // On an early return params is left untouched, so the caller finds in it what it had put
    // there.
    const SequencePayload payload(octets);
    if (const DDS_ReturnCode_t rc = payload.status(octets); rc != DDS_RETCODE_OK) {
        if (octets == nullptr) logNullSequence("DDS_OctetsDataWriter_write_octets_seq_w_params");
        return rc;
    }
    return DDS_OctetsDataWriter_write_octets_w_params(self, payload.value(), payload.length(), params);
}

DDS_ReturnCode_t DDS_KeyedOctetsDataWriter_write_octets_w_key(DDS_KeyedOctetsDataWriter *self, const char *key,
                                                              const DDS_Octet *octets, DDS_Long length,
                                                              const DDS_InstanceHandle_t *handle) {
    // The positional fields are key, length and value. The key is not checked here, so a null one
    // reaches the typed write as it is.
    const DDS_KeyedOctets sample = {mutableText(key), length, mutableOctets(octets)};
    return DDS_KeyedOctetsDataWriter_write(self, &sample, handle);
}

DDS_ReturnCode_t DDS_KeyedOctetsDataWriter_write_octets_w_key_w_timestamp(DDS_KeyedOctetsDataWriter *self,
                                                                          const char *key, const DDS_Octet *octets,
                                                                          DDS_Long length,
                                                                          const DDS_InstanceHandle_t *handle,
                                                                          const DDS_Time_t *source_timestamp) {
    // The handle and the timestamp are passed on as given, null included; the typed write decides
    // what they mean.
    const DDS_KeyedOctets sample = {mutableText(key), length, mutableOctets(octets)};
    return DDS_KeyedOctetsDataWriter_write_w_timestamp(self, &sample, handle, source_timestamp);
}

DDS_ReturnCode_t DDS_KeyedOctetsDataWriter_write_octets_w_key_w_params(DDS_KeyedOctetsDataWriter *self, const char *key,
                                                                       const DDS_Octet *octets, DDS_Long length,
                                                                       DDS_WriteParams_t *params) {
    const DDS_KeyedOctets sample = {mutableText(key), length, mutableOctets(octets)};
    return DDS_KeyedOctetsDataWriter_write_w_params(self, &sample, params);
}

DDS_ReturnCode_t DDS_KeyedOctetsDataWriter_write_octets_seq_w_key(DDS_KeyedOctetsDataWriter *self, const char *key,
                                                                  const DDS_OctetSeq *octets,
                                                                  const DDS_InstanceHandle_t *handle) {
    // Only the octets pass through the payload. The key stays a plain pointer to the caller's
    // string, whether the octets are gathered or not.
    const SequencePayload payload(octets);
    if (const DDS_ReturnCode_t rc = payload.status(octets); rc != DDS_RETCODE_OK) {
        if (octets == nullptr) logNullSequence("DDS_KeyedOctetsDataWriter_write_octets_seq_w_key");
        return rc;
    }
    return DDS_KeyedOctetsDataWriter_write_octets_w_key(self, key, payload.value(), payload.length(), handle);
}

DDS_ReturnCode_t DDS_KeyedOctetsDataWriter_write_octets_seq_w_key_w_timestamp(DDS_KeyedOctetsDataWriter *self,
                                                                              const char *key,
                                                                              const DDS_OctetSeq *octets,
                                                                              const DDS_InstanceHandle_t *handle,
                                                                              const DDS_Time_t *source_timestamp) {
    // The order matters: status is asked before value() is read, since after a failed allocation a
    // positive length would come with a null pointer.
    const SequencePayload payload(octets);
    if (const DDS_ReturnCode_t rc = payload.status(octets); rc != DDS_RETCODE_OK) {
        if (octets == nullptr) logNullSequence("DDS_KeyedOctetsDataWriter_write_octets_seq_w_key_w_timestamp");
        return rc;
    }
    return DDS_KeyedOctetsDataWriter_write_octets_w_key_w_timestamp(self, key, payload.value(), payload.length(),
                                                                    handle, source_timestamp);
}

DDS_ReturnCode_t DDS_KeyedOctetsDataWriter_write_octets_seq_w_key_w_params(DDS_KeyedOctetsDataWriter *self,
                                                                           const char *key, const DDS_OctetSeq *octets,
                                                                           DDS_WriteParams_t *params) {
    // If the allocation fails, OUT_OF_RESOURCES is returned without calling the typed write, and
    // the key is never looked at.
    const SequencePayload payload(octets);
    if (const DDS_ReturnCode_t rc = payload.status(octets); rc != DDS_RETCODE_OK) {
        if (octets == nullptr) logNullSequence("DDS_KeyedOctetsDataWriter_write_octets_seq_w_key_w_params");
        return rc;
    }
    return DDS_KeyedOctetsDataWriter_write_octets_w_key_w_params(self, key, payload.value(), payload.length(), params);
}

// ---- String payloads -----------------------------------------------------------------------------

DDS_ReturnCode_t DDS_KeyedStringDataWriter_write_string_w_key(DDS_KeyedStringDataWriter *self, const char *key,
                                                              const char *str, const DDS_InstanceHandle_t *handle) {
    // A null str stays null in the record; unlike the writer's key-only operations, no empty
    // string is put in its place.
    const DDS_KeyedString sample = {mutableText(key), mutableText(str)};
    return DDS_KeyedStringDataWriter_write(self, &sample, handle);
}

DDS_ReturnCode_t DDS_KeyedStringDataWriter_write_string_w_key_w_timestamp(DDS_KeyedStringDataWriter *self,
                                                                          const char *key, const char *str,
                                                                          const DDS_InstanceHandle_t *handle,
                                                                          const DDS_Time_t *source_timestamp) {
    const DDS_KeyedString sample = {mutableText(key), mutableText(str)};
    return DDS_KeyedStringDataWriter_write_w_timestamp(self, &sample, handle, source_timestamp);
}

DDS_ReturnCode_t DDS_KeyedStringDataWriter_write_string_w_key_w_params(DDS_KeyedStringDataWriter *self, const char *key,
                                                                       const char *str, DDS_WriteParams_t *params) {
    // Key and value are both char pointers and the initializer is positional, so swapping them
    // would still compile.
    const DDS_KeyedString sample = {mutableText(key), mutableText(str)};
    return DDS_KeyedStringDataWriter_write_w_params(self, &sample, params);
}

}  // extern "C"

// ---- Keys as strings ----------------------------------------------------------------------------
// WRITE_KEY(key) and READ_KEY(key) build the key-only record of T.

namespace {

// An instance's key into the caller's buffer, which holds the type's
// maximum key size.  The sample operations size the strings they fill
// from the heap, which knows nothing of a caller's array: the key is read
// into a holder of our own (never longer than the maximum key size) and
// copied from there.
template <class T, class Get>
DDS_ReturnCode_t keyInto(char *key, Get get, void (*finalize)(T *), const char *method) {
    // Checked before get runs, so a null buffer costs no lookup. The buffer's size is not passed
    // in, so the function cannot check it.
    if (key == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, "key");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Empty braces set the fields to zero or null. The null test on the key and the finalize call
    // both need this when get fails before filling anything.
    T holder{};
    const DDS_ReturnCode_t rc = get(&holder);
    // The + 1 takes the terminator along: the key "ab" copies 3 bytes. On a failure, or when the
    // holder's key is null, the caller's buffer is not written and keeps its old content.
    if (rc == DDS_RETCODE_OK && holder.key != nullptr) std::memcpy(key, holder.key, std::strlen(holder.key) + 1);
    // Runs on success and failure alike, so strings placed in the holder are released even when
    // get fails halfway. It must come after the memcpy, which still reads holder.key.
    finalize(&holder);
    return rc;
}

}  // namespace

// Generates the key-as-string operations for one writer and reader pair. The register, unregister,
// dispose and lookup functions build a key-only record and return what the typed function returns;
// null writers, handles or parameters are left for that function to handle. The two get_key_value
// functions go through keyInto instead, with T and FINALIZE naming the holder and its release.
// READ_KEY serves the reader's lookup only, and WRITE_KEY the writer's functions, so the two sides
// can use different records.
#define QOLV_BUILTIN_W_KEY_DEFINE(TWriter, TReader, T, FINALIZE, WRITE_KEY, READ_KEY)                              \
    extern "C" {                                                                                                   \
    DDS_InstanceHandle_t TWriter##_register_instance_w_key(TWriter *self, const char *key) {                       \
        const auto sample = WRITE_KEY(key);                                                                        \
        return TWriter##_register_instance(self, &sample);                                                         \
    }                                                                                                              \
    DDS_InstanceHandle_t TWriter##_register_instance_w_key_w_timestamp(TWriter *self, const char *key,             \
                                                                       const DDS_Time_t *source_timestamp) {       \
        const auto sample = WRITE_KEY(key);                                                                        \
        return TWriter##_register_instance_w_timestamp(self, &sample, source_timestamp);                           \
    }                                                                                                              \
    DDS_InstanceHandle_t TWriter##_register_instance_w_key_w_params(TWriter *self, const char *key,                \
                                                                    DDS_WriteParams_t *params) {                   \
        const auto sample = WRITE_KEY(key);                                                                        \
        return TWriter##_register_instance_w_params(self, &sample, params);                                        \
    }                                                                                                              \
    DDS_ReturnCode_t TWriter##_unregister_instance_w_key(TWriter *self, const char *key,                           \
                                                         const DDS_InstanceHandle_t *handle) {                     \
        const auto sample = WRITE_KEY(key);                                                                        \
        return TWriter##_unregister_instance(self, &sample, handle);                                               \
    }                                                                                                              \
    DDS_ReturnCode_t TWriter##_unregister_instance_w_key_w_timestamp(TWriter *self, const char *key,               \
                                                                     const DDS_InstanceHandle_t *handle,           \
                                                                     const DDS_Time_t *source_timestamp) {         \
        const auto sample = WRITE_KEY(key);                                                                        \
        return TWriter##_unregister_instance_w_timestamp(self, &sample, handle, source_timestamp);                 \
    }                                                                                                              \
    DDS_ReturnCode_t TWriter##_unregister_instance_w_key_w_params(TWriter *self, const char *key,                  \
                                                                  DDS_WriteParams_t *params) {                     \
        const auto sample = WRITE_KEY(key);                                                                        \
        return TWriter##_unregister_instance_w_params(self, &sample, params);                                      \
    }                                                                                                              \
    DDS_ReturnCode_t TWriter##_dispose_w_key(TWriter *self, const char *key, const DDS_InstanceHandle_t *handle) { \
        const auto sample = WRITE_KEY(key);                                                                        \
        return TWriter##_dispose(self, &sample, handle);                                                           \
    }                                                                                                              \
    DDS_ReturnCode_t TWriter##_dispose_w_key_w_timestamp(TWriter *self, const char *key,                           \
                                                         const DDS_InstanceHandle_t *handle,                       \
                                                         const DDS_Time_t *source_timestamp) {                     \
        const auto sample = WRITE_KEY(key);                                                                        \
        return TWriter##_dispose_w_timestamp(self, &sample, handle, source_timestamp);                             \
    }                                                                                                              \
    DDS_ReturnCode_t TWriter##_dispose_w_key_w_params(TWriter *self, const char *key, DDS_WriteParams_t *params) { \
        const auto sample = WRITE_KEY(key);                                                                        \
        return TWriter##_dispose_w_params(self, &sample, params);                                                  \
    }                                                                                                              \
    DDS_ReturnCode_t TWriter##_get_key_value_w_key(TWriter *self, char *key, const DDS_InstanceHandle_t *handle) { \
        return keyInto<T>(                                                                                         \
            key, [&](T *holder) { return TWriter##_get_key_value(self, holder, handle); }, FINALIZE,               \
            #TWriter "_get_key_value_w_key");                                                                      \
    }                                                                                                              \
    DDS_InstanceHandle_t TWriter##_lookup_instance_w_key(TWriter *self, const char *key) {                         \
        const auto sample = WRITE_KEY(key);                                                                        \
        return TWriter##_lookup_instance(self, &sample);                                                           \
    }                                                                                                              \
    DDS_ReturnCode_t TReader##_get_key_value_w_key(TReader *self, char *key, const DDS_InstanceHandle_t *handle) { \
        return keyInto<T>(                                                                                         \
            key, [&](T *holder) { return TReader##_get_key_value(self, holder, handle); }, FINALIZE,               \
            #TReader "_get_key_value_w_key");                                                                      \
    }                                                                                                              \
    DDS_InstanceHandle_t TReader##_lookup_instance_w_key(TReader *self, const char *key) {                         \
        const auto sample = READ_KEY(key);                                                                         \
        return TReader##_lookup_instance(self, &sample);                                                           \
    }                                                                                                              \
    }

// Keyed octets use one key builder for both sides. Keyed strings use two: for the key "a" the
// writer's functions pass on {"a", ""} and the reader's lookup passes on {"a", null}.
QOLV_BUILTIN_W_KEY_DEFINE(DDS_KeyedOctetsDataWriter, DDS_KeyedOctetsDataReader, DDS_KeyedOctets,
                          DDS_KeyedOctets_finalize, keyedOctetsKey, keyedOctetsKey)
QOLV_BUILTIN_W_KEY_DEFINE(DDS_KeyedStringDataWriter, DDS_KeyedStringDataReader, DDS_KeyedString,
                          DDS_KeyedString_finalize, keyedStringWriteKey, keyedStringReadKey)
