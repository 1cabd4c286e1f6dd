// Setting up a compiled filter's type support: the plug-in tree of its
// FilterSample type, the access information and type plug-ins the core's
// interpreter reads on the filter's copy of the sample type, the sample
// buffer and the arena behind it.
#include <cstring>

#include "dds_c/dds_c_typecode_cache.h"
#include "runtime/log_private.h"
#include "sqlfilter/sql_filter_sample.h"
#include "sqlfilter/sql_heap.h"
#include "sqlfilter/sql_type_support.h"

// Prepares, resets, fills and tears down the sample a compiled filter reads. Initialization builds
// the plug-in tree, then, unless the legacy reader is on, the access information and
// deserialization programs, and finally a buffer from which the sample is taken. Whether programs
// is set then decides for the object's whole life which reader runs, because the two lay out
// optional members differently. Initialization must succeed before the sample is reset or
// deserialized, and finalization releases what it acquired.
#define SUBMODULE DDS_SUBMODULE_MASK_SQLFILTER

namespace {

const char *const METHOD = "DDS_SqlTypeSupport_initialize";

ZUVXCdrInterpreterProgramsGenerationProperty deserializationProperty() {
    // Value initialization zeroes whatever is not assigned below.
    ZUVXCdrInterpreterProgramsGenerationProperty p{};
    for (int i = 0; i < 10; ++i) p.flags[i] = i == 5 ? 0 : 1;
    p.maxAlignment = 8;
    p.unboundedSize = 0x7FFFFFFF;
    return p;
}

// The interpreter path: access information (under the factory's lock),
// the deserialization programs, then type plug-ins when the copy has
// none yet.  The root size comes back.
bool prepareInterpreter(DDS_SqlTypeSupport *self, DDS_SqlTypeSupport_DynamicType *root, uint32_t *rootSize) {
    DDS_TypeCodeFactory *factory = DDS_TypeCodeFactory_get_instance();
    if (!DDS_TypeCodeFactory_lock(factory)) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_FAILED_TO_LOCK_TEMPLATE, "Typecode factory mutex.\n");
        return false;
    }
    // The result is held in a flag instead of returned at once, so the factory is unlocked on
    // failure too.
    bool generated = DDS_SqlTypeInterpreter_generateSampleAccessInfos(root, rootSize, 0) != 0;
    if (!generated)
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_SQLFILTER_TYPESUPPORT_ERROR_I_s, "failed to configure interpreter");
    if (!DDS_TypeCodeFactory_unlock(factory)) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_FAILED_TO_UNLOCK_TEMPLATE, "Typecode factory mutex.\n");
        return false;
    }
    if (!generated) return false;
    ZUVXCdrInterpreterProgramsGenerationProperty property = deserializationProperty();
    // Runs after the access information exists and with the factory unlocked; the lock is taken
    // again below for the type plug-ins. If a later step fails, self->programs stays set and
    // DDS_SqlTypeSupport_finalize releases it.
    self->programs = DDS_TypeCodeFactory_assert_programs_in_global_list(factory, root->type_code, &property,
                                                                        ZUV_XCDR_PROGRAM_KIND_DESERIALIZE);
    if (self->programs == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_CREATION_FAILURE_s, "deserialization program");
        return false;
    }
    if (!DDS_TypeCodeFactory_lock(factory)) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_FAILED_TO_LOCK_TEMPLATE, "Typecode factory mutex.\n");
        return false;
    }
    // A type code that already carries a plug-in is reused, and generation is skipped.
    bool plugins = root->type_code->type_plugin != nullptr ||
                   DDS_SqlTypeInterpreter_generateTypePlugins(root, nullptr, nullptr) != 0;
    if (!plugins) DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_CREATION_FAILURE_s, "type plugins");
    if (!DDS_TypeCodeFactory_unlock(factory)) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_FAILED_TO_UNLOCK_TEMPLATE, "Typecode factory mutex.\n");
        return false;
    }
    return plugins;
}

// Picks the buffer's starting size, which must at least hold the root sample. With a root of 64
// bytes, a setting of 128 is kept, while 32 is logged and raised to 64.
uint32_t initialBufferSize(DDS_Long setting, uint32_t rootSize, uint32_t maxTotal) {
    if (setting == DDS_LENGTH_UNLIMITED) return maxTotal;
    // The sign test comes first because a negative setting cast to unsigned would look huge and
    // pass the comparison.
    if (setting >= 0 && uint32_t(setting) >= rootSize) return uint32_t(setting);
    DDSLog_messageParamString(DDS_LOG_LEVEL_LOCAL, SUBMODULE, METHOD, ZUV_LOG_ANY_s,
                              "%s:Buffer max size of %d is too small; using %d\n", METHOD, int(setting), int(rootSize));
    return rootSize;
}

// Derives both interpreter settings from the compliance mask in force, for callers that supply
// none.
void settingsFromMask(DDS_Octet settings[2]) {
    uint32_t mask = ZUVXCdrInterpreter_getComplianceMaskInForce();
    settings[0] = (mask & ZUV_XCDR_COMPLIANCE_ACCEPT_UNKNOWN_ENUM) != 0 ? 1 : 0;
    if ((mask & ZUV_XCDR_COMPLIANCE_UNKNOWN_MEMBER_STRICT) == 0) {
        settings[1] = 0;
    } else {
        // The must-understand bit counts only together with the strict bit: both give 1, strict
        // alone gives 2, and without strict the setting is 0 whatever the other bit says.
        settings[1] = (mask & ZUV_XCDR_COMPLIANCE_UNKNOWN_MEMBER_MUST_UNDERSTAND) != 0 ? 1 : 2;
    }
}

// The legacy initialization when it is switched on, else the
// interpreter's (which takes nothing from the arena).
bool initializeSampleValues(DDS_SqlTypeSupport *self) {
    // A filter without programs has nothing for the interpreter to run, so it takes the legacy
    // path whatever the switch says.
    if (DDS_SqlTypeSupport_legacy_impl_initialization_is_enabled() || self->programs == nullptr) {
        return DDS_SqlTypeSupport_initialize_legacy_sample(self) != 0;
    }
    // The parameters take the address of this local pointer, so it has to live until the
    // interpreter call returns.
    void *arena = &self->buffer_manager.manager;
    const ZUVXCdrInterpreterParameters params{&arena, ZUV_XCDR_INTERPRETER_OPTIONS_DEFAULT};
    const ZUVXCdrAllocationOptions options{ZUV_FALSE, ZUV_FALSE, ZUV_FALSE};
    return ZUVXCdrSampleInterpreter_initializeSampleWInstruction(self->sample, &self->programs->programs, &options, -1,
                                                                 -1, &params) != 0;
}

// Keeps the initialized sample (it refers to nothing in the arena); without
// memory the sample is initialized each time instead.
void keepInitialSample(DDS_SqlTypeSupport *self) {
    if (sqlResizeArray(&self->initial_sample, self->sample_size, "char")) {
        std::memcpy(self->initial_sample, self->sample, self->sample_size);
    }
}

// Gives back what prepareInterpreter obtained from the global list. Clearing the pointer makes a
// second call do nothing.
void releasePrograms(DDS_SqlTypeSupport *self) {
    if (self->programs == nullptr) return;
    DDS_TypeCodeFactory_remove_programs_from_global_list(DDS_TypeCodeFactory_get_instance(), self->programs);
    self->programs = nullptr;
}

}  // namespace

extern "C" {

DDS_Boolean DDS_SqlTypeSupport_initialize(DDS_SqlTypeSupport *self, DDS_SqlTypeSupportGlobalUnionMap *union_map,
                                          DDS_SqlTypeSupport_DynamicType *type,
                                          const DDS_SqlTypeSupportBufferSettings *buffer_settings,
                                          const DDS_Octet *interpreter_settings) {
    // Wipes the object without releasing anything, so one already in use must be finalized first.
    // The zeroed pointers also let finalize skip steps that were never reached.
    std::memset(self, 0, sizeof *self);
    self->union_map = union_map;
    // Only the manager's address is handed over here; the manager itself is initialized further
    // down, once the sizes are known.
    self->plugin = DDS_SqlTypeSupport_create_dynamic_plugin(type, &self->buffer_manager.manager);
    bool ok = self->plugin != nullptr && type->member_count != 0;
    // The first member of the FilterSample type holds the sample itself, so a type without members
    // is refused.
    const DDS_SqlTypeSupportDynamicTypePlugin *root = ok ? self->plugin->members[0]->plugin : nullptr;
    // This size from the plug-in tree stands for the legacy reader; prepareInterpreter replaces it
    // with the one from the access information.
    uint32_t rootSize = root != nullptr ? root->size : 0;
    if (ok && !DDS_SqlTypeSupport_legacy_impl_is_enabled())
        ok = prepareInterpreter(self, type->members[0]->type, &rootSize);
    if (ok) {
        // Added in 64 bits so that a very large heap estimate is capped at SQL_HEAP_MAX instead of
        // wrapping to a small number.
        uint64_t total =
            uint64_t(DDS_SqlTypeSupport_DynamicType_calculate_heap_max_size(root, DDS_BOOLEAN_FALSE)) + rootSize;
        self->max_total_size = total > SQL_HEAP_MAX ? SQL_HEAP_MAX : uint32_t(total);
        REDADynamicBufferManagerProperty property{
            initialBufferSize(buffer_settings->min_buffer_size, rootSize, self->max_total_size),
            buffer_settings->trim_to_size ? ZUV_TRUE : ZUV_FALSE};
        ok = REDADynamicBufferManager_initialize(&self->buffer_manager, &property) != 0;
        if (!ok) DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_CREATION_FAILURE_s, "allocator manager");
    }
    if (ok) {
        // The sample occupies the first rootSize bytes requested from the buffer, aligned to 8.
        self->sample = REDADynamicBufferManager_getBuffer(&self->buffer_manager, rootSize, 8);
        ok = self->sample != nullptr;
        if (!ok) DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_GET_FAILURE_s, "buffer");
    }
    self->sample_size = rootSize;
    // On failure the FilterSample type code stays with the caller, because filter_sample_type_code
    // is still null and finalize skips it.
    if (!ok) {
        DDS_SqlTypeSupport_finalize(self);
        self->union_map = union_map;
        return DDS_BOOLEAN_FALSE;
    }
    if (interpreter_settings != nullptr) {
        std::memcpy(self->interpreter_settings, interpreter_settings, 2);
    } else {
        settingsFromMask(self->interpreter_settings);
    }
    // From here on the type support owns the FilterSample type code.
    if (self->programs != nullptr) self->filter_sample_type_code = type->type_code;
    return DDS_BOOLEAN_TRUE;
}

// Puts the sample back to its initial values. The first successful call runs the full
// initialization and, where possible, keeps a copy; later calls only copy those bytes back.
DDS_Boolean DDS_SqlTypeSupport_initialize_deserialize_sample(DDS_SqlTypeSupport *self) {
    if (self->initial_sample != nullptr) {
        std::memcpy(self->sample, self->initial_sample, self->sample_size);
        return DDS_BOOLEAN_TRUE;
    }
    // If initialization took arena space, the sample may point into it, and a byte copy restored
    // later could carry stale pointers. Equal usage before and after is the condition for keeping
    // the copy.
    uint32_t used = self->buffer_manager.manager.used;
    if (!initializeSampleValues(self)) return DDS_BOOLEAN_FALSE;
    if (self->buffer_manager.manager.used == used) keepInitialSample(self);
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean DDS_SqlTypeSupport_deserialize(DDS_SqlTypeSupport *self, ZUVCdrStream *stream, void *sample) {
    // The reader the filter was compiled for: the layouts of the two differ
    // (optional members), whatever the switch says now.
    if (self->programs == nullptr) {
        return DDS_SqlTypeSupport_deserialize_legacy(self, stream, sample);
    }
    // Built afresh for each call from the state fixed at initialization; fields not set here stay
    // zero.
    ZUVXCdrInterpreterEndpointData ep{};
    ep.programs = &self->programs->programs;
    ep.memoryContext = &self->buffer_manager.manager;
    ep.settings[0] = self->interpreter_settings[0];
    ep.settings[1] = self->interpreter_settings[1];
    ep.borrowStrings = ZUV_TRUE;
    return PRESTypePlugin_interpretedDeserialize(&ep, sample, stream, ZUV_TRUE, ZUV_TRUE, nullptr);
}

// Accepts null and a partly initialized object. Owned pointers are cleared as they are released,
// so they are not freed twice.
void DDS_SqlTypeSupport_finalize(DDS_SqlTypeSupport *self) {
    if (self == nullptr) return;
    // A sample copy lives in the arena only: it goes with it.
    releasePrograms(self);
    if (self->initial_sample != nullptr) sqlDeleteArray(self->initial_sample);
    self->initial_sample = nullptr;
    // Null for a filter using the legacy reader, whose type code is therefore not deleted here.
    if (self->filter_sample_type_code != nullptr) {
        DDS_SqlFilter_deleteFilterSampleTypecode(self->filter_sample_type_code);
        self->filter_sample_type_code = nullptr;
    }
    if (self->plugin != nullptr) DDS_SqlTypeSupport_delete_dynamic_plugin(self->plugin);
    self->plugin = nullptr;
    self->sample = nullptr;
    // Comes last because the sample lies in this buffer and the plug-in tree was created with its
    // manager.
    REDADynamicBufferManager_finalize(&self->buffer_manager);
}

}  // extern "C"
