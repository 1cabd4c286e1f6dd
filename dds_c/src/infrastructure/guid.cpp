// GUIDs and instance handles.
#include <cstring>

#include "dds_c/dds_c_guid.h"
#include "qolvcore/cdr_print.h"
#include "qolvcore/pres_types.h"
#include "qolvcore/xml_save.h"
#include "xml/xml_save_helper.h"
#include "qolvcore/reda_ordered.h"
#include "runtime/log_private.h"

extern "C" {

// Compares, copies, converts, prints and saves GUIDs, instance handles and sample identities. A
// GUID is handled as 16 octets throughout; the core's four-word GUID is the one form that needs
// byte-order work, while key hashes, octet GUIDs and handles take the octets as they are. Handles
// add a length and a valid flag, which take part in equality and ordering before the octets do.
// The sequence types at the end are built from traits that reuse the GUID equality and the nil
// handle defined here.
const DDS_GUID_t DDS_GUID_AUTO = DDS_GUID_INITIALIZER;
const DDS_GUID_t DDS_GUID_UNKNOWN = DDS_GUID_INITIALIZER;
const DDS_GUID_t DDS_GUID_ZERO = DDS_GUID_INITIALIZER;
const DDS_InstanceHandle_t DDS_HANDLE_NIL = DDS_HANDLE_NIL_NATIVE;

int DDS_GUID_compare(const DDS_GUID_t *left, const DDS_GUID_t *right) {
    // The same address covers both the shared object and two null pointers, so past this test at
    // most one side can be null.
    if (left == right) {
        return 0;
    }
    // With exactly one side null the order is decided by nullness alone, and no octet is read.
    if (left == nullptr || right == nullptr) {
        return REDAOrderedDataType_comparePointerNullness(left, right);
    }
    // The octets taken as two big-endian 64-bit numbers order exactly as
    // the octets themselves, unsigned, from the first.
    int c = std::memcmp(left->value, right->value, sizeof left->value);
    // memcmp promises only a sign, so the result is brought to -1, 0 or 1; a raw -5, for instance,
    // becomes -1.
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Two null pointers are equal and a null never equals a real GUID, which agrees with the zero and
// non-zero results of DDS_GUID_compare.
DDS_Boolean DDS_GUID_equals(const DDS_GUID_t *left, const DDS_GUID_t *right) {
    if (left == right) {
        return DDS_BOOLEAN_TRUE;
    }
    if (left == nullptr || right == nullptr) {
        return DDS_BOOLEAN_FALSE;
    }
    return std::memcmp(left->value, right->value, sizeof left->value) == 0 ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

// A null on either side is logged and leaves the destination untouched; there is no return value
// to tell the caller.
void DDS_GUID_copy(DDS_GUID_t *self, const DDS_GUID_t *other) {
    static const char *const METHOD_NAME = "DDS_GUID_copy";
    if (self == nullptr) {
        DDSLog_exceptionTemplate(DDS_SUBMODULE_MASK_INFRASTRUCTURE, METHOD_NAME, ZUV_LOG_BAD_PARAMETER_FAILURE_TEMPLATE,
                                 "self is NULL");
        return;
    }
    if (other == nullptr) {
        DDSLog_exceptionTemplate(DDS_SUBMODULE_MASK_INFRASTRUCTURE, METHOD_NAME, ZUV_LOG_BAD_PARAMETER_FAILURE_TEMPLATE,
                                 "other is NULL");
        return;
    }
    // memmove rather than memcpy, so source and destination may overlap or be the same GUID.
    std::memmove(self->value, other->value, sizeof self->value);
}

// Needs a non-null GUID. The result is the value that DDS_GUID_save writes as GUID_AUTO.
void DDS_GUID_zero(DDS_GUID_t *self) { std::memset(self->value, 0, sizeof self->value); }

// Builds the word by shifts, so the result does not depend on the host's byte order: octets 01 02
// 03 04 give 0x01020304. The cast comes before the shift to keep the arithmetic unsigned; an octet
// of 0x80 or more shifted by 24 would otherwise reach the sign bit of an int.
static uint32_t readBigEndian(const DDS_Octet *p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

// The inverse of readBigEndian. Each cast keeps the low eight bits, so for 0x01020304 the shift by
// 16 leaves 0x0102 and stores 02.
static void writeBigEndian(DDS_Octet *p, uint32_t word) {
    p[0] = static_cast<DDS_Octet>(word >> 24);
    p[1] = static_cast<DDS_Octet>(word >> 16);
    p[2] = static_cast<DDS_Octet>(word >> 8);
    p[3] = static_cast<DDS_Octet>(word);
}

// Octets 0-3, 4-7, 8-11 and 12-15 become the host, app, instance and object words.
// DDS_GUID_copy_from_pres_guid must use the same split, or a round trip would change the GUID.
void DDS_GUID_copy_to_pres_guid(const DDS_GUID_t *self, PRESGuid *guid) {
    guid->hostId = readBigEndian(&self->value[0]);
    guid->appId = readBigEndian(&self->value[4]);
    guid->instanceId = readBigEndian(&self->value[8]);
    guid->objectId = readBigEndian(&self->value[12]);
}

void DDS_GUID_copy_from_pres_guid(DDS_GUID_t *self, const PRESGuid *guid) {
    writeBigEndian(&self->value[0], guid->hostId);
    writeBigEndian(&self->value[4], guid->appId);
    writeBigEndian(&self->value[8], guid->instanceId);
    writeBigEndian(&self->value[12], guid->objectId);
}

// The core's octet form has the same layout as the GUID, so no byte-order conversion is done here
// or in the reverse copy.
void DDS_GUID_copy_to_pres_octet_guid(const DDS_GUID_t *self, PRESOctetGuid *guid) {
    std::memcpy(guid->value, self->value, sizeof guid->value);
}

void DDS_GUID_copy_from_pres_octet_guid(DDS_GUID_t *self, const PRESOctetGuid *guid) {
    std::memcpy(self->value, guid->value, sizeof self->value);
}

// Sets the length as well as the octets, since a GUID fills all 16.
void DDS_GUID_copy_to_key_hash(const DDS_GUID_t *self, PRESKeyHash *keyHash) {
    std::memcpy(keyHash->value, self->value, sizeof keyHash->value);
    keyHash->length = 16;
}

// The hash's length is not consulted: a full GUID's worth of octets is taken, so the caller must
// know that they are all meaningful.
void DDS_GUID_copy_from_key_hash(DDS_GUID_t *self, const PRESKeyHash *keyHash) {
    std::memcpy(self->value, keyHash->value, sizeof self->value);
}

// The handle is marked valid whatever the GUID holds, so even an all-zero GUID gives a valid
// handle of length 16.
void DDS_GUID_to_instance_handle(const DDS_GUID_t *self, DDS_InstanceHandle_t *handle) {
    std::memcpy(handle->value, self->value, sizeof handle->value);
    handle->length = 16;
    handle->isValid = 1;
}

// Neither isValid nor length is looked at; a caller that cares about them has to test the handle
// first.
void DDS_GUID_from_instance_handle(DDS_GUID_t *self, const DDS_InstanceHandle_t *handle) {
    std::memcpy(self->value, handle->value, sizeof self->value);
}

void DDS_GUID_print(const DDS_GUID_t *self, const char *desc, DDS_UnsignedLong indent) {
    ZUVCdrType_printArray(self->value, sizeof self->value, 1, ZUVCdrType_printOctet, desc, indent);
}

void DDS_GUID_save(const char *tag, const DDS_GUID_t *self, const DDS_GUID_t *base, ZUVXMLSaveContext *context) {
    // An error already recorded in the context turns the save into a no-op, so a run of saves
    // needs no check between them.
    if (context->error != 0) {
        return;
    }
    // A value equal to the base writes nothing, not even the enclosing tag.
    if (base != nullptr && (base == self || DDS_GUID_compare(self, base) == 0)) {
        return;
    }
    DDS_XMLHelper_save_tag(tag, DDS_XML_TAG_CONTAINER_OPEN, context);
    static const DDS_Octet zero[16] = {0};
    // The test is on the octets as well as the address, so any copy of the all-zero GUID is also
    // written by name and not as an array.
    if (self == &DDS_GUID_AUTO || std::memcmp(self->value, zero, sizeof zero) == 0) {
        DDS_XMLHelper_save_string("value", "GUID_AUTO", nullptr, DDS_BOOLEAN_FALSE, context);
    } else {
        DDS_XMLHelper_save_octet_array("value", self->value, sizeof self->value,
                                       base != nullptr ? base->value : nullptr, base != nullptr ? 16 : 0, context);
    }
    DDS_XMLHelper_save_tag(tag, DDS_XML_TAG_CONTAINER_CLOSE, context);
}

// ---- instance handles ----------------------------------------------------

static DDS_UnsignedLong comparedLength(const DDS_InstanceHandle_t *h) {
    // Bounds the length by the array's size, so that a handle carrying a larger length cannot make
    // memcmp read past its value.
    return h->length < sizeof h->value ? h->length : static_cast<DDS_UnsignedLong>(sizeof h->value);
}

DDS_Boolean DDS_InstanceHandle_equals(const DDS_InstanceHandle_t *left, const DDS_InstanceHandle_t *right) {
    // Once the lengths are known to be equal, the bound taken from the left handle holds for the
    // right one too. Octets beyond the length play no part.
    if (left->isValid != right->isValid || left->length != right->length) {
        return DDS_BOOLEAN_FALSE;
    }
    return std::memcmp(left->value, right->value, comparedLength(left)) == 0 ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

// Orders by valid flag, then length, then octets. A shorter handle therefore sorts before a longer
// one with the same flag, whatever their octets are.
int DDS_InstanceHandle_compare(const DDS_InstanceHandle_t *left, const DDS_InstanceHandle_t *right) {
    int c = REDAOrderedDataType_compareInt(&left->isValid, &right->isValid);
    if (c != 0) {
        return c;
    }
    if (left->length != right->length) {
        return left->length < right->length ? -1 : 1;
    }
    if (left->length == 0) {
        return 0;
    }
    c = std::memcmp(left->value, right->value, comparedLength(left));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

void DDS_InstanceHandle_copy(DDS_InstanceHandle_t *self, const DDS_InstanceHandle_t *other) { *self = *other; }

void DDS_InstanceHandle_tcopy_to_pres_instance_handle(const DDS_InstanceHandle_t *self, PRESInstanceHandle *handle) {
    std::memcpy(handle->keyHash, self->value, sizeof handle->keyHash);
    handle->length = self->length;
    handle->isValid = self->isValid;
}

void DDS_InstanceHandle_tcopy_from_pres_instance_handle(DDS_InstanceHandle_t *self, const PRESInstanceHandle *handle) {
    std::memcpy(self->value, handle->keyHash, sizeof self->value);
    self->length = handle->length;
    self->isValid = handle->isValid;
}

// Goes through a temporary GUID to reuse the big-endian split into words. The handle's length and
// isValid are dropped.
void DDS_InstanceHandle_to_pres_guid(const DDS_InstanceHandle_t *self, PRESGuid *guid) {
    DDS_GUID_t asGuid;
    DDS_GUID_from_instance_handle(&asGuid, self);
    DDS_GUID_copy_to_pres_guid(&asGuid, guid);
}

void DDS_InstanceHandle_tPlugin_print(const DDS_InstanceHandle_t *self, const char *desc, DDS_UnsignedLong indent) {
    // A false result from the preamble ends the print before any member of the handle is read.
    if (!ZUVCdrType_printPreamble(self, desc, indent)) return;
    ZUVCdrType_printArray(self->value, sizeof self->value, 1, ZUVCdrType_printOctet, "value", indent + 1);
    ZUVCdrType_printUnsignedLong(&self->length, "length", indent + 1);
    ZUVCdrType_printBoolean(&self->isValid, "isValid", indent + 1);
}

// ---- sample identities ---------------------------------------------------

const DDS_SampleIdentity_t DDS_AUTO_SAMPLE_IDENTITY = DDS_SAMPLE_IDENTITY_UNKNOWN_INITIALIZER;
const DDS_SampleIdentity_t DDS_UNKNOWN_SAMPLE_IDENTITY = DDS_SAMPLE_IDENTITY_UNKNOWN_INITIALIZER;

void DDS_SampleIdentity_t_initialize(DDS_SampleIdentity_t *self) { *self = DDS_AUTO_SAMPLE_IDENTITY; }

// Initialize and copy are plain assignments that allocate nothing, so there is nothing to release
// here.
void DDS_SampleIdentity_t_finalize(DDS_SampleIdentity_t *) {}

DDS_SampleIdentity_t *DDS_SampleIdentity_t_copy(DDS_SampleIdentity_t *self, const DDS_SampleIdentity_t *other) {
    *self = *other;
    return self;
}

// Both identities must be non-null. The two halves of the sequence number are compared before the
// writer GUID.
DDS_Boolean DDS_SampleIdentity_equals(const DDS_SampleIdentity_t *left, const DDS_SampleIdentity_t *right) {
    return left->sequence_number.high == right->sequence_number.high &&
                   left->sequence_number.low == right->sequence_number.low &&
                   DDS_GUID_equals(&left->writer_guid, &right->writer_guid)
               ? DDS_BOOLEAN_TRUE
               : DDS_BOOLEAN_FALSE;
}

}  // extern "C"

#include "infrastructure/sequence_impl.h"

namespace {

struct GuidElementTraits : qolv::seq::PlainTraits<DDS_GUID_t> {
    static constexpr const char *typeName = "DDS_GUID_t";
    static bool equals(const DDS_GUID_t *a, const DDS_GUID_t *b) { return DDS_GUID_equals(a, b) != 0; }
};

struct InstanceHandleElementTraits : qolv::seq::PlainTraits<DDS_InstanceHandle_t> {
    static constexpr const char *typeName = "DDS_InstanceHandle_t";
    // Sets an element to the nil handle, so that a prepared element starts with a defined value.
    static bool prepare(DDS_InstanceHandle_t *e, const DDS_TypeAllocationParams_t &) {
        *e = DDS_HANDLE_NIL;
        return true;
    }
};

}  // namespace

DDS_SEQUENCE_DEFINE(DDS_GUIDSeq, GuidElementTraits)
DDS_SEQUENCE_DEFINE_EQUALS(DDS_GUIDSeq)
DDS_SEQUENCE_DEFINE(DDS_InstanceHandleSeq, InstanceHandleElementTraits)
