// Multicast mapping: a topic's multicast receive address chosen from a
// list, by MD5 hash of the topic name or by a user library's function.
#include <cstdint>
#include <cstring>

#include "dds_c/dds_c_policy_participant.h"
#include "infrastructure/sequence_impl.h"
#include "qolvcore/cdr_md5.h"
#include "qolvcore/netio.h"
#include "qolvcore/osapi_library.h"
#include "qos/policy_convention.h"

#define SUBMODULE DDS_SUBMODULE_MASK_INFRASTRUCTURE

using namespace qolv::qos;

namespace {

constexpr int kLibraryMode = 2;
// The largest value a DDS_Long can hold. The mapping function takes the address count as a signed
// number, so a larger count could not be passed to it.
constexpr uint32_t kMaxAddresses = 0x7fffffff;

void setFailure(const char *method, const char *what) {
    DDSLog_exception(SUBMODULE, method, DDS_LOG_SET_FAILURE_s, what);
}

// The sum of the digest's four little-endian words, modulo count.
uint32_t hashIndex(const char *topic, uint32_t count) {
    ZUVCdrMD5State state;
    unsigned char digest[16];
    ZUVCdrMD5_init(&state);
    // Only the characters of the name are hashed, without the terminating null, so the same topic
    // name gives the same digest in every process.
    ZUVCdrMD5_append(&state, reinterpret_cast<const unsigned char *>(topic), std::strlen(topic));
    ZUVCdrMD5_finish(&state, digest);
    // Four 32-bit words add up to less than 2^34, so the sum cannot wrap in 64 bits. A 32-bit sum
    // could wrap and change the remainder, and with it the address chosen.
    uint64_t sum = 0;
    for (int w = 0; w < 4; ++w) {
        // Builds each word byte by byte, so the result does not depend on the machine's byte
        // order. Digest bytes 01 02 00 00 give 0x0201, which is 513.
        sum += uint64_t{digest[4 * w]} | uint64_t{digest[4 * w + 1]} << 8 | uint64_t{digest[4 * w + 2]} << 16 |
               uint64_t{digest[4 * w + 3]} << 24;
    }
    // The count must not be zero; the caller checks that first. With words 1, 2, 3 and 4 the sum
    // is 10, and a count of 3 gives index 1.
    return static_cast<uint32_t>(sum % count);
}

// A library opened for one call and closed when the call ends.
class LoadedFunction {
public:
    // A constructor cannot return a failure, so users test function() for null. That covers both a
    // library that did not open and a symbol that was not found; each is logged here.
    LoadedFunction(const DDS_TransportMulticastMappingFunction_t &f, const char *method) : method_(method) {
        library_ = ZUVOsapiLibrary_open(f.dll, kLibraryMode);
        if (library_ == nullptr) {
            setFailure(method, "load plugin shared library library");
            return;
        }
        fn_ = reinterpret_cast<DDS_TransportMulticastMappingFunctionPtr>(
            ZUVOsapiLibrary_getSymbolAddress(library_, f.function_name));
        // The library stays open in this case, and the destructor closes it.
        if (fn_ == nullptr) {
            setFailure(method, "load plugin's create function from library");
        }
    }
    // Covers the early returns. After an explicit close() this does nothing, and its result is
    // dropped because a destructor has nobody to report to.
    ~LoadedFunction() { (void)close(); }
    // Copying is forbidden because two objects holding the same library handle would both close
    // it.
    LoadedFunction(const LoadedFunction &) = delete;
    LoadedFunction &operator=(const LoadedFunction &) = delete;

    // The pointer is usable only while the library is open. close() does not reset it, so the
    // function must be called before closing.
    DDS_TransportMulticastMappingFunctionPtr function() const { return fn_; }
    // False when closing failed (logged).
    bool close() {
        // Makes closing repeatable: a library that never opened or is already closed counts as
        // success.
        if (library_ == nullptr) {
            return true;
        }
        const bool ok = ZUVOsapiLibrary_close(library_) != 0;
        // Cleared even if closing failed, so the destructor does not try the same handle again.
        library_ = nullptr;
        if (!ok) {
            DDSLog_exception(SUBMODULE, method_, ZUV_OSAPI_LIBRARY_LOG_FAILURE_CLOSE_LIBRARY);
        }
        return ok;
    }

private:
    // Kept only for the close message, so it is logged under the caller's name. The text is not
    // copied and must outlive the object, as __func__ does.
    const char *method_;
    ZUVOsapiLibrary *library_ = nullptr;
    DDS_TransportMulticastMappingFunctionPtr fn_ = nullptr;
};

// Both names are needed to load a function. A mapping with only one of them set is treated as
// having none, and the topic name hash chooses the address.
bool usesFunction(const DDS_TransportMulticastMapping_t &m) {
    return m.mapping_function.dll != nullptr && m.mapping_function.function_name != nullptr;
}

void saveString(const char *name, const char *value, ZUVXMLSaveContext *ctx) {
    if (value != nullptr) {
        DDS_XMLHelper_save_string(name, value, nullptr, DDS_BOOLEAN_FALSE, ctx);
    }
}

}  // namespace

extern "C" {

// Has to run on raw memory before finalize or copy, because both work on the pointers already in
// the structure.
DDS_Boolean DDS_TransportMulticastMappingFunction_t_initialize(DDS_TransportMulticastMappingFunction_t *self) {
    self->dll = nullptr;
    self->function_name = nullptr;
    return DDS_BOOLEAN_TRUE;
}

void DDS_TransportMulticastMappingFunction_t_finalize(DDS_TransportMulticastMappingFunction_t *self) {
    DDS_String_free(self->dll);
    DDS_String_free(self->function_name);
    // Resets the pointers after freeing, so the structure can be copied into or finalized again
    // without touching freed strings.
    DDS_TransportMulticastMappingFunction_t_initialize(self);
}

DDS_Boolean DDS_TransportMulticastMappingFunction_t_copy(DDS_TransportMulticastMappingFunction_t *self,
                                                         const DDS_TransportMulticastMappingFunction_t *src) {
    // Stops at the first string that cannot be copied, so after a failure self may hold a new dll
    // with its old function_name. It must still be finalized.
    return toBoolean(copyIntoOwned(&self->dll, src->dll) && copyIntoOwned(&self->function_name, src->function_name));
}

DDS_Boolean DDS_TransportMulticastMappingFunction_t_is_equal(const DDS_TransportMulticastMappingFunction_t *left,
                                                             const DDS_TransportMulticastMappingFunction_t *right) {
    return toBoolean(stringEq(left->dll, right->dll) && stringEq(left->function_name, right->function_name));
}

DDS_Boolean DDS_TransportMulticastMapping_t_initialize(DDS_TransportMulticastMapping_t *self) {
    self->addresses = nullptr;
    self->topic_expression = nullptr;
    // The nested function must be set up too, since finalizing the mapping also frees the
    // function's strings.
    return DDS_TransportMulticastMappingFunction_t_initialize(&self->mapping_function);
}

void DDS_TransportMulticastMapping_t_finalize(DDS_TransportMulticastMapping_t *self) {
    DDS_String_free(self->addresses);
    DDS_String_free(self->topic_expression);
    self->addresses = nullptr;
    self->topic_expression = nullptr;
    DDS_TransportMulticastMappingFunction_t_finalize(&self->mapping_function);
}

DDS_Boolean DDS_TransportMulticastMapping_t_copy(DDS_TransportMulticastMapping_t *self,
                                                 const DDS_TransportMulticastMapping_t *src) {
    // Copies the members in order and stops at the first failure, leaving the remaining ones as
    // they were.
    return toBoolean(copyIntoOwned(&self->addresses, src->addresses) &&
                     copyIntoOwned(&self->topic_expression, src->topic_expression) &&
                     DDS_TransportMulticastMappingFunction_t_copy(&self->mapping_function, &src->mapping_function));
}

DDS_Boolean DDS_TransportMulticastMapping_t_is_equal(const DDS_TransportMulticastMapping_t *left,
                                                     const DDS_TransportMulticastMapping_t *right) {
    return toBoolean(
        stringEq(left->addresses, right->addresses) && stringEq(left->topic_expression, right->topic_expression) &&
        DDS_TransportMulticastMappingFunction_t_is_equal(&left->mapping_function, &right->mapping_function));
}

}  // extern "C"

namespace {
// Ties the four element functions above to the sequence implementation, so that sequences of
// mappings manage the strings that each element owns.
DDS_SEQUENCE_STRUCT_TRAITS(MulticastMappingTraits, DDS_TransportMulticastMapping_t,
                           DDS_TransportMulticastMapping_t_initialize, DDS_TransportMulticastMapping_t_finalize,
                           DDS_TransportMulticastMapping_t_copy, DDS_TransportMulticastMapping_t_is_equal);
}  // namespace

DDS_SEQUENCE_DEFINE(DDS_TransportMulticastMappingSeq, MulticastMappingTraits)

extern "C" {

void DDS_TransportMulticastMappingQosPolicy_initialize(DDS_TransportMulticastMappingQosPolicy *self) {
    DDS_TransportMulticastMappingSeq_initialize(&self->value);
}

void DDS_TransportMulticastMappingQosPolicy_finalize(DDS_TransportMulticastMappingQosPolicy *self) {
    // The finalize call fails when the sequence does not own its buffer; that is logged, as this
    // function returns nothing.
    if (!DDS_TransportMulticastMappingSeq_finalize(&self->value)) {
        QosLog_exception(DDS_LOG_SEQUENCE_NOT_OWNER);
    }
}

DDS_TransportMulticastMappingQosPolicy *DDS_TransportMulticastMappingQosPolicy_copy(
    DDS_TransportMulticastMappingQosPolicy *self, const DDS_TransportMulticastMappingQosPolicy *src) {
    // A null result means that the copy failed, not that the source was empty.
    return DDS_TransportMulticastMappingSeq_copy(&self->value, &src->value) != nullptr ? self : nullptr;
}

// Compares position by position, so the same mappings in another order are unequal. This fits
// their use, where the first match wins.
DDS_Boolean DDS_TransportMulticastMappingSeq_is_equalI(const DDS_TransportMulticastMappingSeq *left,
                                                       const DDS_TransportMulticastMappingSeq *right,
                                                       DDS_Boolean report, const char *method) {
    const DDS_Long length = DDS_TransportMulticastMappingSeq_get_length(left);
    if (length != DDS_TransportMulticastMappingSeq_get_length(right)) {
        // Only a difference in length is logged. Differing elements give false without a message,
        // even when report is set.
        if (report) {
            DDSLog_exception(SUBMODULE, method, DDS_LOG_IMMUTABLE_POLICY_s, "sequence length");
        }
        return DDS_BOOLEAN_FALSE;
    }
    for (DDS_Long i = 0; i < length; ++i) {
        if (!DDS_TransportMulticastMapping_t_is_equal(DDS_TransportMulticastMappingSeq_get_reference(left, i),
                                                      DDS_TransportMulticastMappingSeq_get_reference(right, i))) {
            return DDS_BOOLEAN_FALSE;
        }
    }
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean DDS_TransportMulticastMappingQosPolicy_is_equalI(const DDS_TransportMulticastMappingQosPolicy *left,
                                                             const DDS_TransportMulticastMappingQosPolicy *right,
                                                             DDS_Boolean report) {
    // Passes its own name on, so a message from the shared comparison appears under the policy's
    // function.
    return DDS_TransportMulticastMappingSeq_is_equalI(&left->value, &right->value, report,
                                                      "DDS_TransportMulticastMappingQosPolicy_is_equalI");
}

DDS_Boolean DDS_TransportMulticastMappingQosPolicy_equals(const DDS_TransportMulticastMappingQosPolicy *left,
                                                          const DDS_TransportMulticastMappingQosPolicy *right) {
    return DDS_TransportMulticastMappingQosPolicy_is_equalI(left, right, DDS_BOOLEAN_FALSE);
}

// Checks each mapping in order and stops at the first bad one; a policy without mappings is
// consistent. Where a mapping names a function, the library is really opened and closed, so the
// result depends on what is installed on this machine.
DDS_Boolean DDS_TransportMulticastMappingQosPolicy_is_consistentI(const DDS_TransportMulticastMappingQosPolicy *self) {
    const DDS_Long length = DDS_TransportMulticastMappingSeq_get_length(&self->value);
    for (DDS_Long i = 0; i < length; ++i) {
        const DDS_TransportMulticastMapping_t &m = *DDS_TransportMulticastMappingSeq_get_reference(&self->value, i);
        uint32_t count = 0;
        // The null tests have to precede the address count below, which reads the string.
        if (m.topic_expression == nullptr) {
            setFailure(__func__, "topic_expression cannot be null");
            return DDS_BOOLEAN_FALSE;
        }
        if (m.addresses == nullptr) {
            setFailure(__func__, "addresses string cannot be null");
            return DDS_BOOLEAN_FALSE;
        }
        // A string that parses but holds no address is refused as well, because an index could not
        // be chosen from it.
        if (!QOLV_Transport_get_number_of_addresses_in_string(m.addresses, &count) || count == 0) {
            setFailure(__func__, "incorrect addresses string");
            return DDS_BOOLEAN_FALSE;
        }
        if (usesFunction(m)) {
            LoadedFunction loaded(m.mapping_function, __func__);
            // If the function is missing, the destructor closes the library. Otherwise it is
            // closed here, so that a failing close makes the policy inconsistent.
            if (loaded.function() == nullptr || !loaded.close()) {
                return DDS_BOOLEAN_FALSE;
            }
        }
    }
    return DDS_BOOLEAN_TRUE;
}

// Finds the topic's mapping, counts its addresses, chooses an index by hash or by the user's
// function, and stores the address at that index. Returns 0 on success and 1 on failure; settings
// changes only at the very end, so a failure leaves it untouched.
int DDS_TransportMulticastMappingQosPolicy_to_TransportMulticastSettings(
    const DDS_TransportMulticastMappingQosPolicy *self, const char *topicName,
    DDS_TransportMulticastSettings_t *settings) {
    const DDS_TransportMulticastMapping_t *mapping = nullptr;
    const DDS_Long length = DDS_TransportMulticastMappingSeq_get_length(&self->value);
    for (DDS_Long i = 0; i < length; ++i) {
        const DDS_TransportMulticastMapping_t *m = DDS_TransportMulticastMappingSeq_get_reference(&self->value, i);
        // The expression is a comma-separated list, and one matching element is enough.
        if (m->topic_expression != nullptr && REDAString_hasMatchingElement(m->topic_expression, ',', topicName)) {
            // The first matching mapping decides, even when it has no addresses. The search then
            // ends with no mapping, and later entries that match too are not tried.
            mapping = m->addresses != nullptr ? m : nullptr;
            break;
        }
    }
    if (mapping == nullptr) {
        DDSLog_warn(SUBMODULE, __func__, DDS_LOG_SET_FAILURE_s, ": topic does not match any topic_expression");
        return 1;
    }
    uint32_t count = 0;
    // A zero count must stop here: hashIndex divides by it, and the range check on the function's
    // result subtracts 1 from it.
    if (!QOLV_Transport_get_number_of_addresses_in_string(mapping->addresses, &count) || count == 0) {
        return 1;
    }
    uint32_t index = 0;
    // The hash depends only on the topic name and the count, so participants with the same address
    // list in the same order arrive at the same address without exchanging anything.
    if (!usesFunction(*mapping)) {
        index = hashIndex(topicName, count);
    } else {
        LoadedFunction loaded(mapping->mapping_function, __func__);
        if (loaded.function() == nullptr) {
            return 1;
        }
        // Must come before the call, since the cast to DDS_Long below would turn a larger count
        // negative.
        if (count > kMaxAddresses) {
            QosLog_exceptionTemplate(ZUV_LOG_FAILED_TO_CONVERT_TYPE_TEMPLATE,
                                     "number of IP addresses (%u) exceeds the maximum number supported by "
                                     "\"DDS_TransportMulticastMappingFunction_t\" (%d).",
                                     count, static_cast<int>(kMaxAddresses));
            return 1;
        }
        const DDS_Long chosen = loaded.function()(topicName, static_cast<DDS_Long>(count));
        // The user's function is not trusted to stay in range. With a count of 3 it may return 0,
        // 1 or 2; the negative test comes first because the cast would otherwise hide the sign.
        if (chosen < 0 || static_cast<uint32_t>(chosen) > count - 1) {
            setFailure(__func__, "plugin function returned invalid value");
            return 1;
        }
        index = static_cast<uint32_t>(chosen);
        // The index has already been copied out, so the library is no longer needed. A failing
        // close still fails the whole call, and the choice is dropped.
        if (!loaded.close()) {
            return 1;
        }
    }
    char address[256];
    // The buffer size is passed along, so an address that cannot be extracted into it is reported
    // as a failure.
    if (!QOLV_Transport_get_address(mapping->addresses, index, address, sizeof address)) {
        setFailure(__func__, "invalid final_address");
        return 1;
    }
    // The copy is made before the old address is freed. If memory runs out, settings keeps its
    // previous, still valid address.
    char *copy = DDS_String_dup(address);
    if (copy == nullptr) {
        setFailure(__func__, "dup final_address");
        return 1;
    }
    DDS_String_free(settings->receive_address);
    // From here settings owns the string, and the next successful call frees it.
    settings->receive_address = copy;
    return 0;
}

void DDS_TransportMulticastMappingQosPolicy_save(const DDS_TransportMulticastMappingQosPolicy *self,
                                                 const DDS_TransportMulticastMappingQosPolicy *base,
                                                 ZUVXMLSaveContext *ctx) {
    // Compares the policy with base to decide whether the element is needed. If elem tests false,
    // nothing below is written.
    SaveElement elem("multicast_mapping", self, base, ctx, [](const auto *a, const auto *b) {
        return DDS_TransportMulticastMappingQosPolicy_equals(a, b) != 0;
    });
    if (!elem) {
        return;
    }
    SaveElement value("value", ctx);
    const DDS_Long length = DDS_TransportMulticastMappingSeq_get_length(&self->value);
    // Stops as soon as the save context reports an error, so no further mappings are written after
    // a failed one.
    for (DDS_Long i = 0; i < length && ctx->error == 0; ++i) {
        const DDS_TransportMulticastMapping_t &m = *DDS_TransportMulticastMappingSeq_get_reference(&self->value, i);
        // Declared inside the loop so that each mapping gets its own element, which ends with the
        // iteration.
        SaveElement element("element", ctx);
        saveString("addresses", m.addresses, ctx);
        saveString("topic_expression", m.topic_expression, ctx);
        // Declared after element and so destroyed before it, which keeps the function nested
        // inside its mapping. It is created even when the mapping names no function; saveString
        // then leaves out the null strings.
        SaveElement function("mapping_function", ctx);
        saveString("dll", m.mapping_function.dll, ctx);
        saveString("function_name", m.mapping_function.function_name, ctx);
    }
}

}  // extern "C"
