/* Transport configurator of the core, as records: each enabled built-in
 * transport contributes one deterministic locator; no socket is opened. */
#ifndef qolvcore_netio_h
#define qolvcore_netio_h

#include <stddef.h>
#include <stdint.h>

#include "qolvcore/core_types.h"
#include "qolvcore/pres_types.h"

ZUV_CORE_BEGIN_DECLS

/* An alias list: aliases joined by ',' in at most 128 characters. */
#define ZUV_NETIO_ALIAS_LIST_MAX_LENGTH 128
#define ZUV_NETIO_ALIAS_LIST_SIZE (ZUV_NETIO_ALIAS_LIST_MAX_LENGTH + 1)

/* Built-in transport bits. */
#define ZUV_NETIO_TRANSPORT_UDPv4 0x1u
#define ZUV_NETIO_TRANSPORT_SHMEM 0x2u
#define ZUV_NETIO_TRANSPORT_INTRA 0x4u
#define ZUV_NETIO_TRANSPORT_UDPv6 0x8u
#define ZUV_NETIO_TRANSPORT_UDPv4_WAN 0x10u

struct ZUVNetioConfigurator {
    uint32_t builtinMask; /* the installed built-in transports */
};

ZUV_CORE_EXPORT void ZUVNetioConfigurator_initialize(struct ZUVNetioConfigurator *self, uint32_t builtinMask);

/* Appends alias (",alias" unless the list is empty).  0 when it does not
 * fit (the list is then unchanged), 1 otherwise. */
ZUV_CORE_EXPORT int ZUVNetioAliasList_appendFromString(char *list, const char *alias);

/* Splits "transport<separator>address" at the first separator.  Without
 * the separator the whole text is the address and the transport is empty.
 * 0 when a part does not fit its buffer. */
ZUV_CORE_EXPORT int ZUVNetioConfigurator_splitLocatorString(const char *text, const char *separator,
                                                            char *transport, size_t transportSize,
                                                            char *address, size_t addressSize);

/* Parses an IPv4 (stored v4-in-v6: 12 zero octets, then the four) or an
 * IPv6 address into 16 octets.  0 on a malformed text. */
ZUV_CORE_EXPORT int QOLV_Transport_Address_from_string(uint8_t address[16], const char *text);

/* Appends, from *count on and up to max, one unicast locator at port per
 * installed built-in transport allowed by both alias lists (an empty list
 * allows all): UDPv4 127.0.0.1, UDPv6 ::1, UDPv4 WAN 127.0.0.1, shared
 * memory and intra-process.  *excess is set when a locator did not fit;
 * usedText (may be null) receives the aliases of the transports used. */
ZUV_CORE_EXPORT int ZUVNetioConfigurator_populateUnicastLocators(
    const struct ZUVNetioConfigurator *self, struct PRESLocator *list, int32_t *count, int32_t max,
    uint32_t port, const char *transports, const char *enabled, int *excess, char *usedText,
    size_t usedTextSize);

/* Appends the locators of one locator text ("[transport://]address") at
 * port: one per installed transport that can reach the address (UDPv4 and
 * its WAN form for IPv4 addresses, UDPv6 for IPv6) and is allowed by the
 * alias lists.  0 on a malformed address. */
ZUV_CORE_EXPORT int ZUVNetioConfigurator_populateLocatorsFromLocatorString(
    const struct ZUVNetioConfigurator *self, struct PRESLocator *list, int32_t *count, int32_t max,
    const char *locatorText, uint32_t port, const char *transports, const char *enabled, int *excess);

/* Address lists: addresses separated by ',', each an IPv4 or IPv6 address
 * or an IPv4 range "first-last" (both included).  The count is 0 for a
 * malformed list. */
ZUV_CORE_EXPORT int QOLV_Transport_get_number_of_addresses_in_string(const char *list, uint32_t *count);
/* Writes the address at index as text into out.  0 when the index is out
 * of range or the list malformed. */
ZUV_CORE_EXPORT int QOLV_Transport_get_address(const char *list, uint32_t index, char *out, size_t outSize);

/* An installed transport plug-in as the encapsulation settings see it: its
 * locator kind and its network address, of which the first (bit count > 0)
 * or last (< 0) 128 - |addressBitCount| bits are fixed; 0 fixes all. */
struct ZUVNetioTransportPlugin {
    uint32_t bit;
    int32_t kind;
    int32_t addressBitCount;
    uint8_t networkAddress[16];
};

/* The installed plug-in an alias (full or short form) names, or null. */
ZUV_CORE_EXPORT const struct ZUVNetioTransportPlugin *ZUVNetioConfigurator_getTransportPluginFromAlias(
    const struct ZUVNetioConfigurator *self, const char *alias);

/* Adds the identifiers a locator does not carry yet, up to the locator's
 * capacity.  0 when some did not fit (those are dropped). */
ZUV_CORE_EXPORT int ZUVNetioLocator_addEncapsulations(struct PRESLocator *locator, const uint16_t *ids,
                                                      uint32_t count);

/* One transport's accepted encapsulations (allTransports: every one). */
#define PRES_TRANSPORT_ENCAPSULATION_MAX 16
struct PRESTransportEncapsulationProperty {
    int allTransports;
    const struct ZUVNetioTransportPlugin *transport;
    uint32_t encapsulationCount;
    uint16_t encapsulation[PRES_TRANSPORT_ENCAPSULATION_MAX];
};

/* The properties of an endpoint, in an array of capacity entries. */
struct PRESTransportEncapsulationQosPolicy {
    struct PRESTransportEncapsulationProperty *property;
    int32_t capacity;
    int32_t count;
};

ZUV_CORE_EXPORT void PRESTransportEncapsulationQosPolicy_reset_property(
    struct PRESTransportEncapsulationProperty *property, int allTransports,
    const struct ZUVNetioTransportPlugin *transport);
/* Merges property into the list: a property of the same transport gains
 * the identifiers it lacks, another one is appended.  overwrite (non-zero)
 * replaces the identifiers of a same-transport property instead.  0 when
 * the list is full or an identifier does not fit. */
ZUV_CORE_EXPORT int PRESTransportEncapsulationQosPolicy_assert_property(
    struct PRESTransportEncapsulationQosPolicy *list, struct PRESTransportEncapsulationProperty *property,
    uint32_t count, const uint16_t *ids, int overwrite);

ZUV_CORE_END_DECLS

#endif
