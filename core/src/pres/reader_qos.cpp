// A core reader's QoS after creation: the new property replaces the kept
// one, with the reader's own copies of its variable-length members.
#include <cstring>
#include <new>

#include "pres/ps_entities.h"

using namespace zuv::pres;

namespace zuv::pres {

// Deep-copies the caller's list and returns a view whose pointers lead into this object, so the
// view holds only until the next assign or until the object goes. A null name or value becomes an
// empty string, and a null element array counts as an empty list whatever its length: length 2
// with no array gives a view of length 0.
PRESSequenceProperty KeptPropertyList::assign(const PRESSequenceProperty &list) {
    std::vector<std::string> newNames;
    std::vector<std::string> newValues;
    for (uint32_t i = 0; list.element != nullptr && i < list.length; ++i) {
        newNames.emplace_back(list.element[i].name != nullptr ? list.element[i].name : "");
        newValues.emplace_back(list.element[i].value != nullptr ? list.element[i].value : "");
    }
    // The last allocation comes before the first swap. If it throws, the kept names, values and
    // elements are still the old ones.
    std::vector<PRESProperty> newElements(newNames.size());
    names.swap(newNames);
    values.swap(newValues);
    // The pointers are taken once the strings have their final place. A short string may hold its
    // characters inside the string object, so names and values must not grow or reallocate while
    // elements points into them.
    for (size_t i = 0; i < names.size(); ++i) {
        newElements[i].name = names[i].data();
        newElements[i].value = values[i].data();
        newElements[i].propagate = list.element[i].propagate;
    }
    elements.swap(newElements);
    PRESSequenceProperty view{};
    view.maximum = view.length = uint32_t(elements.size());
    view.element = elements.empty() ? nullptr : elements.data();
    return view;
}

}  // namespace zuv::pres

namespace {

bool sameTime(const ZUVNtpTime &a, const ZUVNtpTime &b) { return a.sec == b.sec && a.frac == b.frac; }

// Order counts, and a null string equals an empty one, as assign stores it. Two lists with the
// same pairs in another order are therefore different.
bool sameLists(const PRESSequenceProperty &a, const PRESSequenceProperty &b) {
    if (a.length != b.length) return false;
    for (uint32_t i = 0; i < a.length; ++i) {
        const PRESProperty &x = a.element[i];
        const PRESProperty &y = b.element[i];
        const char *xn = x.name != nullptr ? x.name : "";
        const char *yn = y.name != nullptr ? y.name : "";
        const char *xv = x.value != nullptr ? x.value : "";
        const char *yv = y.value != nullptr ? y.value : "";
        if (std::strcmp(xn, yn) != 0 || std::strcmp(xv, yv) != 0 || x.propagate != y.propagate) return false;
    }
    return true;
}

// What matching and the cache were set up with.
bool sameFixedPolicies(const PRESPsReaderProperty &a, const PRESPsReaderProperty &b) {
    const auto &ra = a.resourceLimits;
    const auto &rb = b.resourceLimits;
    const auto &la = a.readerResourceLimits;
    const auto &lb = b.readerResourceLimits;
    // A policy missing from this comparison can still be changed on an enabled reader, so one that
    // matching or the cache depends on has to be added here.
    return a.reliability.kind == b.reliability.kind && a.durability.kind == b.durability.kind &&
           a.history.kind == b.history.kind && a.history.depth == b.history.depth &&
           ra.maxSamples == rb.maxSamples && ra.maxInstances == rb.maxInstances &&
           ra.maxSamplesPerInstance == rb.maxSamplesPerInstance && ra.initialSamples == rb.initialSamples &&
           ra.initialInstances == rb.initialInstances &&
           std::memcmp(&la, &lb, sizeof(la)) == 0 && a.ownership.kind == b.ownership.kind &&
           a.destinationOrder.kind == b.destinationOrder.kind &&
           a.destinationOrder.scope == b.destinationOrder.scope && a.liveliness.kind == b.liveliness.kind &&
           sameTime(a.liveliness.leaseDuration, b.liveliness.leaseDuration) &&
           std::memcmp(&a.representation, &b.representation, sizeof(a.representation)) == 0;
}

}  // namespace

extern "C" {

// Returns 1 on success, or 0 with the reason set. The group's mutex is held throughout, and
// everything that can run out of memory is prepared in locals first, so a failed call leaves the
// kept property as it was.
int PRESPsReader_setProperty(PRESPsReader *self, int *failReason, const PRESPsReaderProperty *property, int,
                             REDAWorker *) {
    if (self == nullptr || property == nullptr) {
        setReason(failReason, ZUV_RESULT_BAD_PARAMETER);
        return 0;
    }
    std::lock_guard<std::mutex> lock(self->group->mutex);
    const PRESPsReaderProperty &old = self->property;
    // Before the reader is enabled nothing has been matched on these policies, so all of them may
    // still change.
    if (__atomic_load_n(&self->head.state, __ATOMIC_ACQUIRE) == PRES_ENTITY_STATE_ENABLED &&
        !sameFixedPolicies(old, *property)) {
        setReason(failReason, ZUV_RESULT_IMMUTABLE_POLICY);
        return 0;
    }
    try {
        // A shallow copy: its pointers lead to the caller's memory until the lines below replace
        // them with kept members or with the reader's own copies.
        PRESPsReaderProperty next = *property;
        // Fixed at creation.
        next.endpointFlags = old.endpointFlags;
        next.builtinEndpoint = old.builtinEndpoint;
        next.peerObjectId = old.peerObjectId;
        next.virtualGuid = old.virtualGuid;
        std::memcpy(next.enabledTransportAliases, old.enabledTransportAliases, sizeof(next.enabledTransportAliases));
        next.useParticipantLocators = old.useParticipantLocators;
        next.unicastLocators = old.unicastLocators;
        next.multicastLocators = old.multicastLocators;
        next.entityName = old.entityName;
        next.typeSupport = old.typeSupport;
        next.durability.storageSettings = old.durability.storageSettings;
        next.availability = old.availability;
        // Compared while old, a reference to self->property, still shows the previous list. A
        // change in the data tags alone does not count.
        const bool propertiesChanged = !sameLists(old.property, property->property);
        std::vector<uint8_t> userData;
        if (property->userData.pointer != nullptr && property->userData.length > 0) {
            userData.assign(property->userData.pointer, property->userData.pointer + property->userData.length);
        }
        // Both lists are copied before either replaces the kept one.
        KeptPropertyList properties;
        KeptPropertyList dataTags;
        next.property = properties.assign(property->property);
        next.dataTags = dataTags.assign(property->dataTags);
        // From here on buffers only change hands. The previous octets end up in the local and are
        // freed on return, after self->property has stopped pointing at them.
        self->userData.swap(userData);
        next.userData = PRESSequenceOctet{uint32_t(self->userData.size()), uint32_t(self->userData.size()),
                                          self->userData.empty() ? nullptr : self->userData.data()};
        // next.property already points into the buffers of properties, so this exchange has to
        // hand over those buffers. Copying the strings instead would leave the view dangling.
        std::swap(self->keptProperties, properties);
        std::swap(self->keptDataTags, dataTags);
        self->property = next;
        // Setting an equal list again leaves the epoch alone, so a caller that compares epochs
        // sees only real changes.
        if (propertiesChanged) self->propertyChangeEpoch.fetch_add(1, std::memory_order_relaxed);
    } catch (const std::bad_alloc &) {
        setReason(failReason, ZUV_RESULT_OUT_OF_RESOURCES);
        return 0;
    }
    return 1;
}

// Lets a caller notice a changed property list by comparing numbers instead of lists. A writer
// reports 0, since only the reader's setter here counts changes.
int PRESPsService_getLocalEndpointPropertyChangeEpoch(PRESPsService *self, int *failReason, uint64_t *epoch,
                                                      const void *endpoint, REDAWorker *) {
    const auto *e = static_cast<const PsEndpoint *>(endpoint);
    // The null tests stand first, because the last test reads through the endpoint. It also
    // refuses an endpoint whose participant belongs to another service.
    if (self == nullptr || epoch == nullptr || e == nullptr || PRESParticipant_getService(e->participant) != self) {
        setReason(failReason, ZUV_RESULT_BAD_PARAMETER);
        return 0;
    }
    *epoch = e->writer ? 0 : static_cast<const PRESPsReader *>(e)->propertyChangeEpoch.load(std::memory_order_relaxed);
    return 1;
}

}  // extern "C"
