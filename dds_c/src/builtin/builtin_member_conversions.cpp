// Conversions from the core's discovery records into built-in sample
// members.  Loaned sequences (pool buffers) are filled without growing:
// what does not fit their maximum, or a pool's string room, fails.
#include "builtin/builtin_member_conversions.h"

#include <cstring>

#include "dds_c/dds_c_log.h"
#include "dds_c/dds_c_string.h"
#include "qolvcore/pres_qos.h"
#include "runtime/log_private.h"

// Copies fields of discovery records into sample members that either sit in loaned pool buffers or
// own their memory. For strings the StringRoom pointer decides: with a room they are packed into
// it, with null they are allocated. The sequence copies first set the length and then fill the
// elements, so a failure midway leaves a member partly filled and its contents not to be relied
// on.
#define SUBMODULE DDS_SUBMODULE_MASK_BUILTIN

namespace qolv::builtin {
namespace {

// A copy of text placed in the room, or null when it does not fit.
char *placeString(StringRoom *room, const char *text) {
    if (text == nullptr) return nullptr;
    // The terminator counts: "abc" needs 4, so it just fits when 4 are left and fails when 3 are.
    const size_t size = std::strlen(text) + 1;
    // Refused before the room is changed, so a failed string uses up none of it.
    if (size > room->left) return nullptr;
    char *placed = room->next;
    std::memcpy(placed, text, size);
    room->next += size;
    room->left -= size;
    return placed;
}

// With a room the old pointer is simply overwritten, because strings in a pool buffer are not
// freed one by one. Without one the slot must hold null or an allocated string, as it is freed or
// replaced.
bool setString(char **slot, const char *text, StringRoom *room) {
    if (room != nullptr) {
        *slot = placeString(room, text);
        // placeString gives null both for a null text and for one that does not fit; only the
        // second is a failure.
        return text == nullptr || *slot != nullptr;
    }
    if (text == nullptr) {
        DDS_String_free(*slot);
        *slot = nullptr;
        return true;
    }
    return DDS_String_replace(slot, text) != nullptr;
}

bool setProperty(DDS_Property_t *to, const char *name, const char *value, int32_t propagate, StringRoom *room) {
    if (!setString(&to->name, name, room) || !setString(&to->value, value, room)) return false;
    to->propagate = propagate != 0 ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    return true;
}

// Room for length elements without growing a loaned buffer.
template <class Seq, class Ensure>
bool fitLength(Seq *dst, int32_t length, Ensure ensure) {
    // The length is passed as the wanted maximum too: a sequence that owns its buffer can grow to
    // it, while a loaned one with a smaller maximum fails.
    return ensure(dst, length, length) ? true : false;
}

}  // namespace

bool copyUserData(DDS_OctetSeq *dst, const uint8_t *octets, int32_t length) {
    // With nothing to copy the source is not looked at, so null octets are fine here and fail only
    // with a positive length.
    if (length <= 0) return DDS_OctetSeq_set_length(dst, 0) ? true : false;
    if (octets == nullptr || !fitLength(dst, length, DDS_OctetSeq_ensure_length)) return false;
    // The core may have written straight into the sequence's own buffer.
    DDS_Octet *buffer = DDS_OctetSeq_get_contiguous_bufferI(dst);
    // Copying a buffer onto itself with memcpy is undefined, so that case is skipped.
    if (buffer != octets) std::memcpy(buffer, octets, static_cast<size_t>(length));
    return true;
}

// All strings draw on the same room in list order, name before value: the pairs a=1 and bc=2 take
// 2 + 2 + 3 + 2 = 9 octets.
bool copyProperties(DDS_PropertySeq *dst, const DISCProperty *properties, int32_t count, StringRoom *room) {
    if (count <= 0) return DDS_PropertySeq_set_length(dst, 0) ? true : false;
    if (properties == nullptr || !fitLength(dst, count, DDS_PropertySeq_ensure_length)) return false;
    for (int32_t i = 0; i < count; ++i) {
        const DISCProperty &p = properties[i];
        if (!setProperty(DDS_PropertySeq_get_reference(dst, i), p.name, p.value, p.propagate, room)) return false;
    }
    return true;
}

bool addDomainTag(DDS_PropertySeq *dst, const char *domainTag, StringRoom *room) {
    const DDS_Long length = DDS_PropertySeq_get_length(dst);
    for (DDS_Long i = 0; i < length; ++i) {
        const char *name = DDS_PropertySeq_get_reference(dst, i)->name;
        // A tag already in the list is kept as it is, even when its value differs from domainTag.
        if (name != nullptr && std::strcmp(name, DISC_DOMAIN_TAG_PROPERTY_NAME) == 0) return true;
    }
    // Takes one more element while keeping the others; in a loaned sequence that is already full
    // this fails. The new element then sits at the old length.
    if (!fitLength(dst, length + 1, DDS_PropertySeq_ensure_length)) return false;
    return setProperty(DDS_PropertySeq_get_reference(dst, length), DISC_DOMAIN_TAG_PROPERTY_NAME, domainTag, 0, room);
}

bool copyTransportInfo(DDS_TransportInfoSeq *dst, const PRESTransportInfo *info, int32_t count) {
    if (count <= 0) return DDS_TransportInfoSeq_set_length(dst, 0) ? true : false;
    if (info == nullptr || !fitLength(dst, count, DDS_TransportInfoSeq_ensure_length)) return false;
    for (int32_t i = 0; i < count; ++i) {
        DDS_TransportInfo_t *to = DDS_TransportInfoSeq_get_reference(dst, i);
        to->class_id = info[i].classId;
        to->info_value = info[i].infoValue;
    }
    return true;
}

bool copyLocators(DDS_LocatorSeq *dst, const PRESLocatorQosPolicy *src, int32_t capacity) {
    // Too many locators fail instead of being cut off: 5 with a capacity of 4 leaves the
    // destination untouched.
    if (src->count > capacity || src->count > PRES_LOCATOR_LIST_MAX) return false;
    if (src->count <= 0) return DDS_LocatorSeq_set_length(dst, 0) ? true : false;
    if (!fitLength(dst, src->count, DDS_LocatorSeq_ensure_length)) return false;
    // A reused pool locator keeps none of its former encapsulations (the
    // conversion leaves them when the core lists none).
    for (int32_t i = 0; i < src->count; ++i) {
        DDS_EncapsulationIdSeq_set_length(&DDS_LocatorSeq_get_reference(dst, i)->encapsulations, 0);
    }
    return DDS_LocatorSeq_from_presentation_qos_policy(dst, src) == DDS_RETCODE_OK;
}

// The protocol version packs both numbers into one value, major in the high octet: 0x0203 becomes
// major 2, minor 3.
void copyVersions(DDS_ParticipantBuiltinTopicData *dst, const DISCParticipantParameters &src) {
    dst->rtps_protocol_version.major = static_cast<DDS_Octet>(src.protocolVersion >> 8);
    dst->rtps_protocol_version.minor = static_cast<DDS_Octet>(src.protocolVersion & 0xffu);
    DDS_VendorId_tPlugin_copy_from_presentation_qos_policy(&dst->rtps_vendor_id, &src.vendorId);
}

DDS_ReturnCode_t copyParticipantLocators(DDS_ParticipantBuiltinTopicData *dst, const DISCParticipantParameters &src,
                                         const char *method) {
    struct List {
        DDS_LocatorSeq *to;
        const PRESLocatorQosPolicy *from;
        int32_t capacity;
        const char *name;
    };
    // Each row ties a destination to its source, its own limit and the name to log. The lists are
    // filled in this order and the first failure ends the loop, with the earlier lists already
    // changed.
    const List lists[3] = {{&dst->metatraffic_unicast_locators, &src.metatrafficUnicastLocators,
                            DISC_METATRAFFIC_UNICAST_LOCATOR_MAX, "\"metatraffic_unicast_locators\""},
                           {&dst->metatraffic_multicast_locators, &src.metatrafficMulticastLocators,
                            DISC_METATRAFFIC_MULTICAST_LOCATOR_MAX, "\"metatraffic_multicast_locators\""},
                           {&dst->default_unicast_locators, &src.defaultUnicastLocators,
                            DISC_DEFAULT_UNICAST_LOCATOR_MAX, "\"default_unicast_locators\""}};
    for (const List &list : lists) {
        if (!copyLocators(list.to, list.from, list.capacity)) {
            DDSLog_exception(SUBMODULE, method, DDS_LOG_GET_FAILURE_s, list.name);
            return DDS_RETCODE_ERROR;
        }
    }
    return DDS_RETCODE_OK;
}

bool copyEntityNameAllocating(DDS_EntityNameQosPolicy *dst, const char *name, const char *roleName) {
    return setString(&dst->name, name, nullptr) && setString(&dst->role_name, roleName, nullptr);
}

bool copyTagsAllocating(DDS_TagSeq *tags, const DISCProperty *from, int32_t count) {
    // A null source counts as an empty list even with a positive count, whereas copyProperties
    // fails on it.
    const DDS_Long length = count > 0 && from != nullptr ? count : 0;
    if (!DDS_TagSeq_ensure_length(tags, length, length)) return false;
    for (DDS_Long i = 0; i < length; ++i) {
        DDS_Tag *tag = DDS_TagSeq_get_reference(tags, i);
        // A missing name or value becomes an empty string, not a null one.
        DDS_String_replace(&tag->name, from[i].name != nullptr ? from[i].name : "");
        DDS_String_replace(&tag->value, from[i].value != nullptr ? from[i].value : "");
        if (tag->name == nullptr || tag->value == nullptr) return false;
    }
    return true;
}

bool copyNameIntoBuffer(char *buffer, const char *name) {
    if (buffer == nullptr || name == nullptr) return false;
    const size_t length = std::strlen(name);
    // The limit leaves out the terminator, so a name of exactly that many characters still fits a
    // buffer of kNameBufferSize. Longer names are refused, not shortened.
    if (length > DISC_ENTITY_NAME_MAX_LENGTH) return false;
    std::memcpy(buffer, name, length + 1);
    return true;
}

// The order matters: memchr finds a terminator within the buffer before strlen runs, so strlen
// can't read past it. The text must span the whole buffer size, however short the string is. A
// length of 3 passes for "A,B" but fails when a terminator comes earlier.
bool partitionTerminated(const char *text, uint32_t length) {
    return length < DISC_PARTITION_BUFFER_SIZE && std::memchr(text, '\0', DISC_PARTITION_BUFFER_SIZE) != nullptr &&
           std::strlen(text) == length;
}

DDS_ReturnCode_t copyPartitionAllocating(DDS_PartitionQosPolicy *dst, const char *text, uint32_t length) {
    if (!partitionTerminated(text, length)) return DDS_RETCODE_BAD_PARAMETER;
    // The view only borrows the text for the conversion call below; the cast is there because the
    // policy's field is not const.
    PRESPartitionQosPolicy view{const_cast<char *>(text), DISC_PARTITION_BUFFER_SIZE, length};
    return DDS_PartitionQosPolicy_from_presentation_policy(dst, &view);
}

}  // namespace qolv::builtin
