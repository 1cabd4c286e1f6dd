// The type plug-in record of the generated types: every operation runs the
// type interpreter over the type's programs, found through the core's
// default participant and endpoint data; samples are the type's native
// records, made and destroyed by the generated-type pattern.
#include "infrastructure/type_plugin_pattern.h"

#include "qolvcore/cdr_stream.h"
#include "qolvcore/osapi.h"

namespace qolv::gen {
namespace {

using Participant = PRESTypePluginDefaultParticipantData;
using Endpoint = PRESTypePluginDefaultEndpointData;
// Stands in for the interpreter's own figure whenever its overflow flag is set. maxSample, maxKey
// and the key size computed in onEndpointAttached all report it the same way, so a size that came
// with an overflow never leaves this code as if it were a real bound.
constexpr uint32_t kOverflowSize = PRES_TYPEPLUGIN_UNBOUNDED_SERIALIZED_SIZE;

// The cast is unchecked: data has to be the endpoint data that onEndpointAttached returned, since
// nearly every operation below reaches its interpreter or type through it.
Endpoint *endpointOf(PRESTypePluginEndpointData data) { return static_cast<Endpoint *>(data); }
ZUVXCdrInterpreterEndpointData *interpreterOf(PRESTypePluginEndpointData data) {
    return &endpointOf(data)->interpreter;
}
// Works only once onEndpointAttached has stored the type in userData. The sample callbacks can run
// before that point, which is why they take the type as their own parameter instead of calling
// this.
const TypeInfo &typeOf(PRESTypePluginEndpointData data) {
    return *static_cast<const TypeInfo *>(endpointOf(data)->userData);
}

// Looks at the flags of the type's direct members and stops at the first key. It does not descend
// into the types of those members. A type with no members has no key.
bool hasKey(const TypeInfo &type) {
    for (uint32_t i = 0; i < type.memberCount; ++i) {
        if (type.members[i].key) return true;
    }
    return false;
}

// ---- samples of an endpoint ------------------------------------------------------------

ZUVBoolean createEndpointSample(void **sample, void *param) {
    *sample = createData(*static_cast<const TypeInfo *>(param), &kAllocationDefault);
    // A failed creation leaves *sample null and is reported as false.
    return *sample != nullptr;
}

// Clears the caller's pointer after the destruction, so that it does not dangle.
void destroyEndpointSample(void **sample, void *param) {
    destroyData(*static_cast<const TypeInfo *>(param), *sample, &kDeallocationDefault);
    *sample = nullptr;
}

// ---- attach and detach ----------------------------------------------------------------

void onParticipantDetached(PRESTypePluginParticipantData data) { PRESTypePluginDefaultParticipantData_delete(data); }

// Serves twice: as the record's maximum size operation and as a callback of the writer pool, where
// the endpoint data is the callback's parameter.
uint32_t maxSample(PRESTypePluginEndpointData ep, ZUVBoolean include, uint16_t id, uint32_t alignment) {
    ZUVBoolean overflow = 0;
    uint32_t size =
        PRESTypePlugin_interpretedGetSerializedSampleMaxSize(interpreterOf(ep), &overflow, include, id, alignment);
    // With the flag clear, a computed size of 24 is returned as 24; with it set, the number in
    // size is dropped and kOverflowSize is returned.
    return overflow ? kOverflowSize : size;
}

uint32_t sampleSize(PRESTypePluginEndpointData ep, ZUVBoolean include, uint16_t id, uint32_t alignment,
                    const void *sample) {
    return PRESTypePlugin_interpretedGetSerializedSampleSize(interpreterOf(ep), include, id, alignment, sample);
}

// Builds the endpoint in steps: default data, then the type pointer, then the key stream if keyed,
// then the writer pool if it is a writer. A null result means that nothing was kept.
PRESTypePluginEndpointData onEndpointAttached(PRESTypePluginParticipantData participantData,
                                              const PRESTypePluginEndpointInfo *info, ZUVBoolean, void *) {
    if (participantData == nullptr || info == nullptr) return nullptr;
    auto *participant = static_cast<Participant *>(participantData);
    // This is the TypeInfo that onParticipantAttached stored, so the participant data must have
    // come from there.
    void *type = participant->interpreter.userData;
    // The same create and destroy pair is given for samples and again for keys, because a key
    // holder is a full sample. Each callback gets the type as its parameter, as userData is not
    // yet set during this call.
    PRESTypePluginEndpointData data = PRESTypePluginDefaultEndpointData_newWithNotification(
        participantData, info, createEndpointSample, type, destroyEndpointSample, type, createEndpointSample, type,
        destroyEndpointSample, type);
    if (data == nullptr) return nullptr;
    Endpoint *ep = endpointOf(data);
    // copySample, instanceToKey and keyToInstance find their type through this pointer, so it must
    // be set before the endpoint is handed out.
    ep->userData = type;
    bool ok = true;
    // The choice follows the endpoint info, not hasKey. The stream is sized from the largest
    // serialized key, or from kOverflowSize if that size overflows.
    if (info->keyed) {
        ZUVBoolean overflow = 0;
        uint32_t keySize = PRESTypePlugin_interpretedGetSerializedKeyMaxSizeForKeyhash(&ep->interpreter, &overflow);
        if (overflow) keySize = kOverflowSize;
        ok = PRESTypePluginDefaultEndpointData_createMD5StreamWithInfo(data, info, keySize, keySize) != 0;
    }
    // Only writers get a pool, and it is skipped if the key stream failed. Passing data after each
    // size function makes it their first argument.
    if (ok && info->endpointKind == PRES_TYPEPLUGIN_ENDPOINT_WRITER) {
        ok = PRESTypePluginDefaultEndpointData_createWriterPool(data, info, maxSample, data, sampleSize, data) != 0;
    }
    // Both optional steps share this exit, so a half-built endpoint is deleted before the failure
    // is reported.
    if (!ok) {
        PRESTypePluginDefaultEndpointData_delete(data);
        return nullptr;
    }
    return data;
}

void onEndpointDetached(PRESTypePluginEndpointData data) { PRESTypePluginDefaultEndpointData_delete(data); }

// ---- samples, keys and serialization ----------------------------------------------------

ZUVBoolean copySample(PRESTypePluginEndpointData ep, void *dst, const void *src) { return copy(typeOf(ep), dst, src); }

ZUVBoolean instanceToKeyHash(PRESTypePluginEndpointData ep, PRESKeyHash *keyHash, const void *instance, uint16_t) {
    if (keyHash == nullptr) return 0;
    // The length is always the full maximum, whatever the size of the key; the interpreter then
    // fills the value.
    keyHash->length = PRES_KEY_HASH_MAX_LENGTH;
    return PRESTypePlugin_interpretedInstanceToKeyHash(interpreterOf(ep), keyHash->value, instance);
}

ZUVBoolean deserializeSample(PRESTypePluginEndpointData ep, void **sample, ZUVBoolean *, ZUVCdrStream *stream,
                             ZUVBoolean encapsulation, ZUVBoolean withSample, void *qos) {
    if (sample == nullptr) return 0;
    // An empty slot lets the interpreter allocate, so it receives the address of the pointer. An
    // existing sample is filled in place, and only the pointer itself is passed.
    if (*sample == nullptr) {
        return PRESTypePlugin_interpretedDeserializeWithAlloc(interpreterOf(ep), sample, stream, encapsulation,
                                                              withSample, qos);
    }
    return PRESTypePlugin_interpretedDeserialize(interpreterOf(ep), *sample, stream, encapsulation, withSample, qos);
}

ZUVBoolean serializedSampleToKeyHash(PRESTypePluginEndpointData ep, ZUVCdrStream *stream, PRESKeyHash *keyHash,
                                     ZUVBoolean encapsulation, void *qos) {
    if (stream == nullptr || keyHash == nullptr) return 0;
    keyHash->length = PRES_KEY_HASH_MAX_LENGTH;
    if (encapsulation) {
        return PRESTypePlugin_interpretedSerializedSampleToKeyHash(interpreterOf(ep), stream, keyHash->value);
    }
    // Without a header: read the sample into the temporary one first.
    void *temp = PRESTypePluginDefaultEndpointData_getTempSample(ep);
    if (temp == nullptr) return 0;
    // The flags 0 and 1 mean no encapsulation header, but sample data present. The hash is
    // computed only if reading succeeded, so a failed read never yields a hash of stale content.
    // The temporary sample is borrowed from the endpoint data and is not released here.
    return PRESTypePlugin_interpretedDeserialize(interpreterOf(ep), temp, stream, 0, 1, qos) &&
           PRESTypePlugin_interpretedInstanceToKeyHash(interpreterOf(ep), keyHash->value, temp);
}

ZUVBoolean serializeSample(PRESTypePluginEndpointData ep, const void *sample, ZUVCdrStream *stream,
                           ZUVBoolean encapsulation, uint16_t id, ZUVBoolean withSample, void *qos) {
    return PRESTypePlugin_interpretedSerialize(interpreterOf(ep), sample, stream, encapsulation, id, withSample, qos);
}

uint32_t minSample(PRESTypePluginEndpointData ep, ZUVBoolean include, uint16_t id, uint32_t alignment) {
    return PRESTypePlugin_interpretedGetSerializedSampleMinSize(interpreterOf(ep), include, id, alignment);
}

uint32_t maxKey(PRESTypePluginEndpointData ep, ZUVBoolean include, uint16_t id, uint32_t alignment) {
    ZUVBoolean overflow = 0;
    uint32_t size =
        PRESTypePlugin_interpretedGetSerializedKeyMaxSize(interpreterOf(ep), &overflow, include, id, alignment);
    return overflow ? kOverflowSize : size;
}

// A key holder is a whole sample: the key members travel with the rest.
ZUVBoolean instanceToKey(PRESTypePluginEndpointData ep, void *key, const void *instance) {
    return copy(typeOf(ep), key, instance);
}

ZUVBoolean keyToInstance(PRESTypePluginEndpointData ep, void *instance, const void *key) {
    // The holder is copied back whole, so the instance's non-key members are overwritten too.
    return copy(typeOf(ep), instance, key);
}

ZUVBoolean serializeKey(PRESTypePluginEndpointData ep, const void *sample, ZUVCdrStream *stream,
                        ZUVBoolean encapsulation, uint16_t id, ZUVBoolean withKey, void *qos) {
    return PRESTypePlugin_interpretedSerializeKey(interpreterOf(ep), sample, stream, encapsulation, id, withKey, qos);
}

ZUVBoolean deserializeKey(PRESTypePluginEndpointData ep, void **sample, ZUVBoolean *, ZUVCdrStream *stream,
                          ZUVBoolean encapsulation, ZUVBoolean withKey, void *qos) {
    // A null sample argument is passed on as a null destination instead of being dereferenced.
    // Unlike deserializeSample, there is no allocating branch for an empty slot.
    return PRESTypePlugin_interpretedDeserializeKey(interpreterOf(ep), sample != nullptr ? *sample : nullptr, stream,
                                                    encapsulation, withKey, qos);
}

ZUVBoolean deserializeKeySample(PRESTypePluginEndpointData ep, void *sample, ZUVCdrStream *stream,
                                ZUVBoolean encapsulation, ZUVBoolean withKey, void *qos) {
    return PRESTypePlugin_interpretedDeserializeKey(interpreterOf(ep), sample, stream, encapsulation, withKey, qos);
}

}  // namespace

// Uses the same test as newPlugin, so the reported kind agrees with whether the key operations
// were filled in.
DDS_Long keyKind(const TypeInfo &type) { return hasKey(type) ? PRES_TYPEPLUGIN_USER_KEY : PRES_TYPEPLUGIN_NO_KEY; }

PRESTypePluginParticipantData onParticipantAttached(const TypeInfo &type, const PRESTypePluginParticipantInfo *info) {
    // The programs are fetched before anything is allocated, so a failure here has nothing to
    // undo.
    ZUVXCdrInterpreterPrograms *programs = getPrograms(type);
    if (programs == nullptr) return nullptr;
    PRESTypePluginParticipantData data = PRESTypePluginDefaultParticipantData_new(info);
    if (data == nullptr) return nullptr;
    auto *participant = static_cast<Participant *>(data);
    participant->interpreter.programs = programs;
    // The const is cast away only to fit the untyped field; typeOf and the sample callbacks read
    // it back as const. Just the address is stored, so the type must outlive the participant and
    // its endpoints.
    participant->interpreter.userData = const_cast<TypeInfo *>(&type);
    return data;
}

// The attach and key kind functions come from the caller because the versions above need a
// TypeInfo argument, which ties them to one type. The other operations find the type at run time
// through the endpoint data.
PRESTypePlugin *newPlugin(const TypeInfo &type, PRESTypePluginOnParticipantAttachedCallback attach,
                          PRESTypePluginGetKeyKindFunction getKeyKind) {
    PRESTypePlugin *p = nullptr;
    if (!ZUVOsapiHeap_allocateStructure(&p, struct PRESTypePlugin)) return nullptr;
    const bool keyed = hasKey(type);
    p->onParticipantAttached = attach;
    p->onParticipantDetached = onParticipantDetached;
    p->onEndpointAttached = onEndpointAttached;
    p->onEndpointDetached = onEndpointDetached;
    p->copySample = copySample;
    p->createSample = PRESTypePluginDefaultEndpointData_createSample;
    p->destroySample = PRESTypePluginDefaultEndpointData_deleteSample;
    p->serialize = serializeSample;
    p->deserialize = deserializeSample;
    p->getSample = PRESTypePluginDefaultEndpointData_getSample;
    p->returnSample = PRESTypePluginDefaultEndpointData_returnSample;
    p->getSerializedSampleMaxSize = maxSample;
    p->getSerializedSampleMinSize = minSample;
    p->getSerializedSampleSize = sampleSize;
    p->getKeyKind = getKeyKind;
    // For a type without key members, none of these slots is assigned here; they stay as the
    // allocation left them.
    if (keyed) {
        p->instanceToKeyHash = instanceToKeyHash;
        // The interpreter serializes the key on the stack of the call.
        p->keyHashKeepsNoState = ZUV_TRUE;
        p->serializedSampleToKeyHash = serializedSampleToKeyHash;
        p->getKey = PRESTypePluginDefaultEndpointData_getKey;
        p->returnKey = PRESTypePluginDefaultEndpointData_returnKey;
        p->getSerializedKeyMaxSize = maxKey;
        p->instanceToKey = instanceToKey;
        p->keyToInstance = keyToInstance;
        p->serializeKey = serializeKey;
        p->deserializeKey = deserializeKey;
        p->deserializeKeySample = deserializeKeySample;
    }
    p->typeCode = getTypeCode(type);
    p->version = PRES_TYPEPLUGIN_VERSION;
    p->languageKind = PRES_TYPEPLUGIN_LANGUAGE_KIND;
    p->getBuffer = PRESTypePluginDefaultEndpointData_getBuffer;
    p->returnBuffer = PRESTypePluginDefaultEndpointData_returnBuffer;
    p->endpointTypeName = type.typeCodeName;
    return p;
}

// Releases only the structure itself; the type code and type name it refers to are not freed here.
void deletePlugin(PRESTypePlugin *plugin) { ZUVOsapiHeap_freeStructure(plugin); }

}  // namespace qolv::gen
