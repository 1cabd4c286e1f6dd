// The loans the pooled transforms of the endpoint discovery samples share:
// pool creation, buffers lent to a sample's octet sequences, partition,
// type code and type object, properties and data tags, entity names, and
// their return.  A type gives its sample, pool record and core record
// through Ctx, with its logging (fail, getFailed, outOfResources, the
// transform and pool-initialization method names) and its entity-name
// pool (namePool, kNamePoolName, kNameWord).
#ifndef DDS_C_BUILTIN_ENDPOINT_LOANS_H
#define DDS_C_BUILTIN_ENDPOINT_LOANS_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "builtin/builtin_member_conversions.h"
#include "dds_c/dds_c_log.h"
#include "dds_c/dds_c_string.h"
#include "dds_c/dds_c_typecode.h"
#include "dds_c/dds_c_typeobject.h"
#include "qolvcore/cdr_typecode.h"
#include "qolvcore/reda_pool.h"
#include "runtime/log_private.h"

namespace qolv::builtin {

// Locators one pool buffer holds.
constexpr uintptr_t kPoolLocators = DISC_ENDPOINT_UNICAST_LOCATOR_MAX;

// Lends pool buffers to endpoint discovery samples and takes them back. createPoolList fills the
// pool slots from requests; later the lend functions attach buffers to a sample's sequences and
// pointers, and the return functions detach them and hand them to the same pools. For sequences
// the ownership flag is the record of a loan: one that owns its buffer is skipped on return. A
// lend that fails after attaching leaves its buffer with the sample, to be collected by the
// matching return function. copyTypeObject has to follow lendTypeCode, because it looks at the
// type code that one leaves behind.
struct PoolRequest {
    // Receives the new pool, or null when creating it fails.
    REDAFastBufferPool **slot;
    // A value below 1 means the resource is not wanted: no pool is made and the slot is not
    // written.
    DDS_Long limit;
    size_t size;
    int alignment;
    // Selects a pool whose buffers are set up and torn down as arrays of kPoolLocators locators;
    // otherwise the buffers are raw memory.
    bool locators;
    const char *failure;
};

// The input of one lendOctets call. The four texts belong to its four failures: poolName for a
// missing pool, unmatched for octets longer than a buffer, word for a pool with no free buffer,
// member for a failed copy.
struct OctetLoan {
    DDS_OctetSeq *seq;
    const uint8_t *octets;
    // With 0 or less no buffer is borrowed, though the copy still runs so that the sequence
    // reflects the empty value.
    int32_t length;
    REDAFastBufferPool *pool;
    const char *poolName;
    const char *unmatched;
    const char *word;
    const char *member;
};

// Holds no state: the functions are static and work on the sample, record and pool passed in. The
// results of Ctx's fail, getFailed and outOfResources are returned directly as the outcome of a
// lend, so they must convert to false.
template <class Ctx>
struct EndpointLoans {
    using Data = typename Ctx::Data;
    using Pool = typename Ctx::Pool;
    using Parameters = typename Ctx::Parameters;

    static bool createPool(const PoolRequest &r, const REDAFastBufferPoolGrowthProperty *growth) {
        // The locator count itself is packed into the pointer argument; it is not an address and
        // must not be dereferenced. Initializer and finalizer get the same count, so what was set
        // up in a buffer is also torn down.
        void *count = reinterpret_cast<void *>(kPoolLocators);
        *r.slot = r.locators ? REDAFastBufferPool_newWithInitializer(r.size, r.alignment, growth,
                                                                     DDS_LocatorsBuffer_initialize, count,
                                                                     DDS_LocatorsBuffer_finalize, count)
                             : REDAFastBufferPool_new(r.size, r.alignment, growth);
        return *r.slot != nullptr;
    }

    // Computes a buffer size from a limit that may be negative: a limit of 4 with 8 bytes per
    // element gives 32, a limit of -1 gives 0. Without the clamp, -1 would turn into a huge
    // unsigned number.
    static size_t sized(DDS_Long limit, size_t each) { return static_cast<size_t>(limit > 0 ? limit : 0) * each; }

    // Stops at the first pool that cannot be made. Pools created before it stay in their slots, so
    // the caller still has to pass those to deletePool.
    template <size_t N>
    static bool createPoolList(const PoolRequest (&requests)[N], const REDAFastBufferPoolGrowthProperty *growth) {
        for (const PoolRequest &request : requests) {
            // The slot is left as it was, so it must be null beforehand; the lend functions
            // recognise a missing pool by that null.
            if (request.limit < 1) continue;
            if (!createPool(request, growth)) {
                DDSLog_exception(DDS_SUBMODULE_MASK_BUILTIN, Ctx::kInitializePool, ZUV_LOG_FAILED_TO_CREATE_TEMPLATE,
                                 request.failure);
                return false;
            }
        }
        return true;
    }

    // A maximum length of 0 turns type objects off and makes no factory. copyTypeObject then fails
    // if a record brings a type object anyway.
    static bool createTypeObjectFactory(Pool *pool) {
        if (pool->typeObjectMaximumDeserializedLength == 0) return true;
        pool->typeObjectFactory = DDS_TypeObjectFactory_new();
        if (pool->typeObjectFactory != nullptr) return true;
        DDSLog_exception(DDS_SUBMODULE_MASK_BUILTIN, Ctx::kInitializePool, ZUV_LOG_FAILED_TO_CREATE_TEMPLATE,
                         "Create TypeObjectFactory.\n");
        return false;
    }

    // Accepts an empty slot and clears the slot after deleting, so it can run after a partly
    // failed creation and can be repeated.
    static void deletePool(REDAFastBufferPool **slot) {
        if (*slot == nullptr) return;
        REDAFastBufferPool_delete(*slot);
        *slot = nullptr;
    }

    // A buffer of the pool, or null (logged) when there is no pool or no free
    // buffer.
    static void *takeBuffer(REDAFastBufferPool *pool, const char *poolName, const char *word) {
        // A missing pool and an exhausted one are reported differently: the first names the pool,
        // the second goes through Ctx as a lack of resources.
        if (pool == nullptr) {
            DDSLog_exceptionTemplate(DDS_SUBMODULE_MASK_BUILTIN, Ctx::kTransform, ZUV_LOG_ANY_FAILURE_s, "NULL %s",
                                     poolName);
            return nullptr;
        }
        void *buffer = REDAFastBufferPool_getBuffer(pool);
        if (buffer == nullptr) Ctx::outOfResources(word);
        return buffer;
    }

    // Lends a pool buffer to the sequence when the core has octets, then
    // copies them.
    static bool lendOctets(const OctetLoan &l) {
        if (l.length > 0) {
            // Called with a null pool for its log message; the result is null, so this returns
            // false.
            if (l.pool == nullptr) return takeBuffer(nullptr, l.poolName, l.word) != nullptr;
            const auto size = static_cast<DDS_Long>(REDAFastBufferPool_getBufferSize(l.pool));
            // The length may fill the buffer exactly: with buffers of 256 octets, 256 pass and 257
            // are refused. Testing before a buffer is taken leaves nothing to give back.
            if (l.length > size) return Ctx::fail(l.unmatched);
            auto *buffer = static_cast<DDS_Octet *>(takeBuffer(l.pool, l.poolName, l.word));
            if (buffer == nullptr) return false;
            // Lent with length 0 and the whole buffer as maximum; the copy below sets the
            // contents. If the loan is refused the sequence does not know the buffer, so it goes
            // back to the pool here or it would be lost.
            if (!DDS_OctetSeq_loan_contiguous(l.seq, buffer, 0, size)) {
                REDAFastBufferPool_returnBuffer(l.pool, buffer);
                return Ctx::fail("loan contiguous");
            }
        }
        // A failed copy does not undo the loan: the buffer stays attached to the sequence until
        // returnOctetLoans collects it.
        return qolv::builtin::copyUserData(l.seq, l.octets, l.length) || Ctx::getFailed(l.member);
    }

    // Counts one name more than there are commas: "a,b,c" gives 3, "a,,b" also gives 3, and an
    // empty text gives 1. The text must be terminated, since the loop runs up to the null
    // character.
    static DDS_Long partitionNameCount(const char *text) {
        DDS_Long count = 1;
        for (const char *c = text; *c != '\0'; ++c) count += *c == ',' ? 1 : 0;
        return count;
    }

    // Uses two buffers per sample, one for the array of name pointers and one for the characters
    // they point at. An empty partition borrows neither and leaves the sample's partition as it
    // is.
    static bool lendPartition(Data *sample, const Parameters &p, Pool *pool) {
        if (p.partitionLength == 0 || p.partition[0] == '\0') return true;
        if (pool->partitionPointerPool == nullptr || pool->partitionPool == nullptr)
            return Ctx::fail("NULL partitionPool");
        const size_t room = REDAFastBufferPool_getBufferSize(pool->partitionPool);
        // The order of the tests matters: termination is proved before partitionNameCount scans
        // the text. The length must be strictly smaller than the buffer, so a length of 255 fits a
        // buffer of 256 and a length of 256 does not.
        if (!qolv::builtin::partitionTerminated(p.partition, p.partitionLength) || p.partitionLength >= room ||
            partitionNameCount(p.partition) > pool->maximumPartitions) {
            return Ctx::fail("unmatched partition max length");
        }
        auto **pointers = static_cast<char **>(REDAFastBufferPool_getBuffer(pool->partitionPointerPool));
        if (pointers == nullptr) return Ctx::outOfResources("partition string");
        auto *characters = static_cast<char *>(REDAFastBufferPool_getBuffer(pool->partitionPool));
        if (characters == nullptr) {
            // The pointer buffer is already taken but not yet attached to the sample, so it has to
            // go back here.
            REDAFastBufferPool_returnBuffer(pool->partitionPointerPool, pointers);
            return Ctx::outOfResources("partition string buffer");
        }
        PRESPartitionQosPolicy view{const_cast<char *>(p.partition), DISC_PARTITION_BUFFER_SIZE, p.partitionLength};
        if (DDS_PartitionQosPolicy_from_presentation_policy_w_loansI(&sample->partition, &view, pointers,
                                                                     pool->maximumPartitions, characters,
                                                                     static_cast<DDS_UnsignedLong>(room)) != 0) {
            // A failed conversion may have stopped before or after the sequence took the pointers.
            // Comparing its buffer with ours tells which: if it does not hold them, both buffers
            // go back here; if it does, returning them here as well would put them into the pools
            // twice.
            if (DDS_StringSeq_get_contiguous_bufferI(&sample->partition.name) != pointers) {
                REDAFastBufferPool_returnBuffer(pool->partitionPointerPool, pointers);
                REDAFastBufferPool_returnBuffer(pool->partitionPool, characters);
            }
            return Ctx::getFailed("partition");
        }
        return true;
    }

    // A type code into a pool buffer; one too long for the buffers is left out
    // (the sample then has none) rather than failing the writer.
    static bool lendTypeCode(Data *sample, const Parameters &p, Pool *pool, bool copyNames) {
        // Cleared first, so that the early exits below leave the sample without a type code and
        // not with a pointer from its previous use.
        sample->type_code = nullptr;
        if (p.typeCode == nullptr) return true;
        const int32_t length = ZUVCdrTypeCode_get_stream_length(p.typeCode);
        if (!copyNames && length <= 0) return true;
        if (pool->typeCodePool == nullptr) return Ctx::fail("NULL typeCodePool");
        if (length > static_cast<int32_t>(REDAFastBufferPool_getBufferSize(pool->typeCodePool))) {
            DDSLog_warn(DDS_SUBMODULE_MASK_BUILTIN, Ctx::kTransform, ZUV_LOG_ANY_FAILURE_s,
                        "unmatched type code max serialized length");
            return true;
        }
        auto *buffer = static_cast<DDS_TypeCode *>(REDAFastBufferPool_getBuffer(pool->typeCodePool));
        if (buffer == nullptr) return Ctx::outOfResources("type code");
        DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
        // The clone call takes the address of a pointer, so it gets a second variable; buffer
        // keeps the address that has to go back to the pool on failure.
        DDS_TypeCode *clone = buffer;
        DDS_TypeCodeFactory_clone_tc_no_mem(
            DDS_TypeCodeFactory_get_instance(), p.typeCode, DDS_BOOLEAN_FALSE, &clone,
            static_cast<DDS_UnsignedLong>(REDAFastBufferPool_getBufferSize(pool->typeCodePool)), &ex);
        // Unlike a type code that is too long, a failed clone fails the transform. The sample's
        // pointer is assigned after this test, so it is still null and the returned buffer is not
        // referred to.
        if (ex != DDS_EXCEPTION_CODE_OK) {
            REDAFastBufferPool_returnBuffer(pool->typeCodePool, buffer);
            DDSLog_warn(DDS_SUBMODULE_MASK_BUILTIN, Ctx::kTransform, ZUV_LOG_ANY_FAILURE_s, "typecode clone");
            return false;
        }
        sample->type_code = buffer;
        return true;
    }

    // The type object is copied by the pool's factory; a type code missing
    // until now is derived from it (a failure leaves the sample without one).
    static bool copyTypeObject(Data *sample, const Parameters &p, Pool *pool) {
        // Cleared before the exits below, for the same reason as the type code.
        sample->type = nullptr;
        if (p.typeObject == nullptr) return true;
        if (pool->typeObjectFactory == nullptr) return Ctx::fail("NULL typeObjectFactory");
        sample->type = DDS_TypeObjectFactory_clone_typeobject(pool->typeObjectFactory, p.typeObject);
        if (sample->type == nullptr) return Ctx::fail("copy TypeObject");
        // A type code from the record takes precedence; the conversion runs when lendTypeCode left
        // none, which includes one that was too long for the buffers.
        if (sample->type_code != nullptr) return true;
        sample->type_code = DDS_TypeObject_convert_to_typecode_w_vendor_id(sample->type, p.vendorId);
        if (sample->type_code == nullptr) {
            DDSLog_exception(DDS_SUBMODULE_MASK_BUILTIN, Ctx::kTransform, ZUV_LOG_CREATION_FAILURE_s,
                             "TypeCode from TypeObject");
        }
        return true;
    }

    // Properties and data tags: the entries are lent from the pool, their
    // strings allocated (and freed when the buffer goes back).
    template <class Seq, class Entry, class Loan, class Length, class Ref>
    static bool lendNamedValues(Seq *seq, const DISCProperty *from, int32_t count, DDS_Long maximum,
                                REDAFastBufferPool *pool, const char *poolName, const char *word, Loan loan,
                                Length setLength, Ref ref) {
        if (count <= 0) return true;
        // The maximum must agree with the size of the pool's buffers, because the clearing and the
        // loan below both cover that many entries and not just the count in use.
        if (count > maximum) return Ctx::fail(word);
        auto *entries = static_cast<Entry *>(takeBuffer(pool, poolName, word));
        if (entries == nullptr) return false;
        // Pool buffers come back with old contents. Clearing them makes unfilled names and values
        // null, so that returnNamedValues does not free leftover pointers when filling stops
        // halfway.
        std::memset(static_cast<void *>(entries), 0, sizeof(Entry) * static_cast<size_t>(maximum));
        if (!loan(seq, entries, 0, maximum)) {
            REDAFastBufferPool_returnBuffer(pool, entries);
            return Ctx::fail(word);
        }
        // The length is set before the strings are copied. If the copy for the third of five
        // entries fails, returnNamedValues still walks all five: it frees the strings made so far
        // and finds nulls in the rest.
        if (from == nullptr || !setLength(seq, count)) return Ctx::fail(word);
        for (int32_t i = 0; i < count; ++i) {
            Entry *entry = ref(seq, i);
            // A missing name or value becomes an empty string, so a null after the two copies can
            // mean nothing but a failed allocation.
            entry->name = DDS_String_dup(from[i].name != nullptr ? from[i].name : "");
            entry->value = DDS_String_dup(from[i].value != nullptr ? from[i].value : "");
            if (entry->name == nullptr || entry->value == nullptr) return Ctx::fail(word);
        }
        return true;
    }

    static bool lendProperties(Data *sample, const Parameters &p, Pool *pool) {
        if (!lendNamedValues<DDS_PropertySeq, DDS_Property_t>(
                &sample->property.value, p.property, p.propertyCount, pool->propertyListMaximumLength,
                pool->propertyPool, "propertyPool", "propertyQosPolicy", DDS_PropertySeq_loan_contiguous,
                DDS_PropertySeq_set_length, DDS_PropertySeq_get_reference)) {
            return false;
        }
        // The propagate flag exists for properties and not for data tags, so the shared function
        // cannot set it. The record's array is known to be present here: with a positive count and
        // a null array the call above has failed, and with a count of 0 the loop does not run.
        for (int32_t i = 0; i < p.propertyCount; ++i) {
            DDS_PropertySeq_get_reference(&sample->property.value, i)->propagate =
                p.property[i].propagate != 0 ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
        }
        return true;
    }

    // Tags arrive in the same DISCProperty records as properties, but name and value are what a
    // tag takes from them.
    static bool lendDataTags(Data *sample, const Parameters &p, Pool *pool) {
        return lendNamedValues<DDS_TagSeq, DDS_Tag>(&sample->data_tags.tags, p.dataTag, p.dataTagCount,
                                                    pool->dataTagListMaximumLength, pool->dataTagPool, "dataTagPool",
                                                    "dataTagQosPolicy", DDS_TagSeq_loan_contiguous,
                                                    DDS_TagSeq_set_length, DDS_TagSeq_get_reference);
    }

    // A null name borrows nothing and leaves the slot alone, so the slot should be null
    // beforehand: returnEntityName treats a non-null slot as a pool buffer. A name of exactly the
    // maximum length is accepted, which means the pool's buffers need one more byte for the
    // terminator.
    static bool lendEntityName(char **slot, const char *name, Pool *pool, const char *tooLong) {
        if (name == nullptr) return true;
        if (std::strlen(name) > DISC_ENTITY_NAME_MAX_LENGTH) return Ctx::fail(tooLong);
        *slot = static_cast<char *>(takeBuffer(Ctx::namePool(pool), Ctx::kNamePoolName, Ctx::kNameWord));
        if (*slot == nullptr) return false;
        std::memcpy(*slot, name, std::strlen(name) + 1);
        return true;
    }

    // Without copyNames the sample points at the strings of the core's record and is valid no
    // longer than they are. With copyNames the caller must have put buffers into both names
    // beforehand, and the text is copied into them.
    static bool transformNames(Data *sample, const Parameters &p, bool copyNames) {
        if (!copyNames) {
            sample->topic_name = p.topicName;
            sample->type_name = p.typeName;
            return true;
        }
        if (sample->topic_name == nullptr || sample->type_name == nullptr) {
            DDSLog_exception(DDS_SUBMODULE_MASK_BUILTIN, Ctx::kTransform, DDS_LOG_BAD_PARAMETER_s,
                             sample->topic_name == nullptr ? "NULL topic name" : "NULL type name");
            return false;
        }
        // A null name in the record is copied as an empty string, so the sample's buffer does not
        // keep the previous name.
        if (!qolv::builtin::copyNameIntoBuffer(sample->topic_name, p.topicName != nullptr ? p.topicName : "")) {
            return Ctx::fail("topic name exceeds max length");
        }
        if (!qolv::builtin::copyNameIntoBuffer(sample->type_name, p.typeName != nullptr ? p.typeName : "")) {
            return Ctx::fail("type name exceeds max length");
        }
        return true;
    }

    // The buffer address is read before the unloan, because afterwards the sequence no longer has
    // it. A sequence that owns its memory has no loan and is left untouched, so samples whose
    // lending stopped early can be passed too.
    template <class Seq, class Buffer, class Unloan, class Owns>
    static void returnLoan(Seq *seq, REDAFastBufferPool *pool, Buffer buffer, Unloan unloan, Owns owns) {
        if (owns(seq)) return;
        void *held = buffer(seq);
        unloan(seq);
        if (held != nullptr && pool != nullptr) REDAFastBufferPool_returnBuffer(pool, held);
    }

    template <class Seq, class Buffer, class Unloan, class Owns, class Length, class Ref>
    static void returnNamedValues(Seq *seq, REDAFastBufferPool *pool, Buffer buffer, Unloan unloan, Owns owns,
                                  Length length, Ref ref) {
        // Repeats the ownership test of returnLoan because the strings are freed first; in a
        // sequence that owns its memory they are its own to free.
        if (owns(seq)) return;
        // The strings must go before the unloan, which takes the entries out of reach. The
        // pointers are nulled so the pool buffer keeps no reference to freed strings.
        for (DDS_Long i = 0; i < length(seq); ++i) {
            auto *entry = ref(seq, i);
            DDS_String_free(entry->name);
            DDS_String_free(entry->value);
            entry->name = nullptr;
            entry->value = nullptr;
        }
        returnLoan(seq, pool, buffer, unloan, owns);
    }

    static void returnPartition(Data *sample, Pool *pool) {
        DDS_StringSeq *names = &sample->partition.name;
        if (DDS_StringSeq_has_ownership(names)) return;
        char **pointers = DDS_StringSeq_get_contiguous_bufferI(names);
        // The names share one character buffer and the first name starts it, so its address is the
        // one to give back; the others point into the middle. It has to be read before the unloan
        // and before the pointer array returns to its pool.
        char *first = pointers != nullptr && DDS_StringSeq_get_length(names) > 0 ? pointers[0] : nullptr;
        DDS_StringSeq_unloan(names);
        if (first != nullptr && pool->partitionPool != nullptr)
            REDAFastBufferPool_returnBuffer(pool->partitionPool, first);
        if (pointers != nullptr && pool->partitionPointerPool != nullptr) {
            REDAFastBufferPool_returnBuffer(pool->partitionPointerPool, pointers);
        }
    }

    // A type code derived from the type object is the heap's; a pooled one
    // goes back to its pool.
    static void returnTypeCode(Data *sample, Pool *pool) {
        if (sample->type_code == nullptr) return;
        // A stream length of -1 marks a type code that did not come from the pool. With no type
        // code pool it cannot be a pooled one either, as lendTypeCode attaches nothing without
        // that pool. Putting a heap type code into the pool, or deleting a pooled one, would
        // corrupt memory.
        if (ZUVCdrTypeCode_get_stream_length(sample->type_code) == -1 || pool->typeCodePool == nullptr) {
            DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
            DDS_TypeCodeFactory_delete_tc(DDS_TypeCodeFactory_get_instance(), sample->type_code, &ex);
        } else {
            REDAFastBufferPool_returnBuffer(pool->typeCodePool, sample->type_code);
        }
        sample->type_code = nullptr;
    }

    static void returnTypeObject(Data *sample, Pool *pool) {
        if (sample->type == nullptr) return;
        // The object goes back to the factory that cloned it; the plain delete serves a pool that
        // has no factory.
        if (pool->typeObjectFactory != nullptr) {
            DDS_TypeObjectFactory_delete_typeobject(pool->typeObjectFactory, sample->type);
        } else {
            DDS_TypeObject_delete(sample->type);
        }
        sample->type = nullptr;
    }

    // Clears the slot as well, so a repeated call finds null and does not return the same buffer
    // twice.
    static void returnEntityName(char **slot, Pool *pool) {
        if (*slot == nullptr) return;
        if (Ctx::namePool(pool) != nullptr) REDAFastBufferPool_returnBuffer(Ctx::namePool(pool), *slot);
        *slot = nullptr;
    }

    // The three sequences share their type but not their pools, so each buffer must be paired with
    // the pool lendOctets took it from. Those that borrowed nothing still own their memory and are
    // passed over.
    static void returnOctetLoans(Data *sample, Pool *pool) {
        returnLoan(&sample->user_data.value, pool->userDataPool, DDS_OctetSeq_get_contiguous_bufferI,
                   DDS_OctetSeq_unloan, DDS_OctetSeq_has_ownership);
        returnLoan(&sample->group_data.value, pool->groupDataPool, DDS_OctetSeq_get_contiguous_bufferI,
                   DDS_OctetSeq_unloan, DDS_OctetSeq_has_ownership);
        returnLoan(&sample->topic_data.value, pool->topicDataPool, DDS_OctetSeq_get_contiguous_bufferI,
                   DDS_OctetSeq_unloan, DDS_OctetSeq_has_ownership);
    }
};

}  // namespace qolv::builtin

#endif
