/* The records every layer of the core shares: GUIDs, key hashes and
 * instance handles, locators and their lists, sequence numbers and the
 * transports' information, the settings of a thread the core creates.
 * Times are the NTP records of core_types.h. */
#ifndef QOLVCORE_BASE_TYPES_H
#define QOLVCORE_BASE_TYPES_H

#include "qolvcore/core_types.h"
#include "qolvcore/osapi_thread.h"

ZUV_CORE_BEGIN_DECLS

/* A GUID as four host-order words; word i holds octets 4i..4i+3 of the
 * octet form read as a big-endian number. */
struct PRESGuid {
    uint32_t hostId;
    uint32_t appId;
    uint32_t instanceId;
    uint32_t objectId;
};

/* A GUID as its 16 octets in network order. */
/* The object id of a participant's own GUID. */
#define PRES_OBJECT_ID_PARTICIPANT 0x000001c1u

struct PRESOctetGuid {
    uint8_t value[16];
};

#define PRES_KEY_HASH_MAX_LENGTH 16

/* A key hash: 16 octets and the number of meaningful ones. */
struct PRESKeyHash {
    uint8_t value[PRES_KEY_HASH_MAX_LENGTH];
    uint32_t length;
};

/* An instance handle: a key hash, its length and a validity code (0 not
 * valid; 1 XCDR, 2 XCDR protected, 3 XCDR2, 4 XCDR2 protected). */
struct PRESInstanceHandle {
    uint8_t keyHash[PRES_KEY_HASH_MAX_LENGTH];
    uint32_t length;
    uint32_t isValid;
};

/* ---- Locators ------------------------------------------------------- */
#define PRES_LOCATOR_ENCAPSULATION_COUNT_MAX 4
#define PRES_LOCATOR_ADDRESS_LENGTH          16

/* A transport address: 56 octets. */
struct PRESLocator {
    int32_t kind;                                                 /* offset 0 */
    uint8_t address[PRES_LOCATOR_ADDRESS_LENGTH];                 /* offset 4 */
    uint8_t reserved[12];                                         /* offset 20 */
    uint32_t port;                                                /* offset 32 */
    uint32_t encapsulationCount;                                  /* offset 36 */
    uint16_t encapsulation[PRES_LOCATOR_ENCAPSULATION_COUNT_MAX]; /* offset 40 */
    uint8_t reserved2[8];                                         /* offset 48 */
};

#define PRES_LOCATOR_LIST_MAX 16

/* A list of locators: a count, then (at the next 8-octet boundary) the
 * locators.  Callers that need more room allocate a larger block with the
 * same header and pass its capacity. */
struct PRESLocatorQosPolicy {
    int32_t count;
    int32_t reserved;
    struct PRESLocator locator[PRES_LOCATOR_LIST_MAX];
};

/* ---- Sequence numbers ------------------------------------------------ */
struct REDASequenceNumber {
    int32_t high;
    uint32_t low;
};

/* ---- Transport information --------------------------------------------- */
struct PRESTransportInfo {
    int32_t classId;
    int32_t infoValue;
};

struct PRESTransportInfoSeq {
    uint32_t maximum;
    uint32_t length;
    struct PRESTransportInfo *element;
};

/* ---- Threads ------------------------------------------------------------ */
/* A thread the core creates: priority, stack size, option mask, CPUs. */
struct PRESThreadProperty {
    int32_t priority;
    int32_t stackSize;
    uint32_t mask;
    struct ZUVOsapiCpuBitmap cpuBitmap;
};

ZUV_CORE_END_DECLS

#endif
