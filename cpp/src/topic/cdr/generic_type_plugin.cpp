// The generic type plug-in: every core operation runs the interpreter over
// the programs of the application's type, found through the core's default
// participant and endpoint data; samples are records of the size the
// type's sample-access information gives, on the core heap.  Operations the
// core calls never throw: they log and answer false or null.
#include "zuv/topic/cdr/generic_type_plugin.hpp"

#include <set>
#include <string>

#include "dds/core/exception.hpp"
#include "dds_c/dds_c_cxx_support.h"
#include "dds_c/dds_c_domain.h"
#include "dds_c/dds_c_log.h"
#include "dds_c/dds_c_typecode_cache.h"
#include "member_table_registry.hpp"
#include "qolvcore/cdr_compliance.h"
#include "qolvcore/cdr_typecode.h"
#include "qolvcore/log.h"
#include "qolvcore/osapi.h"
#include "zuv/core/detail/exception_helpers.hpp"
#include "zuv/domain/domain_participant_impl.hpp"

namespace zuv {
namespace topic {
namespace cdr {

namespace {

using Plugin = GenericTypePlugin<CSampleWrapper>;
using ParticipantData = PRESTypePluginDefaultParticipantData;
using EndpointData = PRESTypePluginDefaultEndpointData;

// Stands in for a size the interpreter could not express: boundedOrOverflow returns it whenever a
// maximum-size computation reports overflow.
constexpr uint32_t kOverflowSize = PRES_TYPEPLUGIN_UNBOUNDED_SERIALIZED_SIZE;
// Bits 0 to 6, requested for every kind except an alias. The four kMask values below are single
// bits inside this range, so an alias type fails each check_valid_program_mask test made with
// them.
constexpr uint32_t kCodecPrograms = 0x7F;
// Bits 7 and 8, requested for every kind, aliases included. Together with kCodecPrograms the full
// mask is 0x1FF.
constexpr uint32_t kSampleLifePrograms = 0x180;
constexpr uint32_t kMaskSerialize = 0x01;
constexpr uint32_t kMaskDeserialize = 0x02;
constexpr uint32_t kMaskSize = 0x08;
constexpr uint32_t kMaskMaxSize = 0x10;

// Prints only when the exception bit is set in the instrumentation mask and the submodule mask is
// not zero. It reports and nothing more, so the calling operation still has to return its own
// failure value.
void logFailure(const char *method, const ZUVLogMessageTemplate *tmpl, const char *what) {
    if ((DDSLog_g_instrumentationMask & ZUV_LOG_BIT_EXCEPTION) == 0 || DDSLog_g_submoduleMask == 0) return;
    ZUVLogMessage_printWithParams(-1, ZUV_LOG_BIT_EXCEPTION, ZUV_LOG_MODULE_DDS, __FILE__, __LINE__, method, tmpl,
                                  what);
}

// Picks the way to read the kind from the form of the type code: one in CDR representation has to
// be asked through the accessor, a native one holds it in its field. Both results are masked down
// to the kind bits. 0 means the kind could not be read, which the constructor turns into an
// exception.
uint32_t kindOf(const DDS_TypeCode &tc) {
    if (ZUVCdrTypeCode_hasCdrRepresentation(&tc)) {
        uint32_t kind = 0;
        if (!ZUVCdrTypeCode_get_kindFunc(&tc, &kind)) return 0;
        return kind & ZUV_CDR_TYPECODE_KIND_MASK;
    }
    return tc.kind & ZUV_CDR_TYPECODE_KIND_MASK;
}

// The prefix must bring the opening quote, because only the closing one is added here: "... for
// type '" with the name Foo ends as "... for type 'Foo'".
std::string quotedName(const char *prefix, const std::string &name) { return prefix + name + "'"; }

// Pass only failing return codes: the function is declared noreturn, so the helper it calls must
// throw.
[[noreturn]] void throwFor(DDS_ReturnCode_t code, const char *prefix, const std::string &name) {
    zuv::core::detail::throw_return_code_ex(code, quotedName(prefix, name).c_str());
}

void requireSample(const void *sample) {
    if (sample == nullptr) throw dds::core::InvalidArgumentError("sample is null");
}

// Every structure and union of the type's graph whose member table this
// library made has one entry per member, each within the sample size.
class LayoutCheck {
public:
    // Walks the type graph depth first. The insertion into seen_ stops the recursion at a type
    // already visited, which keeps a type that refers to itself from looping forever and checks a
    // shared type once. A null type code or one in CDR representation ends that branch quietly.
    void check(const DDS_TypeCode *tc) {
        if (tc == nullptr || ZUVCdrTypeCode_hasCdrRepresentation(tc) || !seen_.insert(tc).second) return;
        const uint32_t kind = tc->kind & ZUV_CDR_TYPECODE_KIND_MASK;
        if ((kind == ZUV_CDR_TK_STRUCT || kind == ZUV_CDR_TK_UNION) && tc->sample_access_info != nullptr) {
            checkTable(*tc);
        }
        // Follows the content type and then the member types, so that structures reached only
        // through another type are checked too. Both steps run for every kind, whether or not it
        // had a table of its own.
        check(tc->content_type);
        for (uint32_t i = 0; i < tc->member_count; ++i) check(tc->members[i].type);
    }

private:
    static void checkTable(const DDS_TypeCode &tc) {
        const ZUVXCdrSampleAccessInfo &info = *tc.sample_access_info;
        std::size_t length = 0;
        // A table the registry does not know has no recorded length, so nothing can be compared
        // and the type is skipped.
        if (!detail::member_table_length(&info, &length)) return;
        const std::string name = tc.name != nullptr ? tc.name : "";
        // This has to precede the offset loop, which indexes the table up to member_count and
        // would read past the end of a shorter one.
        if (length != tc.member_count) {
            throw dds::core::PreconditionNotMetError("Type '" + name + "' has " + std::to_string(tc.member_count) +
                                                     " members but " + std::to_string(length) + " member offsets");
        }
        for (uint32_t i = 0; i < tc.member_count; ++i) {
            const uint32_t offset = info.memberAccessInfos[i].bindingMemberValueOffset;
            // Tests where the member starts. With a sample size of 16, offset 12 passes and offset
            // 16 throws.
            if (offset >= info.sampleSize) {
                throw dds::core::PreconditionNotMetError(
                    "Member '" + std::string(tc.members[i].name) + "' of type '" + name + "' lies at offset " +
                    std::to_string(offset) + ", outside the sample size " + std::to_string(info.sampleSize));
            }
        }
    }

    std::set<const DDS_TypeCode *> seen_;
};

// Reads back the pointer that onParticipantAttached stored in the interpreter's userData. It works
// only on participant data that has been through that function or through
// setup_endpoint_data_for_cdr_buffer.
Plugin *pluginOfParticipant(void *participantData) {
    return static_cast<Plugin *>(static_cast<ParticipantData *>(participantData)->interpreter.userData);
}

ZUVXCdrInterpreterEndpointData *interpreterOf(PRESTypePluginEndpointData data) {
    return &static_cast<EndpointData *>(data)->interpreter;
}

// Makes the overflow flag part of the returned number, since the core's size operations have no
// separate way to report it.
uint32_t boundedOrOverflow(uint32_t size, ZUVBoolean overflow) { return overflow ? kOverflowSize : size; }

// ---- samples of an endpoint -----------------------------------------------------------

ZUVBoolean createSample(void **sample, void *participantData) {
    static const char *const METHOD = "GenericTypePlugin::create_sample";
    Plugin *plugin = pluginOfParticipant(participantData);
    const ZUVXCdrInterpreterPrograms *programs = plugin->get_programs();
    if (programs == nullptr) {
        logFailure(METHOD, DDS_LOG_GET_FAILURE_s, "sample-initialization programs");
        return 0;
    }
    void *memory = ZUVOsapiHeap_malloc(plugin->sample_size());
    if (memory == nullptr) {
        logFailure(METHOD, DDS_LOG_CREATE_FAILURE_s, "inner_sample");
        return 0;
    }
    const ZUVXCdrAllocationOptions options{1, 1, 1};
    if (!ZUVXCdrSampleInterpreter_initializeSampleWInstruction(memory, programs, &options, -1, -1, nullptr)) {
        logFailure(METHOD, DDS_LOG_INITIALIZE_FAILURE_s, "sample default values");
        // The interpreter did not finish, so the raw block is released here; the caller never
        // receives its address.
        ZUVOsapiHeap_free(memory);
        return 0;
    }
    *sample = memory;
    return 1;
}

// Releases what createSample made: first the memory the members own, then the record itself. A
// failed finalization is logged and the record is still freed. Clearing *sample makes a second
// call on the same slot do nothing.
void finalizeSampleCallback(void **sample, void *participantData) {
    if (sample == nullptr || *sample == nullptr) return;
    Plugin *plugin = pluginOfParticipant(participantData);
    if (!ZUVXCdrSampleInterpreter_finalizeSample(*sample, plugin->get_programs(), nullptr)) {
        logFailure("GenericTypePlugin::finalize_sample", DDS_LOG_FINALIZE_FAILURE_s, "sample");
    }
    ZUVOsapiHeap_free(*sample);
    *sample = nullptr;
}

// ---- attach and detach ------------------------------------------------------------------

PRESTypePluginParticipantData onParticipantAttached(void *registrationData,
                                                    const PRESTypePluginParticipantInfo *participantInfo, ZUVBoolean,
                                                    void *, const ZUVCdrTypeCode *) {
    PRESTypePluginParticipantData data = PRESTypePluginDefaultParticipantData_new(participantInfo);
    if (data == nullptr) return nullptr;
    auto *participant = static_cast<ParticipantData *>(data);
    auto *plugin = static_cast<Plugin *>(registrationData);
    participant->interpreter.userData = plugin;
    participant->interpreter.programs = plugin->get_programs();
    return data;
}

void onParticipantDetached(PRESTypePluginParticipantData data) {
    if (data != nullptr) PRESTypePluginDefaultParticipantData_delete(data);
}

// Also serves as the size callback of the writer pool and for the buffer functions of the class,
// so it relies on the endpoint's interpreter data alone and not on userData.
uint32_t maxSampleSize(PRESTypePluginEndpointData ep, ZUVBoolean include, uint16_t id, uint32_t alignment) {
    ZUVBoolean overflow = 0;
    const uint32_t size =
        PRESTypePlugin_interpretedGetSerializedSampleMaxSize(interpreterOf(ep), &overflow, include, id, alignment);
    return boundedOrOverflow(size, overflow);
}

uint32_t minSampleSize(PRESTypePluginEndpointData ep, ZUVBoolean include, uint16_t id, uint32_t alignment) {
    return PRESTypePlugin_interpretedGetSerializedSampleMinSize(interpreterOf(ep), include, id, alignment);
}

uint32_t sampleSize(PRESTypePluginEndpointData ep, ZUVBoolean include, uint16_t id, uint32_t alignment,
                    const void *sample) {
    return PRESTypePlugin_interpretedGetSerializedSampleSize(interpreterOf(ep), include, id, alignment, sample);
}

uint32_t maxKeySize(PRESTypePluginEndpointData ep, ZUVBoolean include, uint16_t id, uint32_t alignment) {
    ZUVBoolean overflow = 0;
    const uint32_t size =
        PRESTypePlugin_interpretedGetSerializedKeyMaxSize(interpreterOf(ep), &overflow, include, id, alignment);
    return boundedOrOverflow(size, overflow);
}

// Takes the interpreter data rather than the endpoint handle, and asks for the largest key under
// the given encapsulation as used for key hashes. Overflow is folded into the result as for
// samples.
uint32_t keyHashKeySize(ZUVXCdrInterpreterEndpointData *ep, uint16_t id) {
    ZUVBoolean overflow = 0;
    const uint32_t size = PRESTypePlugin_interpretedGetSerializedKeyMaxSizeForKeyhashEx(ep, &overflow, id);
    return boundedOrOverflow(size, overflow);
}

// Builds the endpoint data in stages: default data with the sample callbacks, then a key-hash
// stream for a keyed type, then a buffer pool for a writer. If a later stage fails, everything
// made so far is deleted and null is returned.
PRESTypePluginEndpointData onEndpointAttached(PRESTypePluginParticipantData participantData,
                                              const PRESTypePluginEndpointInfo *info, ZUVBoolean, void *) {
    if (participantData == nullptr || info == nullptr) return nullptr;
    // Each callback is paired with participantData as its argument, which is why createSample and
    // finalizeSampleCallback look up the plug-in through the participant.
    PRESTypePluginEndpointData data = PRESTypePluginDefaultEndpointData_newWithNotification(
        participantData, info, createSample, participantData, finalizeSampleCallback, participantData, createSample,
        participantData, finalizeSampleCallback, participantData);
    if (data == nullptr) return nullptr;
    auto *ep = static_cast<EndpointData *>(data);
    bool ok = true;
    if (info->keyed) {
        // The stream is given the largest key size under both big-endian encapsulations, classic
        // CDR and CDR2, because alignment rules differ between them and so may the sizes.
        ok = PRESTypePluginDefaultEndpointData_createMD5StreamWithInfo(
                 data, info, keyHashKeySize(&ep->interpreter, ZUV_CDR_ENCAPSULATION_ID_CDR_BE),
                 keyHashKeySize(&ep->interpreter, ZUV_CDR_ENCAPSULATION_ID_CDR2_BE)) != 0;
    }
    // Only a writer gets the pool, and only if the key stream did not fail. Here data is passed as
    // the callbacks' own argument, so maxSampleSize and sampleSize receive the endpoint.
    if (ok && info->endpointKind == PRES_TYPEPLUGIN_ENDPOINT_WRITER) {
        ok = PRESTypePluginDefaultEndpointData_createWriterPool(data, info, maxSampleSize, data, sampleSize, data) != 0;
    }
    if (!ok) {
        PRESTypePluginDefaultEndpointData_delete(data);
        return nullptr;
    }
    // endpointPrograms reads this field, so finalizeOptionalMembers and returnSample depend on a
    // completed attach.
    ep->userData = pluginOfParticipant(participantData);
    return data;
}

void onEndpointDetached(PRESTypePluginEndpointData data) { PRESTypePluginDefaultEndpointData_delete(data); }

// ---- samples, keys and serialization --------------------------------------------------------

ZUVBoolean copySample(PRESTypePluginEndpointData, void *, const void *) {
    logFailure("GenericTypePlugin::copy_sample", ZUV_LOG_UNSUPPORTED_s, "copy_sample");
    return 0;
}

const ZUVXCdrInterpreterPrograms *endpointPrograms(PRESTypePluginEndpointData ep) {
    return static_cast<Plugin *>(static_cast<EndpointData *>(ep)->userData)->get_programs();
}

// Frees the optional members of a sample while the record itself stays in use. A null sample is
// accepted and ignored; a failure is only logged, as the operation has no result.
void finalizeOptionalMembers(PRESTypePluginEndpointData ep, void *sample, ZUVBoolean) {
    if (sample == nullptr) return;
    if (!ZUVXCdrSampleInterpreter_finalizeOptionalMembers(sample, endpointPrograms(ep), nullptr)) {
        logFailure("GenericTypePlugin::finalize_optional_members", DDS_LOG_FINALIZE_FAILURE_s, "sample");
    }
}

// Drops the optional members before the sample goes back to the endpoint, so that the next user
// does not inherit them. The sample is handed back even when that step fails; otherwise the
// endpoint would lose it.
void returnSample(PRESTypePluginEndpointData ep, void *sample, void *handle) {
    if (sample != nullptr && !ZUVXCdrSampleInterpreter_finalizeOptionalMembers(sample, endpointPrograms(ep), nullptr)) {
        logFailure("GenericTypePlugin::return_sample", DDS_LOG_FINALIZE_FAILURE_s, "sample");
    }
    PRESTypePluginDefaultEndpointData_returnSample(ep, sample, handle);
}

ZUVBoolean serializeSample(PRESTypePluginEndpointData ep, const void *sample, ZUVCdrStream *stream,
                           ZUVBoolean encapsulation, uint16_t id, ZUVBoolean withSample, void *qos) {
    return PRESTypePlugin_interpretedSerialize(interpreterOf(ep), sample, stream, encapsulation, id, withSample, qos);
}

// The core passes the address of a sample pointer, while the interpreter wants the sample itself,
// so one level is removed here. A null outer pointer is passed on as a null sample. The flag the
// core offers as an output is left unwritten.
ZUVBoolean deserializeSample(PRESTypePluginEndpointData ep, void **sample, ZUVBoolean *, ZUVCdrStream *stream,
                             ZUVBoolean encapsulation, ZUVBoolean withSample, void *qos) {
    return PRESTypePlugin_interpretedDeserialize(interpreterOf(ep), sample != nullptr ? *sample : nullptr, stream,
                                                 encapsulation, withSample, qos);
}

// The length is set to the maximum here, and the interpreter fills in the value. The encapsulation
// id in the last parameter is not used.
ZUVBoolean instanceToKeyHash(PRESTypePluginEndpointData ep, PRESKeyHash *keyHash, const void *instance, uint16_t) {
    if (keyHash == nullptr) return 0;
    keyHash->length = PRES_KEY_HASH_MAX_LENGTH;
    return PRESTypePlugin_interpretedInstanceToKeyHash(interpreterOf(ep), keyHash->value, instance);
}

// Works in two steps: the key is read from the stream into the endpoint's temporary sample, and
// that sample is then hashed. If the first step fails the second does not run. The temporary
// sample belongs to the endpoint and is overwritten, so calls on one endpoint must not overlap.
ZUVBoolean serializedSampleToKeyHash(PRESTypePluginEndpointData ep, ZUVCdrStream *stream, PRESKeyHash *keyHash,
                                     ZUVBoolean encapsulation, void *qos) {
    void *keySample = PRESTypePluginDefaultEndpointData_getTempSample(ep);
    if (keySample == nullptr || stream == nullptr || keyHash == nullptr) return 0;
    keyHash->length = PRES_KEY_HASH_MAX_LENGTH;
    return PRESTypePlugin_interpretedSerializedSampleToKey(interpreterOf(ep), keySample, stream, encapsulation, 1,
                                                           qos) &&
           PRESTypePlugin_interpretedInstanceToKeyHash(interpreterOf(ep), keyHash->value, keySample);
}

ZUVBoolean serializeKey(PRESTypePluginEndpointData ep, const void *sample, ZUVCdrStream *stream,
                        ZUVBoolean encapsulation, uint16_t id, ZUVBoolean withKey, void *qos) {
    return PRESTypePlugin_interpretedSerializeKey(interpreterOf(ep), sample, stream, encapsulation, id, withKey, qos);
}

ZUVBoolean deserializeKey(PRESTypePluginEndpointData ep, void **sample, ZUVBoolean *, ZUVCdrStream *stream,
                          ZUVBoolean encapsulation, ZUVBoolean withKey, void *qos) {
    return PRESTypePlugin_interpretedDeserializeKey(interpreterOf(ep), sample != nullptr ? *sample : nullptr, stream,
                                                    encapsulation, withKey, qos);
}

// Differs from deserializeKey in taking the sample directly instead of the address of a pointer to
// it.
ZUVBoolean deserializeKeySample(PRESTypePluginEndpointData ep, void *sample, ZUVCdrStream *stream,
                                ZUVBoolean encapsulation, ZUVBoolean withKey, void *qos) {
    return PRESTypePlugin_interpretedDeserializeKey(interpreterOf(ep), sample, stream, encapsulation, withKey, qos);
}

int32_t keyKindKey() { return PRES_TYPEPLUGIN_USER_KEY; }
int32_t keyKindNoKey() { return PRES_TYPEPLUGIN_NO_KEY; }

// ---- a sample nested in another ----------------------------------------------------------------

ZUVBoolean initializeNestedSample(void *sample, const ZUVCdrTypeCode *, const ZUVXCdrUnionDiscriminatorPair *, void *,
                                  void *pluginData) {
    static const char *const METHOD = "GenericTypePlugin::initialize_xcdr_sample";
    const ZUVXCdrInterpreterPrograms *programs = static_cast<Plugin *>(pluginData)->get_programs();
    if (programs == nullptr) {
        logFailure(METHOD, DDS_LOG_GET_FAILURE_s, "sample-initialization programs");
        return 0;
    }
    const ZUVXCdrAllocationOptions options{0, 1, 1};
    if (!ZUVXCdrSampleInterpreter_initializeSampleWInstruction(sample, programs, &options, -1, -1, nullptr)) {
        logFailure(METHOD, DDS_LOG_INITIALIZE_FAILURE_s, "sample default values");
        return 0;
    }
    return 1;
}

// With a discriminator pair, the union is initialized for disc->current. Without one it takes the
// ordinary path and gets its default values.
ZUVBoolean initializeNestedUnion(void *sample, const ZUVCdrTypeCode *tc, const ZUVXCdrUnionDiscriminatorPair *disc,
                                 void *memoryContext, void *pluginData) {
    if (disc == nullptr) return initializeNestedSample(sample, tc, disc, memoryContext, pluginData);
    const ZUVXCdrInterpreterPrograms *programs = static_cast<Plugin *>(pluginData)->get_programs();
    const ZUVXCdrAllocationOptions options{0, 0, 1};
    if (!ZUVXCdrSampleInterpreter_initializeUnion(sample, programs, &options, disc->current, nullptr)) {
        logFailure("GenericTypePlugin::initialize_xcdr_union_sample", DDS_LOG_INITIALIZE_FAILURE_s,
                   "sample default values");
        return 0;
    }
    return 1;
}

// Finalizes the embedded members but leaves the record's memory alone, since it is part of the
// enclosing sample.
ZUVBoolean finalizeNestedSample(void *sample, const ZUVCdrTypeCode *, void *, void *pluginData) {
    if (!ZUVXCdrSampleInterpreter_finalizeSample(sample, static_cast<Plugin *>(pluginData)->get_programs(), nullptr)) {
        logFailure("GenericTypePlugin::finalize_xcdr_sample", DDS_LOG_FINALIZE_FAILURE_s, "sample");
        return 0;
    }
    return 1;
}

// Aliases and unions are reported as unkeyed without asking the type code. For other kinds an
// error from the query becomes an exception, which is permitted because this runs in the
// constructor and not under the core.
bool keyedType(const DDS_TypeCode &tc, uint32_t kind) {
    if (kind == ZUV_CDR_TK_ALIAS || kind == ZUV_CDR_TK_UNION) return false;
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    const DDS_Boolean keyed = DDS_TypeCode_is_keyed(&tc, &ex);
    if (ex != DDS_EXCEPTION_CODE_OK) zuv::core::detail::throw_tc_ex(ex, "invalid DynamicType");
    return keyed != 0;
}

// Fills the record that register_type hands to the core. The sample and buffer entries taken
// straight from the default endpoint data work on what onEndpointAttached set up, so the two must
// be kept in step.
void installOperations(PRESTypePlugin &record, bool keyed) {
    record.onParticipantAttached = onParticipantAttached;
    record.onParticipantDetached = onParticipantDetached;
    record.onEndpointAttached = onEndpointAttached;
    record.onEndpointDetached = onEndpointDetached;
    record.copySample = copySample;
    record.createSample = PRESTypePluginDefaultEndpointData_createSample;
    record.destroySample = PRESTypePluginDefaultEndpointData_deleteSample;
    record.finalizeOptionalMembers = finalizeOptionalMembers;
    record.serialize = serializeSample;
    record.deserialize = deserializeSample;
    record.getSample = PRESTypePluginDefaultEndpointData_getSample;
    record.returnSample = returnSample;
    record.getSerializedSampleMaxSize = maxSampleSize;
    record.getSerializedSampleMinSize = minSampleSize;
    record.getSerializedSampleSize = sampleSize;
    record.getKeyKind = keyed ? keyKindKey : keyKindNoKey;
    // For an unkeyed type these entries keep the null values from the constructor's record_{}, and
    // getKeyKind reports that there is no key.
    if (keyed) {
        record.instanceToKeyHash = instanceToKeyHash;
        record.serializedSampleToKeyHash = serializedSampleToKeyHash;
        record.getKey = PRESTypePluginDefaultEndpointData_getKey;
        record.returnKey = PRESTypePluginDefaultEndpointData_returnKey;
        record.getSerializedKeyMaxSize = maxKeySize;
        record.serializeKey = serializeKey;
        record.deserializeKey = deserializeKey;
        record.deserializeKeySample = deserializeKeySample;
    }
    record.version = PRES_TYPEPLUGIN_VERSION;
    record.languageKind = PRES_TYPEPLUGIN_LANGUAGE_KIND;
    record.getBuffer = PRESTypePluginDefaultEndpointData_getBuffer;
    record.returnBuffer = PRESTypePluginDefaultEndpointData_returnBuffer;
}

}  // namespace

const char *const GenericTypePlugin<CSampleWrapper>::ENDPOINT_TYPE_NAME = "CSampleWrapper";

// Validates the type, fills the operation record, obtains the programs and finally links the type
// code back to this object. The plug-in keeps a pointer to the type rather than a copy, so the
// type must outlive it. The address of nested_ also ends up in the type code, so the object must
// stay where it was built.
GenericTypePlugin<CSampleWrapper>::GenericTypePlugin(const zuv::core::xtypes::DynamicTypeImpl &type)
    : type_name_(type.name()), record_{}, nested_{}, type_(&type), programs_(nullptr), program_mask_(0) {
    // The constness is cast away because the last statement writes type_plugin into the type's own
    // type code.
    DDS_TypeCode &tc = const_cast<DDS_TypeCode &>(type.native());
    // sample_size() later reads the sample-access information without a check, so a type lacking
    // it has to be refused here.
    if (tc.sample_access_info == nullptr || ZUVCdrTypeCode_hasCdrRepresentation(&tc)) {
        throw dds::core::PreconditionNotMetError(quotedName("No sample-access information in type '", type_name_));
    }
    // Runs before any programs are generated, so they are never built from a member table of the
    // wrong length or with offsets outside the sample.
    LayoutCheck().check(&tc);
    const uint32_t kind = kindOf(tc);
    if (kind == 0) throwFor(DDS_RETCODE_ERROR, "Failed to typecode kind for type '", type_name_);
    installOperations(record_, keyedType(tc, kind));
    record_.typeCode = &tc;
    record_.endpointTypeName = ENDPOINT_TYPE_NAME;

    // An alias gets 0x180 and any other kind gets 0x180 | 0x7F = 0x1FF. The mask is kept so that
    // the buffer functions can refuse an operation whose programs were not requested.
    program_mask_ = kSampleLifePrograms | (kind == ZUV_CDR_TK_ALIAS ? 0 : kCodecPrograms);
    ZUVXCdrInterpreterProgramsGenerationProperty property = ZUV_XCDR_PROGRAMS_GENERATION_PROPERTY_DEFAULT;
    // The programs are held in the factory's global list, not by this object, so the destructor
    // gives them back to that list instead of deleting them.
    programs_ = DDS_TypeCodeFactory_assert_programs_in_global_list(DDS_TypeCodeFactory_get_instance(), &tc, &property,
                                                                   program_mask_);
    if (programs_ == nullptr) {
        throwFor(DDS_RETCODE_ILLEGAL_OPERATION, "Failed to create serialization programs for type '", type_name_);
    }
    // Only unions need the entry that looks at a discriminator; finalization is the same for both.
    nested_.initializeMember = kind == ZUV_CDR_TK_UNION ? initializeNestedUnion : initializeNestedSample;
    nested_.finalizeMember = finalizeNestedSample;
    nested_.pluginData = this;
    // Done last, after every step that can throw. A destructor does not run for an object whose
    // constructor threw, so an earlier link would leave the type code pointing at a dead object.
    tc.type_plugin = &nested_;
}

GenericTypePlugin<CSampleWrapper>::~GenericTypePlugin() {
    DDS_TypeCode &tc = const_cast<DDS_TypeCode &>(type_->native());
    // A plug-in built later for the same type replaces this pointer with its own, and that link
    // must survive the destruction of the earlier one.
    if (tc.type_plugin == &nested_) tc.type_plugin = nullptr;
    if (programs_ != nullptr) {
        DDS_TypeCodeFactory_remove_programs_from_global_list(DDS_TypeCodeFactory_get_instance(), programs_);
    }
}

// Read from the type code at each call rather than stored, so it depends on the type still being
// alive.
uint32_t GenericTypePlugin<CSampleWrapper>::sample_size() const {
    return type_->native().sample_access_info->sampleSize;
}

// Hands the core the operation record together with this object, which comes back as
// registrationData in onParticipantAttached. A nil or closed participant is rejected first.
void GenericTypePlugin<CSampleWrapper>::register_type(dds::domain::DomainParticipant &participant,
                                                      const std::string &type_name) {
    if (participant.is_nil()) throw dds::core::NullReferenceError("cannot access extensions(): null reference");
    participant->assert_not_closed();
    const DDS_ReturnCode_t code =
        DDS_DomainParticipant_register_type(participant->native_participant(), type_name.c_str(), &record_, this);
    // NO_DATA is accepted as well as OK; any other code becomes an exception.
    if (code != DDS_RETCODE_OK && code != DDS_RETCODE_NO_DATA) {
        zuv::core::detail::throw_return_code_ex(code, "register_type");
    }
}

void GenericTypePlugin<CSampleWrapper>::register_type(dds::domain::DomainParticipant &participant) {
    register_type(participant, type_name_);
}

ZUVXCdrInterpreterPrograms *GenericTypePlugin<CSampleWrapper>::get_programs() {
    return programs_ != nullptr ? &programs_->programs : nullptr;
}

const ZUVXCdrInterpreterPrograms *GenericTypePlugin<CSampleWrapper>::get_programs() const {
    return programs_ != nullptr ? &programs_->programs : nullptr;
}

// Initializes memory the caller provides, over the whole program, with the same options
// createSample uses. The caller keeps ownership of the record and should pair this with
// finalize_sample.
void GenericTypePlugin<CSampleWrapper>::initialize_sample(CSampleWrapper *sample) {
    requireSample(sample);
    const ZUVXCdrAllocationOptions options{1, 1, 1};
    if (!ZUVXCdrSampleInterpreter_initializeSampleWInstruction(sample, get_programs(), &options, -1, -1, nullptr)) {
        throwFor(DDS_RETCODE_ERROR, "Error initializing data sample for type '", type_name_);
    }
}

// Runs exactly one instruction of the initialization program by passing the same index as first
// and last. Indexes come from get_instruction_index_from_member_index.
void GenericTypePlugin<CSampleWrapper>::initialize_member(CSampleWrapper *sample, uint32_t instruction_index) {
    requireSample(sample);
    const ZUVXCdrAllocationOptions options{0, 1, 1};
    const auto at = int32_t(instruction_index);
    // An index above 0x7FFFFFFF turns negative in the conversion. 0xFFFFFFFF would become -1, the
    // value initialize_sample passes to cover the whole sample, so negative values are refused
    // before the interpreter is called.
    if (at < 0 ||
        !ZUVXCdrSampleInterpreter_initializeSampleWInstruction(sample, get_programs(), &options, at, at, nullptr)) {
        throwFor(DDS_RETCODE_ERROR, "Error initializing data sample for type '", type_name_);
    }
}

// Takes an instruction index, not a member index, and applies to sequence members.
void GenericTypePlugin<CSampleWrapper>::resize_member(CSampleWrapper *sample, uint32_t instruction_index,
                                                      uint32_t new_length) {
    requireSample(sample);
    if (!ZUVXCdrSampleInterpreter_resizeSequenceMember(sample, get_programs(), instruction_index, new_length,
                                                       nullptr)) {
        throwFor(DDS_RETCODE_ERROR, "Error resizing member in type '", type_name_);
    }
}

// Releases what the members own, but not the record itself, which remains the caller's.
void GenericTypePlugin<CSampleWrapper>::finalize_sample(CSampleWrapper *sample) {
    requireSample(sample);
    if (!ZUVXCdrSampleInterpreter_finalizeSample(sample, get_programs(), nullptr)) {
        throwFor(DDS_RETCODE_ERROR, "Error finalizing data sample for type '", type_name_);
    }
}

void GenericTypePlugin<CSampleWrapper>::finalize_optional_members(CSampleWrapper *sample) {
    requireSample(sample);
    if (!ZUVXCdrSampleInterpreter_finalizeOptionalMembers(sample, get_programs(), nullptr)) {
        throwFor(DDS_RETCODE_ERROR, "Error finalizing optionals in data sample for type '", type_name_);
    }
}

// The number comes back unchanged; the work is in the range check for unions. In a union with 3
// members, 1 to 3 pass and 4 throws, because 4 - 1 is not below 3. Index 0 returns early, which
// also keeps the subtraction from wrapping around. Other kinds are not checked here.
uint32_t GenericTypePlugin<CSampleWrapper>::get_instruction_index_from_member_index(uint32_t member_index) const {
    if (member_index == 0) return 0;
    const DDS_TypeCode &tc = type_->native();
    if (kindOf(tc) != ZUV_CDR_TK_UNION) return member_index;
    if (member_index - 1 >= tc.member_count) {
        zuv::core::detail::throw_return_code_ex(DDS_RETCODE_BAD_PARAMETER, "Member index out of range");
    }
    return member_index;
}

// Compares one program bit with the mask chosen at construction. For an alias, 0x180 & 0x08 is 0,
// so asking for a serialized size throws instead of running a program that was never requested.
void GenericTypePlugin<CSampleWrapper>::check_valid_program_mask(uint32_t mask_bit, const char *operation) const {
    if ((program_mask_ & mask_bit) == 0) {
        const std::string text = "Type '" + type_name_ + "' doesn't support " + operation;
        zuv::core::detail::throw_return_code_ex(DDS_RETCODE_ILLEGAL_OPERATION, text.c_str());
    }
}

// Imitates an attached endpoint so that the interpreter can run without a participant or a writer.
// Both records are cleared and then linked to each other and to this plug-in. The endpoint keeps
// the address of participant_data, so both must stay alive and in place while either is used.
PRESTypePlugin *GenericTypePlugin<CSampleWrapper>::setup_endpoint_data_for_cdr_buffer(
    PRESTypePluginDefaultEndpointData &endpoint_data, PRESTypePluginDefaultParticipantData &participant_data) {
    participant_data = PRESTypePluginDefaultParticipantData{};
    participant_data.interpreter.programs = get_programs();
    participant_data.interpreter.userData = this;
    endpoint_data = PRESTypePluginDefaultEndpointData{};
    endpoint_data.interpreter.participantData = &participant_data.interpreter;
    endpoint_data.interpreter.programs = get_programs();
    endpoint_data.participantData = &participant_data;
    endpoint_data.typePlugin = &record_;
    endpoint_data.userData = this;
    return &record_;
}

uint16_t GenericTypePlugin<CSampleWrapper>::encapsulation_for(int16_t representation_id) const {
    const uint16_t id = DDS_TypeCode_get_native_encapsulation(&type_->native(), representation_id);
    // 0xFFFF is the answer for a representation the type has no encapsulation for, and it must not
    // reach the interpreter as an id.
    if (id == 0xFFFF) {
        throw dds::core::IllegalOperationError(quotedName("Invalid encapsulation id for type '", type_name_));
    }
    return id;
}

uint32_t GenericTypePlugin<CSampleWrapper>::serialized_sample_size(const CSampleWrapper *sample,
                                                                   int16_t representation_id) {
    check_valid_program_mask(kMaskSize, "serialized_sample_size");
    requireSample(sample);
    const uint16_t id = encapsulation_for(representation_id);
    EndpointData ep;
    ParticipantData pd;
    setup_endpoint_data_for_cdr_buffer(ep, pd);
    // The size includes the encapsulation header, and alignment starts from 0.
    return PRESTypePlugin_interpretedGetSerializedSampleSize(&ep.interpreter, 1, id, 0, sample);
}

uint32_t GenericTypePlugin<CSampleWrapper>::serialized_sample_max_size(int16_t representation_id) {
    check_valid_program_mask(kMaskMaxSize, "serialized_sample_max_size");
    const uint16_t id = encapsulation_for(representation_id);
    EndpointData ep;
    ParticipantData pd;
    setup_endpoint_data_for_cdr_buffer(ep, pd);
    // An overflowing maximum comes back as kOverflowSize, so callers should not take the result as
    // an allocation size without checking for that value.
    return maxSampleSize(&ep, 1, id, 0);
}

// Has two modes: with a null buffer it writes nothing and returns the size needed, otherwise it
// serializes and returns the octets used. Both modes need a valid sample.
uint32_t GenericTypePlugin<CSampleWrapper>::serialize_to_cdr_buffer(char *buffer, uint32_t size,
                                                                    const CSampleWrapper *sample,
                                                                    int16_t representation_id, bool key_only) {
    check_valid_program_mask(kMaskSerialize, "serialize");
    requireSample(sample);
    EndpointData ep;
    ParticipantData pd;
    setup_endpoint_data_for_cdr_buffer(ep, pd);
    const uint16_t id = encapsulation_for(representation_id);
    // The endpoint data starts out cleared, so the maximum has to be filled in before the
    // interpreter works with it.
    ep.maxSizeSerializedSample = maxSampleSize(&ep, 1, id, 0);
    if (buffer == nullptr) {
        // This covers the whole sample even when key_only is set; the vector overload cuts off the
        // excess after writing.
        const uint32_t needed = PRESTypePlugin_interpretedGetSerializedSampleSize(&ep.interpreter, 1, id, 0, sample);
        if (needed == 0) throwFor(DDS_RETCODE_ERROR, "Error calculating size of data sample for type '", type_name_);
        return needed;
    }
    ZUVCdrStream stream;
    ZUVCdrStream_init(&stream, buffer, size);
    const ZUVBoolean ok =
        key_only ? PRESTypePlugin_interpretedSerializeKey(&ep.interpreter, sample, &stream, 1, id, 1, nullptr)
                 : PRESTypePlugin_interpretedSerialize(&ep.interpreter, sample, &stream, 1, id, 1, nullptr);
    if (!ok) throwFor(DDS_RETCODE_ERROR, "Error serializing data sample for type '", type_name_);
    // The position after writing, counted from the start of the buffer, is the length actually
    // used and may be less than size.
    return ZUVCdrStream_getCurrentPositionOffset(&stream);
}

void GenericTypePlugin<CSampleWrapper>::serialize_to_cdr_buffer(std::vector<char> &buffer, const CSampleWrapper *sample,
                                                                int16_t representation_id, bool key_only) {
    // The first pass measures, the second writes, so the sample must not change in between. If 24
    // octets are measured and a key takes 12, the vector ends with 12. If the second pass throws,
    // the vector keeps its measured size without usable content.
    const uint32_t needed = serialize_to_cdr_buffer(nullptr, 0, sample, representation_id, key_only);
    buffer.resize(needed);
    buffer.resize(serialize_to_cdr_buffer(buffer.data(), needed, sample, representation_id, key_only));
}

// Reads into a sample the caller has already initialized. With key_only set, only the key is read
// and finalize_optionals has no effect.
void GenericTypePlugin<CSampleWrapper>::deserialize_from_cdr_buffer(CSampleWrapper *sample, const char *buffer,
                                                                    uint32_t size, bool key_only,
                                                                    bool finalize_optionals) {
    check_valid_program_mask(kMaskDeserialize, "deserialize");
    requireSample(sample);
    if (buffer == nullptr) throw dds::core::InvalidArgumentError("buffer is null");
    EndpointData ep;
    ParticipantData pd;
    setup_endpoint_data_for_cdr_buffer(ep, pd);
    // The cleared endpoint data carries no settings, so they are derived from the process-wide
    // compliance mask before anything is read.
    ZUVXCdrInterpreter_settingsFromComplianceMask(ZUVXCdrInterpreter_getGlobalXtypeComplianceMask(),
                                                  ep.interpreter.settings);
    ZUVCdrStream stream;
    // The cast is there because the stream is initialized with a non-const pointer, though this
    // function only reads from it.
    ZUVCdrStream_init(&stream, const_cast<char *>(buffer), size);
    ZUVBoolean ok = 0;
    if (key_only) {
        ok = PRESTypePlugin_interpretedDeserializeKey(&ep.interpreter, sample, &stream, 1, 1, nullptr);
    } else {
        // Releases old optional members before new values arrive. A failure is only logged, and
        // deserialization still goes ahead and decides the outcome.
        if (finalize_optionals && !ZUVXCdrSampleInterpreter_finalizeOptionalMembers(sample, get_programs(), nullptr)) {
            logFailure("GenericTypePlugin::deserialize_from_cdr_buffer", DDS_LOG_FINALIZE_FAILURE_s, "sample");
        }
        ok = PRESTypePlugin_interpretedDeserialize(&ep.interpreter, sample, &stream, 1, 1, nullptr);
    }
    if (!ok) throwFor(DDS_RETCODE_ERROR, "Error deserializing data sample for type '", type_name_);
}

void GenericTypePlugin<CSampleWrapper>::deserialize_from_cdr_buffer(CSampleWrapper *sample,
                                                                    const std::vector<char> &buffer, bool key_only,
                                                                    bool finalize_optionals) {
    // The size is narrowed to 32 bits below; without this test a vector of 0x100000001 octets
    // would be read as having 1. An empty vector may have a null data() and is then rejected as a
    // null buffer.
    if (buffer.size() > 0xFFFFFFFFu) throw dds::core::InvalidArgumentError("buffer too large");
    deserialize_from_cdr_buffer(sample, buffer.data(), uint32_t(buffer.size()), key_only, finalize_optionals);
}

}  // namespace cdr
}  // namespace topic
}  // namespace zuv
