// Entity name and service policies.  The core keeps names in buffers of
// PRES_ENTITY_NAME_BUFFER_SIZE bytes that its record owns: a conversion
// copies into them and never lends the policy's strings.
#include "qolvcore/pres_qos.h"
#include "qos/policy_convention.h"

#define SUBMODULE DDS_SUBMODULE_MASK_INFRASTRUCTURE

using namespace qolv::qos;

namespace {

// Names the XML save at the end writes for a service kind. A new kind needs an entry here, and the
// mapKind calls below, which name DDS_VOSTRIM_SERVICE_QOS, must be revisited with it.
const EnumName kServiceKinds[] = {
    {DDS_NO_SERVICE_QOS, "DDS_NO_SERVICE_QOS", nullptr},
    {DDS_KELVARO_SERVICE_QOS, "DDS_KELVARO_SERVICE_QOS", nullptr},
    {DDS_TORMENA_SERVICE_QOS, "DDS_TORMENA_SERVICE_QOS", nullptr},
    {DDS_BRESCA_SERVICE_QOS, "DDS_BRESCA_SERVICE_QOS", nullptr},
    {DDS_MIRUNDA_SERVICE_QOS, "DDS_MIRUNDA_SERVICE_QOS", nullptr},
    {DDS_SOVETTE_SERVICE_QOS, "DDS_SOVETTE_SERVICE_QOS", nullptr},
    {DDS_PALUDIN_SERVICE_QOS, "DDS_PALUDIN_SERVICE_QOS", nullptr},
    {DDS_QUERANT_SERVICE_QOS, "DDS_QUERANT_SERVICE_QOS", nullptr},
    {DDS_VOSTRIM_SERVICE_QOS, "DDS_VOSTRIM_SERVICE_QOS", nullptr},
};

constexpr size_t kBufferSize = PRES_ENTITY_NAME_BUFFER_SIZE;

// Strictly less, because the terminator needs a byte too: a string of kBufferSize - 1 bytes fits
// and one of kBufferSize does not. s must not be null, so callers test that first.
bool fitsBuffer(const char *s) { return std::strlen(s) < kBufferSize; }

bool nameEq(const DDS_EntityNameQosPolicy &a, const DDS_EntityNameQosPolicy &b) {
    return stringEq(a.name, b.name) && stringEq(a.role_name, b.role_name);
}

// Makes *target a buffer of kBufferSize bytes (keeping one that is large
// enough already).
bool ensureNameBuffer(char **target) {
    // Measures the heap block, not the text in it, so *target must be null or the start of a block
    // from that heap. A kept buffer also keeps its old text.
    if (*target != nullptr && ZUVOsapiHeap_getBlockSize(*target) >= kBufferSize) {
        return true;
    }
    // DDS_String_alloc adds the terminator's byte itself, so asking for kBufferSize - 1 gives a
    // block of kBufferSize.
    char *buffer = DDS_String_alloc(kBufferSize - 1);
    if (buffer == nullptr) {
        return false;
    }
    buffer[0] = '\0';
    // The old string is freed only after the allocation succeeded, so a failure leaves *target as
    // it was. Its text is not carried over; callers write the new one next.
    DDS_String_free(*target);
    *target = buffer;
    return true;
}

// Copies one core string into a policy string (from_participant_property,
// from_endpoint_property).  False stops the operation.
bool copyFromCore(char **target, const char *source, const char *bufferWhat, const char *copyWhat, const char *method) {
    // An unset core string makes the policy string unset as well, which is different from an empty
    // one.
    if (source == nullptr) {
        DDS_String_free(*target);
        *target = nullptr;
        return true;
    }
    // Tested before the target is touched: an overlong name is refused with the old value intact,
    // not truncated.
    if (!fitsBuffer(source)) {
        DDSLog_warn(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, copyWhat);
        return false;
    }
    if (!ensureNameBuffer(target)) {
        DDSLog_warn(SUBMODULE, method, DDS_LOG_OUT_OF_RESOURCES_s, bufferWhat);
        return false;
    }
    std::memcpy(*target, source, std::strlen(source) + 1);
    return true;
}

bool fromCoreRecord(DDS_EntityNameQosPolicy *self, const struct PRESEntityNameQosPolicy *src, bool participant,
                    const char *method) {
    // Compares pointers, not text. They match when both sides are unset or already share the same
    // buffers, and then there is nothing to copy.
    if (self->name == src->name && self->role_name == src->roleName) {
        return true;
    }
    // The name goes first and a failure there skips role_name. If only role_name fails, the new
    // name stays in place.
    return copyFromCore(&self->name, src->name, participant ? "participant name" : "name", "copy name", method) &&
           copyFromCore(&self->role_name, src->roleName, participant ? "participant role_name" : "role_name",
                        "copy role_name", method);
}

}  // namespace

extern "C" {

// ---- Entity name -------------------------------------------------------------------

void DDS_EntityNameQosPolicy_initialize(DDS_EntityNameQosPolicy *self) {
    // Overwrites the pointers without freeing them, so it is meant for raw memory. A policy that
    // already owns strings must go through finalize first, or they leak; the same holds for
    // get_default below.
    if (self == nullptr) {
        QosLog_exception(DDS_LOG_BAD_PARAMETER_s, "self");
        return;
    }
    self->name = nullptr;
    self->role_name = nullptr;
}

void DDS_EntityNameQosPolicy_get_default(DDS_EntityNameQosPolicy *self) { DDS_EntityNameQosPolicy_initialize(self); }

void DDS_EntityNameQosPolicy_finalize(DDS_EntityNameQosPolicy *self) {
    if (self == nullptr) {
        QosLog_exception(DDS_LOG_BAD_PARAMETER_s, "self");
        return;
    }
    DDS_String_free(self->name);
    // Clearing each pointer after the free keeps a later finalize or copy from touching released
    // memory.
    self->name = nullptr;
    DDS_String_free(self->role_name);
    self->role_name = nullptr;
}

DDS_EntityNameQosPolicy *DDS_EntityNameQosPolicy_copy(DDS_EntityNameQosPolicy *self,
                                                      const DDS_EntityNameQosPolicy *src) {
    if (self == nullptr || src == nullptr) {
        QosLog_exception(DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "src");
        return nullptr;
    }
    // Copying a policy onto itself must stop here, before a string is replaced by itself.
    if (self == src) {
        return self;
    }
    // DDS_String_replace returns null both on failure and for a null source, so the source is
    // tested to tell them apart. If role_name fails, self already has the new name.
    if ((DDS_String_replace(&self->name, src->name) == nullptr && src->name != nullptr) ||
        (DDS_String_replace(&self->role_name, src->role_name) == nullptr && src->role_name != nullptr)) {
        QosLog_exception(DDS_LOG_COPY_FAILURE_s, "entity name");
        return nullptr;
    }
    return self;
}

DDS_Boolean DDS_EntityNameQosPolicy_equals(const DDS_EntityNameQosPolicy *left, const DDS_EntityNameQosPolicy *right) {
    return nullSafeEquals(left, right, nameEq);
}

// Uses the same length limit as the conversions, so a policy accepted here is not refused later
// for its length. Unset names are consistent, and so is a null policy.
DDS_Boolean DDS_EntityNameQosPolicy_is_consistentI(const DDS_EntityNameQosPolicy *self) {
    if (self == nullptr) {
        return DDS_BOOLEAN_TRUE;
    }
    return toBoolean((self->name == nullptr || fitsBuffer(self->name)) &&
                     (self->role_name == nullptr || fitsBuffer(self->role_name)));
}

DDS_ReturnCode_t DDS_EntityNameQosPolicy_setup_presentation_policyI(DDS_EntityNameQosPolicy *self,
                                                                    struct PRESEntityNameQosPolicy *dst,
                                                                    DDS_Long maxLength) {
    // A negative length is taken as 0, giving strings with room for the terminator only; cast
    // directly, -1 would become a huge size.
    const size_t length = maxLength < 0 ? 0 : static_cast<size_t>(maxLength);
    struct Slot {
        char **string;
        const char *what;
    };
    // Prepares both sides, the policy and the core record, because from_presentation_qos_policy
    // refuses to copy into a null policy string.
    const Slot slots[] = {{&self->name, "entity name"},
                          {&dst->name, "entity name"},
                          {&self->role_name, "entity role_name"},
                          {&dst->roleName, "entity role_name"}};
    // Strings already present are kept whatever their size. On failure, those allocated so far
    // stay with their owners, whose finalize releases them.
    for (const Slot &slot : slots) {
        if (*slot.string != nullptr) {
            continue;
        }
        *slot.string = DDS_String_alloc(length);
        if (*slot.string == nullptr) {
            QosLog_warn(DDS_LOG_OUT_OF_RESOURCES_s, slot.what);
            return DDS_RETCODE_ERROR;
        }
        (*slot.string)[0] = '\0';
    }
    return DDS_RETCODE_OK;
}

// Releases the core record only; the policy strings allocated by the setup are left to
// DDS_EntityNameQosPolicy_finalize.
DDS_ReturnCode_t DDS_EntityNameQosPolicy_finalize_presentation_policyI(struct PRESEntityNameQosPolicy *dst) {
    PRESEntityNameQosPolicy_finalize(dst);
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_EntityNameQosPolicy_to_presentation_qos_policy(const DDS_EntityNameQosPolicy *self,
                                                                    struct PRESEntityNameQosPolicy *dst) {
    const char *sources[] = {self->name, self->role_name};
    char **targets[] = {&dst->name, &dst->roleName};
    for (int i = 0; i < 2; ++i) {
        if (sources[i] == nullptr) {
            DDS_String_free(*targets[i]);
            *targets[i] = nullptr;
            continue;
        }
        // A buffer that setup made smaller than kBufferSize is replaced here, so the copy below
        // has room for any string that passed fitsBuffer. An error on role_name leaves the name
        // already converted.
        if (!fitsBuffer(sources[i]) || !ensureNameBuffer(targets[i])) {
            return DDS_RETCODE_ERROR;
        }
        std::memcpy(*targets[i], sources[i], std::strlen(sources[i]) + 1);
    }
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_EntityNameQosPolicy_from_presentation_qos_policy(DDS_EntityNameQosPolicy *self,
                                                                      const struct PRESEntityNameQosPolicy *src) {
    const char *sources[] = {src->name, src->roleName};
    char **targets[] = {&self->name, &self->role_name};
    for (int i = 0; i < 2; ++i) {
        if (sources[i] == nullptr) {
            DDS_String_free(*targets[i]);
            *targets[i] = nullptr;
            continue;
        }
        // Unlike copyFromCore, a null target is an error when the source is set, not a reason to
        // allocate. The setup function above is what fills it beforehand.
        if (*targets[i] == nullptr || !fitsBuffer(sources[i]) || !copyIntoOwned(targets[i], sources[i])) {
            return DDS_RETCODE_ERROR;
        }
    }
    return DDS_RETCODE_OK;
}

void DDS_EntityNameQosPolicy_from_participant_property(DDS_EntityNameQosPolicy *self,
                                                       const struct PRESEntityNameQosPolicy *src) {
    // With no return value, the result is dropped: a failed copy shows only as the warning logged
    // under this function's name.
    fromCoreRecord(self, src, true, __func__);
}

DDS_ReturnCode_t DDS_EntityNameQosPolicy_from_endpoint_property(DDS_EntityNameQosPolicy *self,
                                                                const struct PRESEntityNameQosPolicy *src) {
    return fromCoreRecord(self, src, false, __func__) ? DDS_RETCODE_OK : DDS_RETCODE_ERROR;
}

void DDS_EntityNameQosPolicy_save(const char *tag, const DDS_EntityNameQosPolicy *self,
                                  const DDS_EntityNameQosPolicy *base, struct ZUVXMLSaveContext *ctx) {
    // The element compares whole policies through pointers, so the lambda adapts nameEq, which
    // takes references. A false elem means no children are to be written.
    SaveElement elem(tag, self, base, ctx, [](const auto *a, const auto *b) { return nameEq(*a, *b); });
    if (!elem) {
        return;
    }
    // An unset name over a set one is written nil, so that it reloads unset.
    const DDS_Boolean hasBase = toBoolean(base != nullptr);
    // hasBase is passed separately because a null base name alone could mean either no base or a
    // base whose name is unset.
    DDS_XMLHelper_save_nillable_string("name", self->name, hasBase, base != nullptr ? base->name : nullptr, ctx);
    DDS_XMLHelper_save_nillable_string("role_name", self->role_name, hasBase,
                                       base != nullptr ? base->role_name : nullptr, ctx);
}

// ---- Service --------------------------------------------------------------------------

void DDS_ServiceQosPolicy_get_default(DDS_ServiceQosPolicy *self) { self->kind = DDS_NO_SERVICE_QOS; }

// No null checks here, unlike the entity name functions: both pointers must be valid.
DDS_ServiceQosPolicy *DDS_ServiceQosPolicy_copy(DDS_ServiceQosPolicy *self, const DDS_ServiceQosPolicy *src) {
    self->kind = src->kind;
    return self;
}

DDS_Boolean DDS_ServiceQosPolicy_equals(const DDS_ServiceQosPolicy *left, const DDS_ServiceQosPolicy *right) {
    return nullSafeEquals(left, right, [](const auto &a, const auto &b) { return a.kind == b.kind; });
}

// Direct kind conversion, also used by the policy version below; an unknown kind is logged as a
// set failure, and the reverse direction logs a get failure.
DDS_ReturnCode_t DDS_ServiceQosPolicy_to_presentation_service_kind(DDS_ServiceQosPolicyKind kind, int32_t *dst) {
    return mapKind(kind, DDS_VOSTRIM_SERVICE_QOS, dst,
                   [] { QosLog_exception(DDS_LOG_SET_FAILURE_s, "service (unknown kind)"); });
}

DDS_ReturnCode_t DDS_ServiceQosPolicy_to_presentation_qos_policy(const DDS_ServiceQosPolicy *self, int32_t *dst) {
    return DDS_ServiceQosPolicy_to_presentation_service_kind(self->kind, dst);
}

DDS_ReturnCode_t DDS_ServiceQosPolicy_from_presentation_service_kind(DDS_ServiceQosPolicyKind *kind,
                                                                     const int32_t *src) {
    // The result goes to a local first, so *kind keeps its old value when the core's number is not
    // a known kind, and the cast to the enum happens only after the check.
    int32_t v = 0;
    const DDS_ReturnCode_t rc = mapKind(*src, DDS_VOSTRIM_SERVICE_QOS, &v,
                                        [] { QosLog_exception(DDS_LOG_GET_FAILURE_s, "service (unknown kind)"); });
    if (rc == DDS_RETCODE_OK) {
        *kind = static_cast<DDS_ServiceQosPolicyKind>(v);
    }
    return rc;
}

DDS_ReturnCode_t DDS_ServiceQosPolicy_from_presentation_qos_policy(DDS_ServiceQosPolicy *self, const int32_t *src) {
    return DDS_ServiceQosPolicy_from_presentation_service_kind(&self->kind, src);
}

void DDS_ServiceQosPolicy_save(const DDS_ServiceQosPolicy *self, const DDS_ServiceQosPolicy *base,
                               DDS_Boolean commented, struct ZUVXMLSaveContext *ctx) {
    // Nothing is written once the context holds an error, or when the base already gives the same
    // kind. This comes before the comment is opened, so no empty comment is left behind.
    if (ctx->error != 0 || (base != nullptr && base->kind == self->kind)) {
        return;
    }
    if (commented) {
        DDS_XMLHelper_save_comment_open(ctx);
    }
    {
        // The inner block ends the element's lifetime before the surrounding XML comment is
        // closed, which keeps the two properly nested.
        SaveElement elem("service", ctx);
        if (!saveEnum(elem, "kind", kServiceKinds, self->kind, enumBase(baseOf(base, &DDS_ServiceQosPolicy::kind)),
                      __func__)) {
            return;
        }
    }
    if (commented) {
        DDS_XMLHelper_save_comment_close(ctx);
    }
}

}  // extern "C"
