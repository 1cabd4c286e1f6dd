// The copy a core participant keeps of its property: the plain members in
// the record, the variable-length ones in the store.
#include <algorithm>
#include <cstring>

#include "pres/participant_private.h"

namespace {

// Keeps a participant's own copy of the variable-length parts of its property and gives them out
// in two ways. A caller's record is copied into strings and vectors by assign; bind then points a
// record into that storage, while fill copies the values into buffers the caller brought. Bound
// pointers refer to the store's own memory, so after another assign the record has to be bound
// again before it is read. Flags remember whether the names, the domain tag and the tracked ports
// were given, which keeps a null apart from an empty string.
void copyBounded(char *dst, size_t capacity, const std::string &src, uint32_t *length) {
    if (dst == nullptr || capacity == 0) {
        return;
    }
    // One octet is kept for the terminator: a capacity of 8 and a source of 10 characters give n =
    // 7, with the terminator in dst[7]. The reported length leaves the terminator out.
    const size_t n = std::min(src.size(), capacity - 1);
    std::memcpy(dst, src.data(), n);
    dst[n] = '\0';
    if (length != nullptr) {
        *length = static_cast<uint32_t>(n);
    }
}

}  // namespace

namespace zuv::pres {

bool PropertyStore::assign(const PRESParticipantProperty &src) {
    try {
        // Built aside and moved in at the end, so that running out of memory halfway leaves the
        // present contents as they were.
        PropertyStore next;
        if (src.userData.pointer != nullptr) {
            next.userData.assign(src.userData.pointer, src.userData.pointer + src.userData.length);
        }
        if (src.property.element != nullptr) {
            for (uint32_t i = 0; i < src.property.length; ++i) {
                const PRESProperty &p = src.property.element[i];
                next.properties.push_back(
                    {p.name != nullptr ? p.name : "", p.value != nullptr ? p.value : "", p.propagate});
            }
        }
        next.hasName = src.entityName.name != nullptr;
        next.name = next.hasName ? src.entityName.name : "";
        next.hasRoleName = src.entityName.roleName != nullptr;
        next.roleName = next.hasRoleName ? src.entityName.roleName : "";
        if (src.partition.name != nullptr) {
            // The shorter of the given length and the text counts: length 10 over "abc" stores 3
            // characters. The name must be null-terminated even when length is smaller, as strlen
            // reads up to the terminator.
            next.partition.assign(src.partition.name,
                                  std::min<size_t>(src.partition.length, std::strlen(src.partition.name)));
        }
        next.hasDomainTag = src.domainTag != nullptr;
        next.domainTag = next.hasDomainTag ? src.domainTag : "";
        next.hasTrackedPorts = src.presentation.trackedPorts != nullptr;
        next.trackedPorts = next.hasTrackedPorts ? src.presentation.trackedPorts : "";
        // Sized here, where a failed allocation can still be reported; bind indexes the view by
        // property and allocates nothing.
        next.propertyView.resize(next.properties.size());
        *this = std::move(next);
    } catch (...) {
        return false;
    }
    return true;
}

// The record borrows and owns nothing. The store must outlive it and stay in place: a short string
// may keep its characters inside the string object, so moving the store can change their address.
void PropertyStore::bind(PRESParticipantProperty *record) {
    for (size_t i = 0; i < properties.size(); ++i) {
        propertyView[i] = {properties[i].name.data(), properties[i].value.data(), properties[i].propagate};
    }
    const auto count = static_cast<uint32_t>(properties.size());
    record->property = {count, count, propertyView.empty() ? nullptr : propertyView.data(), nullptr, 0};
    const auto octets = static_cast<uint32_t>(userData.size());
    record->userData = {octets, octets, userData.empty() ? nullptr : userData.data()};
    record->entityName.name = hasName ? name.data() : nullptr;
    record->entityName.roleName = hasRoleName ? roleName.data() : nullptr;
    const auto partitionLength = static_cast<uint32_t>(partition.size());
    // No flag exists for the partition: one not given is bound as an empty string of length 0, not
    // as null.
    record->partition = {partition.data(), partitionLength, partitionLength};
    record->domainTag = hasDomainTag ? domainTag.c_str() : nullptr;
    record->presentation.trackedPorts = hasTrackedPorts ? trackedPorts.c_str() : nullptr;
}

void PropertyStore::fill(const PRESParticipantProperty &stored, PRESParticipantProperty *dst) const {
    // The caller's storage stays; the rest is the stored record.
    const PRESSequenceOctet userDataBuffer = dst->userData;
    const PRESSequenceProperty propertyBuffer = dst->property;
    const PRESEntityNameQosPolicy nameBuffer = dst->entityName;
    const PRESPartitionQosPolicy partitionBuffer = dst->partition;
    *dst = stored;
    dst->userData = userDataBuffer;
    dst->property = propertyBuffer;
    dst->entityName = nameBuffer;
    dst->partition = partitionBuffer;
    // These two are lent, not copied: they point into this store and hold until it is assigned
    // again or destroyed.
    dst->domainTag = hasDomainTag ? domainTag.c_str() : nullptr;
    dst->presentation.trackedPorts = hasTrackedPorts ? trackedPorts.c_str() : nullptr;

    if (dst->userData.pointer != nullptr) {
        const uint32_t n = std::min<uint32_t>(dst->userData.maximum, static_cast<uint32_t>(userData.size()));
        // An empty vector may have a null data pointer, which memcpy must not be given even for
        // zero octets.
        if (n > 0) {
            std::memcpy(dst->userData.pointer, userData.data(), n);
        }
        dst->userData.length = n;
    } else {
        dst->userData.length = 0;
    }
    PRESSequenceProperty &seq = dst->property;
    seq.length = 0;
    if (seq.element != nullptr) {
        size_t used = 0;
        for (const Entry &e : properties) {
            // Both strings with their terminators: "ab" and "xyz" need 3 + 4 = 7 octets.
            const size_t need = e.name.size() + 1 + e.value.size() + 1;
            // The first pair that does not fit whole ends the copy, and later, smaller ones are
            // not tried: the caller gets the leading properties, and length tells how many.
            if (seq.length >= seq.maximum || seq.stringStorage == nullptr || used + need > seq.stringStorageSize) {
                break;
            }
            char *name = seq.stringStorage + used;
            std::memcpy(name, e.name.c_str(), e.name.size() + 1);
            char *value = name + e.name.size() + 1;
            std::memcpy(value, e.value.c_str(), e.value.size() + 1);
            used += need;
            seq.element[seq.length].name = name;
            seq.element[seq.length].value = value;
            seq.element[seq.length].propagate = e.propagate;
            ++seq.length;
        }
    }
    if (hasName) {
        // The record carries no capacity for the names, so a caller's name buffers must hold
        // PRES_ENTITY_NAME_BUFFER_SIZE octets.
        copyBounded(dst->entityName.name, PRES_ENTITY_NAME_BUFFER_SIZE, name, nullptr);
    } else if (dst->entityName.name != nullptr) {
        dst->entityName.name[0] = '\0';
    }
    if (hasRoleName) {
        copyBounded(dst->entityName.roleName, PRES_ENTITY_NAME_BUFFER_SIZE, roleName, nullptr);
    } else if (dst->entityName.roleName != nullptr) {
        dst->entityName.roleName[0] = '\0';
    }
    // Cleared first because copyBounded leaves the length alone when there is no buffer.
    dst->partition.length = 0;
    copyBounded(dst->partition.name, dst->partition.maximumLength, partition, &dst->partition.length);
}

}  // namespace zuv::pres
