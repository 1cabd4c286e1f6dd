// Cookies and acknowledgment response data: one body for both records,
// which differ only in their names and in how finalize treats a loan.
#include <cstring>

#include "dds_c/dds_c_cookie.h"
#include "dds_c/dds_c_sequence_util.h"
#include "infrastructure/sequence_impl.h"
#include "qolvcore/pres_types.h"

// Handles the octet sequence inside cookies and acknowledgment response data through one template,
// with a constant instance per record that carries the names for log messages and the loan rule.
// The C functions mostly forward to these instances. Octets coming from the core are lent to the
// record, not copied, so finalize has to consider who owns them. A cookie can also carry the
// octets of a raw pointer, written and read back by a pair of functions that agree on the exact
// length. The cookie functions finally serve as the element operations of the cookie sequence.
#define SUBMODULE DDS_SUBMODULE_MASK_INFRASTRUCTURE

namespace {

// R must have a member named value that is an octet sequence; nothing else of it is used. The
// methods that log need an instance for its names, while equals and fromCore are static because
// they report nothing.
template <class R>
struct OctetRecord {
    const char *label;  // "Cookie" or "ACK response data"
    const char *initializeName;
    const char *finalizeName;
    const char *copyName;
    bool finalizeLoans;  // finalize the value even when loaned

    void initialize(R *self) const {
        if (self == nullptr) {
            DDSLog_exception(SUBMODULE, initializeName, DDS_LOG_BAD_PARAMETER_s, "self");
            return;
        }
        if (!DDS_OctetSeq_initialize(&self->value)) {
            DDSLog_exception(SUBMODULE, initializeName, ZUV_LOG_INIT_FAILURE_s, label);
        }
    }

    DDS_Boolean finalize(R *self) const {
        if (self == nullptr) {
            DDSLog_exception(SUBMODULE, finalizeName, DDS_LOG_BAD_PARAMETER_s, "self");
            return DDS_BOOLEAN_FALSE;
        }
        // Applies to cookies: a loaned value is left as it is and counts as success, so the record
        // still refers to the lender's octets afterwards. Acknowledgment response data skips this
        // test, and the outcome of finalizing the sequence decides its result.
        if (!finalizeLoans && !DDS_OctetSeq_has_ownership(&self->value)) {
            return DDS_BOOLEAN_TRUE;  // the core's octets stay on loan
        }
        if (!DDS_OctetSeq_finalize(&self->value)) {
            DDSLog_exception(SUBMODULE, finalizeName, DDS_LOG_SET_FAILURE_s, "maximum to 0");
            return DDS_BOOLEAN_FALSE;
        }
        return DDS_BOOLEAN_TRUE;
    }

    R *copy(R *self, const R *src) const {
        if (self == nullptr || src == nullptr) {
            DDSLog_exception(SUBMODULE, copyName, DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "src");
            return nullptr;
        }
        if (DDS_OctetSeq_copy(&self->value, &src->value) == nullptr) {
            DDSLog_exception(SUBMODULE, copyName, DDS_LOG_COPY_FAILURE_s, "value");
            return nullptr;
        }
        return self;
    }

    static DDS_Boolean equals(const R *left, const R *right) {
        // Two null records are equal; a null and a real one are not.
        if (left == nullptr || right == nullptr) {
            return left == right ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
        }
        return DDS_OctetSeq_equals(&left->value, &right->value);
    }

    // The sequence takes over the core's pointer, length and maximum as a loan, so the core's
    // octets must stay valid while the record uses them. A refused loan becomes a plain error
    // code, without a log entry here.
    static DDS_ReturnCode_t fromCore(R *self, const PRESSequenceOctet *src) {
        return DDS_OctetSeq_loan_contiguous(&self->value, src->pointer, static_cast<DDS_Long>(src->length),
                                            static_cast<DDS_Long>(src->maximum))
                   ? DDS_RETCODE_OK
                   : DDS_RETCODE_ERROR;
    }
};

constexpr OctetRecord<DDS_Cookie_t> kCookie = {"Cookie", "DDS_Cookie_t_initialize", "DDS_Cookie_t_finalize",
                                               "DDS_Cookie_t_copy", false};
constexpr OctetRecord<DDS_AckResponseData_t> kAckResponseData = {
    "ACK response data", "DDS_AckResponseData_t_initialize", "DDS_AckResponseData_t_finalize",
    "DDS_AckResponseData_t_copy", true};

}  // namespace

extern "C" {

void DDS_Cookie_t_initialize(DDS_Cookie_t *self) { kCookie.initialize(self); }
DDS_Boolean DDS_Cookie_t_finalize(DDS_Cookie_t *self) { return kCookie.finalize(self); }
DDS_Cookie_t *DDS_Cookie_t_copy(DDS_Cookie_t *self, const DDS_Cookie_t *src) { return kCookie.copy(self, src); }
DDS_Boolean DDS_Cookie_equals(const DDS_Cookie_t *left, const DDS_Cookie_t *right) {
    return OctetRecord<DDS_Cookie_t>::equals(left, right);
}
void DDS_Cookie_to_presentation_qos_policy(const DDS_Cookie_t *self, PRESSequenceOctet *dst) {
    DDS_OctetSeq_to_presentation_sequenceI(&self->value, dst);
}
DDS_ReturnCode_t DDS_Cookie_from_presentation_qos_policy(DDS_Cookie_t *self, const PRESSequenceOctet *src) {
    return OctetRecord<DDS_Cookie_t>::fromCore(self, src);
}

// Adapts the initializer, which returns nothing, to the boolean form that the sequence traits at
// the end take.
DDS_Boolean DDS_Cookie_initialize_ex(DDS_Cookie_t *self) {
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_Cookie_initialize_ex", DDS_LOG_INITIALIZE_FAILURE_s, "sample");
        return DDS_BOOLEAN_FALSE;
    }
    DDS_Cookie_t_initialize(self);
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean DDS_Cookie_finalize_ex(DDS_Cookie_t *self) { return DDS_Cookie_t_finalize(self); }

// Stores the address itself, in the machine's own octet order, and not what it points at. The
// value has meaning only within the process that wrote it, and the cookie does not keep the target
// alive.
DDS_Boolean DDS_Cookie_from_pointer(DDS_Cookie_t *self, void *pointer) {
    static const char *const METHOD_NAME = "DDS_Cookie_from_pointer";
    if (self == nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_BAD_PARAMETER_FAILURE_TEMPLATE, "self");
        return DDS_BOOLEAN_FALSE;
    }
    // Grows the sequence only when it is too small: with 8-octet pointers a maximum of 4 is raised
    // to 8, while one of 32 stays.
    if (DDS_OctetSeq_get_maximum(&self->value) < static_cast<DDS_Long>(sizeof pointer) &&
        !DDS_OctetSeq_set_maximum(&self->value, sizeof pointer)) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_FAILED_TO_SET_TEMPLATE,
                                 "Maximum length of the cookie");
        return DDS_BOOLEAN_FALSE;
    }
    // The length is set to exactly one pointer even in a larger buffer, because
    // DDS_Cookie_to_pointer rejects any other length. It also has to be set before the reference
    // to the first octet is taken.
    if (!DDS_OctetSeq_set_length(&self->value, sizeof pointer)) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_FAILED_TO_SET_TEMPLATE, "Length of the cookie");
        return DDS_BOOLEAN_FALSE;
    }
    std::memcpy(DDS_OctetSeq_get_reference(&self->value, 0), &pointer, sizeof pointer);
    return DDS_BOOLEAN_TRUE;
}

// Reverses DDS_Cookie_from_pointer. Null is returned for a null cookie, for a wrong length and
// also when the stored pointer was itself null, so callers cannot tell these apart by the result.
void *DDS_Cookie_to_pointer(const DDS_Cookie_t *self) {
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_Cookie_to_pointer", DDS_LOG_BAD_PARAMETER_s, "self");
        return nullptr;
    }
    // Only a cookie of exactly one pointer's octets holds one: anything
    // else would be read past its end.
    if (DDS_OctetSeq_get_length(&self->value) != static_cast<DDS_Long>(sizeof(void *))) {
        return nullptr;
    }
    void *pointer = nullptr;
    const DDS_Octet *octets = DDS_OctetSeq_get_reference(&self->value, 0);
    if (octets == nullptr) {
        return nullptr;
    }
    // With a discontiguous buffer the octets need not lie next to each other, so the pointer is
    // put together one element at a time; a block copy from the first octet could read unrelated
    // memory.
    if (self->value.discontiguous_buffer != nullptr) {
        for (size_t i = 0; i < sizeof pointer; ++i) {
            reinterpret_cast<DDS_Octet *>(&pointer)[i] = DDS_OctetSeq_get(&self->value, static_cast<DDS_Long>(i));
        }
        return pointer;
    }
    // Copied rather than read through a cast, since the octets need not be aligned for a pointer.
    std::memcpy(&pointer, octets, sizeof pointer);
    return pointer;
}

void DDS_AckResponseData_t_initialize(DDS_AckResponseData_t *self) { kAckResponseData.initialize(self); }
DDS_Boolean DDS_AckResponseData_t_finalize(DDS_AckResponseData_t *self) { return kAckResponseData.finalize(self); }
DDS_AckResponseData_t *DDS_AckResponseData_t_copy(DDS_AckResponseData_t *self, const DDS_AckResponseData_t *src) {
    return kAckResponseData.copy(self, src);
}
DDS_Boolean DDS_AckResponseData_equals(const DDS_AckResponseData_t *left, const DDS_AckResponseData_t *right) {
    return OctetRecord<DDS_AckResponseData_t>::equals(left, right);
}
void DDS_AckResponseData_to_presentation_qos_policy(const DDS_AckResponseData_t *self, PRESSequenceOctet *dst) {
    DDS_OctetSeq_to_presentation_sequenceI(&self->value, dst);
}
DDS_ReturnCode_t DDS_AckResponseData_from_presentation_qos_policy(DDS_AckResponseData_t *self,
                                                                  const PRESSequenceOctet *src) {
    return OctetRecord<DDS_AckResponseData_t>::fromCore(self, src);
}

}  // extern "C"

namespace {

// The finalizer given here is the cookie one, so an element whose octets are on loan is left
// untouched when the sequence finalizes it.
struct CookieElementTraits : qolv::seq::StructTraits<DDS_Cookie_t, DDS_Cookie_initialize_ex, DDS_Cookie_t_finalize,
                                                     DDS_Cookie_t_copy, DDS_Cookie_equals> {
    static constexpr const char *typeName = "DDS_Cookie_t";
    static constexpr const char *prepareText = "initialize_ex";
};

}  // namespace

DDS_SEQUENCE_DEFINE(DDS_CookieSeq, CookieElementTraits)
