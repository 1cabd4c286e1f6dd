// The built-in topic key and its conversions, octet by octet: a GUID or
// key hash holds word i big-endian at octets 4i to 4i+3.
#include "dds_c/dds_c_builtin_topic_key.h"
#include "dds_c/dds_c_log.h"
#include "qolvcore/log.h"
#include "qolvcore/pres_types.h"
#include "runtime/log_private.h"

#define SUBMODULE DDS_SUBMODULE_MASK_BUILTIN

namespace {

// Shifting gives the same octets whatever the host's byte order. With 0x01020304 in word 1, octets
// 4 to 7 become 01 02 03 04. The caller must supply 16 writable octets.
void toOctets(const DDS_BuiltinTopicKey_t &key, DDS_Octet *octets) {
    for (int i = 0; i < 4; ++i) {
        const DDS_UnsignedLong w = key.value[i];
        octets[4 * i] = DDS_Octet(w >> 24);
        octets[4 * i + 1] = DDS_Octet(w >> 16);
        octets[4 * i + 2] = DDS_Octet(w >> 8);
        octets[4 * i + 3] = DDS_Octet(w);
    }
}

void fromOctets(DDS_BuiltinTopicKey_t *key, const DDS_Octet *octets) {
    for (int i = 0; i < 4; ++i) {
        const DDS_Octet *o = octets + 4 * i;
        // Each octet is widened before it is shifted; otherwise it would be promoted to a signed
        // int, and 0x80 or more shifted by 24 would run into the sign bit.
        key->value[i] = DDS_UnsignedLong(o[0]) << 24 | DDS_UnsignedLong(o[1]) << 16 | DDS_UnsignedLong(o[2]) << 8 |
                        DDS_UnsignedLong(o[3]);
    }
}

// Logs the first null argument with the core's bad-parameter template.
bool present(const void *key, const void *other, const char *method, const char *keyText, const char *otherText) {
    if (key != nullptr && other != nullptr) return true;
    // If both arguments are null, only the key is reported.
    DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_BAD_PARAMETER_FAILURE_TEMPLATE, "%s",
                             key == nullptr ? keyText : otherText);
    return false;
}

}  // namespace

extern "C" {

// A null argument makes the answer false even when both are null, and it is logged as a bad
// parameter.
DDS_Boolean DDS_BuiltinTopicKey_equals(const DDS_BuiltinTopicKey_t *self, const DDS_BuiltinTopicKey_t *other) {
    if (self == nullptr || other == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_BuiltinTopicKey_equals", DDS_LOG_BAD_PARAMETER_s,
                         self == nullptr ? "self" : "other");
        return DDS_BOOLEAN_FALSE;
    }
    for (int i = 0; i < 4; ++i) {
        if (self->value[i] != other->value[i]) return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

void DDS_BuiltinTopicKey_copy(DDS_BuiltinTopicKey_t *dst, const DDS_BuiltinTopicKey_t *src) {
    if (dst == nullptr || src == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_BuiltinTopicKey_copy", DDS_LOG_BAD_PARAMETER_s,
                         dst == nullptr ? "dst" : "src");
        return;
    }
    *dst = *src;
}

// Nothing is returned, so on a null argument the log entry is the only sign that guid was not
// written.
void DDS_BuiltinTopicKey_to_guid(const DDS_BuiltinTopicKey_t *self, DDS_GUID_t *guid) {
    if (!present(self, guid, "DDS_BuiltinTopicKey_to_guid", "BuiltinTopicKey is NULL", "GUID is NULL")) return;
    toOctets(*self, guid->value);
}

void DDS_BuiltinTopicKey_from_guid(DDS_BuiltinTopicKey_t *self, const DDS_GUID_t *guid) {
    if (!present(self, guid, "DDS_BuiltinTopicKey_from_guid", "BuiltinTopicKey is NULL", "GUID is NULL")) return;
    fromOctets(self, guid->value);
}

DDS_Boolean DDS_BuiltinTopicKey_to_instance_handle(const DDS_BuiltinTopicKey_t *self, DDS_InstanceHandle_t *handle) {
    if (!present(self, handle, "DDS_BuiltinTopicKey_to_instance_handle", "BuiltinTopicKey is NULL",
                 "InstanceHandle is NULL")) {
        return DDS_BOOLEAN_FALSE;
    }
    toOctets(*self, handle->value);
    // Four words of four octets fill 16 octets; length and isValid are set here so that the caller
    // need not prepare the handle.
    handle->length = 16;
    handle->isValid = 1;
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean DDS_BuiltinTopicKey_from_instance_handle(DDS_BuiltinTopicKey_t *self, const DDS_InstanceHandle_t *handle) {
    if (!present(self, handle, "DDS_BuiltinTopicKey_from_instance_handle", "BuiltinTopicKey is NULL",
                 "InstanceHandle is NULL")) {
        return DDS_BOOLEAN_FALSE;
    }
    // Only the octets are read; length and isValid play no part in the result.
    fromOctets(self, handle->value);
    return DDS_BOOLEAN_TRUE;
}

void DDS_BuiltinTopicKey_initializeI(DDS_BuiltinTopicKey_t *self) { *self = DDS_BuiltinTopicKey_t{}; }

// The fields are already numbers, so they are assigned without any octet swapping; the order here
// must mirror DDS_BuiltinTopicKey_to_mig_rtps_guidI.
void DDS_BuiltinTopicKey_from_mig_rtps_guidI(DDS_BuiltinTopicKey_t *self, const PRESGuid *guid) {
    self->value[0] = guid->hostId;
    self->value[1] = guid->appId;
    self->value[2] = guid->instanceId;
    self->value[3] = guid->objectId;
}

void DDS_BuiltinTopicKey_to_mig_rtps_guidI(const DDS_BuiltinTopicKey_t *self, PRESGuid *guid) {
    guid->hostId = self->value[0];
    guid->appId = self->value[1];
    guid->instanceId = self->value[2];
    guid->objectId = self->value[3];
}

void DDS_BuiltinTopicKey_from_mig_rtps_keyHashI(DDS_BuiltinTopicKey_t *self, const PRESKeyHash *key_hash) {
    fromOctets(self, key_hash->value);
}

void DDS_BuiltinTopicKey_to_mig_rtps_keyHashI(const DDS_BuiltinTopicKey_t *self, PRESKeyHash *key_hash) {
    toOctets(*self, key_hash->value);
    key_hash->length = 16;
}

// Only word 3 decides; the three prefix words are not looked at.
DDS_Boolean DDS_BuiltinTopicKey_is_participant_keyI(const DDS_BuiltinTopicKey_t *self) {
    return self->value[3] == DDS_BUILTIN_TOPIC_KEY_PARTICIPANT_OBJECT_ID ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

void DDS_BuiltinTopicKey_set_host_idI(DDS_BuiltinTopicKey_t *self, DDS_UnsignedLong value) { self->value[0] = value; }
void DDS_BuiltinTopicKey_set_app_idI(DDS_BuiltinTopicKey_t *self, DDS_UnsignedLong value) { self->value[1] = value; }
void DDS_BuiltinTopicKey_set_instance_idI(DDS_BuiltinTopicKey_t *self, DDS_UnsignedLong value) {
    self->value[2] = value;
}
void DDS_BuiltinTopicKey_set_object_idI(DDS_BuiltinTopicKey_t *self, DDS_UnsignedLong value) { self->value[3] = value; }

// Stops before word 3, so dst keeps its own object id while taking over the other three words.
void DDS_BuiltinTopicKey_copy_prefixI(DDS_BuiltinTopicKey_t *dst, const DDS_BuiltinTopicKey_t *src) {
    for (int i = 0; i < 3; ++i) dst->value[i] = src->value[i];
}

DDS_UnsignedLong DDS_BuiltinTopicKey_get_object_idI(const DDS_BuiltinTopicKey_t *self) { return self->value[3]; }

// Drops the lowest octet of the object id: 0x12345678 gives 0x123456.
DDS_UnsignedLong DDS_BuiltinTopicKey_get_mig_rtps_object_keyI(const DDS_BuiltinTopicKey_t *self) {
    return self->value[3] >> 8;
}

}  // extern "C"
