// The DynamicData type plug-in: registration data, the plug-in record,
// attachment to participants and endpoints, and the endpoints' samples.
// Serialization, sizes and keys are in dynamic_data_plugin_wire.cpp.
#include "dynamicdata/dynamic_data_type_plugin.h"

#include <algorithm>
#include <new>

#include "dds_c/dds_c_domain_factory.h"
#include "domain/domain_participant_factory_impl.h"
#include "infrastructure/participant_access.h"
#include "domain/registry.h"
#include "dds_c/dds_c_typecode_support.h"
#include "qolvcore/cdr_compliance.h"
#include "qolvcore/osapi.h"

namespace {

using ddd::plugin::CoreEndpoint;
using Support = DDS_DynamicData2PluginSupport;
using Endpoint = DDS_DynamicData2TypePluginEndpointData;
using Participant = DDS_DynamicData2TypePluginParticipantData;

// One value covers both a type without an upper bound and a size too large to express;
// roundUp8Capped also uses it as the ceiling of its results.
constexpr uint32_t kUnbounded = PRES_TYPEPLUGIN_UNBOUNDED_SERIALIZED_SIZE;
constexpr const char *kZeroCopyLibrary = "qolvzavk";

// Only forgets the pointers; nothing they point at is released. It is used after a failed
// initialization and before the support record is freed.
void clearTypes(Support *self) {
    self->programs = nullptr;
    self->original_type = nullptr;
    self->optimized_type = nullptr;
}

bool isUnbounded(const DDS_TypeCode *tc, bool key) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    return DDS_TypeCode_is_unbounded(tc, key ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE, &ex) != 0;
}

// Works on a copy, so sizes given for one sample leave the registered property as it was. sizes[0]
// is the initial and sizes[1] the maximum buffer size; a null sizes keeps both registered values.
DDS_DynamicDataProperty_t sampleProperty(const Support *self, const DDS_Long *sizes) {
    DDS_DynamicDataProperty_t p = self->type_property.data;
    if (sizes != nullptr) {
        p.buffer_initial_size = sizes[0];
        p.buffer_max_size = sizes[1];
    }
    return p;
}

// ---- Sizes of the endpoint ---------------------------------------------------------------

uint32_t interpretedMax(CoreEndpoint *core, ZUVBoolean include, uint16_t id) {
    ZUVBoolean overflow = 0;
    uint32_t n = PRESTypePlugin_interpretedGetSerializedSampleMaxSize(&core->interpreter, &overflow, include, id, 0);
    // After an overflow n does not hold the true size, so the sample is treated as unbounded.
    return overflow ? kUnbounded : n;
}

uint32_t keyHashMax(CoreEndpoint *core, const Support *support, uint16_t id) {
    // An unbounded key has no largest size to work out, so the interpreter is not asked for one.
    if (support->key_unbounded) return kUnbounded;
    ZUVBoolean overflow = 0;
    uint32_t n = PRESTypePlugin_interpretedGetSerializedKeyMaxSizeForKeyhashEx(&core->interpreter, &overflow, id);
    return overflow ? kUnbounded : n;
}

uint32_t roundUp8Capped(uint64_t n) {
    // The sum is made in 64 bits, so it does not wrap for the sizes passed in. 25 becomes 32 and
    // 24 stays 24, as 31 with its low three bits cleared is 24. A result above kUnbounded is cut
    // to it, so the conversion to 32 bits loses nothing.
    n = (n + 7) & ~uint64_t(7);
    return n > kUnbounded ? kUnbounded : uint32_t(n);
}

// The room a sample kept in serialized form reserves.
uint32_t cdrBufferSize(CoreEndpoint *core, const Support *support, uint32_t m1) {
    const uint32_t configured = support->type_property.serialization.cdr_buffer_size;
    if (support->unbounded) {
        // For an unbounded type a configured size is used as it stands, without rounding.
        // 0xFFFFFFFF is treated as no choice made; the room then starts from the smallest possible
        // sample, taking the larger of the figures for the two ids.
        if (configured != 0xFFFFFFFFu) return configured;
        uint32_t a = PRESTypePlugin_interpretedGetSerializedSampleMinSize(&core->interpreter, 1, 0, 0);
        uint32_t b = PRESTypePlugin_interpretedGetSerializedSampleMinSize(&core->interpreter, 1, 6, 0);
        return roundUp8Capped(std::max(a, b));
    }
    // m1 was measured with include 0, unlike the XCDR2 figure, and gets 4 bytes more before the
    // two are compared; widening it first keeps the sum from wrapping. With m1 = 21 and an XCDR2
    // size of 24, the larger is 25, which rounds up to 32.
    const uint64_t largest = std::max<uint64_t>(support->xcdr2_max_serialized_size, uint64_t(m1) + 4);
    // For a bounded type the configured size can only lower the result: where 32 was computed, a
    // configured 16 gives 16 and 0xFFFFFFFF leaves 32.
    return std::min(configured, roundUp8Capped(largest));
}

// ---- Endpoint samples ---------------------------------------------------------------------

ZUVBoolean createInvalidSample(void **sample, void *) {
    *sample = PRES_TYPEPLUGIN_INVALID_SAMPLE;
    return 1;
}

// There is nothing to free: the invalid sample is a fixed marker value and not an object.
// returnSample tests for the same marker.
void deleteInvalidSample(void **, void *) {}

// A key is held as a full DynamicData sample of the type with the registered buffer sizes, which
// is why a plain sample copy is enough to fill it.
ZUVBoolean createEndpointKey(void **key, void *support) {
    *key = DDS_DynamicData2PluginSupport_create_data(static_cast<Support *>(support), nullptr);
    return *key != nullptr;
}

void deleteEndpointKey(void **key, void *) {
    DDS_DynamicData2PluginSupport_delete_data(nullptr, static_cast<DDS_DynamicData *>(*key));
    *key = nullptr;
}

// Serves as the initializer of the reader pool and reads the memory property of the endpoint, so
// attachSizes has to run before the pool is built. Returning 0 reports that the element could not
// be made.
int createPoolSample(void *param, void *element) {
    auto *ep = static_cast<Endpoint *>(param);
    auto *sample = static_cast<DDS_DynamicData *>(element);
    const DDS_Long sizes[2] = {ep->memory_property.initialSize, ep->memory_property.maximumSize};
    if (!DDS_DynamicData2PluginSupport_initialize_data(ep->plugin_support, sample, sizes)) return 0;
    DDS_DynamicData2 *impl = sample->_impl;
    // Puts a new element in the state that emptyPoolSample later restores: no values and a reset
    // memory manager. The two must agree, because whoever takes a sample from the pool cannot tell
    // a new one from a returned one.
    if (impl->_memoryManager != nullptr) REDAInlineMemory_reset(impl->_memoryManager);
    impl->_sample = nullptr;
    impl->_flags |= DDS_DYNAMIC_DATA2_READER_OWNED;
    return 1;
}

// Releases only what the sample holds; the DDS_DynamicData structure itself is memory of the pool
// and goes with it.
void deletePoolSample(void *, void *element) {
    DDS_DynamicData2PluginSupport_finalize_data(nullptr, static_cast<DDS_DynamicData *>(element));
}

// ---- Zero copy ----------------------------------------------------------------------------
// The shared-memory library is reached only through its registry record;
// this library has no shared-memory road, so a found record is held and
// given back, and samples always travel serialized.

DDS_Registry *registryOf(void *participant) {
    DDS_DomainParticipantFactory *factory =
        participant != nullptr ? DDS_DomainParticipant_get_participant_factoryI(static_cast<DDS_Entity *>(participant))
                               : nullptr;
    return factory != nullptr ? DDS_DomainParticipantFactory_get_registry(factory) : nullptr;
}

void *findZeroCopyRecord(void *participant, const char *method) {
    int result = DDS_REGISTRY_RESULT_NOT_FOUND;
    DDS_Registry *registry = registryOf(participant);
    void *record = registry != nullptr ? DDS_Registry_findRecord(&result, registry, kZeroCopyLibrary) : nullptr;
    // A missing participant, registry or record ends here alike, with a warning only;
    // onParticipantAttached still succeeds without the record.
    if (record == nullptr || result != DDS_REGISTRY_RESULT_OK) {
        DDDLog_warn(method, DDS_LOG_GET_FAILURE_s,
                    "registry record for zavk library. Zero copy for DynamicData will not be enabled in this "
                    "participant.");
        return nullptr;
    }
    return record;
}

void releaseZeroCopyRecord(Participant *participant) {
    if (participant->zero_copy_record == nullptr) return;
    DDS_Registry *registry = registryOf(participant->participant);
    if (registry == nullptr || DDS_Registry_releaseRecord(registry, kZeroCopyLibrary) != DDS_REGISTRY_RESULT_OK) {
        DDDLog_exception("DDS_DynamicData2TypePlugin_on_participant_detached", ZUV_LOG_REMOVE_FAILURE_s,
                         "zavk registry record");
    }
    // Cleared even when the release failed, so the record is given back at most once.
    participant->zero_copy_record = nullptr;
}

// ---- The record's operations ----------------------------------------------------------

PRESTypePluginParticipantData onParticipantAttached(void *registrationData, const PRESTypePluginParticipantInfo *info,
                                                    ZUVBoolean, void *, const ZUVCdrTypeCode *) {
    const char *method = "DDS_DynamicData2TypePlugin_on_participant_attached";
    auto *support = static_cast<Support *>(registrationData);
    if (support == nullptr) return nullptr;
    auto *core = static_cast<PRESTypePluginDefaultParticipantData *>(PRESTypePluginDefaultParticipantData_new(info));
    if (core == nullptr) {
        DDDLog_exception(method, DDS_LOG_CREATE_FAILURE_s, "participant data");
        return nullptr;
    }
    Participant *data = nullptr;
    if (!ZUVOsapiHeap_allocateStructure(&data, struct DDS_DynamicData2TypePluginParticipantData)) {
        PRESTypePluginDefaultParticipantData_delete(core);
        return nullptr;
    }
    data->plugin_support = support;
    data->participant = info != nullptr ? info->participant : nullptr;
    // userData is the way from the core's participant data back to the plug-in's own:
    // onEndpointAttached and onParticipantDetached both read it.
    core->interpreter.userData = data;
    core->interpreter.programs = &support->programs->programs;
    // The participant keeps the registration data alive while attached.
    support->references.fetch_add(1, std::memory_order_relaxed);
    // The reference and the record are taken after the last step that can fail, so the early
    // returns above have neither of them to give back. A null result just means that no record is
    // held.
    if (support->zero_copy) data->zero_copy_record = findZeroCopyRecord(data->participant, method);
    return core;
}

void onParticipantDetached(PRESTypePluginParticipantData data) {
    auto *core = static_cast<PRESTypePluginDefaultParticipantData *>(data);
    if (core == nullptr) return;
    auto *participant = static_cast<Participant *>(core->interpreter.userData);
    if (participant != nullptr) {
        // The registry record goes back first, since that needs the participant pointer kept in
        // the structure freed below. The next call drops the one reference taken at attachment and
        // frees the support only if it was the last.
        releaseZeroCopyRecord(participant);
        DDS_DynamicData2PluginSupport_delete(participant->plugin_support);
        ZUVOsapiHeap_freeStructure(participant);
    }
    PRESTypePluginDefaultParticipantData_delete(core);
}

// Also cleans up after an attachment that stopped half way, so it accepts a null endpoint and
// counts on members not yet set being null. The pool goes before the endpoint, because its
// callbacks were given the endpoint's address.
void releaseEndpoint(Endpoint *ep) {
    if (ep == nullptr) return;
    if (ep->reader_sample_pool != nullptr) REDAFastBufferPool_delete(ep->reader_sample_pool);
    DDS_DynamicData2PluginSupport_delete_data(nullptr, ep->temporary_sample);
    ZUVOsapiHeap_freeStructure(ep);
}

bool attachSizes(CoreEndpoint *core, Endpoint *ep, const PRESTypePluginEndpointInfo *info) {
    Support *support = ep->plugin_support;
    // Only a keyed endpoint needs the stream for key hashes; it is sized for both ids used here, 0
    // and 6.
    if (info->keyed && !PRESTypePluginDefaultEndpointData_createMD5StreamWithInfo(
                           core, info, keyHashMax(core, support, 0), keyHashMax(core, support, 6))) {
        return false;
    }
    const uint32_t m1 = support->unbounded ? kUnbounded : interpretedMax(core, 0, 0);
    core->maxSizeSerializedSample = m1;
    // This figure is kept in the support and not in the endpoint. cdrBufferSize reads it there, so
    // it has to be set before the call below.
    support->xcdr2_max_serialized_size = support->unbounded ? kUnbounded : interpretedMax(core, 1, 6);
    DDS_DynamicData2ManagerProperty manager;
    DDS_DynamicData2_getManagerProperty(&manager, &support->type_property.data);
    DDS_DynamicData2_managerPropertyToInlineMemoryProperty(&ep->memory_property, &manager,
                                                           support->optimized_type->typeCode);
    if (ep->keeps_cdr_format) {
        const uint32_t c = cdrBufferSize(core, support, m1);
        // The limit of 0x7FFFFFFF keeps the size within a signed 32-bit integer. The initial size
        // covers what the memory manager needs to hold such a buffer, and the maximum is opened up
        // so that a larger sample can still find room.
        ep->memory_property.initialSize =
            int32_t(REDAInlineMemory_minManagerSizeToHoldBuffer(std::min(c, 0x7FFFFFFFu)));
        ep->memory_property.maximumSize = 0x7FFFFFFF;
    }
    return true;
}

bool attachReader(Endpoint *ep, const PRESTypePluginEndpointInfo *info) {
    const char *method = "DDS_DynamicData2TypePlugin_on_endpoint_attached";
    // A negative maximum stands for no limit, and a negative initial count is raised to 0 before
    // the pool sees it.
    const int32_t max = PRESTypePluginEndpointInfo_getMaxSamples(info);
    REDAFastBufferPoolGrowthProperty growth = {std::max(info->initialSampleCount, 0),
                                               max < 0 ? REDA_FAST_BUFFER_POOL_UNLIMITED : max, -1};
    ep->reader_sample_pool = REDAFastBufferPool_newWithInitializer(sizeof(DDS_DynamicData), 8, &growth,
                                                                   createPoolSample, ep, deletePoolSample, ep);
    if (ep->reader_sample_pool == nullptr) {
        DDDLog_exception(method, DDS_LOG_CREATE_FAILURE_s, "reader sample pool");
        return false;
    }
    const DDS_Long sizes[2] = {ep->memory_property.initialSize, ep->memory_property.maximumSize};
    // This sample lies outside the pool but has the same sizes as those in it. When it or the pool
    // cannot be made nothing is undone here, because onEndpointAttached calls releaseEndpoint for
    // whatever was built.
    ep->temporary_sample = DDS_DynamicData2PluginSupport_create_data(ep->plugin_support, sizes);
    if (ep->temporary_sample == nullptr) {
        DDDLog_exception(method, DDS_LOG_CREATE_FAILURE_s, "temporary sample");
        return false;
    }
    return true;
}

bool attachWriter(CoreEndpoint *core, const PRESTypePluginEndpointInfo *info) {
    // Both size callbacks are given the core endpoint as their parameter, so they can answer for
    // this endpoint without any global state.
    if (PRESTypePluginDefaultEndpointData_createWriterPool(core, info, ddd::plugin::maxSize, core,
                                                           ddd::plugin::sampleSize, core)) {
        return true;
    }
    DDDLog_exception("DDS_DynamicData2TypePlugin_on_endpoint_attached", DDS_LOG_CREATE_FAILURE_s, "writer pool");
    return false;
}

PRESTypePluginEndpointData onEndpointAttached(PRESTypePluginParticipantData participantData,
                                              const PRESTypePluginEndpointInfo *info, ZUVBoolean, void *) {
    if (participantData == nullptr || info == nullptr) return nullptr;
    auto *participant = static_cast<Participant *>(
        static_cast<PRESTypePluginDefaultParticipantData *>(participantData)->interpreter.userData);
    Support *support = participant->plugin_support;
    // Each callback is followed by its own parameter, and only the key creator needs one, the
    // support. The endpoint takes no reference on the support and relies on the one its
    // participant holds, so it must be detached before the participant is.
    auto *core = static_cast<CoreEndpoint *>(PRESTypePluginDefaultEndpointData_newWithNotification(
        participantData, info, createInvalidSample, nullptr, deleteInvalidSample, nullptr, createEndpointKey, support,
        deleteEndpointKey, nullptr));
    if (core == nullptr) {
        DDDLog_exception("DDS_DynamicData2TypePlugin_on_endpoint_attached", DDS_LOG_CREATE_FAILURE_s, "endpointData");
        return nullptr;
    }
    Endpoint *ep = nullptr;
    bool ok = ZUVOsapiHeap_allocateStructure(&ep, struct DDS_DynamicData2TypePluginEndpointData) != 0;
    if (ok) {
        ep->plugin_support = support;
        ep->endpoint_kind = info->endpointKind;
        ep->keeps_cdr_format = info->typePlugin != nullptr && info->typePlugin->keepsCdrFormat != nullptr;
        // The link is set before sizes and pools are built, because functions that receive only
        // the core data find the plug-in's endpoint through it.
        core->userData = ep;
        ok =
            attachSizes(core, ep, info) &&
            (info->endpointKind == PRES_TYPEPLUGIN_ENDPOINT_READER ? attachReader(ep, info) : attachWriter(core, info));
    }
    if (!ok) {
        // ep is null when its own allocation failed, which releaseEndpoint accepts. This one path
        // undoes every partial attachment, so the helpers above may simply return false.
        releaseEndpoint(ep);
        PRESTypePluginDefaultEndpointData_delete(core);
        return nullptr;
    }
    return core;
}

void onEndpointDetached(PRESTypePluginEndpointData data) {
    if (data == nullptr) return;
    // The endpoint is found through the core data, so the core data has to be deleted last.
    releaseEndpoint(ddd::plugin::endpointOf(data));
    PRESTypePluginDefaultEndpointData_delete(data);
}

ZUVBoolean copySample(PRESTypePluginEndpointData, void *destination, const void *source) {
    return DDS_DynamicData_copy(static_cast<DDS_DynamicData *>(destination),
                                static_cast<const DDS_DynamicData *>(source)) == DDS_RETCODE_OK;
}

void *createPluginSample(PRESTypePluginEndpointData data) {
    Endpoint *ep = ddd::plugin::endpointOf(data);
    // Uses the sizes worked out for this endpoint, so where CDR format is kept the sample gets the
    // room computed for serialized data.
    const DDS_Long sizes[2] = {ep->memory_property.initialSize, ep->memory_property.maximumSize};
    return DDS_DynamicData2PluginSupport_create_data(ep->plugin_support, sizes);
}

void destroyPluginSample(PRESTypePluginEndpointData, void *sample) {
    DDS_DynamicData2PluginSupport_delete_data(nullptr, static_cast<DDS_DynamicData *>(sample));
}

uint32_t handleKind(const void *handle) {
    uint32_t kind = 0;
    // The kind is the first 4 bytes of the handle, whatever follows them; memcpy reads it without
    // assuming a type or an alignment. A null handle yields 0.
    if (handle != nullptr) std::memcpy(&kind, handle, sizeof kind);
    return kind;
}

void *getSample(PRESTypePluginEndpointData data, void *handle) {
    if (handleKind(handle) == PRES_TYPEPLUGIN_SAMPLE_HANDLE_READER_POOL) {
        return ddd::plugin::takeFromReaderPool(ddd::plugin::endpointOf(data));
    }
    return PRESTypePluginDefaultEndpointData_getSample(data, handle);
}

// Brings a reader-pool sample back to an empty sample.
void emptyPoolSample(PRESTypePluginEndpointData data, DDS_DynamicData *sample, void *handle) {
    const char *method = "DDS_DynamicData2TypePlugin_return_sample";
    Endpoint *ep = ddd::plugin::endpointOf(data);
    DDS_DynamicData2 *impl = sample->_impl;
    // With a user buffer the values lie in memory the sample does not own, so the cache and the
    // memory manager are left alone. The buffer goes back to the endpoint only if the handle says
    // it came from there. It is rebuilt from the pointer and length, so this must happen before
    // both are cleared below.
    if (ddd::hasFlag(impl, DDS_DYNAMIC_DATA2_USER_BUFFER)) {
        if (handleKind(handle) == PRES_TYPEPLUGIN_SAMPLE_HANDLE_BUFFER) {
            REDABuffer buffer = {int32_t(impl->_cdrLength), static_cast<char *>(impl->_sample)};
            PRESTypePluginDefaultEndpointData_returnBuffer(data, &buffer);
        }
    } else {
        if (DDS_DynamicData2_clearCache(impl, DDS_BOOLEAN_TRUE, DDS_BOOLEAN_TRUE, method) != DDS_RETCODE_OK) {
            // A failure is logged and no more: the sample must still go back, or the pool would
            // lose it for good.
            DDDLog_exception(method, ZUV_LOG_ANY_FAILURE_s, "clear bound cache");
        }
        if (impl->_memoryManager != nullptr) REDAInlineMemory_reset(impl->_memoryManager);
    }
    impl->_sample = nullptr;
    impl->_cdrLength = 0;
    // DDS_DYNAMIC_DATA2_READER_OWNED is left set, because createPoolSample sets it once for the
    // whole life of the element.
    impl->_flags &= ~(DDS_DYNAMIC_DATA2_USER_BUFFER | DDS_DYNAMIC_DATA2_CDR_FORMAT);
    // This has to be the last step, since another taker may get the sample as soon as the pool has
    // it.
    REDAFastBufferPool_returnBuffer(ep->reader_sample_pool, sample);
}

void returnSample(PRESTypePluginEndpointData data, void *sample, void *handle) {
    // The marker and null did not come from the pool, so for them only the handle is dealt with.
    if (sample != PRES_TYPEPLUGIN_INVALID_SAMPLE && sample != nullptr) {
        emptyPoolSample(data, static_cast<DDS_DynamicData *>(sample), handle);
    }
    if (handle != nullptr && handleKind(handle) != PRES_TYPEPLUGIN_SAMPLE_HANDLE_READER_POOL) {
        // The kind is overwritten with the core's own before the core function gets the handle.
        // The old kind decided in emptyPoolSample whether a buffer went back, so this has to come
        // after that call.
        const uint32_t core = PRES_TYPEPLUGIN_SAMPLE_HANDLE_CORE;
        std::memcpy(handle, &core, sizeof core);
        PRESTypePluginDefaultEndpointData_returnSample(data, sample, handle);
    }
}

char *getSampleCdrBuffer(PRESTypePluginEndpointData, const void *sample, uint32_t *length) {
    DDS_DynamicData2 *impl = ddd::plugin::implOf(sample);
    // Gives null for a sample that is not in serialized form and then leaves *length untouched.
    // The length pointer itself may be null.
    if (impl == nullptr || !ddd::plugin::isCdr(impl)) return nullptr;
    DDS_UnsignedLong n = 0;
    char *buffer = DDS_DynamicData2_get_cdr_buffer(impl, &n);
    if (length != nullptr) *length = n;
    return buffer;
}

// The record holds a function and not a value for the key kind, so DDS_DynamicData2TypePlugin_new
// picks one of these two by support->keyed.
int32_t keyKindKeyed() { return PRES_TYPEPLUGIN_USER_KEY; }
int32_t keyKindUnkeyed() { return PRES_TYPEPLUGIN_NO_KEY; }

ZUVBoolean instanceToKey(PRESTypePluginEndpointData ep, void *key, const void *instance) {
    return copySample(ep, key, instance);
}

// A support record on the heap, its reference count constructed in place.
Support *allocateSupport() {
    void *memory = nullptr;
    if (!ZUVOsapiHeap_reallocateMemoryInternal(&memory, sizeof(Support), -1, 0, 0, "DDS_DynamicData2PluginSupport_new",
                                               ZUV_OSAPI_HEAP_KIND_STRUCTURE, "struct DDS_DynamicData2PluginSupport")) {
        return nullptr;
    }
    // The memory comes from the middleware's heap and the object is built in it, so a plain delete
    // would not match. freeSupport undoes the two halves in reverse: the destructor first, then
    // the heap memory.
    return new (memory) Support();
}

void freeSupport(Support *self) {
    self->~Support();
    ZUVOsapiHeap_freeStructure(self);
}

}  // namespace

namespace ddd::plugin {

DDS_DynamicData *takeFromReaderPool(DDS_DynamicData2TypePluginEndpointData *ep) {
    // A writer's endpoint has no sample pool and therefore gets null, so callers must be ready for
    // it.
    if (ep == nullptr || ep->reader_sample_pool == nullptr) return nullptr;
    return static_cast<DDS_DynamicData *>(REDAFastBufferPool_getBuffer(ep->reader_sample_pool));
}

MemoryScope::MemoryScope(CoreEndpoint *ep, DDS_DynamicData2 *impl) : ep_(ep), context_{nullptr, DDS_BOOLEAN_TRUE} {
    ep_->interpreter.programs = nullptr;
    // Installs the sample's memory manager only if no outer scope has done so. installed_
    // remembers which scope did, so the end of an inner scope does not remove the context of the
    // outer one. The context holds the address of the manager pointer and so follows a change of
    // that pointer.
    if (impl != nullptr && ep_->interpreter.memoryContext == nullptr) {
        context_.manager = &impl->_memoryManager;
        ep_->interpreter.memoryContext = &context_;
        installed_ = true;
    }
}

MemoryScope::~MemoryScope() {
    if (installed_) ep_->interpreter.memoryContext = nullptr;
}

// Stands in for an attached endpoint, so that functions written for one can run on a sample alone.
// The members are linked by pointers to one another, so the object must stay where it was built: a
// copy would point into the original. It borrows the types and programs of impl and must not
// outlive them.
TemporaryEndpoint::TemporaryEndpoint(DDS_DynamicData2 *impl) {
    record.typeCode = reinterpret_cast<const ZUVCdrTypeCode *>(ddd::originalType(impl));
    record.typeCodeWithOffsets = reinterpret_cast<const ZUVCdrTypeCode *>(ddd::optimizedType(impl));
    // The test comes first because forming the address of a member through a null pointer is
    // undefined.
    participant.interpreter.programs = impl->_programs != nullptr ? &impl->_programs->programs : nullptr;
    participant.interpreter.userData = nullptr;
    core.interpreter.participantData = &participant.interpreter;
    ZUVXCdrInterpreter_settingsFromComplianceMask(ZUVXCdrInterpreter_getGlobalXtypeComplianceMask(),
                                                  core.interpreter.settings);
    core.participantData = &participant;
    core.typePlugin = &record;
    support.programs = impl->_programs;
    endpoint.plugin_support = &support;
    core.userData = &endpoint;
}

}  // namespace ddd::plugin

extern "C" {

DDS_Boolean DDS_DynamicData2PluginSupport_initialize(struct DDS_DynamicData2PluginSupport *self,
                                                     const DDS_TypeCode *type,
                                                     const DDS_DynamicDataTypeProperty_t *property) {
    const char *method = "DDS_DynamicData2PluginSupport_initialize";
    self->optimized_type = DDS_DynamicData2_assert_typecode(&self->programs, type, DDS_BOOLEAN_TRUE, 2);
    if (self->optimized_type == nullptr) {
        DDDLog_exception(method, ZUV_LOG_ASSERT_FAILURE_s, "optimized type");
        clearTypes(self);
        return DDS_BOOLEAN_FALSE;
    }
    // One type record serves as both by default. Only when the given type differs from its
    // optimized form is the original asserted too, and that call gets an empty programs pointer of
    // its own so that self->programs stays with the optimized type.
    self->original_type = self->optimized_type;
    if (!DDS_TypeCode_equal(type, self->optimized_type->typeCode, nullptr)) {
        DDS_TypeCodeFactoryTypeCodeProgramsData *none = nullptr;
        self->original_type = DDS_DynamicData2_assert_typecode(&none, type, DDS_BOOLEAN_FALSE,
                                                               ZUVCdrTypeCode_hasCdrRepresentation(type) ? 1 : 0);
        if (self->original_type == nullptr) {
            DDDLog_exception(method, ZUV_LOG_ASSERT_FAILURE_s, "original type");
            clearTypes(self);
            return DDS_BOOLEAN_FALSE;
        }
    }
    const DDS_TypeCode *optimized = self->optimized_type->typeCode;
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    self->keyed = DDS_TypeCode_is_type_keyed(optimized);
    self->extensibility_kind = DDS_TypeCode_extensibility_kind(optimized, &ex);
    self->type_property = *property;
    self->unbounded = isUnbounded(optimized, false);
    self->key_unbounded = isUnbounded(optimized, true);
    self->zero_copy = DDS_BOOLEAN_FALSE;
    // Zero copy needs both marks on the type. The shared-memory transfer mode without the flat
    // data binding brings only a warning, and the support is still initialized with zero_copy
    // false.
    if (DDS_TypeCode_is_shmem_ref_transfer_mode(optimized, &ex)) {
        if (DDS_TypeCode_is_flat_data_language_binding(optimized, &ex)) {
            self->zero_copy = DDS_BOOLEAN_TRUE;
        } else {
            DDDLog_warn(method, DDS_LOG_DYNAMICDATA2_ZERO_COPY_FLAT_DATA_SUPPORT_s,
                        ddd::typeNameOrEmpty(optimized, ""));
        }
    }
    return DDS_BOOLEAN_TRUE;
}

struct DDS_DynamicData2PluginSupport *DDS_DynamicData2PluginSupport_new(const DDS_TypeCode *type,
                                                                        const DDS_DynamicDataTypeProperty_t *property) {
    Support *self = allocateSupport();
    if (self == nullptr) {
        DDDLog_exception("DDS_DynamicData2PluginSupport_new", ZUV_OSAPI_MEMORY_LOG_OUT_OF_HEAP_STRUCT_d,
                         int(sizeof(Support)));
        return nullptr;
    }
    // This first reference belongs to the creator; each attached participant adds one.
    self->references.store(1, std::memory_order_relaxed);
    if (!DDS_DynamicData2PluginSupport_initialize(self, type, property)) {
        DDDLog_exception("DDS_DynamicData2PluginSupport_new", DDS_LOG_INITIALIZE_FAILURE_s,
                         "DynamicData2PluginSupport");
        // Freed directly, without counting down, because nobody else has been given the record
        // yet.
        freeSupport(self);
        return nullptr;
    }
    return self;
}

void DDS_DynamicData2PluginSupport_delete(struct DDS_DynamicData2PluginSupport *self) {
    // fetch_sub returns the count before the subtraction, so 1 marks the last holder. Created and
    // then attached to two participants, the count is 3; the creator's call leaves 2 and the
    // second detachment frees the record. The ordering makes the writes of the other holders
    // visible before the memory goes.
    if (self == nullptr || self->references.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    clearTypes(self);
    freeSupport(self);
}

DDS_Boolean DDS_DynamicData2PluginSupport_initialize_data(struct DDS_DynamicData2PluginSupport *self,
                                                          DDS_DynamicData *sample, const DDS_Long *sizes) {
    // _impl is overwritten below without releasing what it held, so the sample must be fresh or
    // already finalized.
    const DDS_DynamicDataProperty_t property = sampleProperty(self, sizes);
    sample->_impl =
        DDS_DynamicData2_newI(nullptr, self->original_type, self->optimized_type, self->programs, &property);
    if (sample->_impl == nullptr) {
        DDDLog_exception("DDS_DynamicData2PluginSupport_initialize_data", DDS_LOG_CREATE_FAILURE_s,
                         "DynamicData object");
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

DDS_DynamicData *DDS_DynamicData2PluginSupport_create_data(struct DDS_DynamicData2PluginSupport *self,
                                                           const DDS_Long *sizes) {
    DDS_DynamicData *sample = nullptr;
    if (!ZUVOsapiHeap_reallocateMemoryInternal(reinterpret_cast<void **>(&sample), sizeof(DDS_DynamicData), -1, 0, 0,
                                               "DDS_DynamicData2PluginSupport_create_data",
                                               ZUV_OSAPI_HEAP_KIND_STRUCTURE, "DDS_DynamicData")) {
        DDDLog_exception("DDS_DynamicData2PluginSupport_create_data", ZUV_OSAPI_MEMORY_LOG_OUT_OF_HEAP_STRUCT_d,
                         int(sizeof(DDS_DynamicData)));
        return nullptr;
    }
    if (!DDS_DynamicData2PluginSupport_initialize_data(self, sample, sizes)) {
        DDDLog_exception("DDS_DynamicData2PluginSupport_create_data", DDS_LOG_INITIALIZE_FAILURE_s,
                         "DynamicData object");
        // Only the structure is freed, because the failed initialization left _impl null.
        ZUVOsapiHeap_freeStructure(sample);
        return nullptr;
    }
    return sample;
}

void DDS_DynamicData2PluginSupport_finalize_data(void *, DDS_DynamicData *sample) {
    if (sample == nullptr) return;
    DDS_DynamicData2_delete(sample->_impl);
    sample->_impl = nullptr;
}

void DDS_DynamicData2PluginSupport_delete_data(void *, DDS_DynamicData *sample) {
    if (sample == nullptr) return;
    DDS_DynamicData2PluginSupport_finalize_data(nullptr, sample);
    ZUVOsapiHeap_freeStructure(sample);
}

const DDS_TypeCode *DDS_DynamicData2PluginSupport_get_data_type(const struct DDS_DynamicData2PluginSupport *self,
                                                                DDS_Boolean original) {
    return original ? self->original_type->typeCode : self->optimized_type->typeCode;
}

const char *DDS_DynamicData2PluginSupport_get_type_name(const struct DDS_DynamicData2PluginSupport *self) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    return DDS_TypeCode_name(self->optimized_type->typeCode, &ex);
}

// Copies pointers and flags out of the support and takes no reference on it; the name passed first
// is not used.
struct PRESTypePlugin *DDS_DynamicData2TypePlugin_new(const char *, struct DDS_DynamicData2PluginSupport *support) {
    PRESTypePlugin *p = nullptr;
    if (support == nullptr || !ZUVOsapiHeap_allocateStructure(&p, struct PRESTypePlugin)) return nullptr;
    p->onParticipantAttached = onParticipantAttached;
    p->onParticipantDetached = onParticipantDetached;
    p->onEndpointAttached = onEndpointAttached;
    p->onEndpointDetached = onEndpointDetached;
    p->copySample = copySample;
    p->createSample = createPluginSample;
    p->destroySample = destroyPluginSample;
    p->instanceToKeyHash = ddd::plugin::instanceToKeyHash;
    p->serializedSampleToKeyHash = ddd::plugin::serializedSampleToKeyHash;
    p->serialize = ddd::plugin::serialize;
    p->deserialize = ddd::plugin::deserialize;
    p->getSample = getSample;
    p->returnSample = returnSample;
    p->getSampleCdrBuffer = getSampleCdrBuffer;
    p->getSerializedSampleMaxSize = ddd::plugin::maxSize;
    p->getSerializedSampleMinSize = ddd::plugin::minSize;
    p->getSerializedSampleSize = ddd::plugin::sampleSize;
    p->getKeyKind = support->keyed ? keyKindKeyed : keyKindUnkeyed;
    p->getKey = PRESTypePluginDefaultEndpointData_getKey;
    p->returnKey = PRESTypePluginDefaultEndpointData_returnKey;
    p->getSerializedKeyMaxSize = ddd::plugin::keyMaxSize;
    p->instanceToKey = instanceToKey;
    // The same copy serves both directions, because the key holder is a whole sample of the type.
    p->keyToInstance = instanceToKey;
    p->serializeKey = ddd::plugin::serializeKey;
    p->deserializeKey = ddd::plugin::deserializeKey;
    p->deserializeKeySample = ddd::plugin::deserializeKeySample;
    p->reserved29 = nullptr;
    // typeCode gives the type as it was registered and typeCodeWithOffsets its optimized form.
    // Both are the same type code when initialization found no difference between them.
    p->typeCode = reinterpret_cast<const ZUVCdrTypeCode *>(support->original_type->typeCode);
    p->typeCodeWithOffsets = reinterpret_cast<const ZUVCdrTypeCode *>(support->optimized_type->typeCode);
    p->version = PRES_TYPEPLUGIN_DYNAMIC_DATA_VERSION;
    p->languageKind = PRES_TYPEPLUGIN_LANGUAGE_KIND;
    p->getBuffer = PRESTypePluginDefaultEndpointData_getBuffer;
    p->returnBuffer = PRESTypePluginDefaultEndpointData_returnBuffer;
    p->endpointTypeName = DDS_DYNAMIC_DATA_PLUGIN_TYPE_NAME;
    // The record's own address serves as a plain yes here: onEndpointAttached only tests the field
    // against null.
    p->keepsCdrFormat = support->type_property.serialization.keep_cdr_format ? p : nullptr;
    p->zeroCopy = support->zero_copy;
    return p;
}

// Frees the record alone; the support has its own reference count and is released separately.
void DDS_DynamicData2TypePlugin_delete(struct PRESTypePlugin *self) {
    if (self != nullptr) ZUVOsapiHeap_freeStructure(self);
}

}  // extern "C"
