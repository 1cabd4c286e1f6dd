/* Transport configurator of the core.
 *
 * A records-only configurator (ZUVNetioConfigurator_initialize) knows the
 * built-in transports of a mask: each contributes one deterministic
 * locator.  A configurator made with ZUVNetioConfigurator_newWithConcurrency
 * also installs transport plug-ins under aliases, keeps their routes and
 * reserves entry ports; its mask follows the built-in kinds installed.  An
 * installed UDPv4 or UDPv6 plug-in opens a socket for each entry port
 * reserved for its kind (a port another process holds is refused), and its
 * unicast locators are the addresses of the interfaces it may use. */
#ifndef QOLVCORE_NETIO_H
#define QOLVCORE_NETIO_H

#include <stddef.h>
#include <stdint.h>

#include "qolvcore/core_types.h"
#include "qolvcore/base_types.h"

ZUV_CORE_BEGIN_DECLS

/* An alias list: aliases joined by ',' in at most 128 characters. */
#define ZUV_NETIO_ALIAS_LIST_MAX_LENGTH 128
#define ZUV_NETIO_ALIAS_LIST_SIZE       (ZUV_NETIO_ALIAS_LIST_MAX_LENGTH + 1)

/* Built-in transport bits. */
#define ZUV_NETIO_TRANSPORT_UDPv4     0x1u
#define ZUV_NETIO_TRANSPORT_SHMEM     0x2u
#define ZUV_NETIO_TRANSPORT_INTRA     0x4u
#define ZUV_NETIO_TRANSPORT_UDPv6     0x8u
#define ZUV_NETIO_TRANSPORT_UDPv4_WAN 0x10u

struct ZUVNetioConfiguratorImpl;

struct ZUVNetioConfigurator {
    uint32_t builtinMask;                  /* the installed built-in transports */
    struct ZUVNetioConfiguratorImpl *impl; /* null for a records-only one */
};

/* A records-only configurator of the built-in transports of the mask. */
ZUV_CORE_EXPORT void ZUVNetioConfigurator_initialize(struct ZUVNetioConfigurator *self, uint32_t builtinMask);

/* Appends alias (",alias" unless the list is empty).  0 when it does not
 * fit (the list is then unchanged), 1 otherwise. */
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVNetioAliasList_appendFromString(char *list, const char *alias);

/* Splits "transport<separator>address" at the first separator.  Without
 * the separator the whole text is the address and the transport is empty.
 * 0 when a part does not fit its buffer. */
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVNetioConfigurator_splitLocatorString(const char *text, const char *separator,
                                                                          char *transport, size_t transportSize,
                                                                          char *address, size_t addressSize);

/* Parses an IPv4 (stored v4-in-v6: 12 zero octets, then the four) or an
 * IPv6 address into 16 octets.  0 on a malformed text. */
ZUV_NODISCARD ZUV_CORE_EXPORT int QOLV_Transport_Address_from_string(uint8_t address[16], const char *text);

/* Appends, from *count on and up to max, one unicast locator at port per
 * installed built-in transport allowed by both alias lists (an empty list
 * allows all): UDPv4 127.0.0.1, UDPv6 ::1, UDPv4 WAN 127.0.0.1, shared
 * memory and intra-process.  *excess is set when a locator did not fit;
 * usedText (may be null) receives the aliases of the transports used. */
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVNetioConfigurator_populateUnicastLocators(
    const struct ZUVNetioConfigurator *self, struct PRESLocator *list, int32_t *count, int32_t max, uint32_t port,
    const char *transports, const char *enabled, int *excess, char *usedText, size_t usedTextSize);

/* Appends the locators of one locator text ("[transport://]address") at
 * port: one per installed transport that can reach the address (UDPv4 and
 * its WAN form for IPv4 addresses and "localhost", UDPv6 for IPv6, shared
 * memory for "shmem://" with no address, an installed plug-in named by the
 * transport part for any address) and is allowed by the alias lists.  A
 * host name that does not resolve gives the IPv4 transports' locators with
 * the address QOLV_TRANSPORT_ADDRESS_INVALID.  0 on a malformed text. */
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVNetioConfigurator_populateLocatorsFromLocatorString(
    const struct ZUVNetioConfigurator *self, struct PRESLocator *list, int32_t *count, int32_t max,
    const char *locatorText, uint32_t port, const char *transports, const char *enabled, int *excess);

/* Address lists: addresses separated by ',', each an IPv4 or IPv6 address
 * or an IPv4 range "first-last" (both included).  The count is 0 for a
 * malformed list. */
ZUV_NODISCARD ZUV_CORE_EXPORT int QOLV_Transport_get_number_of_addresses_in_string(const char *list, uint32_t *count);
/* Writes the address at index as text into out.  0 when the index is out
 * of range or the list malformed. */
ZUV_NODISCARD ZUV_CORE_EXPORT int QOLV_Transport_get_address(const char *list, uint32_t index, char *out,
                                                             size_t outSize);

/* An installed transport plug-in as the encapsulation settings see it: its
 * locator kind and its network address, of which the first (bit count > 0)
 * or last (< 0) 128 - |addressBitCount| bits are fixed; 0 fixes all. */
struct ZUVNetioTransportPlugin {
    uint32_t bit;
    int32_t kind;
    int32_t addressBitCount;
    uint8_t networkAddress[16];
};

/* The installed transport an alias (full or short form) names, or null. */
ZUV_CORE_EXPORT const struct ZUVNetioTransportPlugin *ZUVNetioConfigurator_getTransportEntryFromAlias(
    const struct ZUVNetioConfigurator *self, const char *alias);

/* Adds the identifiers a locator does not carry yet, up to the locator's
 * capacity.  0 when some did not fit (those are dropped). */
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVNetioLocator_addEncapsulations(struct PRESLocator *locator, const uint16_t *ids,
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
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESTransportEncapsulationQosPolicy_assert_property(
    struct PRESTransportEncapsulationQosPolicy *list, struct PRESTransportEncapsulationProperty *property,
    uint32_t count, const uint16_t *ids, int overwrite);

/* ---- Configurator with plug-ins ------------------------------------------ */

struct REDAWorker;
struct REDADatabase;
struct REDAExclusiveArea;
struct ZUVClock;
struct ZUVEventActiveObjectListener;
struct QOLV_Transport_Plugin;

struct ZUVNetioConfiguratorProperty {
    /* Shared memory uses class id 2 and UDPv6 class id 5. */
    int32_t use510CompatibleLocatorKinds;
};
#define ZUV_NETIO_CONFIGURATOR_PROPERTY_DEFAULT \
    { 0 }

/* An installed plug-in: a reference and an index ({null, -1} is nil). */
struct ZUVNetioTransportHandle {
    void *reference;
    int32_t index;
};
#define ZUV_NETIO_TRANSPORT_HANDLE_NIL \
    { NULL, -1 }

/* The first 128 - ignoredBits bits of an address must equal those of
 * address; ignoredBits 128 matches every address. */
struct ZUVNetioAddressFilter {
    uint8_t address[16];
    int32_t ignoredBits;
};
ZUV_CORE_EXPORT void ZUVNetioAddressFilter_from(struct ZUVNetioAddressFilter *self, const uint8_t address[16],
                                                int32_t ignoredBits);
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVNetioAddressFilter_matches(const struct ZUVNetioAddressFilter *self,
                                                                const uint8_t address[16]);

/* The alias list of a locator text: the part before "://", or empty.  0
 * when it does not fit. */
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVNetioAliasList_fromLocatorString(char *aliasList, const char *locatorText);

/* areaSlots: the two exclusive areas the configurator works under (kept
 * by reference).  shutdownListener (kept by reference, may be null) runs
 * on the database thread after ZUVNetioConfigurator_shutdown.  Null on
 * failure. */
ZUV_NODISCARD ZUV_CORE_EXPORT struct ZUVNetioConfigurator *ZUVNetioConfigurator_newWithConcurrency(
    const struct ZUVNetioConfiguratorProperty *property, struct REDADatabase *database,
    struct REDAExclusiveArea **areaSlots, const struct ZUVEventActiveObjectListener *shutdownListener,
    struct REDAWorker *worker);
/* Stops accepting plug-ins and reservations and posts the shutdown
 * listener to the database (it runs when the database thread wakes; at
 * once when there is no database).  Non-zero on success. */
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVNetioConfigurator_shutdown(struct ZUVNetioConfigurator *self,
                                                                struct REDAWorker *worker);
/* Frees the configurator and releases its entry ports.  The plug-ins it
 * held are not deleted: they belong to whoever installed them. */
ZUV_CORE_EXPORT void ZUVNetioConfigurator_delete(struct ZUVNetioConfigurator *self, struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVNetioConfigurator_getProperty(const struct ZUVNetioConfigurator *self,
                                                                   struct ZUVNetioConfiguratorProperty *property);
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVNetioConfigurator_setProperty(struct ZUVNetioConfigurator *self,
                                                                   const struct ZUVNetioConfiguratorProperty *property,
                                                                   struct REDAWorker *worker);

/* Installs a plug-in under its aliases (joined by ',') and network
 * address.  Refused for a plug-in installed already or after shutdown.
 * handle receives the installed plug-in.  Non-zero on success. */
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVNetioConfigurator_installTransportPlugin(
    struct ZUVNetioConfigurator *self, struct ZUVNetioTransportHandle *handle, struct QOLV_Transport_Plugin *plugin,
    const char *aliasList, const uint8_t address[16], struct REDAWorker *worker);
/* With a plug-in: finds it and fills handle, its aliases and address.
 * Without one: the installed plug-in after handle (nil: the first).  The
 * outputs may be null.  Non-zero when one is found. */
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVNetioConfigurator_queryTransportPlugin(struct ZUVNetioConfigurator *self,
                                                                            char *aliasList, uint8_t address[16],
                                                                            struct ZUVNetioTransportHandle *handle,
                                                                            struct QOLV_Transport_Plugin *plugin,
                                                                            struct REDAWorker *worker);
/* The plug-in installed under handle, or null. */
ZUV_CORE_EXPORT struct QOLV_Transport_Plugin *ZUVNetioConfigurator_getTransportPlugin(
    struct ZUVNetioConfigurator *self, const struct ZUVNetioTransportHandle *handle);
/* Removes the plug-in and its routes (it is not deleted). */
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVNetioConfigurator_uninstallTransportPlugin(
    struct ZUVNetioConfigurator *self, const struct ZUVNetioTransportHandle *handle, struct REDAWorker *worker);
ZUV_CORE_EXPORT int32_t ZUVNetioConfigurator_getInstalledTransportCount(struct ZUVNetioConfigurator *self);
/* The first installed plug-in whose class id is classId, or null. */
ZUV_CORE_EXPORT struct QOLV_Transport_Plugin *ZUVNetioConfigurator_getTransportPluginByClass(
    struct ZUVNetioConfigurator *self, int32_t classId);
/* 0x1000000, or 2 with 5.1.0-compatible locator kinds. */
ZUV_CORE_EXPORT int32_t ZUVNetioConfigurator_getShmemTransportClassId(const struct ZUVNetioConfigurator *self);
/* The installed plug-in one of the aliases names (an alias matches a
 * plug-in alias exactly or, for "builtin." aliases, by its short form);
 * handle (may be null) receives it.  Null when none. */
ZUV_CORE_EXPORT struct QOLV_Transport_Plugin *ZUVNetioConfigurator_getTransportPluginFromAlias(
    struct ZUVNetioConfigurator *self, struct ZUVNetioTransportHandle *handle, const char *aliasList,
    struct REDAWorker *worker);
/* The class id of the transport the aliases name: an installed plug-in's,
 * else that of a known transport alias (UDP, shared memory, intra, TCP and
 * TLS kinds).  -1 when none. */
ZUV_CORE_EXPORT int32_t ZUVNetioConfigurator_getTransportClassFromAlias(struct ZUVNetioConfigurator *self,
                                                                        const char *aliasList,
                                                                        struct REDAWorker *worker);
/* Non-zero when a locator kind is the shared-memory one. */
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVNetioConfigurator_isShmemTransport(const struct ZUVNetioConfigurator *self,
                                                                        int32_t kind);
/* The simulated transports join no multicast group: always 0. */
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVNetioConfigurator_hasMulticastInterface(const struct ZUVNetioConfigurator *self);
/* One entry (class id, message_size_max) per installed plug-in, up to the
 * sequence's maximum.  0 when they did not all fit. */
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVNetioConfigurator_getTransportInfo(struct ZUVNetioConfigurator *self,
                                                                        struct PRESTransportInfoSeq *info,
                                                                        struct REDAWorker *worker);
/* The smallest and largest message_size_max of the installed plug-ins
 * (both 0 when none). */
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVNetioConfigurator_getMinMaxMessageSize(struct ZUVNetioConfigurator *self,
                                                                            int32_t *min, int32_t *max);

/* Routes: a plug-in sends to (destination routes) and receives at (entry
 * port routes) the addresses its routes allow.  The default routes allow
 * every address for every installed plug-in. */
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVNetioConfigurator_addDefaultRoutes(struct ZUVNetioConfigurator *self,
                                                                        struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVNetioConfigurator_removeDefaultRoutes(struct ZUVNetioConfigurator *self,
                                                                           struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVNetioConfigurator_addDestinationRoute(struct ZUVNetioConfigurator *self,
                                                                           void *reserved,
                                                                           const struct ZUVNetioAddressFilter *filter,
                                                                           const struct ZUVNetioTransportHandle *handle,
                                                                           void *reserved2, struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVNetioConfigurator_addEntryportRoute(struct ZUVNetioConfigurator *self,
                                                                         const struct ZUVNetioAddressFilter *filter,
                                                                         const struct ZUVNetioTransportHandle *handle,
                                                                         struct REDAWorker *worker);
/* Non-zero when a route of the plug-in allows the address. */
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVNetioConfigurator_canSendTo(struct ZUVNetioConfigurator *self,
                                                                 const struct QOLV_Transport_Plugin *plugin,
                                                                 const uint8_t address[16]);
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVNetioConfigurator_canReceiveAt(struct ZUVNetioConfigurator *self,
                                                                    const struct QOLV_Transport_Plugin *plugin,
                                                                    const uint8_t address[16]);

/* Built-in plug-ins: create the plug-in from a copy of the property and
 * install it under alias with the plug-in's network address.  Null when
 * the plug-in cannot be created or installed (nothing is left then). */
ZUV_CORE_EXPORT struct QOLV_Transport_Plugin *ZUVNetioConfiguratorUtil_setupShmemPlugin(
    struct ZUVNetioConfigurator *self, struct ZUVClock *clock, const char *alias, const void *property,
    struct REDAWorker *worker);
ZUV_CORE_EXPORT struct QOLV_Transport_Plugin *ZUVNetioConfiguratorUtil_setupUDPv4Plugin(
    struct ZUVNetioConfigurator *self, struct ZUVClock *clock, const char *alias, const void *property,
    struct REDAWorker *worker);
ZUV_CORE_EXPORT struct QOLV_Transport_Plugin *ZUVNetioConfiguratorUtil_setupUDPv4WanPlugin(
    struct ZUVNetioConfigurator *self, struct ZUVClock *clock, const char *alias, const void *property,
    struct REDAWorker *worker);
ZUV_CORE_EXPORT struct QOLV_Transport_Plugin *ZUVNetioConfiguratorUtil_setupUDPv6Plugin(
    struct ZUVNetioConfigurator *self, struct ZUVClock *clock, const char *alias, const void *property,
    struct REDAWorker *worker);
/* Uninstalls the plug-in under handle (it is not deleted). */
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVNetioConfiguratorUtil_cleanupTransportPlugin(
    struct ZUVNetioConfigurator *self, const struct ZUVNetioTransportHandle *handle, struct REDAWorker *worker);
/* Non-zero when the installed shared-memory plug-in (if any) can be used. */
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVNetioConfiguratorUtil_isShmemPluginValid(struct ZUVNetioConfigurator *self);
/* A network address of 96 fixed bits: the host id, the class id and the
 * three words combined (exclusive or), each big-endian, in the first
 * twelve octets; the rest is zero.  Non-zero on success. */
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVNetioConfiguratorUtil_generateDefaultNetworkAddress96(
    uint8_t address[16], int32_t classId, uint32_t hostId, uint32_t word1, uint32_t word2, uint32_t word3);

/* ---- Entry ports ----------------------------------------------------------
 * Receive ports are reserved process-wide: a unicast port (kind and port)
 * is held by one reservation at a time; a multicast group port may be
 * shared.  A released port stops being active at once, unless a linger is
 * set (for tests: it then stays active for that many checks). */
struct ZUVNetioEntryPort {
    void *reference;
    int32_t index;
};
#define ZUV_NETIO_ENTRY_PORT_NIL \
    { NULL, -1 }

ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVNetioConfigurator_reserveEntryPort(struct ZUVNetioConfigurator *self,
                                                                        struct ZUVNetioEntryPort *handle,
                                                                        const char *aliasList,
                                                                        const struct PRESLocator *locator,
                                                                        struct REDAWorker *worker);
/* Sets handle back to nil.  Non-zero when it was reserved. */
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVNetioConfigurator_releaseEntryPort(struct ZUVNetioConfigurator *self,
                                                                        struct ZUVNetioEntryPort *handle,
                                                                        struct REDAWorker *worker);
/* *active: whether a port this configurator released is still active. */
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVNetioConfigurator_checkActiveEntryPorts(struct ZUVNetioConfigurator *self,
                                                                             int *active, struct REDAWorker *worker);
/* Non-zero when the unicast port of that kind is reserved by anyone. */
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVNetioEntryPort_isReserved(int32_t kind, uint32_t port);
ZUV_CORE_EXPORT void ZUVNetioEntryPort_setReleaseLinger(int32_t checks);

/* A change of the host's network interfaces as the transports report it:
 * kind ZUV_NETIO_INTERFACE_APPEARED or ZUV_NETIO_INTERFACE_DISAPPEARED and
 * the interface's address (IPv4 in the last four octets). */
#define ZUV_NETIO_INTERFACE_APPEARED    1
#define ZUV_NETIO_INTERFACE_DISAPPEARED 2
struct ZUVNetioInterfaceEvent {
    int32_t kind;
    uint8_t address[16];
};

/* A seam for tests: every receive path of the process drops the given
 * share (0 to 1) of the datagrams it receives, picked by a generator seeded
 * with seed.  0 drops nothing (the default). */
ZUV_CORE_EXPORT void ZUVNetio_setReceiveDropShare(double share, uint64_t seed);

ZUV_CORE_END_DECLS

#endif
