// Participant discovery records into participant built-in samples and
// back.  The built-in reader's samples borrow their variable parts from
// buffer pools sized once from the reader's properties, so that a
// delivery allocates nothing; the discovery listeners' samples borrow from
// the heap; the reverse transform describes a sample in the core's record.
#include <cstring>
#include <type_traits>

#include "builtin/builtin_member_conversions.h"
#include "dds_c/dds_c_log.h"
#include "dds_c/dds_c_participant_builtin_topic_data.h"
#include "dds_c/dds_c_string.h"
#include "qolvcore/disc.h"
#include "qolvcore/osapi.h"
#include "qolvcore/pres_qos.h"
#include "qolvcore/reda_pool.h"
#include "runtime/log_private.h"

// Turns a discovered participant's record into a built-in topic sample in two stages: a first pass
// gives the sample buffers of the right capacity, then transformMembers copies the values into
// them. The stages are shared by a pooled path and a heap path, which differ in where the buffers
// come from and in which function takes them back. A sequence that does not own its storage is the
// mark of a lent buffer, and the release functions go by that mark. A failed transform leaves what
// was already lent in the sample, so the matching release function is still needed. The reverse
// direction fills a record that partly points into the sample, so the sample must outlive it.
#define SUBMODULE DDS_SUBMODULE_MASK_BUILTIN

using ParticipantData = DDS_ParticipantBuiltinTopicData;
using ParticipantPool = DDS_ParticipantBuiltinTopicDataPool;
using qolv::builtin::kNameBufferSize;
using qolv::builtin::StringRoom;

namespace {

// These names are passed to the log as the reporting method, so helpers shared by an entry point
// report under that entry point's name.
constexpr const char *kTransform = "DDS_ParticipantBuiltinTopicDataTransform";
constexpr const char *kNoPool = "DDS_ParticipantBuiltinTopicDataTransform_NoPool";
constexpr const char *kReverse = "DDS_ParticipantBuiltinTopicDataReverseTransform_NoPool";
// Capacity, in locators, of every buffer in the three locator pools. It is fixed rather than taken
// from the reader's limits, and it also serves as the argument of the pool initializer and
// finalizer, so all of these must change together.
constexpr uintptr_t kPoolLocators = 16;

// A property pool buffer starts with the size of its string room, then
// the entries, then the room.
constexpr size_t kPropertyHeader = 16;

// Total bytes of one property buffer: header, entries, two extra bytes per entry and the
// configured string maximum, a negative maximum counting as 0. With 4 entries and a string maximum
// of 100, the room behind the entries is 4 * 2 + 100 = 108 bytes. lendProperties derives the room
// by subtracting from this same sum, so the layout has to stay the same in both.
size_t propertyBufferSize(const ParticipantPool &pool) {
    const auto entries = static_cast<size_t>(pool.propertyListMaximumLength);
    return kPropertyHeader + entries * sizeof(DDS_Property_t) + entries * 2 +
           static_cast<size_t>(pool.propertyStringMaximumLength > 0 ? pool.propertyStringMaximumLength : 0);
}

// Logs the text and returns false, so that a caller can report and leave in a single return
// statement.
bool fail(const char *method, const char *text) {
    DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, text);
    return false;
}

// ---- Pools ----------------------------------------------------------------------------

struct PoolRequest {
    REDAFastBufferPool **slot;
    size_t size;
    int alignment;
    bool locators;
    const char *failure;
};

bool createPool(const PoolRequest &r, const REDAFastBufferPoolGrowthProperty *growth) {
    // The callbacks take a single untyped argument, so the locator count travels as a pointer
    // value and is never dereferenced.
    void *count = reinterpret_cast<void *>(kPoolLocators);
    *r.slot = r.locators
                  ? REDAFastBufferPool_newWithInitializer(r.size, r.alignment, growth, DDS_LocatorsBuffer_initialize,
                                                          count, DDS_LocatorsBuffer_finalize, count)
                  : REDAFastBufferPool_new(r.size, r.alignment, growth);
    // The slot is written even on failure, where it becomes null, so finalizePool skips it.
    return *r.slot != nullptr;
}

// The pools every reader has, and those its limits ask for.
bool createPools(ParticipantPool *pool, const REDAFastBufferPoolGrowthProperty *growth) {
    const size_t locators = kPoolLocators * sizeof(DDS_Locator_t);
    // The sizes are computed for all rows, even those skipped below. A negative limit gives a
    // meaningless size here, which does no harm because its row is never used.
    const PoolRequest requests[] = {
        {&pool->userDataPool, static_cast<size_t>(pool->userDataMaximumLength), 1, false, "User data pool.\n"},
        {&pool->propertyPool, propertyBufferSize(*pool), 8, false, "Property pool.\n"},
        {&pool->transportInfoPool,
         static_cast<size_t>(pool->transportInfoListMaximumLength) * sizeof(DDS_TransportInfo_t), 4, false,
         "Transport info pool.\n"},
        {&pool->metatrafficUnicastLocatorsPool, locators, 8, true, "Metatraffic unicast locators pool.\n"},
        {&pool->metatrafficMulticastLocatorsPool, locators, 8, true, "Metatraffic multicast locators pool.\n"},
        {&pool->defaultUnicastLocatorsPool, locators, 8, true, "Default unicast locators pool.\n"},
        {&pool->participantNamePool, kNameBufferSize, 1, false, "Participant name pool.\n"},
    };
    // Runs parallel to requests: element i decides whether row i is created. The locator and name
    // pools have a constant 1 and so are always wanted. A row added to one array needs its partner
    // at the same index in the other.
    const DDS_Long wanted[] = {
        pool->userDataMaximumLength, pool->propertyListMaximumLength, pool->transportInfoListMaximumLength, 1, 1, 1, 1};
    for (size_t i = 0; i < sizeof requests / sizeof requests[0]; ++i) {
        if (wanted[i] < 1) continue;
        if (!createPool(requests[i], growth)) {
            DDSLog_exception(SUBMODULE, "DDS_ParticipantBuiltinTopicDataPlugin_initializePool",
                             ZUV_LOG_FAILED_TO_CREATE_TEMPLATE, requests[i].failure);
            return false;
        }
    }
    // Partitions need two pools, one for the array of name pointers and one for the characters.
    // Each depends on its own limit, and lendPartition refuses a non-empty partition unless both
    // exist.
    if (pool->maximumPartitions >= 1 &&
        !createPool({&pool->partitionStringPtrPool, static_cast<size_t>(pool->maximumPartitions) * sizeof(char *), 8,
                     false, nullptr},
                    growth)) {
        DDSLog_exception(SUBMODULE, "DDS_ParticipantBuiltinTopicDataPlugin_initializePool", ZUV_LOG_CREATION_FAILURE_s,
                         "Partition string ptr pool\n");
        return false;
    }
    if (pool->partitionMaximumLength >= 1 &&
        !createPool({&pool->partitionPool, static_cast<size_t>(pool->partitionMaximumLength), 1, false, nullptr},
                    growth)) {
        DDSLog_exception(SUBMODULE, "DDS_ParticipantBuiltinTopicDataPlugin_initializePool", ZUV_LOG_CREATION_FAILURE_s,
                         "partition strings pool");
        return false;
    }
    return true;
}

void deletePool(REDAFastBufferPool **slot) {
    // The null check and the reset below let finalizePool run on a half-built set of pools, and
    // run again later, without deleting a pool twice.
    if (*slot == nullptr) return;
    REDAFastBufferPool_delete(*slot);
    *slot = nullptr;
}

// ---- Pooled transform -----------------------------------------------------------------

// A buffer of the pool, or null (logged) when there is no pool or no free
// buffer.
void *takeBuffer(REDAFastBufferPool *pool, const char *poolName, const char *word) {
    // A missing pool is logged as an exception, since the record carries data the reader's limits
    // left no pool for. An exhausted pool, below, is only a warning.
    if (pool == nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, kTransform, ZUV_LOG_ANY_FAILURE_s, "NULL %s", poolName);
        return nullptr;
    }
    void *buffer = REDAFastBufferPool_getBuffer(pool);
    if (buffer == nullptr) DDSLog_warn(SUBMODULE, kTransform, DDS_LOG_OUT_OF_RESOURCES_s, word);
    return buffer;
}

// Lends a buffer of the pool's full size with length 0; the bytes are copied later by
// transformMembers. A record without user data takes no buffer, so the sequence stays as it was
// and returnLoan skips it if it owns its storage.
bool lendUserData(ParticipantData *sample, const DISCParticipantParameters &p, ParticipantPool *pool) {
    if (p.userDataLength <= 0) return true;
    // The pool is tested before its buffer size is asked for. takeBuffer is called here with a
    // null pool just for its log message, and its null result makes this return false.
    if (pool->userDataPool == nullptr) return takeBuffer(nullptr, "userDataPool", "user data") != nullptr;
    const auto size = static_cast<DDS_Long>(REDAFastBufferPool_getBufferSize(pool->userDataPool));
    if (p.userDataLength > size) return fail(kTransform, "unmatched user data max length");
    auto *buffer = static_cast<DDS_Octet *>(takeBuffer(pool->userDataPool, "userDataPool", "user data"));
    if (buffer == nullptr) return false;
    if (!DDS_OctetSeq_loan_contiguous(&sample->user_data.value, buffer, 0, size)) {
        // The loan did not take, so the sample has no reference to the buffer and returnBuffers
        // could not find it. It has to go back here.
        REDAFastBufferPool_returnBuffer(pool->userDataPool, buffer);
        return fail(kTransform, "loan contiguous userDataPool");
    }
    return true;
}

bool lendProperties(ParticipantData *sample, const DISCParticipantParameters &p, ParticipantPool *pool) {
    // The domain tag is stored in the sample as a property, so a record with no properties but
    // with a tag still needs a buffer.
    if (p.propertyCount <= 0 && p.domainTag == nullptr) return true;
    auto *buffer = static_cast<char *>(takeBuffer(pool->propertyPool, "propertyPool", "property data"));
    if (buffer == nullptr) return false;
    // The bytes left for strings once header and entries are taken off. With 4 entries and a
    // string maximum of 100 this is 108, matching the sum in propertyBufferSize.
    const size_t room = propertyBufferSize(*pool) - kPropertyHeader -
                        static_cast<size_t>(pool->propertyListMaximumLength) * sizeof(DDS_Property_t);
    // The room's size is kept in the buffer itself because the member transform sees just the
    // sample, not the pool limits. propertyRoomOf reads it back from the same place.
    std::memcpy(buffer, &room, sizeof room);
    auto *entries = reinterpret_cast<DDS_Property_t *>(buffer + kPropertyHeader);
    // Buffers are reused and come from a pool without an initializer, so the entries are zeroed to
    // keep the copy from meeting leftover string pointers.
    std::memset(entries, 0, static_cast<size_t>(pool->propertyListMaximumLength) * sizeof(DDS_Property_t));
    if (!DDS_PropertySeq_loan_contiguous(&sample->property.value, entries, 0, pool->propertyListMaximumLength)) {
        // The pool has to get back the address it handed out, which is the buffer's start and not
        // the entries behind the header.
        REDAFastBufferPool_returnBuffer(pool->propertyPool, buffer);
        return fail(kTransform, "loan contiguous propertyPool");
    }
    return true;
}

// Describes one locator list to lend for: target sequence, the record's count, the pool, and the
// texts for each way it can fail. It lets the three lists share lendLocators.
struct LocatorLoan {
    DDS_LocatorSeq *seq;
    int32_t count;
    REDAFastBufferPool *pool;
    const char *poolName;
    const char *unmatched;
    const char *word;
    const char *loan;
};

bool lendLocators(const LocatorLoan &l) {
    if (l.count <= 0) return true;
    // The pool's buffers hold exactly 16 locators, so a record with 16 passes and one with 17 is
    // refused before a buffer is taken.
    if (l.count > static_cast<int32_t>(kPoolLocators)) return fail(kTransform, l.unmatched);
    auto *buffer = static_cast<DDS_Locator_t *>(takeBuffer(l.pool, l.poolName, l.word));
    if (buffer == nullptr) return false;
    // The maximum is the whole buffer, not the record's count, because the pool's initializer has
    // prepared all 16 elements.
    if (!DDS_LocatorSeq_loan_contiguous(l.seq, buffer, 0, static_cast<DDS_Long>(kPoolLocators))) {
        REDAFastBufferPool_returnBuffer(l.pool, buffer);
        return fail(kTransform, l.loan);
    }
    return true;
}

bool lendAllLocators(ParticipantData *sample, const DISCParticipantParameters &p, ParticipantPool *pool) {
    const LocatorLoan loans[3] = {
        {&sample->metatraffic_unicast_locators, p.metatrafficUnicastLocators.count,
         pool->metatrafficUnicastLocatorsPool, "metatrafficUnicastLocatorsPool",
         "unmatched metatraffic unicast locators max length", "metatraffic unicast locators",
         "loan metatraffic_unicast_locators"},
        {&sample->metatraffic_multicast_locators, p.metatrafficMulticastLocators.count,
         pool->metatrafficMulticastLocatorsPool, "metatrafficMulticastLocatorsPool",
         "unmatched metatraffic multicast locators max length", "metatraffic multicast locators",
         "loan metatraffic_multicast_locators"},
        {&sample->default_unicast_locators, p.defaultUnicastLocators.count, pool->defaultUnicastLocatorsPool,
         "defaultUnicastLocatorsPool", "unmatched default unicast locators max length", "unicast locators",
         "loan default_unicast_locators"}};
    // A failure on a later list leaves the loans of the earlier ones in the sample. They are not
    // undone here; returnBuffers gives them back.
    for (const LocatorLoan &loan : loans) {
        if (!lendLocators(loan)) return false;
    }
    return true;
}

// Only takes the buffer; transformName writes the characters. Name and role name draw on the same
// pool, so a sample with both holds two of its buffers. The slot is overwritten, so it must not
// hold a string on entry when the record has a name.
bool lendName(char **slot, const char *name, ParticipantPool *pool, const char *tooLong) {
    if (name == nullptr) return true;
    if (std::strlen(name) > DISC_ENTITY_NAME_MAX_LENGTH) return fail(kTransform, tooLong);
    *slot = static_cast<char *>(takeBuffer(pool->participantNamePool, "participantNamePool", "participant name"));
    return *slot != nullptr;
}

// Lends room for the configured maximum of entries with length 0. The record's entries are copied
// later by copyTransportInfo.
bool lendTransportInfo(ParticipantData *sample, const DISCParticipantParameters &p, ParticipantPool *pool) {
    if (p.transportInfoCount <= 0) return true;
    auto *buffer = static_cast<DDS_TransportInfo_t *>(
        takeBuffer(pool->transportInfoPool, "transportInfoPool", "transport info data"));
    if (buffer == nullptr) return false;
    if (!DDS_TransportInfoSeq_loan_contiguous(&sample->transport_info, buffer, 0,
                                              pool->transportInfoListMaximumLength)) {
        REDAFastBufferPool_returnBuffer(pool->transportInfoPool, buffer);
        return fail(kTransform, "loan contiguous transportInfoPool");
    }
    return true;
}

// Names in a partition text: its ','-separated tokens, one more when it
// ends with ','.
DDS_Long partitionNameCount(const char *text) {
    DDS_Long count = 1;
    for (const char *c = text; *c != '\0'; ++c) count += *c == ',' ? 1 : 0;
    return count;
}

// Unlike the other lend functions this one also fills in the value, because the conversion splits
// the text straight into the two buffers. That is why transformMembers has no partition step.
bool lendPartition(ParticipantData *sample, const DISCParticipantParameters &p, ParticipantPool *pool) {
    if (p.partitionLength == 0 || p.partition[0] == '\0') return true;
    if (pool->partitionStringPtrPool == nullptr || pool->partitionPool == nullptr) {
        return fail(kTransform, "NULL partition pool");
    }
    const size_t room = REDAFastBufferPool_getBufferSize(pool->partitionPool);
    // The text must be terminated within its stated length before it is scanned for commas. The
    // length must also be strictly below the buffer size: with a buffer of 256, a length of 255
    // passes and 256 is refused.
    if (!qolv::builtin::partitionTerminated(p.partition, p.partitionLength) || p.partitionLength >= room) {
        return fail(kTransform, "unmatched partition max length");
    }
    const DDS_Long names = partitionNameCount(p.partition);
    if (names > pool->maximumPartitions) return fail(kTransform, "unmatched partition max length");
    auto **pointers = static_cast<char **>(REDAFastBufferPool_getBuffer(pool->partitionStringPtrPool));
    if (pointers == nullptr) {
        DDSLog_exception(SUBMODULE, kTransform, DDS_LOG_OUT_OF_RESOURCES_s, "partition string");
        return false;
    }
    auto *characters = static_cast<char *>(REDAFastBufferPool_getBuffer(pool->partitionPool));
    if (characters == nullptr) {
        // Two buffers are needed together, so the pointer array goes back when the characters
        // cannot be had. Nothing is attached to the sample yet, and returnBuffers would not find
        // it.
        REDAFastBufferPool_returnBuffer(pool->partitionStringPtrPool, pointers);
        DDSLog_exception(SUBMODULE, kTransform, DDS_LOG_OUT_OF_RESOURCES_s, "partition string buffer");
        return false;
    }
    // Wraps the record's text in the policy type the conversion expects, without copying it. The
    // cast is needed because the view's pointer is not const.
    PRESPartitionQosPolicy view{const_cast<char *>(p.partition), DISC_PARTITION_BUFFER_SIZE, p.partitionLength};
    if (DDS_PartitionQosPolicy_from_presentation_policy_w_loansI(&sample->partition, &view, pointers,
                                                                 pool->maximumPartitions, characters,
                                                                 static_cast<DDS_UnsignedLong>(room)) != 0) {
        // The conversion can fail before or after it attaches the loan. If the sequence already
        // holds the pointer array, returnPartition will release it, and returning it here as well
        // would hand the same buffer back twice.
        if (DDS_StringSeq_get_contiguous_bufferI(&sample->partition.name) != pointers) {
            REDAFastBufferPool_returnBuffer(pool->partitionStringPtrPool, pointers);
            REDAFastBufferPool_returnBuffer(pool->partitionPool, characters);
        }
        DDSLog_exception(SUBMODULE, kTransform, DDS_LOG_GET_FAILURE_s, "partition");
        return false;
    }
    return true;
}

// Runs the lend steps in order and stops at the first failure. Every step must come before
// transformMembers, which expects the capacity to be there. Loans made before a failure stay in
// the sample for returnBuffers.
bool lendAll(ParticipantData *sample, const DISCParticipantParameters &p, ParticipantPool *pool) {
    return lendUserData(sample, p, pool) && lendProperties(sample, p, pool) && lendAllLocators(sample, p, pool) &&
           lendName(&sample->participant_name.name, p.name, pool, "participant name exceeds max length") &&
           lendName(&sample->participant_name.role_name, p.roleName, pool, "participant roleName exceeds max length") &&
           lendTransportInfo(sample, p, pool) && lendPartition(sample, p, pool);
}

// ---- Member transform -------------------------------------------------------------------

bool transformGetFailed(const char *member) {
    DDSLog_exception(SUBMODULE, "DDS_ParticipantBuiltinTopicDataPluginHelper_transformWithPreallocatedBuffers",
                     DDS_LOG_GET_FAILURE_s, member);
    return false;
}

// The string room of a loaned property buffer (none for an owned one).
bool propertyRoomOf(DDS_PropertySeq *seq, StringRoom *room) {
    if (DDS_PropertySeq_has_ownership(seq)) return false;
    auto *entries = DDS_PropertySeq_get_contiguous_bufferI(seq);
    if (entries == nullptr) return false;
    size_t left = 0;
    std::memcpy(&left, reinterpret_cast<char *>(entries) - kPropertyHeader, sizeof left);
    room->next = reinterpret_cast<char *>(entries + DDS_PropertySeq_get_maximum(seq));
    room->left = left;
    return true;
}

bool transformProperties(ParticipantData *sample, const DISCParticipantParameters &p) {
    StringRoom room{};
    // A null room tells the copy functions that the sequence owns its storage, as on the heap
    // path, and that there is no pool buffer to place strings in.
    StringRoom *inBuffer = propertyRoomOf(&sample->property.value, &room) ? &room : nullptr;
    if (!qolv::builtin::copyProperties(&sample->property.value, p.property, p.propertyCount, inBuffer)) {
        return transformGetFailed("\"property\"");
    }
    // The tag is added after the record's own properties and through the same room object, so both
    // draw on one budget of entries and string bytes.
    if (p.domainTag != nullptr && !qolv::builtin::addDomainTag(&sample->property.value, p.domainTag, inBuffer)) {
        DDSLog_exception(SUBMODULE, "DDS_ParticipantBuiltinTopicDataPluginHelper_transformWithPreallocatedBuffers",
                         ZUV_LOG_FAILED_TO_ADD_TEMPLATE, "domain tag.");
        return false;
    }
    return true;
}

// A core name into the buffer the sample holds; a name the core does not
// have leaves none in the sample.
bool transformName(char **slot, const char *name) {
    // The string is released to the heap, so the slot must not hold a pool buffer at this point.
    // lendName takes none for a missing name, and returnName clears the slot after each use, which
    // keeps a reused pooled sample within this rule.
    if (name == nullptr) {
        DDS_String_free(*slot);
        *slot = nullptr;
        return true;
    }
    return qolv::builtin::copyNameIntoBuffer(*slot, name);
}

// Copies the record into a sample that already has its buffers, and is the single place where both
// paths agree on what each member means. It stops at the first failure, leaving earlier members
// written. The partition is not touched here, as the lend or allocate stage has already set it.
bool transformMembers(ParticipantData *sample, const DISCParticipantDiscoveryData &record) {
    using namespace qolv::builtin;
    const DISCParticipantParameters &p = *record.parameters;
    DDS_BuiltinTopicKey_from_mig_rtps_guidI(&sample->key, &record.guid);
    if (!copyUserData(&sample->user_data.value, p.userData, p.userDataLength)) {
        return transformGetFailed("\"user_data\"");
    }
    if (!transformProperties(sample, p)) return false;
    copyVersions(sample, p);
    sample->dds_builtin_endpoints = p.builtinEndpoints;
    if (copyParticipantLocators(sample, p,
                                "DDS_ParticipantBuiltinTopicDataPluginHelper_transformWithPreallocatedBuffers") !=
        DDS_RETCODE_OK) {
        return false;
    }
    DDS_Duration_from_ntp_time(&sample->lease_duration, &p.leaseDuration);
    DDS_ProductVersion_tPlugin_from_discoveryI(&sample->product_version, &p.productVersion);
    if (!transformName(&sample->participant_name.name, p.name) ||
        !transformName(&sample->participant_name.role_name, p.roleName)) {
        return transformGetFailed("\"participant_name\"");
    }
    sample->domain_id = p.domainId;
    if (!copyTransportInfo(&sample->transport_info, p.transportInfo, p.transportInfoCount)) {
        return transformGetFailed("\"transport info\"");
    }
    DDS_Duration_from_ntp_time(&sample->reachability_lease_duration, &p.reachabilityLeaseDuration);
    sample->vendor_builtin_endpoints = p.vendorBuiltinEndpoints;
    if (DDS_ServiceQosPolicy_from_presentation_qos_policy(&sample->service, &p.serviceKind) != DDS_RETCODE_OK) {
        return transformGetFailed("\"service\"");
    }
    sample->trust_protection_info = {p.trustProtectionInfo.bitmask, p.trustProtectionInfo.pluginBitmask};
    DDS_ParticipantTrustAlgorithmInfo_fromPresentation(&sample->trust_algorithm_info, &p.trustAlgorithmInfo);
    // The record holds an integer flag; any non-zero value becomes the one true value of
    // DDS_Boolean.
    sample->partial_configuration = record.partialConfiguration != 0 ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    return true;
}

// ---- Returning pool buffers ---------------------------------------------------------------

template <class Seq, class Buffer, class Unloan, class Owns>
void returnLoan(Seq *seq, REDAFastBufferPool *pool, Buffer buffer, Unloan unloan, Owns owns) {
    if (owns(seq)) return;
    // The buffer has to be read before the unloan, which detaches it from the sequence.
    void *held = buffer(seq);
    unloan(seq);
    if (held != nullptr && pool != nullptr) REDAFastBufferPool_returnBuffer(pool, held);
}

// Does the work of returnLoan by hand, because the sequence points at the entries while the pool
// knows the buffer by an address 16 bytes earlier.
void returnProperties(ParticipantData *sample, ParticipantPool *pool) {
    DDS_PropertySeq *seq = &sample->property.value;
    if (DDS_PropertySeq_has_ownership(seq)) return;
    DDS_Property_t *entries = DDS_PropertySeq_get_contiguous_bufferI(seq);
    // The strings lie in the buffer's room: nothing to free.
    for (DDS_Long i = 0; i < DDS_PropertySeq_get_length(seq); ++i) entries[i] = DDS_Property_t{};
    DDS_PropertySeq_unloan(seq);
    if (entries != nullptr && pool->propertyPool != nullptr) {
        REDAFastBufferPool_returnBuffer(pool->propertyPool, reinterpret_cast<char *>(entries) - kPropertyHeader);
    }
}

void returnPartition(ParticipantData *sample, ParticipantPool *pool) {
    DDS_StringSeq *names = &sample->partition.name;
    if (DDS_StringSeq_has_ownership(names)) return;
    char **pointers = DDS_StringSeq_get_contiguous_bufferI(names);
    // The character buffer has no field of its own in the sample. It is found through the first
    // name, which relies on the conversion placing that name at the buffer's start, and it must be
    // read before the unloan.
    char *first = pointers != nullptr && DDS_StringSeq_get_length(names) > 0 ? pointers[0] : nullptr;
    DDS_StringSeq_unloan(names);
    if (first != nullptr && pool->partitionPool != nullptr) REDAFastBufferPool_returnBuffer(pool->partitionPool, first);
    if (pointers != nullptr && pool->partitionStringPtrPool != nullptr) {
        REDAFastBufferPool_returnBuffer(pool->partitionStringPtrPool, pointers);
    }
}

// The slot is cleared so that neither a second return nor the free in transformName can reach a
// buffer the pool has back.
void returnName(char **slot, ParticipantPool *pool) {
    if (*slot == nullptr) return;
    if (pool->participantNamePool != nullptr) REDAFastBufferPool_returnBuffer(pool->participantNamePool, *slot);
    *slot = nullptr;
}

// ---- Heap transform -------------------------------------------------------------------------

bool outOfResources(const char *method, const char *word) {
    // Exhausted memory is logged as a warning, like an exhausted pool in takeBuffer, whereas other
    // failures are logged as exceptions.
    DDSLog_warn(SUBMODULE, method, DDS_LOG_OUT_OF_RESOURCES_s, word);
    return false;
}

bool allocateUserData(ParticipantData *sample, int32_t length) {
    if (length <= 0) return true;
    DDS_Octet *buffer = nullptr;
    if (!ZUVOsapiHeap_allocateArray(&buffer, length, DDS_Octet)) return outOfResources(kNoPool, "user data");
    // The heap array is lent to the sequence rather than owned by it, with exactly the record's
    // length as maximum. freeLoan recognizes it by the missing ownership and frees it after the
    // unloan.
    if (!DDS_OctetSeq_loan_contiguous(&sample->user_data.value, buffer, 0, length)) {
        ZUVOsapiHeap_freeArray(buffer);
        DDSLog_exception(SUBMODULE, kNoPool, ZUV_LOG_FAILED_TO_LOAN_TEMPLATE, "User data octet sequence");
        return false;
    }
    return true;
}

bool allocateLocators(DDS_LocatorSeq *seq, int32_t count, const char *word, const char *loan) {
    if (count <= 0) return true;
    DDS_Locator_t *buffer = nullptr;
    if (!ZUVOsapiHeap_allocateArray(&buffer, count, DDS_Locator_t)) return outOfResources(kNoPool, word);
    // Raw heap memory has to be initialized before the sequence uses it, a step the pooled path
    // leaves to the pool. The finalizer must later be given the same count.
    DDS_LocatorsBuffer_initialize(reinterpret_cast<void *>(static_cast<uintptr_t>(count)), buffer);
    if (!DDS_LocatorSeq_loan_contiguous(seq, buffer, 0, count)) {
        DDS_LocatorsBuffer_finalize(reinterpret_cast<void *>(static_cast<uintptr_t>(count)), buffer);
        ZUVOsapiHeap_freeArray(buffer);
        return fail(kNoPool, loan);
    }
    return true;
}

bool allocateName(char **slot, const char *name, const char *tooLong) {
    if (name == nullptr) return true;
    if (std::strlen(name) > DISC_ENTITY_NAME_MAX_LENGTH) return fail(kNoPool, tooLong);
    // A buffer already in the slot is reused, so it must have room for a name of the maximum
    // length. New ones are allocated at that maximum, not at the current name's length, so a later
    // and longer name still fits.
    if (*slot == nullptr) *slot = DDS_String_alloc(DISC_ENTITY_NAME_MAX_LENGTH);
    return *slot != nullptr || outOfResources(kNoPool, "participant name");
}

bool allocateTransportInfo(ParticipantData *sample, int32_t count) {
    if (count <= 0) return true;
    DDS_TransportInfo_t *buffer = nullptr;
    if (!ZUVOsapiHeap_allocateArray(&buffer, count, DDS_TransportInfo_t)) {
        return outOfResources(kNoPool, "transport info sequence");
    }
    if (!DDS_TransportInfoSeq_loan_contiguous(&sample->transport_info, buffer, 0, count)) {
        ZUVOsapiHeap_freeArray(buffer);
        return fail(kNoPool, "loan transport_info");
    }
    return true;
}

// Heap counterpart of lendAll, with buffers sized to the record instead of to configured limits.
// It too stops at the first failure and leaves what it allocated in the sample for the matching
// free function.
bool allocateAll(ParticipantData *sample, const DISCParticipantParameters &p) {
    if (!allocateUserData(sample, p.userDataLength)) return false;
    // The sequence allocates and owns its entries here. propertyRoomOf therefore finds no room,
    // and the member transform copies the properties without one.
    if (p.propertyCount > 0 && !DDS_PropertySeq_ensure_length(&sample->property.value, 0, p.propertyCount)) {
        DDSLog_exception(SUBMODULE, kNoPool, ZUV_LOG_FAILED_TO_SET_TEMPLATE, "Length and maximum of property sequence");
        return false;
    }
    // Sets the partition completely, as lendPartition does on the pooled path, so nothing is left
    // for transformMembers to do.
    if (qolv::builtin::copyPartitionAllocating(&sample->partition, p.partition, p.partitionLength) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, kNoPool, DDS_LOG_GET_FAILURE_s, "partition");
        return false;
    }
    return allocateLocators(&sample->metatraffic_unicast_locators, p.metatrafficUnicastLocators.count,
                            "metatraffic unicast locator", "loan metatraffic_unicast_locators") &&
           allocateLocators(&sample->metatraffic_multicast_locators, p.metatrafficMulticastLocators.count,
                            "metatraffic multicast locator", "loan metatraffic_multicast_locators") &&
           allocateLocators(&sample->default_unicast_locators, p.defaultUnicastLocators.count, "unicast locator",
                            "loan default_unicast_locators") &&
           allocateName(&sample->participant_name.name, p.name, "participant name exceeds max length") &&
           allocateName(&sample->participant_name.role_name, p.roleName, "participant roleName exceeds max length") &&
           allocateTransportInfo(sample, p.transportInfoCount);
}

template <class Seq, class T, class Buffer, class Unloan, class Owns>
void freeLoan(Seq *seq, Buffer buffer, Unloan unloan, Owns owns, T *) {
    if (owns(seq)) return;
    T *held = buffer(seq);
    unloan(seq);
    ZUVOsapiHeap_freeArray(held);
}

void freeLocators(DDS_LocatorSeq *seq) {
    if (DDS_LocatorSeq_has_ownership(seq)) return;
    DDS_Locator_t *held = DDS_LocatorSeq_get_contiguous_bufferI(seq);
    // Read before the unloan, because the maximum belongs to the loan. allocateLocators set it to
    // the count it initialized, so the finalizer covers exactly the same elements.
    const auto maximum = static_cast<uintptr_t>(DDS_LocatorSeq_get_maximum(seq));
    DDS_LocatorSeq_unloan(seq);
    if (held == nullptr) return;
    DDS_LocatorsBuffer_finalize(reinterpret_cast<void *>(maximum), held);
    ZUVOsapiHeap_freeArray(held);
}

// ---- Reverse transform ----------------------------------------------------------------------

bool setFailed(const char *member) {
    DDSLog_exception(SUBMODULE, kReverse, DDS_LOG_SET_FAILURE_s, member);
    return false;
}

// Allocates only the array. Names and values point into the sample, so the record is valid just as
// long as the sample's properties are unchanged. An array from an earlier run must be released
// first, since the pointer is overwritten.
bool reverseProperties(const ParticipantData *sample, DISCParticipantParameters *p) {
    const DDS_Long count = DDS_PropertySeq_get_length(&sample->property.value);
    // The count stays 0 until the array is filled, so a failed allocation does not leave a count
    // without entries behind it.
    p->propertyCount = 0;
    if (count <= 0) return true;
    p->property = nullptr;
    if (!ZUVOsapiHeap_allocateArray(&p->property, count, struct DISCProperty)) {
        return setFailed("property");
    }
    for (DDS_Long i = 0; i < count; ++i) {
        const DDS_Property_t *from = DDS_PropertySeq_get_reference(&sample->property.value, i);
        p->property[i] = {from->name, from->value, from->propagate ? 1 : 0};
    }
    p->propertyCount = count;
    return true;
}

// Same pattern as reverseProperties, but the entries are copied by value, so the array does not
// depend on the sample afterwards.
bool reverseTransportInfo(const ParticipantData *sample, DISCParticipantParameters *p) {
    const DDS_Long count = DDS_TransportInfoSeq_get_length(&sample->transport_info);
    p->transportInfoCount = 0;
    if (count <= 0) return true;
    p->transportInfo = nullptr;
    if (!ZUVOsapiHeap_allocateArray(&p->transportInfo, count, struct PRESTransportInfo)) {
        return setFailed("transport info");
    }
    for (DDS_Long i = 0; i < count; ++i) {
        const DDS_TransportInfo_t *from = DDS_TransportInfoSeq_get_reference(&sample->transport_info, i);
        p->transportInfo[i] = {from->class_id, from->info_value};
    }
    p->transportInfoCount = count;
    return true;
}

bool reverseLocators(const ParticipantData *sample, DISCParticipantParameters *p) {
    // Pairs each sample list with its target and that target's own capacity, which may differ from
    // list to list.
    struct List {
        const DDS_LocatorSeq *from;
        PRESLocatorQosPolicy *to;
        DDS_Long capacity;
        const char *name;
    };
    const List lists[3] = {{&sample->metatraffic_unicast_locators, &p->metatrafficUnicastLocators,
                            DISC_METATRAFFIC_UNICAST_LOCATOR_MAX, "metatraffic_unicast_locator"},
                           {&sample->metatraffic_multicast_locators, &p->metatrafficMulticastLocators,
                            DISC_METATRAFFIC_MULTICAST_LOCATOR_MAX, "metatraffic_multicast_locators"},
                           {&sample->default_unicast_locators, &p->defaultUnicastLocators,
                            DISC_DEFAULT_UNICAST_LOCATOR_MAX, "default_unicast_locators"}};
    for (const List &list : lists) {
        if (DDS_LocatorSeq_to_presentation_qos_policy(list.from, list.to, list.capacity) != DDS_RETCODE_OK) {
            return setFailed(list.name);
        }
    }
    return true;
}

// Copies the name, unlike the property strings, so the record's names are heap strings that the
// release function frees.
bool reverseName(char **slot, const char *name, const char *tooLong, const char *word) {
    if (name == nullptr) return true;
    if (std::strlen(name) > DISC_ENTITY_NAME_MAX_LENGTH) return fail(kReverse, tooLong);
    // An existing buffer is reused and must hold a name of the maximum length. The length check
    // above bounds what the copy below writes.
    if (*slot == nullptr && !ZUVOsapiHeap_allocateString(slot, DISC_ENTITY_NAME_MAX_LENGTH)) {
        return outOfResources(kReverse, word);
    }
    std::strcpy(*slot, name);
    return true;
}

// Looks the tag up among the properties, so reverseProperties must have run. The result points to
// the property's value in the sample and is not a copy. An empty value is ignored, and if several
// entries match, the last one wins.
void reverseDomainTag(DISCParticipantParameters *p) {
    for (int32_t i = 0; i < p->propertyCount; ++i) {
        const DISCProperty &property = p->property[i];
        if (property.name != nullptr && std::strcmp(property.name, DISC_DOMAIN_TAG_PROPERTY_NAME) == 0 &&
            property.value != nullptr && property.value[0] != '\0') {
            p->domainTag = property.value;
        }
    }
}

bool reversePartition(const ParticipantData *sample, DISCParticipantParameters *p) {
    p->partitionLength = 0;
    p->partition[0] = '\0';
    if (DDS_StringSeq_get_length(&sample->partition.name) < 1) return true;
    // The conversion writes directly into the record's own character array through this view and
    // reports the length in it. The length is copied back only on success, so a failure leaves it
    // at 0.
    PRESPartitionQosPolicy view{p->partition, DISC_PARTITION_BUFFER_SIZE, 0};
    if (DDS_PartitionQosPolicy_to_presentation_policy(&sample->partition, &view) != DDS_RETCODE_OK) {
        return setFailed("partition");
    }
    p->partitionLength = view.length;
    return true;
}

bool reverseMembers(const ParticipantData *sample, DISCParticipantDiscoveryData *record) {
    DISCParticipantParameters *p = record->parameters;
    DDS_BuiltinTopicKey_to_mig_rtps_guidI(&sample->key, &record->guid);
    p->userDataLength = DDS_OctetSeq_get_length(&sample->user_data.value);
    // The record borrows the sample's bytes; they are not copied, and the release function does
    // not free them.
    p->userData = DDS_OctetSeq_get_contiguous_bufferI(&sample->user_data.value);
    if (!reverseProperties(sample, p) || !reverseTransportInfo(sample, p)) return false;
    // Packs the version into 16 bits with major in the high byte: version 2.3 becomes 2 * 256 + 3
    // = 515.
    p->protocolVersion =
        static_cast<uint16_t>(sample->rtps_protocol_version.major * 256 + sample->rtps_protocol_version.minor);
    p->vendorId = DDS_VendorId_tPlugin_to_presentation_valueI(&sample->rtps_vendor_id);
    p->builtinEndpoints = sample->dds_builtin_endpoints;
    if (!reverseLocators(sample, p)) return false;
    DDS_Duration_to_ntp_time(&sample->lease_duration, &p->leaseDuration);
    DDS_ProductVersion_tPlugin_to_discoveryI(&p->productVersion, &sample->product_version);
    if (!reverseName(&p->name, sample->participant_name.name, "participant name exceeds max length",
                     "participant name") ||
        !reverseName(&p->roleName, sample->participant_name.role_name, "participant role_name exceeds max length",
                     "participant roleName")) {
        return false;
    }
    p->domainId = sample->domain_id;
    // Has to follow reverseProperties, whose array it searches.
    reverseDomainTag(p);
    DDS_Duration_to_ntp_time(&sample->reachability_lease_duration, &p->reachabilityLeaseDuration);
    p->vendorBuiltinEndpoints = sample->vendor_builtin_endpoints;
    if (DDS_ServiceQosPolicy_to_presentation_service_kind(sample->service.kind, &p->serviceKind) != DDS_RETCODE_OK) {
        return setFailed("service");
    }
    if (!reversePartition(sample, p)) return false;
    p->trustProtectionInfo = {sample->trust_protection_info.bitmask, sample->trust_protection_info.plugin_bitmask};
    if (!DDS_ParticipantTrustAlgorithmInfo_toPresentation(&p->trustAlgorithmInfo, &sample->trust_algorithm_info)) {
        return setFailed("trust algorithms");
    }
    record->partialConfiguration = sample->partial_configuration ? 1 : 0;
    return true;
}

}  // namespace

extern "C" {

DDS_Boolean DDS_ParticipantBuiltinTopicDataPlugin_initializePool(ParticipantPool *pool,
                                                                 const REDAFastBufferPoolGrowthProperty *growth,
                                                                 REDAWorker *) {
    if (pool == nullptr || growth == nullptr) return DDS_BOOLEAN_FALSE;
    // A maximum of 0 means no buffers may exist, so no pools are created and this counts as
    // success. A later pooled transform then works only for records that need no buffer; otherwise
    // takeBuffer reports a null pool.
    if (growth->maximal == 0) return DDS_BOOLEAN_TRUE;
    if (!createPools(pool, growth)) {
        DDS_ParticipantBuiltinTopicDataPlugin_finalizePool(pool);
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

// Deletes every pool that exists and clears its slot. Buffers still lent to samples must be
// returned before this, since returnBuffers would otherwise find no pool and just drop them.
void DDS_ParticipantBuiltinTopicDataPlugin_finalizePool(ParticipantPool *pool) {
    if (pool == nullptr) return;
    REDAFastBufferPool **order[] = {&pool->userDataPool,
                                    &pool->propertyPool,
                                    &pool->transportInfoPool,
                                    &pool->metatrafficUnicastLocatorsPool,
                                    &pool->metatrafficMulticastLocatorsPool,
                                    &pool->defaultUnicastLocatorsPool,
                                    &pool->participantNamePool,
                                    &pool->partitionStringPtrPool,
                                    &pool->partitionPool};
    for (REDAFastBufferPool **slot : order) deletePool(slot);
}

// The untyped parameters are required by the callback type that the assertion at the end checks.
// On false the sample may hold some loans already, and returnBuffers has to be called for it just
// as after success.
DDS_Boolean DDS_ParticipantBuiltinTopicDataTransform(void *sample, const void *record, void *pool, REDAWorker *) {
    auto *data = static_cast<ParticipantData *>(sample);
    const auto *discovered = static_cast<const DISCParticipantDiscoveryData *>(record);
    auto *pools = static_cast<ParticipantPool *>(pool);
    if (pools == nullptr) {
        fail(kTransform, "NULL pool record");
        return DDS_BOOLEAN_FALSE;
    }
    if (data == nullptr || discovered == nullptr || discovered->parameters == nullptr) {
        DDSLog_exception(SUBMODULE, kTransform, DDS_LOG_BAD_PARAMETER_s, data == nullptr ? "sample" : "record");
        return DDS_BOOLEAN_FALSE;
    }
    if (!lendAll(data, *discovered->parameters, pools)) return DDS_BOOLEAN_FALSE;
    if (!transformMembers(data, *discovered)) {
        fail(kTransform, "transform members");
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

// Runs only the copy stage, for a caller that has already given the sample its buffers. Null
// arguments are refused without a log entry, and the partition member is left as the caller set
// it.
DDS_Boolean DDS_ParticipantBuiltinTopicDataPluginHelper_transformWithPreallocatedBuffers(
    ParticipantData *sample, const DISCParticipantDiscoveryData *record) {
    if (sample == nullptr || record == nullptr || record->parameters == nullptr) return DDS_BOOLEAN_FALSE;
    return transformMembers(sample, *record) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

// Must get the same pools that lent the buffers. It may follow a failed transform, because
// sequences that own their storage and null names are skipped. Locators go back still initialized;
// the pool's own finalizer deals with them.
void DDS_ParticipantBuiltinTopicDataTransform_returnBuffers(ParticipantData *sample, ParticipantPool *pool) {
    if (sample == nullptr || pool == nullptr) return;
    returnLoan(&sample->user_data.value, pool->userDataPool, DDS_OctetSeq_get_contiguous_bufferI, DDS_OctetSeq_unloan,
               DDS_OctetSeq_has_ownership);
    returnProperties(sample, pool);
    returnPartition(sample, pool);
    returnLoan(&sample->transport_info, pool->transportInfoPool, DDS_TransportInfoSeq_get_contiguous_bufferI,
               DDS_TransportInfoSeq_unloan, DDS_TransportInfoSeq_has_ownership);
    returnLoan(&sample->metatraffic_unicast_locators, pool->metatrafficUnicastLocatorsPool,
               DDS_LocatorSeq_get_contiguous_bufferI, DDS_LocatorSeq_unloan, DDS_LocatorSeq_has_ownership);
    returnLoan(&sample->metatraffic_multicast_locators, pool->metatrafficMulticastLocatorsPool,
               DDS_LocatorSeq_get_contiguous_bufferI, DDS_LocatorSeq_unloan, DDS_LocatorSeq_has_ownership);
    returnLoan(&sample->default_unicast_locators, pool->defaultUnicastLocatorsPool,
               DDS_LocatorSeq_get_contiguous_bufferI, DDS_LocatorSeq_unloan, DDS_LocatorSeq_has_ownership);
    returnName(&sample->participant_name.name, pool);
    returnName(&sample->participant_name.role_name, pool);
}

// Heap version of the pooled transform, with the same two stages. After either result the buffers
// are released with the NoPool free function and not with returnBuffers, which would hand heap
// memory to a pool.
DDS_Boolean DDS_ParticipantBuiltinTopicDataTransform_NoPool(ParticipantData *sample,
                                                            const DISCParticipantDiscoveryData *record, REDAWorker *) {
    if (sample == nullptr || record == nullptr || record->parameters == nullptr) {
        DDSLog_exception(SUBMODULE, kNoPool, DDS_LOG_BAD_PARAMETER_s, sample == nullptr ? "sample" : "record");
        return DDS_BOOLEAN_FALSE;
    }
    if (!allocateAll(sample, *record->parameters)) return DDS_BOOLEAN_FALSE;
    if (!transformMembers(sample, *record)) {
        fail(kNoPool, "transform members");
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

void DDS_ParticipantBuiltinTopicDataTransform_NoPool_free_allocated_buffers(ParticipantData *sample) {
    if (sample == nullptr) return;
    // The partition names were set by an allocating copy, so they are released by shrinking the
    // sequence itself rather than by undoing a loan.
    DDS_StringSeq_set_maximum(&sample->partition.name, 0);
    freeLoan(&sample->user_data.value, DDS_OctetSeq_get_contiguous_bufferI, DDS_OctetSeq_unloan,
             DDS_OctetSeq_has_ownership, static_cast<DDS_Octet *>(nullptr));
    DDS_PropertyQosPolicy_finalize(&sample->property);
    freeLoan(&sample->transport_info, DDS_TransportInfoSeq_get_contiguous_bufferI, DDS_TransportInfoSeq_unloan,
             DDS_TransportInfoSeq_has_ownership, static_cast<DDS_TransportInfo_t *>(nullptr));
    freeLocators(&sample->metatraffic_unicast_locators);
    freeLocators(&sample->metatraffic_multicast_locators);
    freeLocators(&sample->default_unicast_locators);
    DDS_EntityNameQosPolicyPlugin_finalize(&sample->participant_name);
}

// On failure the record may already own arrays and names, so the release function below is needed
// then too. The record's property, transport info and name pointers must be null or heap memory
// from an earlier run, since that function frees them.
DDS_Boolean DDS_ParticipantBuiltinTopicDataReverseTransform_NoPool(const ParticipantData *sample,
                                                                   DISCParticipantDiscoveryData *record) {
    if (sample == nullptr || record == nullptr || record->parameters == nullptr) {
        DDSLog_exception(SUBMODULE, kReverse, DDS_LOG_BAD_PARAMETER_s, sample == nullptr ? "sample" : "record");
        return DDS_BOOLEAN_FALSE;
    }
    return reverseMembers(sample, record) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

void DDS_ParticipantBuiltinTopicDataReverseTransform_NoPool_free_allocated_buffers(
    DISCParticipantDiscoveryData *record) {
    if (record == nullptr || record->parameters == nullptr) return;
    DISCParticipantParameters *p = record->parameters;
    // Only the array is freed, because the names and values in it belong to the sample.
    ZUVOsapiHeap_freeArray(p->property);
    ZUVOsapiHeap_freeArray(p->transportInfo);
    ZUVOsapiHeap_freeString(p->name);
    ZUVOsapiHeap_freeString(p->roleName);
    // Clearing the pointers matters for reuse: reverseName writes into any non-null slot, so a
    // stale name pointer would send the next copy into freed memory.
    p->property = nullptr;
    p->transportInfo = nullptr;
    p->name = nullptr;
    p->roleName = nullptr;
    p->propertyCount = 0;
    p->transportInfoCount = 0;
    // The tag was borrowed from a property value in the sample, so it is dropped and not freed.
    p->domainTag = nullptr;
}

// The reverse direction uses no pools, so this forwards to the heap version, and its release
// function below does the same.
DDS_Boolean DDS_ParticipantBuiltinTopicDataReverseTransform(const ParticipantData *sample,
                                                            DISCParticipantDiscoveryData *record) {
    return DDS_ParticipantBuiltinTopicDataReverseTransform_NoPool(sample, record);
}

void DDS_ParticipantBuiltinTopicDataReverseTransform_free_allocated_buffers(DISCParticipantDiscoveryData *record) {
    DDS_ParticipantBuiltinTopicDataReverseTransform_NoPool_free_allocated_buffers(record);
}

}  // extern "C"

// The transform is what the discovery plug-in manager calls for this kind.
static_assert(std::is_same_v<decltype(&DDS_ParticipantBuiltinTopicDataTransform), DISCBuiltinTopicTransform>);
