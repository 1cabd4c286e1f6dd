// The DynamicData type plug-in: the registration data a type support
// prepares once (laid-out type code, programs, key and size facts, the
// type property), the core's plug-in record filled with this plug-in's
// operations, and the per-participant and per-endpoint data the core
// attaches.  A sample of the plug-in is a DDS_DynamicData handle.
#ifndef DDS_C_DYNAMICDATA_TYPE_PLUGIN_H
#define DDS_C_DYNAMICDATA_TYPE_PLUGIN_H

#include <atomic>

#include "dds_c/dds_c_dynamicdata_type_support.h"
#include "dynamicdata/dynamic_data2.h"
#include "qolvcore/pres_type_plugin.h"
#include "qolvcore/reda_pool.h"

extern "C" {

// The registration data of one type support.  It is shared by the type
// support and by every participant the type is registered with; the last
// of them to let go frees it.
struct DDS_DynamicData2PluginSupport {
    DDS_ExtensibilityKind extensibility_kind;
    struct DDS_TypeCodeFactoryTypeCodeData *original_type;
    struct DDS_TypeCodeFactoryTypeCodeData *optimized_type;
    DDS_Boolean zero_copy;
    DDS_UnsignedLong xcdr2_max_serialized_size;
    DDS_Boolean unbounded;
    DDS_Boolean keyed;
    DDS_Boolean key_unbounded;
    DDS_DynamicDataTypeProperty_t type_property;
    struct DDS_TypeCodeFactoryTypeCodeProgramsData *programs;
    std::atomic<int> references;
};

struct DDS_DynamicData2TypePluginParticipantData {
    struct DDS_DynamicData2PluginSupport *plugin_support;
    void *zero_copy_record;
    void *participant;
};

struct DDS_DynamicData2TypePluginEndpointData {
    struct DDS_DynamicData2PluginSupport *plugin_support;
    DDS_Long endpoint_kind;
    struct REDAFastBufferPool *reader_sample_pool;
    DDS_DynamicData *temporary_sample;
    struct REDAInlineMemoryProperty memory_property;
    void *zero_copy_record;
    DDS_Boolean keeps_cdr_format;
};

// ---- Registration data -----------------------------------------------------
DDS_DLLEXPORT struct DDS_DynamicData2PluginSupport *DDS_DynamicData2PluginSupport_new(
    const DDS_TypeCode *type, const DDS_DynamicDataTypeProperty_t *property);
// Drops the caller's reference (null accepted).
DDS_DLLEXPORT void DDS_DynamicData2PluginSupport_delete(struct DDS_DynamicData2PluginSupport *self);
DDS_DLLEXPORT DDS_Boolean DDS_DynamicData2PluginSupport_initialize(struct DDS_DynamicData2PluginSupport *self,
                                                                   const DDS_TypeCode *type,
                                                                   const DDS_DynamicDataTypeProperty_t *property);
DDS_DLLEXPORT DDS_DynamicData *DDS_DynamicData2PluginSupport_create_data(struct DDS_DynamicData2PluginSupport *self,
                                                                         const DDS_Long *sizes);
DDS_DLLEXPORT DDS_Boolean DDS_DynamicData2PluginSupport_initialize_data(struct DDS_DynamicData2PluginSupport *self,
                                                                        DDS_DynamicData *sample, const DDS_Long *sizes);
DDS_DLLEXPORT void DDS_DynamicData2PluginSupport_finalize_data(void *ignored, DDS_DynamicData *sample);
DDS_DLLEXPORT void DDS_DynamicData2PluginSupport_delete_data(void *ignored, DDS_DynamicData *sample);
DDS_DLLEXPORT const DDS_TypeCode *DDS_DynamicData2PluginSupport_get_data_type(
    const struct DDS_DynamicData2PluginSupport *self, DDS_Boolean original);
DDS_DLLEXPORT const char *DDS_DynamicData2PluginSupport_get_type_name(const struct DDS_DynamicData2PluginSupport *self);

// ---- Plug-in record ---------------------------------------------------------
DDS_DLLEXPORT struct PRESTypePlugin *DDS_DynamicData2TypePlugin_new(const char *type_name,
                                                                    struct DDS_DynamicData2PluginSupport *support);
DDS_DLLEXPORT void DDS_DynamicData2TypePlugin_delete(struct PRESTypePlugin *self);

// ---- Serialized form of an engine sample ------------------------------------------
DDS_DLLEXPORT DDS_UnsignedLong DDS_DynamicData2_get_serialized_size(struct DDS_DynamicData2 *self, DDS_Boolean include,
                                                                    DDS_UnsignedShort id);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData2_to_cdr_buffer_ex(struct DDS_DynamicData2 *self, char *buffer,
                                                                 DDS_UnsignedLong *length,
                                                                 DDS_DataRepresentationId_t representation);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData2_to_cdr_buffer(struct DDS_DynamicData2 *self, char *buffer,
                                                              DDS_UnsignedLong *length);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData2_from_cdr_buffer(struct DDS_DynamicData2 *self, const char *buffer,
                                                                DDS_UnsignedLong length);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData2_get_serialized_sample_max_size(struct DDS_DynamicData2 *self,
                                                                               DDS_UnsignedLong *size,
                                                                               DDS_Boolean include,
                                                                               DDS_UnsignedShort id);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData2_get_estimated_max_buffer_size(struct DDS_DynamicData2 *self,
                                                                              DDS_UnsignedLong *size);

}  // extern "C"

namespace ddd::plugin {

using CoreEndpoint = PRESTypePluginDefaultEndpointData;

inline DDS_DynamicData2TypePluginEndpointData *endpointOf(PRESTypePluginEndpointData data) {
    return static_cast<DDS_DynamicData2TypePluginEndpointData *>(static_cast<CoreEndpoint *>(data)->userData);
}
inline CoreEndpoint *coreOf(PRESTypePluginEndpointData data) { return static_cast<CoreEndpoint *>(data); }

inline DDS_DynamicData2 *implOf(const void *sample) {
    return sample != nullptr ? static_cast<const DDS_DynamicData *>(sample)->_impl : nullptr;
}

inline bool isCdr(const DDS_DynamicData2 *impl) { return ddd::hasFlag(impl, DDS_DYNAMIC_DATA2_CDR_FORMAT); }

// Installs a sample's memory context in the core endpoint data for one
// interpreted call (and clears its programs slot so that the
// participant's are used); removes it when the scope ends.
class MemoryScope {
public:
    MemoryScope(CoreEndpoint *ep, DDS_DynamicData2 *impl);
    ~MemoryScope();
    MemoryScope(const MemoryScope &) = delete;
    MemoryScope &operator=(const MemoryScope &) = delete;

private:
    CoreEndpoint *ep_;
    DDS_DynamicData2MemoryContext context_;
    bool installed_ = false;
};

// The operations of the record (serialization, sizes, keys and key hashes).
ZUVBoolean serialize(PRESTypePluginEndpointData ep, const void *sample, ZUVCdrStream *stream, ZUVBoolean encapsulation,
                     uint16_t id, ZUVBoolean withSample, void *qos);
ZUVBoolean deserialize(PRESTypePluginEndpointData ep, void **sample, ZUVBoolean *drop, ZUVCdrStream *stream,
                       ZUVBoolean encapsulation, ZUVBoolean withSample, void *qos);
uint32_t maxSize(PRESTypePluginEndpointData ep, ZUVBoolean include, uint16_t id, uint32_t alignment);
uint32_t minSize(PRESTypePluginEndpointData ep, ZUVBoolean include, uint16_t id, uint32_t alignment);
uint32_t sampleSize(PRESTypePluginEndpointData ep, ZUVBoolean include, uint16_t id, uint32_t alignment,
                    const void *sample);
uint32_t keyMaxSize(PRESTypePluginEndpointData ep, ZUVBoolean include, uint16_t id, uint32_t alignment);
ZUVBoolean serializeKey(PRESTypePluginEndpointData ep, const void *sample, ZUVCdrStream *stream,
                        ZUVBoolean encapsulation, uint16_t id, ZUVBoolean withKey, void *qos);
ZUVBoolean deserializeKey(PRESTypePluginEndpointData ep, void **sample, ZUVBoolean *drop, ZUVCdrStream *stream,
                          ZUVBoolean encapsulation, ZUVBoolean withKey, void *qos);
ZUVBoolean deserializeKeySample(PRESTypePluginEndpointData ep, void *sample, ZUVCdrStream *stream,
                                ZUVBoolean encapsulation, ZUVBoolean withKey, void *qos);
ZUVBoolean instanceToKeyHash(PRESTypePluginEndpointData ep, PRESKeyHash *keyHash, const void *sample, uint16_t id);
ZUVBoolean serializedSampleToKeyHash(PRESTypePluginEndpointData ep, ZUVCdrStream *stream, PRESKeyHash *keyHash,
                                     ZUVBoolean encapsulation, void *qos);

// A sample of the endpoint's reader pool (null when there is none).
DDS_DynamicData *takeFromReaderPool(DDS_DynamicData2TypePluginEndpointData *ep);

// The stack-built endpoint the serialized-form operations use: a record
// with the object's type codes, a participant data with its programs and
// an endpoint data pointing to both, without pools.
struct TemporaryEndpoint {
    PRESTypePlugin record{};
    PRESTypePluginDefaultParticipantData participant{};
    CoreEndpoint core{};
    DDS_DynamicData2PluginSupport support{};
    DDS_DynamicData2TypePluginEndpointData endpoint{};

    explicit TemporaryEndpoint(DDS_DynamicData2 *impl);
    PRESTypePluginEndpointData data() { return &core; }
};

}  // namespace ddd::plugin

#endif
