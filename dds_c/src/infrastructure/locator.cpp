// Locators with their core list conversions, transport information and
// the records of discovery plug-ins.
#include <cstring>

#include "dds_c/dds_c_locator.h"
#include "infrastructure/sequence_impl.h"
#include "qolvcore/pres_types.h"

// Implements locator and transport information values with their sequences, and carries them to
// and from the core's presentation structures. Locators are copied field by field, with counts
// checked against the core's fixed arrays. Transport information can avoid the copy: the core gets
// a view of the sequence's own buffer, and the way back first tests whether that view is
// unchanged. The setup functions reserve room in a sequence before such an exchange. Traits hand
// the element functions to the sequence macros, so that nested lists are handled along with the
// records that hold them.
#define SUBMODULE DDS_SUBMODULE_MASK_INFRASTRUCTURE

extern "C" {

const DDS_Octet DDS_LOCATOR_ADDRESS_INVALID[DDS_LOCATOR_ADDRESS_LENGTH_MAX] = {0};
const DDS_Locator_t DDS_LOCATOR_INVALID = DDS_LOCATOR_INITIALIZER;

// Works on raw memory, because the fields are written without being read. The nested encapsulation
// sequence has to be initialized before copy, equals or finalize may touch it, and its outcome is
// the outcome of this call.
DDS_Boolean DDS_Locator_t_initialize(DDS_Locator_t *self) {
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_Locator_t_initialize", DDS_LOG_BAD_PARAMETER_s, "self");
        return DDS_BOOLEAN_FALSE;
    }
    self->kind = DDS_LOCATOR_KIND_INVALID;
    self->port = DDS_LOCATOR_PORT_INVALID;
    std::memset(self->address, 0, sizeof self->address);
    return DDS_EncapsulationIdSeq_initialize(&self->encapsulations);
}

// Finalizes the nested encapsulation sequence; kind, port and address need no release and keep
// their values.
DDS_Boolean DDS_Locator_t_finalize(DDS_Locator_t *self) {
    static const char *const METHOD_NAME = "DDS_Locator_t_finalize";
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "self");
        return DDS_BOOLEAN_FALSE;
    }
    if (!DDS_EncapsulationIdSeq_finalize(&self->encapsulations)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_SET_FAILURE_s, "maximum to 0");
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

// The fixed fields are written before the list is copied. If the list copy fails, the call returns
// false with kind, port and address already taken from src.
DDS_Boolean DDS_Locator_t_copy(DDS_Locator_t *self, const DDS_Locator_t *src) {
    static const char *const METHOD_NAME = "DDS_Locator_t_copy";
    if (self == nullptr || src == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "src");
        return DDS_BOOLEAN_FALSE;
    }
    self->kind = src->kind;
    self->port = src->port;
    // memmove allows self and src to be the same locator, in which case the two address ranges
    // coincide and memcpy would be undefined.
    std::memmove(self->address, src->address, sizeof self->address);
    if (DDS_EncapsulationIdSeq_copy(&self->encapsulations, &src->encapsulations) == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_COPY_FAILURE_s, "encapsulations");
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

// The ids that a lone entry may have and still match an empty list in DDS_Locator_t_equals: plain
// CDR and CDR2, in either byte order.
static bool isPlainCdr(DDS_EncapsulationId_t id) {
    return id == DDS_ENCAPSULATION_ID_CDR_BE || id == DDS_ENCAPSULATION_ID_CDR_LE ||
           id == DDS_ENCAPSULATION_ID_CDR2_BE || id == DDS_ENCAPSULATION_ID_CDR2_LE;
}

// A null on either side is logged and gives false, even when both are null. Kind, port and address
// must agree exactly; the encapsulation lists have a looser rule when one of them is empty.
DDS_Boolean DDS_Locator_t_equals(const DDS_Locator_t *left, const DDS_Locator_t *right) {
    static const char *const METHOD_NAME = "DDS_Locator_t_equals";
    if (left == nullptr || right == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, left == nullptr ? "left" : "right");
        return DDS_BOOLEAN_FALSE;
    }
    if (left->kind != right->kind || left->port != right->port ||
        std::memcmp(left->address, right->address, sizeof left->address) != 0) {
        return DDS_BOOLEAN_FALSE;
    }
    DDS_Long leftCount = DDS_EncapsulationIdSeq_get_length(&left->encapsulations);
    DDS_Long rightCount = DDS_EncapsulationIdSeq_get_length(&right->encapsulations);
    if (leftCount == rightCount) {
        // Ids are compared position by position, so two lists with the same ids in a different
        // order are not equal. Two empty lists pass without entering the loop.
        for (DDS_Long i = 0; i < leftCount; ++i) {
            if (DDS_EncapsulationIdSeq_get(&left->encapsulations, i) !=
                DDS_EncapsulationIdSeq_get(&right->encapsulations, i)) {
                return DDS_BOOLEAN_FALSE;
            }
        }
        return DDS_BOOLEAN_TRUE;
    }
    // An empty list stands for the plain CDR encapsulations.
    if (leftCount == 0 && rightCount == 1) {
        return isPlainCdr(DDS_EncapsulationIdSeq_get(&right->encapsulations, 0)) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    }
    // The mirror case keeps the comparison symmetric: swapping left and right gives the same
    // answer.
    if (rightCount == 0 && leftCount == 1) {
        return isPlainCdr(DDS_EncapsulationIdSeq_get(&left->encapsulations, 0)) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_FALSE;
}

}  // extern "C"

namespace {
// A locator holds a nested sequence, so its elements need these functions; a bytewise copy would
// leave two locators sharing one encapsulation buffer.
DDS_SEQUENCE_STRUCT_TRAITS(LocatorElementTraits, DDS_Locator_t, DDS_Locator_t_initialize, DDS_Locator_t_finalize,
                           DDS_Locator_t_copy, DDS_Locator_t_equals);
}  // namespace

DDS_SEQUENCE_DEFINE(DDS_LocatorSeq, LocatorElementTraits)
DDS_SEQUENCE_DEFINE_EQUALS(DDS_LocatorSeq)

extern "C" {

// Fills the core's locator array from the sequence. capacity is the number of entries that dst has
// room for, and the caller must pass the true figure, because it is the one limit on how many
// locators are written.
DDS_ReturnCode_t DDS_LocatorSeq_to_presentation_qos_policy(const DDS_LocatorSeq *self, PRESLocatorQosPolicy *dst,
                                                           DDS_Long capacity) {
    static const char *const METHOD_NAME = "DDS_LocatorSeq_to_presentation_qos_policy";
    if (self == nullptr || dst == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "dst");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    DDS_Long n = DDS_LocatorSeq_get_length(self);
    // Refused before dst is touched, so a sequence that is too long leaves the earlier policy
    // intact.
    if (n > capacity) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "length");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // count rises after a locator is complete, so after an error in the loop it tells how many
    // entries are valid: if the third of five locators is refused, count is 2 and entries 0 and 1
    // are filled.
    dst->count = 0;
    for (DDS_Long i = 0; i < n; ++i) {
        const DDS_Locator_t *from = DDS_LocatorSeq_get_reference(self, i);
        if (from == nullptr) {
            DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "locator reference");
            return DDS_RETCODE_ERROR;
        }
        // The length is read and tested before the core entry is written, so a refused locator
        // leaves its entry unchanged.
        DDS_Long encapsulations = DDS_EncapsulationIdSeq_get_length(&from->encapsulations);
        if (encapsulations > PRES_LOCATOR_ENCAPSULATION_COUNT_MAX) {
            // The core locator has room for four: refuse rather than drop
            // or overrun.
            DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "too many encapsulations");
            return DDS_RETCODE_BAD_PARAMETER;
        }
        PRESLocator *to = &dst->locator[i];
        to->kind = from->kind;
        to->port = from->port;
        std::memcpy(to->address, from->address, sizeof to->address);
        to->encapsulationCount = 0;
        for (DDS_Long e = 0; e < encapsulations; ++e) {
            to->encapsulation[e] = DDS_EncapsulationIdSeq_get(&from->encapsulations, e);
            ++to->encapsulationCount;
        }
        ++dst->count;
    }
    return DDS_RETCODE_OK;
}

// Converts in place: the sequence first takes the core's count as its length, then its entries are
// overwritten one by one. An error in the loop returns with the new length already set and the
// entries from the failing one on not fully converted.
DDS_ReturnCode_t DDS_LocatorSeq_from_presentation_qos_policy(DDS_LocatorSeq *self, const PRESLocatorQosPolicy *src) {
    static const char *const METHOD_NAME = "DDS_LocatorSeq_from_presentation_qos_policy";
    if (self == nullptr || src == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "src");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Zero or less counts as success and returns before self is touched.
    if (src->count <= 0) {
        return DDS_RETCODE_OK;
    }
    if (!DDS_LocatorSeq_set_length(self, src->count)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_SET_FAILURE_s, "length");
        return DDS_RETCODE_ERROR;
    }
    for (DDS_Long i = 0; i < src->count; ++i) {
        DDS_Locator_t *to = DDS_LocatorSeq_get_reference(self, i);
        if (to == nullptr) {
            DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "locator reference");
            return DDS_RETCODE_ERROR;
        }
        const PRESLocator *from = &src->locator[i];
        to->kind = from->kind;
        to->port = from->port;
        std::memcpy(to->address, from->address, sizeof to->address);
        if (from->encapsulationCount == 0) {
            continue;
        }
        // The count is used below to index the core's fixed array, so a larger value is refused
        // first. The same test keeps the cast to DDS_Long in range.
        if (from->encapsulationCount > PRES_LOCATOR_ENCAPSULATION_COUNT_MAX) {
            DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "too many encapsulations");
            return DDS_RETCODE_ERROR;
        }
        DDS_Long count = static_cast<DDS_Long>(from->encapsulationCount);
        // Once this has succeeded, the indexes 0 to count - 1 exist, which is why the loop
        // dereferences the element references without a null test.
        if (!DDS_EncapsulationIdSeq_ensure_length(&to->encapsulations, count, count)) {
            DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "set encapsulation sequence maximum");
            return DDS_RETCODE_ERROR;
        }
        for (DDS_Long e = 0; e < count; ++e) {
            *DDS_EncapsulationIdSeq_get_reference(&to->encapsulations, e) = from->encapsulation[e];
        }
    }
    return DDS_RETCODE_OK;
}

// Raises the maximum to at least min_maximum and never lowers it: with min_maximum 8, a maximum of
// 4 becomes 8 and one of 16 stays. A failure is returned without a log entry of its own.
DDS_ReturnCode_t DDS_LocatorSeq_setup_policyI(DDS_LocatorSeq *self, DDS_Long min_maximum) {
    if (DDS_LocatorSeq_get_maximum(self) < min_maximum && !DDS_LocatorSeq_set_maximum(self, min_maximum)) {
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

// ---- transport information ---------------------------------------------------

DDS_Boolean DDS_TransportInfo_t_initialize(DDS_TransportInfo_t *self) {
    // The starting class_id is -1, so a zero-filled record is not the same as an initialized one.
    self->class_id = -1;
    self->info_value = 0;
    return DDS_BOOLEAN_TRUE;
}

// Nothing to release: the record holds plain values.
void DDS_TransportInfo_t_finalize(DDS_TransportInfo_t *) {}

// Assignment is a full copy because the record is plain data, and self and from may be the same
// record.
DDS_Boolean DDS_TransportInfo_t_copy(DDS_TransportInfo_t *self, const DDS_TransportInfo_t *from) {
    if (self == nullptr || from == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_TransportInfo_t_copy", DDS_LOG_BAD_PARAMETER_s,
                         self == nullptr ? "self" : "from");
        return DDS_BOOLEAN_FALSE;
    }
    *self = *from;
    return DDS_BOOLEAN_TRUE;
}

// Both pointers must be valid; unlike the copy function, this one reads them without a test.
DDS_Boolean DDS_TransportInfo_t_equals(const DDS_TransportInfo_t *left, const DDS_TransportInfo_t *right) {
    return left->class_id == right->class_id && left->info_value == right->info_value ? DDS_BOOLEAN_TRUE
                                                                                      : DDS_BOOLEAN_FALSE;
}

}  // extern "C"

namespace {

// Plain element handling is inherited, with two steps replaced. prepare goes through the
// initializer, so that an element starts with class_id -1, and equals compares the two fields by
// value, so padding bytes could not affect the answer.
struct TransportInfoElementTraits : qolv::seq::PlainTraits<DDS_TransportInfo_t> {
    static constexpr const char *typeName = "DDS_TransportInfo_t";
    static bool prepare(DDS_TransportInfo_t *e, const DDS_TypeAllocationParams_t &) {
        return DDS_TransportInfo_t_initialize(e);
    }
    static bool equals(const DDS_TransportInfo_t *a, const DDS_TransportInfo_t *b) {
        return DDS_TransportInfo_t_equals(a, b);
    }
};

}  // namespace

DDS_SEQUENCE_DEFINE(DDS_TransportInfoSeq, TransportInfoElementTraits)
DDS_SEQUENCE_DEFINE_EQUALS(DDS_TransportInfoSeq)

// The element layouts agree, so the sequence's buffer serves as the
// core's array.
static_assert(sizeof(DDS_TransportInfo_t) == sizeof(PRESTransportInfo));

extern "C" {

// Copies no elements: dst becomes a view of the sequence's own buffer. The view holds until the
// sequence reallocates or frees that buffer, and whatever is written through dst changes the
// sequence's elements.
DDS_ReturnCode_t DDS_TransportInfoSeq_to_presentation_sequence(const DDS_TransportInfoSeq *self,
                                                               PRESTransportInfoSeq *dst) {
    DDS_Long maximum = DDS_TransportInfoSeq_get_maximum(self);
    DDS_TransportInfo_t *buffer = DDS_TransportInfoSeq_get_contiguous_buffer(self);
    // Without a contiguous buffer the view is wholly empty, so the core does not get a length or
    // maximum together with a null element pointer.
    dst->maximum = buffer == nullptr ? 0 : static_cast<uint32_t>(maximum);
    dst->length = buffer == nullptr ? 0 : static_cast<uint32_t>(DDS_TransportInfoSeq_get_length(self));
    dst->element = reinterpret_cast<PRESTransportInfo *>(buffer);
    return DDS_RETCODE_OK;
}

// Brings the sequence in line with the core's view or with a separate core array. An owning
// sequence is given room for the full count, while a lent one takes as many elements as fit.
DDS_ReturnCode_t DDS_TransportInfoSeq_from_presentation_sequence(DDS_TransportInfoSeq *self,
                                                                 const PRESTransportInfoSeq *src) {
    static const char *const METHOD_NAME = "DDS_TransportInfoSeq_from_presentation_sequence";
    // The same buffer, maximum and length mean that src is still the view of this sequence and
    // there is nothing to copy. If the core has changed the length, the test fails and the code
    // below updates the sequence's own length.
    if (reinterpret_cast<DDS_TransportInfo_t *>(src->element) == DDS_TransportInfoSeq_get_contiguous_buffer(self) &&
        static_cast<DDS_Long>(src->maximum) == DDS_TransportInfoSeq_get_maximum(self) &&
        static_cast<DDS_Long>(src->length) == DDS_TransportInfoSeq_get_length(self)) {
        return DDS_RETCODE_OK;
    }
    // Handled on its own so that an empty source needs no element pointer and no room in the
    // destination.
    if (src->length == 0) {
        if (!DDS_TransportInfoSeq_set_length(self, 0)) {
            DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_SET_FAILURE_s, "length to 0");
            return DDS_RETCODE_ERROR;
        }
        return DDS_RETCODE_OK;
    }
    DDS_Long count = static_cast<DDS_Long>(src->length);
    // A lent buffer cannot grow, so the list is cut to what fits and the call still returns OK:
    // with maximum 2 and five source elements, the first two are copied and a warning is logged.
    // Callers that need the whole list must compare lengths.
    if (!DDS_TransportInfoSeq_has_ownership(self)) {
        DDS_Long maximum = DDS_TransportInfoSeq_get_maximum(self);
        if (count > maximum) {
            DDSLog_warnTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s,
                                "not enough room for all transport info, only copying some values");
            count = maximum;
        }
    } else if (!DDS_TransportInfoSeq_ensure_length(self, count, count)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "not enough space to store sequence");
        return DDS_RETCODE_ERROR;
    }
    // Both branches meet here. The lent branch has so far settled only the count, and the length
    // must cover it before the loop asks for element references.
    if (!DDS_TransportInfoSeq_set_length(self, count)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_SET_FAILURE_s, "destination sequence length");
        return DDS_RETCODE_ERROR;
    }
    for (DDS_Long i = 0; i < count; ++i) {
        DDS_TransportInfo_t *to = DDS_TransportInfoSeq_get_reference(self, i);
        if (to == nullptr) {
            DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "ddsTransportInfo reference");
            return DDS_RETCODE_ERROR;
        }
        // The fields are copied by name, so this step does not rest on the matching layout that
        // the shared view needs.
        to->class_id = src->element[i].classId;
        to->info_value = src->element[i].infoValue;
    }
    return DDS_RETCODE_OK;
}

// Prepares a sequence for the core to use directly: reserves room for maximum elements, then hands
// out the view.
DDS_ReturnCode_t DDS_TransportInfoSeq_setup_sequenceI(DDS_TransportInfoSeq *self, PRESTransportInfoSeq *dst,
                                                      DDS_Long maximum) {
    // A maximum of zero or less asks for no reservation, and a sequence that is already large
    // enough is left alone; in both cases the view is still set up.
    if (maximum > 0 && DDS_TransportInfoSeq_get_maximum(self) < maximum &&
        !DDS_TransportInfoSeq_set_maximum(self, maximum)) {
        DDSLog_exception(SUBMODULE, "DDS_TransportInfoSeq_setup_sequenceI", DDS_LOG_SET_FAILURE_s, "maximum");
        return DDS_RETCODE_ERROR;
    }
    // The view must be taken after the growth, because growing can move the buffer and a view
    // taken earlier would point at the old one.
    return DDS_TransportInfoSeq_to_presentation_sequence(self, dst);
}

// ---- records of discovery plug-ins ---------------------------------------------

#define QOLV_DISCOVERY_RECORD(TYPE)                                                          \
    DDS_Boolean TYPE##_initialize(TYPE *self) {                                              \
        self->value_1 = 0;                                                                   \
        self->value_2 = 0;                                                                   \
        self->value_3 = 0;                                                                   \
        return DDS_OctetSeq_initialize(&self->octets);                                       \
    }                                                                                        \
    DDS_Boolean TYPE##_finalize(TYPE *self) { return DDS_OctetSeq_finalize(&self->octets); } \
    DDS_Boolean TYPE##_copy(TYPE *self, const TYPE *other) {                                 \
        self->value_1 = other->value_1;                                                      \
        self->value_2 = other->value_2;                                                      \
        self->value_3 = other->value_3;                                                      \
        return DDS_OctetSeq_copy(&self->octets, &other->octets) != nullptr;                  \
    }

// Expands to initialize, finalize and copy for the type. The three values are plain, while the
// octets are a nested sequence with its own set-up, copy and release. The copy writes the values
// first, so they are already changed if copying the octets fails and the call returns false.
QOLV_DISCOVERY_RECORD(DDS_Discovery_ParticipantInformation)
QOLV_DISCOVERY_RECORD(DDS_Discovery_EndpointInformation)

}  // extern "C"

namespace {
// The null in the last place means that these records have no equality function, so no equals
// definition may be added for their sequence below without first supplying one.
DDS_SEQUENCE_STRUCT_TRAITS(ParticipantInformationTraits, DDS_Discovery_ParticipantInformation,
                           DDS_Discovery_ParticipantInformation_initialize,
                           DDS_Discovery_ParticipantInformation_finalize, DDS_Discovery_ParticipantInformation_copy,
                           nullptr);
// Set up like the participant traits, again without equality. The functions named here come from
// the macro expansions above, which therefore have to stay ahead of the traits.
DDS_SEQUENCE_STRUCT_TRAITS(EndpointInformationTraits, DDS_Discovery_EndpointInformation,
                           DDS_Discovery_EndpointInformation_initialize, DDS_Discovery_EndpointInformation_finalize,
                           DDS_Discovery_EndpointInformation_copy, nullptr);
}  // namespace

// Unlike the locator and transport information sequences, these two get no
// DDS_SEQUENCE_DEFINE_EQUALS, in keeping with the null equality in their traits.
DDS_SEQUENCE_DEFINE(DDS_Discovery_ParticipantInformationSeq, ParticipantInformationTraits)
DDS_SEQUENCE_DEFINE(DDS_Discovery_EndpointInformationSeq, EndpointInformationTraits)
