// What the octets and string types share beyond the wire helpers: the
// plug-in support of a record sample (created, destroyed, sized from an
// endpoint's configuration, key holders), and the key operations of a
// keyed type, whose key is a bounded string (the first member of both
// DDS_KeyedOctets and DDS_KeyedString).
#ifndef DDS_C_BUILTINTYPES_BUILTIN_SHARED_H
#define DDS_C_BUILTINTYPES_BUILTIN_SHARED_H

#include <cstring>

#include "builtintypes/builtin_common.h"
#include "qolvcore/osapi.h"

namespace qolv::builtin {

// A record of the core heap under typeName, uninitialized.
template <typename T>
T *allocateRecord(const char *typeName, const char *method) {
    // The heap call fills in the pointer whose address it is given, so p starts null: there is no
    // earlier block to resize, and a new one is wanted.
    void *p = nullptr;
    // The block is sizeof(T) octets of raw memory and no constructor runs. A caller has to
    // initialize the record before reading or finalizing it, because its pointers hold garbage
    // until then. A failure is not logged here, which leaves each caller to log it under its own
    // method name.
    if (!ZUVOsapiHeap_reallocateMemoryInternal(&p, sizeof(T), -1, 0, 0, method, ZUV_OSAPI_HEAP_KIND_STRUCTURE,
                                               typeName)) {
        return nullptr;
    }
    return static_cast<T *>(p);
}

// A new record initialized with its sizes by init(record, sizes...);
// null (logged) when it cannot be made or initialized.
template <typename T, typename... Sizes>
T *createSized(const char *typeName, const char *method, DDS_Boolean (*init)(T *, Sizes...), Sizes... sizes) {
    // Sizes is deduced both from the parameters of init and from the arguments, and the two must
    // agree exactly. An argument of another integer type than init declares does not compile, so
    // callers cast their sizes first.
    T *s = allocateRecord<T>(typeName, method);
    if (s == nullptr) {
        BUILTIN_LOG(method, DDS_LOG_OUT_OF_RESOURCES_s, "sample");
        return nullptr;
    }
    // The record is still uninitialized at this point, so init must set every member without
    // reading the old values. It reports failure by returning false, and a record that failed is
    // not handed out.
    if (!init(s, sizes...)) {
        BUILTIN_LOG(method, DDS_LOG_INITIALIZE_FAILURE_s, "sample");
        // Only the record's own block is released and no finalize runs, since a half-initialized
        // record may hold pointers that were not yet set. Buffers that init attached before it
        // failed are therefore for init to release.
        ZUVOsapiHeap_freeStructure(s);
        return nullptr;
    }
    return s;
}

// The sample deserialized from a buffer with an unbounded stand-alone
// endpoint.
using DeserializeFunction = ZUVBoolean (*)(PRESTypePluginEndpointData, void **, ZUVBoolean *, ZUVCdrStream *,
                                           ZUVBoolean, ZUVBoolean, void *);
// Puts a stream over the caller's octets and runs the plug-in's own deserialize function on it, so
// this conversion and a normal read decode in the same way. The sample must already be
// initialized: reading a string looks at the buffer a member holds to decide whether to keep or
// replace it, and an uninitialized pointer would be probed as a heap block.
inline bool deserializeFromBuffer(DeserializeFunction deserialize, void *sample, const char *buffer,
                                  DDS_UnsignedLong length) {
    if (sample == nullptr || buffer == nullptr) return false;
    // The deserialize function finds its bounds through configOf, which follows userData without a
    // null check, so it needs an endpoint even here. All the rest of this endpoint data is zero,
    // so a function passed in can count on the configuration but not on a temporary sample or a
    // pool. With no bound set, a string is limited only by the octets left in the buffer.
    StandaloneEndpoint ep;
    ZUVCdrStream s;
    // The stream works on a writable pointer because the same type serves reading and writing.
    // Casting const away holds only as long as deserialize does nothing but read from the stream.
    ZUVCdrStream_init(&s, const_cast<char *>(buffer), length);
    // The two ones ask for the encapsulation header and for the members, so the buffer must begin
    // with a header. The address passed is that of the local parameter: the sample is filled in
    // place, and a changed pointer would not reach the caller.
    return deserialize(ep.get(), &sample, nullptr, &s, 1, 1, nullptr) != 0;
}

// ---- Keys ------------------------------------------------------------------------------------------

template <typename S>
ZUVBoolean instanceToKey(PRESTypePluginEndpointData ep, void *key, const void *instance, const char *method) {
    // The null tests come first because the putKey call dereferences both records. The address of
    // the key member is passed since putKey may replace the buffer, so a pointer to the old key
    // text must not be kept across this call. Only the key is written, and the other members of
    // the key holder stay as they were. The bound counts the terminator: with an allocKeySize of
    // 16 the longest key has 15 characters.
    if (key == nullptr || instance == nullptr ||
        !putKey(&static_cast<S *>(key)->key, static_cast<const S *>(instance)->key, configOf(ep).allocKeySize)) {
        BUILTIN_LOG(method, ZUV_LOG_ANY_FAILURE_s, "coping key");
        return ZUV_FALSE;
    }
    return ZUV_TRUE;
}

// The reverse of instanceToKey, with the same order of arguments: destination first, then source.
// Only the key of the instance changes, so its value still belongs to whatever the instance held
// before, and a caller that needs an empty value has to clear it.
template <typename S>
ZUVBoolean keyToInstance(PRESTypePluginEndpointData ep, void *instance, const void *key, const char *method) {
    // A missing destination is tested apart from the source so that it gets its own message; a
    // null key and a failed copy share the one below.
    if (instance == nullptr) {
        BUILTIN_LOG(method, DDS_LOG_COPY_FAILURE_s, "key");
        return ZUV_FALSE;
    }
    if (key == nullptr ||
        !putKey(&static_cast<S *>(instance)->key, static_cast<const S *>(key)->key, configOf(ep).allocKeySize)) {
        BUILTIN_LOG(method, ZUV_LOG_ANY_FAILURE_s, "coping key");
        return ZUV_FALSE;
    }
    return ZUV_TRUE;
}

// The key member alone, checked against the key size before anything is
// written.
template <typename S>
ZUVBoolean serializeKey(PRESTypePluginEndpointData ep, const void *key, ZUVCdrStream *stream,
                        ZUVBoolean serializeEncapsulation, uint16_t id, ZUVBoolean serializeKeyMember,
                        const char *method) {
    const EndpointConfig &c = configOf(ep);
    const S *k = static_cast<const S *>(key);
    // The key is looked at only when it is to be written, so a caller that wants just the header
    // may pass null. These checks stand before the first write, so a refused key leaves the stream
    // untouched.
    if (serializeKeyMember) {
        if (k == nullptr || k->key == nullptr) {
            BUILTIN_LOG(method, ZUV_LOG_ANY_s, "key cannot be NULL");
            return ZUV_FALSE;
        }
        // The size counts the terminator, so a length equal to it is already too long: with an
        // allocKeySize of 8, a key of 7 characters passes and one of 8 is refused. Testing for
        // kUnbounded first also saves the strlen when there is no bound.
        if (c.allocKeySize != kUnbounded && std::strlen(k->key) >= size_t(c.allocKeySize)) {
            BUILTIN_LOG(method, ZUV_LOG_ANY_s, "key length cannot be greater or equal than alloc key size");
            return ZUV_FALSE;
        }
    }
    // The header has to come first because writing it also sets the stream's byte order, which the
    // length of the string then follows. Without a header the order is the one the caller has
    // already given the stream.
    if (serializeEncapsulation && !writeEncapsulation(stream, id, method)) return ZUV_FALSE;
    if (!serializeKeyMember) return ZUV_TRUE;
    Delimiter d;
    // The id decides the layout even when no header is written, so it must always be the real one:
    // id 7 puts a delimiter header before the key, id 1 does not. The delimiter's length is known
    // only after the string is written, so endWriteBody must come last to patch it. The chain
    // stops at the first failure, which can leave part of a key in the stream, and the caller must
    // then discard the output.
    return beginWriteBody(stream, isXcdr2(id), &d) && writeString(stream, k->key, c.allocKeySize) &&
           endWriteBody(stream, d);
}

// The key member of a serialized key (or sample: the key comes first)
// into *slot.
inline bool readKeyMember(PRESTypePluginEndpointData ep, ZUVCdrStream *stream, char **slot, const char *method) {
    // Unlike beginWriteBody, beginReadBody is given no id, so whether a delimiter header is
    // expected has to come from the stream. The encapsulation must therefore be read, or set on
    // the stream by the caller, before this function runs.
    Delimiter d;
    if (!beginReadBody(stream, &d)) return false;
    // The slot must be null or a heap block, because its capacity is found by probing the heap. A
    // buffer that is large enough is reused, which spares an allocation when the same holder is
    // read again and again. A length of 0 is refused too, since even an empty key carries its
    // terminator and has length 1.
    if (!readString(stream, slot, configOf(ep).allocKeySize)) {
        BUILTIN_LOG(method, ZUV_CDR_LOG_DESERIALIZE_FAILURE_s, "key");
        return false;
    }
    // With a delimiter header the stream moves to the end of the body, so the value that follows
    // the key in a whole sample is skipped. Without one the stream stays just behind the key, and
    // a caller must not take that position for the end of the sample.
    return endReadBody(stream, d);
}

// Reads into a key holder that the caller already has: it is never created here, only its key
// buffer may be replaced. The holder must have been initialized, for the reason given at
// readKeyMember's string read.
template <typename S>
ZUVBoolean deserializeKey(PRESTypePluginEndpointData ep, void **key, ZUVCdrStream *stream,
                          ZUVBoolean deserializeEncapsulation, ZUVBoolean deserializeKeyMember, const char *method) {
    // The header is read first because it settles the byte order and the representation that
    // readKeyMember relies on.
    if (deserializeEncapsulation && !readEncapsulation(stream, method)) return ZUV_FALSE;
    if (!deserializeKeyMember) return ZUV_TRUE;
    // Tested only after the header-only return above, so a caller that skips just the header may
    // pass no key at all. A missing holder fails without a log message from this function.
    if (key == nullptr || *key == nullptr) return ZUV_FALSE;
    return readKeyMember(ep, stream, &static_cast<S *>(*key)->key, method) ? ZUV_TRUE : ZUV_FALSE;
}

// The key hash of a serialized sample: its key read into the endpoint's
// temporary sample, then hashed as an instance.
template <typename S>
ZUVBoolean serializedSampleToKeyHash(PRESTypePluginEndpointData ep, ZUVCdrStream *stream, PRESKeyHash *hash,
                                     ZUVBoolean deserializeEncapsulation,
                                     ZUVBoolean (*instanceToKeyHash)(PRESTypePluginEndpointData, PRESKeyHash *,
                                                                     const void *, uint16_t),
                                     const char *method) {
    // When the caller has already consumed the header, the flag is off and the stream must still
    // carry the byte order and representation found in it.
    if (deserializeEncapsulation && !readEncapsulation(stream, method)) return ZUV_FALSE;
    // The temporary sample belongs to the endpoint and is reused, so each call overwrites the key
    // the last one left. Calls on one endpoint must not overlap, and nothing may keep a pointer to
    // this key after the call.
    auto *temp = static_cast<S *>(PRESTypePluginDefaultEndpointData_getTempSample(ep));
    if (temp == nullptr) {
        BUILTIN_LOG(method, ZUV_LOG_GET_FAILURE_s, "sample");
        return ZUV_FALSE;
    }
    // Works on a whole sample because the key is its first member: the value behind it is never
    // decoded or copied, however large it is. A key beyond the endpoint's key size fails here,
    // before any hash is made.
    if (!readKeyMember(ep, stream, &temp->key, method)) return ZUV_FALSE;
    // Hashing the decoded key, not the received octets, gives a key the same hash whether it
    // arrived in little-endian or big-endian order or came from an instance in memory. The final 0
    // stands in the encapsulation id's place, which the functions made by the macro below ignore.
    if (!instanceToKeyHash(ep, hash, temp, 0)) {
        BUILTIN_LOG(method, ZUV_LOG_ANY_FAILURE_s, "instance to keyhash");
        return ZUV_FALSE;
    }
    return ZUV_TRUE;
}

// The largest serialized key: the key string at its size.
inline uint32_t keyMaxSize(PRESTypePluginEndpointData ep, ZUVBoolean include, uint16_t id, uint32_t alignment,
                           const char *method) {
    const EndpointConfig &c = configOf(ep);
    // Answered before the id is examined, so with unbounded keys an invalid id is neither noticed
    // nor logged here.
    if (c.allocKeySize == kUnbounded) return kUnboundedSize;
    uint32_t start = 0;
    // An invalid id, already logged by bodyStart, yields 1 and not 0. No real result is that
    // small, since the length field alone takes 4 octets.
    if (!bodyStart(include, id, alignment, &start, method)) return 1;
    // The string's length field needs 4-octet alignment, then come 4 octets for it and the key
    // with its terminator; taking off the alignment leaves only what the key adds. With start and
    // alignment both 6 and an allocKeySize of 10, this is 8 + 4 + 10 - 6 = 16: 2 octets of
    // padding, 4 of length and 10 of text. The sum is made in 64 bits so that capped can compare
    // it whole and turn a huge size into kUnboundedSize.
    return capped(align4(start) + 4ull + uint64_t(c.allocKeySize) - alignment);
}

}  // namespace qolv::builtin

// The key operations of keyed plug-in P over samples S (declared with
// DDS_BUILTIN_TYPE_KEYED_PLUGIN_DECLARE); the key hash sizes a sample
// with P's get_serialized_sample_size.
#define QOLV_BUILTIN_KEYED_PLUGIN_DEFINE(P, S)                                                                         \
    extern "C" {                                                                                                       \
    ZUVBoolean P##_instance_to_key(PRESTypePluginEndpointData ep, void *key, const void *instance) {                   \
        return ::qolv::builtin::instanceToKey<S>(ep, key, instance, #P "_instance_to_key");                            \
    }                                                                                                                  \
    ZUVBoolean P##_key_to_instance(PRESTypePluginEndpointData ep, void *instance, const void *key) {                   \
        return ::qolv::builtin::keyToInstance<S>(ep, instance, key, #P "_key_to_instance");                            \
    }                                                                                                                  \
    ZUVBoolean P##_serialize_key(PRESTypePluginEndpointData ep, const void *key, ZUVCdrStream *stream,                 \
                                 ZUVBoolean serialize_encapsulation, uint16_t encapsulation_id,                        \
                                 ZUVBoolean serialize_key, void *) {                                                   \
        return ::qolv::builtin::serializeKey<S>(ep, key, stream, serialize_encapsulation, encapsulation_id,            \
                                                serialize_key, #P "_serialize_key");                                   \
    }                                                                                                                  \
    ZUVBoolean P##_deserialize_key(PRESTypePluginEndpointData ep, void **key, ZUVBoolean *, ZUVCdrStream *stream,      \
                                   ZUVBoolean deserialize_encapsulation, ZUVBoolean deserialize_key, void *) {         \
        return ::qolv::builtin::deserializeKey<S>(ep, key, stream, deserialize_encapsulation, deserialize_key,         \
                                                  #P "_deserialize_key");                                              \
    }                                                                                                                  \
    ZUVBoolean P##_instance_to_keyhash(PRESTypePluginEndpointData ep, PRESKeyHash *hash, const void *instance,         \
                                       uint16_t) {                                                                     \
        const S *k = static_cast<const S *>(instance);                                                                 \
        if (k != nullptr && ::qolv::builtin::stringKeyHash(ep, hash, k->key)) return ZUV_TRUE;                         \
        return ::qolv::builtin::keyHash(ep, hash, instance, P##_serialize_key, P##_get_serialized_sample_size,         \
                                        #P "_instance_to_keyhash");                                                    \
    }                                                                                                                  \
    ZUVBoolean P##_serialized_sample_to_keyhash(PRESTypePluginEndpointData ep, ZUVCdrStream *stream,                   \
                                                PRESKeyHash *hash, ZUVBoolean deserialize_encapsulation, void *) {     \
        return ::qolv::builtin::serializedSampleToKeyHash<S>(                                                          \
            ep, stream, hash, deserialize_encapsulation, P##_instance_to_keyhash, #P "_serialized_sample_to_keyhash"); \
    }                                                                                                                  \
    uint32_t P##_get_serialized_key_max_size(PRESTypePluginEndpointData ep, ZUVBoolean include_encapsulation,          \
                                             uint16_t encapsulation_id, uint32_t current_alignment) {                  \
        return ::qolv::builtin::keyMaxSize(ep, include_encapsulation, encapsulation_id, current_alignment,             \
                                           #P "_get_serialized_key_max_size");                                         \
    }                                                                                                                  \
    }

// The plug-in support of record type T (DDS_BUILTIN_TYPE_PLUGIN_SUPPORT_DECLARE
// less print_data and the sized creations), its key holders allocated
// under KEYHOLDER.
#define QOLV_BUILTIN_RECORD_SUPPORT_DEFINE(T, KEYHOLDER)                                              \
    extern "C" {                                                                                      \
    T *T##PluginSupport_create_data(void) {                                                           \
        T *s = ::qolv::builtin::allocateRecord<T>(#T, #T "PluginSupport_create_data");                \
        if (s == nullptr) {                                                                           \
            BUILTIN_LOG(#T "PluginSupport_create_data", DDS_LOG_OUT_OF_RESOURCES_s, "sample");        \
            return nullptr;                                                                           \
        }                                                                                             \
        T##_initialize(s);                                                                            \
        return s;                                                                                     \
    }                                                                                                 \
    T *T##PluginSupport_create_data_ex(DDS_Boolean) { return T##PluginSupport_create_data(); }        \
    T *T##PluginSupport_create_data_w_params(const DDS_TypeAllocationParams_t *p) {                   \
        return p != nullptr ? T##PluginSupport_create_data() : nullptr;                               \
    }                                                                                                 \
    void T##PluginSupport_destroy_data(T *s) {                                                        \
        if (s == nullptr) return;                                                                     \
        T##_finalize(s);                                                                              \
        ZUVOsapiHeap_freeStructure(s);                                                                \
    }                                                                                                 \
    void T##PluginSupport_destroy_data_ex(T *s, DDS_Boolean) { T##PluginSupport_destroy_data(s); }    \
    void T##PluginSupport_destroy_data_w_params(T *s, const DDS_TypeDeallocationParams_t *) {         \
        T##PluginSupport_destroy_data(s);                                                             \
    }                                                                                                 \
    T *T##PluginSupport_create_data_exI(const ::qolv::builtin::EndpointConfig *config) {              \
        T *s = ::qolv::builtin::allocateRecord<T>(#T, #T "PluginSupport_create_data_exI");            \
        if (s == nullptr) {                                                                           \
            BUILTIN_LOG(#T "PluginSupport_create_data_exI", DDS_LOG_OUT_OF_RESOURCES_s, "sample");    \
            return nullptr;                                                                           \
        }                                                                                             \
        if (!T##_initialize_exI(s, DDS_BOOLEAN_TRUE, DDS_BOOLEAN_TRUE, config)) {                     \
            BUILTIN_LOG(#T "PluginSupport_create_data_exI", DDS_LOG_INITIALIZE_FAILURE_s, "sample");  \
            ZUVOsapiHeap_freeStructure(s);                                                            \
            return nullptr;                                                                           \
        }                                                                                             \
        return s;                                                                                     \
    }                                                                                                 \
    DDS_Boolean T##PluginSupport_create_dataI(T **s, const ::qolv::builtin::EndpointConfig *config) { \
        if (s != nullptr) *s = T##PluginSupport_create_data_exI(config);                              \
        return DDS_BOOLEAN_TRUE;                                                                      \
    }                                                                                                 \
    void T##PluginSupport_destroy_data_exI(T *s) { T##PluginSupport_destroy_data(s); }                \
    void T##PluginSupport_destroy_dataI(T **s) {                                                      \
        if (s == nullptr) return;                                                                     \
        T##PluginSupport_destroy_data(*s);                                                            \
        *s = nullptr;                                                                                 \
    }                                                                                                 \
    DDS_Boolean T##PluginSupport_copy_data(T *dst, const T *src) { return T##_copy(dst, src); }       \
    T *T##PluginSupport_create_key(void) {                                                            \
        T *k = ::qolv::builtin::allocateRecord<T>(KEYHOLDER, #T "PluginSupport_create_key");          \
        if (k == nullptr) {                                                                           \
            BUILTIN_LOG(#T "PluginSupport_create_key", DDS_LOG_OUT_OF_RESOURCES_s, "key");            \
            return nullptr;                                                                           \
        }                                                                                             \
        T##_initialize(k);                                                                            \
        return k;                                                                                     \
    }                                                                                                 \
    T *T##PluginSupport_create_key_ex(DDS_Boolean) { return T##PluginSupport_create_key(); }          \
    void T##PluginSupport_destroy_key(T *k) { T##PluginSupport_destroy_data(k); }                     \
    void T##PluginSupport_destroy_key_ex(T *k, DDS_Boolean) { T##PluginSupport_destroy_data(k); }     \
    T *T##PluginSupport_create_key_exI(const ::qolv::builtin::EndpointConfig *config) {               \
        T *k = ::qolv::builtin::allocateRecord<T>(KEYHOLDER, #T "PluginSupport_create_key_exI");      \
        if (k == nullptr) {                                                                           \
            BUILTIN_LOG(#T "PluginSupport_create_key_exI", DDS_LOG_OUT_OF_RESOURCES_s, "key");        \
            return nullptr;                                                                           \
        }                                                                                             \
        if (!T##_initialize_exI(k, DDS_BOOLEAN_TRUE, DDS_BOOLEAN_TRUE, config)) {                     \
            BUILTIN_LOG(#T "PluginSupport_create_key_exI", DDS_LOG_INITIALIZE_FAILURE_s, "key");      \
            ZUVOsapiHeap_freeStructure(k);                                                            \
            return nullptr;                                                                           \
        }                                                                                             \
        return k;                                                                                     \
    }                                                                                                 \
    DDS_Boolean T##PluginSupport_create_keyI(T **k, const ::qolv::builtin::EndpointConfig *config) {  \
        if (k == nullptr) return DDS_BOOLEAN_FALSE;                                                   \
        *k = T##PluginSupport_create_key_exI(config);                                                 \
        return *k != nullptr ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;                                  \
    }                                                                                                 \
    void T##PluginSupport_destroy_key_exI(T *k) { T##PluginSupport_destroy_data(k); }                 \
    void T##PluginSupport_destroy_keyI(T **k) { T##PluginSupport_destroy_dataI(k); }                  \
    }

#endif
