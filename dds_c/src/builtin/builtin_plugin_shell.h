// The plug-in shell the discovery sample types share: participant and
// endpoint attachment, the samples of the core's default endpoint data,
// copying and returning samples.  A type gives its own parts through a
// traits record, so the attach road and its teardown exist once:
//   Data, Pool                      sample and pool record types
//   kAttach, kPoolName, kPoolStruct the attach method (for logs), the pool
//                                   record's name and its heap type name
//   typeName()                      the sample's type name
//   createData, destroyData, copy   the sample's plug-in support
//   endpointData(Pool *)            the pool record's default endpoint data
//   readLimits, initializePool, finalizePool, returnBuffers
#ifndef DDS_C_BUILTIN_PLUGIN_SHELL_H
#define DDS_C_BUILTIN_PLUGIN_SHELL_H

#include <cstddef>
#include <cstdint>

#include "builtin/builtin_key_plugin.h"
#include "qolvcore/osapi.h"
#include "qolvcore/pres_type_plugin.h"
#include "qolvcore/reda_pool.h"

namespace qolv::builtin {

// What building the default endpoint data needs.
struct EndpointRoad {
    PRESTypePluginParticipantData participantData;
    const PRESTypePluginEndpointInfo *info;
    PRESTypePluginDefaultEndpointDataCreateSampleFunction createSample;
    PRESTypePluginDefaultEndpointDataDestroySampleFunction destroySample;
    const char *method;
};

PRESTypePluginParticipantData attachDiscoveryParticipant(void *registrationData,
                                                         const PRESTypePluginParticipantInfo *info, ZUVBoolean topLevel,
                                                         void *containerData, const ZUVCdrTypeCode *typeCode);
void detachDiscoveryParticipant(PRESTypePluginParticipantData participantData);
// The default endpoint data (with a writer's buffer pool); null, logged,
// on failure.
PRESTypePluginEndpointData createDefaultEndpointData(const EndpointRoad &road);
// The growth of the pools: the endpoint's two buffer counts.
REDAFastBufferPoolGrowthProperty poolGrowth(const PRESTypePluginEndpointInfo *info);
// One pool limit: the endpoint property it is read from and the member of
// the pool record it sets (named in the log when it does not parse).
struct LimitProperty {
    const char *property;
    const char *member;
    int32_t *value;
};

template <size_t N>
bool readLimits(const PRESSequenceProperty *properties, const LimitProperty (&limits)[N], const char *method) {
    for (const LimitProperty &limit : limits) {
        if (!readLimit(properties, limit.property, limit.member, limit.value, method)) return false;
    }
    return true;
}

// Logs the pool record that could not be made.
void logPoolFailure(const char *method, const char *poolName);

template <class Traits>
struct PluginShell {
    using Data = typename Traits::Data;
    using Pool = typename Traits::Pool;

    static ZUVBoolean createSample(void **sample, void *) {
        *sample = Traits::createData();
        return *sample != nullptr;
    }

    static void destroySample(void **sample, void *) {
        Traits::destroyData(static_cast<Data *>(*sample));
        *sample = nullptr;
    }

    static void deletePoolRecord(Pool *pool) {
        if (pool == nullptr) return;
        if (Traits::endpointData(pool) != nullptr) PRESTypePluginDefaultEndpointData_delete(Traits::endpointData(pool));
        Traits::finalizePool(pool);
        ZUVOsapiHeap_freeStructure(pool);
    }

    static bool buildPoolRecord(Pool *pool, PRESTypePluginParticipantData participantData,
                                const PRESTypePluginEndpointInfo *info) {
        bool usePools = true;
        if (!readUsePools(info->properties, &usePools, Traits::kAttach)) return false;
        pool->usePools = usePools ? 1 : 0;
        if (!Traits::readLimits(pool, info->properties)) return false;
        Traits::endpointData(pool) =
            createDefaultEndpointData({participantData, info, createSample, destroySample, Traits::kAttach});
        if (Traits::endpointData(pool) == nullptr) return false;
        const REDAFastBufferPoolGrowthProperty growth = poolGrowth(info);
        if (usePools && !Traits::initializePool(pool, &growth)) {
            logPoolFailure(Traits::kAttach, Traits::kPoolName);
            return false;
        }
        return true;
    }

    static PRESTypePluginEndpointData onEndpointAttached(PRESTypePluginParticipantData participantData,
                                                         const PRESTypePluginEndpointInfo *info, ZUVBoolean, void *) {
        if (info == nullptr) return nullptr;
        auto *pool = static_cast<Pool *>(ZUVOsapiHeap_allocateStructureFunc(sizeof(Pool), Traits::kPoolStruct));
        if (pool == nullptr) return nullptr;
        if (!buildPoolRecord(pool, participantData, info)) {
            deletePoolRecord(pool);
            return nullptr;
        }
        return pool;
    }

    static void onEndpointDetached(PRESTypePluginEndpointData endpointData) {
        deletePoolRecord(static_cast<Pool *>(endpointData));
    }

    static ZUVBoolean copySample(PRESTypePluginEndpointData, void *dst, const void *src) {
        return Traits::copy(static_cast<Data *>(dst), static_cast<const Data *>(src)) ? 1 : 0;
    }

    static void returnSample(PRESTypePluginEndpointData endpointData, void *sample, void *handle) {
        auto *pool = static_cast<Pool *>(endpointData);
        if (pool->usePools) Traits::returnBuffers(static_cast<Data *>(sample), pool);
        PRESTypePluginDefaultEndpointData_returnSample(Traits::endpointData(pool), sample, handle);
    }

    // A zero-filled plug-in record with every callback set; null when it
    // cannot be allocated.
    static PRESTypePlugin *newPlugin() {
        PRESTypePlugin *plugin = nullptr;
        if (!ZUVOsapiHeap_allocateStructure(&plugin, struct PRESTypePlugin)) return nullptr;
        plugin->onParticipantAttached = attachDiscoveryParticipant;
        plugin->onParticipantDetached = detachDiscoveryParticipant;
        plugin->onEndpointAttached = onEndpointAttached;
        plugin->onEndpointDetached = onEndpointDetached;
        plugin->copySample = copySample;
        plugin->returnSample = returnSample;
        fillCommonCallbacks(plugin, Traits::typeName());
        return plugin;
    }
};

}  // namespace qolv::builtin

#endif
