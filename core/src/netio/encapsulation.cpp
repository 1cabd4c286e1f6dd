// Transport plug-ins by alias, locator encapsulations and the endpoint's
// transport-encapsulation properties.
#include <cctype>
#include <cstring>
#include <string_view>

#include "qolvcore/netio.h"

namespace {

// The network address of each built-in plug-in: IPv4 transports fix the
// first 96 bits (zero, as the addresses are stored v4-in-v6).
const ZUVNetioTransportPlugin kPlugins[] = {
    {ZUV_NETIO_TRANSPORT_INTRA, 3, 0, {}},
    {ZUV_NETIO_TRANSPORT_SHMEM, 0x01000000, 0, {}},
    {ZUV_NETIO_TRANSPORT_UDPv4, 1, 32, {}},
    {ZUV_NETIO_TRANSPORT_UDPv4_WAN, 0x01000001, 32, {}},
    {ZUV_NETIO_TRANSPORT_UDPv6, 2, 128, {}},
};
const char *const kAliases[] = {"builtin.intra", "builtin.shmem", "builtin.udpv4", "builtin.udpv4_wan",
                                "builtin.udpv6"};

bool iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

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

const ZUVNetioTransportPlugin *ZUVNetioConfigurator_getTransportPluginFromAlias(const ZUVNetioConfigurator *self,
                                                                               const char *alias) {
    if (self == nullptr || alias == nullptr) {
        return nullptr;
    }
    for (size_t i = 0; i < sizeof kPlugins / sizeof kPlugins[0]; ++i) {
        const std::string_view full = kAliases[i];
        if ((self->builtinMask & kPlugins[i].bit) != 0 &&
            (iequals(alias, full) || iequals(alias, full.substr(full.find('.') + 1)))) {
            return &kPlugins[i];
        }
    }
    return nullptr;
}

int ZUVNetioLocator_addEncapsulations(PRESLocator *locator, const uint16_t *ids, uint32_t count) {
    return merge(locator->encapsulation, &locator->encapsulationCount, PRES_LOCATOR_ENCAPSULATION_COUNT_MAX, ids,
                 count)
               ? 1
               : 0;
}

void PRESTransportEncapsulationQosPolicy_reset_property(PRESTransportEncapsulationProperty *property,
                                                        int allTransports, const ZUVNetioTransportPlugin *transport) {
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
        target->encapsulationCount = 0;
    } else if (overwrite) {
        target->encapsulationCount = 0;
    }
    return merge(target->encapsulation, &target->encapsulationCount, PRES_TRANSPORT_ENCAPSULATION_MAX, ids, count)
               ? 1
               : 0;
}

}  // extern "C"
