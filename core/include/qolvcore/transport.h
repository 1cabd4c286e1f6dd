/* Transport plug-ins of the core and their property records.
 *
 * A plug-in is a record whose first member points at its property record,
 * whose first field is the transport class id.  The built-in UDPv4 and
 * UDPv6 plug-ins send and receive datagrams (through the configurator they
 * are installed in, which opens their sockets for its entry ports); the
 * UDPv4 WAN and shared-memory plug-ins are records only.  All carry their
 * settings, statistics and fake addresses. */
#ifndef QOLVCORE_TRANSPORT_H
#define QOLVCORE_TRANSPORT_H

#include <stdint.h>

#include "qolvcore/core_types.h"
#include "qolvcore/base_types.h"

ZUV_CORE_BEGIN_DECLS

struct REDAWorker;
struct ZUVNetioListener;

/* ---- Class ids ------------------------------------------------------------ */
#define QOLV_TRANSPORT_CLASSID_INVALID   (-1)
#define QOLV_TRANSPORT_CLASSID_ANY       0
#define QOLV_TRANSPORT_CLASSID_UDPv4     1
#define QOLV_TRANSPORT_CLASSID_UDPv6     2
#define QOLV_TRANSPORT_CLASSID_INTRA     3
#define QOLV_TRANSPORT_CLASSID_SHMEM_510 2
#define QOLV_TRANSPORT_CLASSID_UDPv6_510 5
#define QOLV_TRANSPORT_CLASSID_TCPV4_LAN 8
#define QOLV_TRANSPORT_CLASSID_TCPV4_WAN 9
#define QOLV_TRANSPORT_CLASSID_TLSV4_LAN 10
#define QOLV_TRANSPORT_CLASSID_TLSV4_WAN 11
#define QOLV_TRANSPORT_CLASSID_SHMEM     0x01000000
#define QOLV_TRANSPORT_CLASSID_UDPv4_WAN 0x01000001

/* Reads a class id: a decimal or hexadecimal number, or a name
 * ("UDPv4", "UDPv6", "SHMEM", "INTRA", "UDPv4_WAN", "TCPv4_LAN", ...,
 * optionally prefixed "QOLV_TRANSPORT_CLASSID_"; any letter case).
 * Non-zero on success. */
ZUV_NODISCARD ZUV_CORE_EXPORT int QOLV_Transport_parse_transport_class_id(int32_t *classId, const char *text);

/* ---- Addresses --------------------------------------------------------------
 * 16 octets in network order; IPv4 addresses sit in the last four. */
#define QOLV_TRANSPORT_ADDRESS_LENGTH 16
/* The address of an unresolved name: every octet 0xff. */
#define QOLV_TRANSPORT_ADDRESS_INVALID_INITIALIZER \
    { 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff }
extern ZUV_CORE_EXPORT const uint8_t QOLV_TRANSPORT_ADDRESS_INVALID[QOLV_TRANSPORT_ADDRESS_LENGTH];
ZUV_NODISCARD ZUV_CORE_EXPORT int QOLV_Transport_Address_is_invalid(const uint8_t address[16]);
/* Writes the address as IPv4 text when its first twelve octets are zero,
 * else as IPv6 text.  Non-zero when it fits in size characters. */
ZUV_NODISCARD ZUV_CORE_EXPORT int QOLV_Transport_Address_to_string(const uint8_t address[16], char *buffer,
                                                                   size_t size);
/* Resolves an address text ("localhost" included) into 16 octets; family 1
 * IPv4, 2 IPv6, 0 either.  Non-zero on success. */
ZUV_NODISCARD ZUV_CORE_EXPORT int QOLV_Transport_SocketUtil_StringAddress_to_transportAddress(uint8_t address[16],
                                                                                              const char *text,
                                                                                              int family);

/* ---- Property records ---------------------------------------------------------
 * Interface lists are arrays of owned strings; which members a set-up
 * allocated is recorded beside the record (the libraries' ownership
 * record), so the records themselves own nothing. */

struct QOLV_Transport_GuidPrefix {
    uint32_t hostId;
    uint32_t appId;
    uint32_t instanceId;
};

typedef struct QOLV_Transport_Property_t {
    int32_t classid;
    int32_t address_bit_count;
    uint32_t properties_bitmap;
    int32_t gather_send_buffer_count_max;
    int32_t message_size_max;
    char **allow_interfaces_list;
    int32_t allow_interfaces_list_length;
    char **deny_interfaces_list;
    int32_t deny_interfaces_list_length;
    char **allow_multicast_interfaces_list;
    int32_t allow_multicast_interfaces_list_length;
    char **deny_multicast_interfaces_list;
    int32_t deny_multicast_interfaces_list_length;
    struct QOLV_Transport_GuidPrefix participant_guid_prefix;
    char *thread_name_prefix;
    int32_t max_interface_count;
} QOLV_Transport_Property_t;

/* properties_bitmap: buffers are always loaned. */
#define QOLV_TRANSPORT_PROPERTY_BIT_BUFFER_ALWAYS_LOANED 0x2u

/* One port mapping of the WAN transport. */
typedef struct QOLV_Transport_UDP_WAN_CommPortsMappingInfo {
    int32_t rtps_port;
    uint16_t host_port;
    uint16_t public_port;
} QOLV_Transport_UDP_WAN_CommPortsMappingInfo;

/* The UDPv4, UDPv4 WAN and UDPv6 transports share this layout. */
typedef struct QOLV_Transport_UDP_Property_t {
    QOLV_Transport_Property_t parent;
    int32_t send_socket_buffer_size;
    int32_t recv_socket_buffer_size;
    int32_t unicast_enabled;
    int32_t multicast_enabled;
    int32_t multicast_ttl;
    int32_t multicast_loopback_disabled;
    int32_t ignore_loopback_interface;
    int32_t ignore_nonup_interfaces;
    int32_t ignore_nonrunning_interfaces;
    int32_t no_zero_copy;
    int32_t send_blocking;
    int32_t enable_v4mapped;
    int32_t use_checksum;
    uint32_t transport_priority_mask;
    int32_t transport_priority_mapping_low;
    int32_t transport_priority_mapping_high;
    int32_t send_ping;
    int32_t force_interface_poll_detection;
    uint32_t interface_poll_period;
    int32_t reuse_multicast_receive_resource;
    int32_t protocol_overhead_max;
    int32_t disable_interface_tracking;
    uint32_t join_multicast_group_timeout;
    char *public_address;
    QOLV_Transport_UDP_WAN_CommPortsMappingInfo *comm_ports_list;
    int32_t comm_ports_list_length;
    void *wan_listener;
    int32_t port_offset;
    uint32_t binding_ping_period;
    int32_t gather_detailed_statistics;
} QOLV_Transport_UDP_Property_t;

typedef QOLV_Transport_UDP_Property_t QOLV_Transport_UDPv4_Property_t;
typedef QOLV_Transport_UDP_Property_t QOLV_Transport_UDPv4_WAN_Property_t;
typedef QOLV_Transport_UDP_Property_t QOLV_Transport_UDPv6_Property_t;

typedef struct QOLV_Transport_Shmem_Property_t {
    QOLV_Transport_Property_t parent;
    int32_t received_message_count_max;
    int32_t receive_buffer_size;
    int32_t enable_udp_debugging;
    uint8_t udp_debugging_address[16];
    uint32_t udp_debugging_port;
    int32_t segment_key_offset;
    int32_t segment_key_factor;
    int32_t semaphore_key_offset;
    int32_t semaphore_key_factor;
    int32_t mutex_key_offset;
    int32_t mutex_key_factor;
    uint32_t max_allowed_writer_duration_millisec;
    /* 0 normal; 1 disabled (no plug-in is created); 2 the network address
     * is taken from the participant's GUID prefix. */
    int32_t mode;
    uint8_t network_address[16];
    int16_t compatibility_level;
} QOLV_Transport_Shmem_Property_t;

typedef struct QOLV_Transport_Intra_Property_t {
    QOLV_Transport_Property_t parent;
} QOLV_Transport_Intra_Property_t;

/* The core's defaults (the class ids, address bit counts and sizes of each
 * kind; everything else as the transports' documentation lists it). */
extern ZUV_CORE_EXPORT const QOLV_Transport_UDPv4_Property_t QOLV_TRANSPORT_UDPV4_PROPERTY_DEFAULT;
extern ZUV_CORE_EXPORT const QOLV_Transport_UDPv4_WAN_Property_t QOLV_TRANSPORT_UDPV4_WAN_PROPERTY_DEFAULT;
extern ZUV_CORE_EXPORT const QOLV_Transport_UDPv6_Property_t QOLV_TRANSPORT_UDPV6_PROPERTY_DEFAULT;
extern ZUV_CORE_EXPORT const QOLV_Transport_Shmem_Property_t QOLV_TRANSPORT_SHMEM_PROPERTY_DEFAULT;
extern ZUV_CORE_EXPORT const QOLV_Transport_Intra_Property_t QOLV_TRANSPORT_INTRA_PROPERTY_DEFAULT;

/* The property keys each built-in transport accepts once its prefix is
 * removed: the public ones an application writes,
 * the private ones the configurator adds ("prefix", "thread_name_prefix",
 * "property_validation_action", "participant_guid_prefix",
 * "parent.domain_participant_ptr") and those of a plug-in entry ("aliases",
 * "network_address").  Each list ends with an empty name. */
extern ZUV_CORE_EXPORT const char *const QOLV_TRANSPORT_UDP_VALID_PUBLIC_PROPERTIES[];
extern ZUV_CORE_EXPORT const char *const QOLV_TRANSPORT_SHMEM_VALID_PUBLIC_PROPERTIES[];
extern ZUV_CORE_EXPORT const char *const QOLV_TRANSPORT_VALID_PRIVATE_PROPERTIES[];

/* Frees an interface list allocated from the core's heap (each string with
 * ZUVOsapiHeap_allocateString, the array with ZUVOsapiHeap_allocateArray)
 * and clears it. */
ZUV_CORE_EXPORT void QOLV_Transport_Property_finalize_interface_list(char ***list, int32_t *length);
/* The host's 16-octet unique id (from the machine id, else random and
 * kept for the process). */
ZUV_CORE_EXPORT void ZUVOsapiHost_getUniqueId(uint8_t id[16]);

/* ---- Plug-ins ------------------------------------------------------------------ */

struct ZUVNetioInterfaceEvent;

/* Receives what a transport delivers, and (when set) the changes of the
 * host's network interfaces it notices; refreshRemote asks for the remote
 * endpoints' locators to be recomputed too. */
struct ZUVNetioListener {
    void (*onReceive)(void *data, const struct PRESLocator *source, const uint8_t *buffer, uint32_t length);
    void *data;
    void (*onInterfaceChange)(void *data, const struct ZUVNetioInterfaceEvent *event, int refreshRemote);
};

typedef struct QOLV_Transport_Plugin {
    /* First: the plug-in's property record. */
    const QOLV_Transport_Property_t *property;
    /* A short name of the transport class ("udpv4", "shmem"); may be null. */
    const char *(*get_class_name_cEA)(struct QOLV_Transport_Plugin *self);
    /* Non-zero when the listener is registered. */
    int (*register_listener)(struct QOLV_Transport_Plugin *self, struct ZUVNetioListener *listener,
                             struct REDAWorker *worker);
    void (*delete_cEA)(struct QOLV_Transport_Plugin *self, struct REDAWorker *worker);
    /* The plug-in writer's own data. */
    void *user_data;
} QOLV_Transport_Plugin;

/* The built-in plug-ins: each copies its property (strings and lists
 * included) and returns null for a record it cannot run with (class id
 * of another kind, message_size_max or gather_send_buffer_count_max below
 * 1; a shared-memory record whose mode disables it).  The reserved
 * arguments must be null. */
ZUV_NODISCARD ZUV_CORE_EXPORT QOLV_Transport_Plugin *QOLV_Transport_UDPv4_newI(
    const QOLV_Transport_UDPv4_Property_t *property, void *reserved1, void *reserved2, void *reserved3);
ZUV_NODISCARD ZUV_CORE_EXPORT QOLV_Transport_Plugin *QOLV_Transport_UDPv4_WAN_newI(
    const QOLV_Transport_UDPv4_WAN_Property_t *property, void *reserved1, void *reserved2, void *reserved3);
ZUV_NODISCARD ZUV_CORE_EXPORT QOLV_Transport_Plugin *QOLV_Transport_UDPv6_newI(
    const QOLV_Transport_UDPv6_Property_t *property, void *reserved1, void *reserved2, void *reserved3);
ZUV_NODISCARD ZUV_CORE_EXPORT QOLV_Transport_Plugin *QOLV_Transport_Shmem_newI(
    const QOLV_Transport_Shmem_Property_t *property, void *reserved);
/* Non-zero when the plug-in is one of the built-in ones. */
ZUV_NODISCARD ZUV_CORE_EXPORT int QOLV_Transport_isBuiltinPlugin(const QOLV_Transport_Plugin *plugin);

/* UDP statistics: two groups of four counters; the last group counts the
 * liveliness traffic. */
struct QOLV_Transport_UDP_Statistics {
    uint64_t sentMessages;
    uint64_t sentBytes;
    uint64_t receivedMessages;
    uint64_t receivedBytes;
    uint64_t livelinessSentMessages;
    uint64_t livelinessSentBytes;
    uint64_t livelinessReceivedMessages;
    uint64_t livelinessReceivedBytes;
};
/* For a built-in UDP plug-in; zero otherwise. */
ZUV_NODISCARD ZUV_CORE_EXPORT int QOLV_Transport_UDP_get_statistics(QOLV_Transport_Plugin *plugin,
                                                                    struct QOLV_Transport_UDP_Statistics *statistics);
/* Adds to the counters (those of the datagrams sent are added by the
 * plug-in itself). */
ZUV_NODISCARD ZUV_CORE_EXPORT int QOLV_Transport_UDP_add_statistics(QOLV_Transport_Plugin *plugin,
                                                                    const struct QOLV_Transport_UDP_Statistics *delta);
/* A fake local address replaces the interfaces' addresses. */
ZUV_NODISCARD ZUV_CORE_EXPORT int QOLV_Transport_UDP_assert_fake_ip_address(QOLV_Transport_Plugin *plugin,
                                                                            const uint8_t address[16]);
ZUV_NODISCARD ZUV_CORE_EXPORT int QOLV_Transport_UDP_remove_fake_ip_address(QOLV_Transport_Plugin *plugin);
/* The fake address, when one is set (non-zero). */
ZUV_NODISCARD ZUV_CORE_EXPORT int QOLV_Transport_UDP_get_fake_ip_address(QOLV_Transport_Plugin *plugin,
                                                                         uint8_t address[16]);
/* The listener last registered with a built-in plug-in, or null. */
ZUV_CORE_EXPORT struct ZUVNetioListener *QOLV_Transport_getRegisteredListener(QOLV_Transport_Plugin *plugin);

ZUV_CORE_END_DECLS

#endif
