// Locator encapsulations and the endpoint's
// transport-encapsulation properties.
#include <cstring>

#include "qolvcore/netio.h"

namespace {

// Keeps small fixed-capacity sets of encapsulation ids, in locators and in per-transport property
// entries. Both kinds of set grow through merge, which asks contains about each id, so an id is
// stored once even when the input repeats it. Callers get 1 when every id is in the set and 0
// otherwise.
bool contains(const uint16_t *ids, uint32_t count, uint16_t id) {
    for (uint32_t i = 0; i < count; ++i) {
        if (ids[i] == id) {
            return true;
        }
    }
    return false;
}

// Adds the ids missing from target (capacity max); false when one did not fit.
bool merge(uint16_t *target, uint32_t *targetCount, uint32_t max, const uint16_t *ids, uint32_t count) {
    bool all = true;
    for (uint32_t i = 0; i < count; ++i) {
        if (contains(target, *targetCount, ids[i])) {
            continue;
        }
        // A full target does not end the loop: ids already present still pass, and what was added
        // stays. With max 3, target {1, 2} and ids {2, 5, 7}, 5 is added, 7 is refused and the
        // result is false.
        if (*targetCount >= max) {
            all = false;
            continue;
        }
        target[(*targetCount)++] = ids[i];
    }
    return all;
}

}  // namespace

extern "C" {

int ZUVNetioLocator_addEncapsulations(PRESLocator *locator, const uint16_t *ids, uint32_t count) {
    return merge(locator->encapsulation, &locator->encapsulationCount, PRES_LOCATOR_ENCAPSULATION_COUNT_MAX, ids, count)
               ? 1
               : 0;
}

void PRESTransportEncapsulationQosPolicy_reset_property(PRESTransportEncapsulationProperty *property, int allTransports,
                                                        const ZUVNetioTransportPlugin *transport) {
    std::memset(property, 0, sizeof *property);
    property->allTransports = allTransports;
    property->transport = transport;
}

int PRESTransportEncapsulationQosPolicy_assert_property(PRESTransportEncapsulationQosPolicy *list,
                                                        PRESTransportEncapsulationProperty *property, uint32_t count,
                                                        const uint16_t *ids, int overwrite) {
    PRESTransportEncapsulationProperty *target = nullptr;
    for (int32_t i = 0; i < list->count; ++i) {
        PRESTransportEncapsulationProperty &p = list->property[i];
        // Entries are keyed by the flag and the transport pointer itself; two views with equal
        // contents are different keys.
        if (p.allTransports == property->allTransports && p.transport == property->transport) {
            target = &p;
            break;
        }
    }
    if (target == nullptr) {
        if (list->count >= list->capacity) {
            return 0;
        }
        target = &list->property[list->count++];
        *target = *property;
        // The ids copied along with the property are discarded: only those passed in ids count.
        target->encapsulationCount = 0;
    } else if (overwrite) {
        target->encapsulationCount = 0;
    }
    // A result of 0 here still leaves the entry in the list with the ids that fitted, unlike the
    // full list above, which changes nothing.
    return merge(target->encapsulation, &target->encapsulationCount, PRES_TRANSPORT_ENCAPSULATION_MAX, ids, count) ? 1
                                                                                                                   : 0;
}

}  // extern "C"
