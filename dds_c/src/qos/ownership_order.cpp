// Ownership and its strength, presentation, destination order, entity
// factory and transport priority.
#include "qolvcore/pres_qos.h"
#include "qos/policy_convention.h"

using namespace qolv::qos;

namespace {

// Used both by the save and by the parser below, so changing a name here changes the text on both
// sides. The third column is a shorter spelling of the same kind.
const EnumName kOwnershipKinds[] = {
    {DDS_SHARED_OWNERSHIP_QOS, "SHARED_OWNERSHIP_QOS", "SHARED"},
    {DDS_EXCLUSIVE_OWNERSHIP_QOS, "EXCLUSIVE_OWNERSHIP_QOS", "EXCLUSIVE"},
};

// Serves the save and the parser of the access scope alike. A scope added to the enum needs a row
// here before it has a name to be saved or parsed under.
const EnumName kAccessScopes[] = {
    {DDS_INSTANCE_PRESENTATION_QOS, "INSTANCE_PRESENTATION_QOS", "INSTANCE"},
    {DDS_TOPIC_PRESENTATION_QOS, "TOPIC_PRESENTATION_QOS", "TOPIC"},
    {DDS_GROUP_PRESENTATION_QOS, "GROUP_PRESENTATION_QOS", "GROUP"},
    {DDS_HIGHEST_OFFERED_PRESENTATION_QOS, "HIGHEST_OFFERED_PRESENTATION_QOS", "HIGHEST_OFFERED"},
};

// These kinds have no short spelling, hence the nullptr in the third column; the same goes for the
// scopes below.
const EnumName kOrderKinds[] = {
    {DDS_BY_RECEPTION_TIMESTAMP_DESTINATIONORDER_QOS, "BY_RECEPTION_TIMESTAMP_DESTINATIONORDER_QOS", nullptr},
    {DDS_BY_SOURCE_TIMESTAMP_DESTINATIONORDER_QOS, "BY_SOURCE_TIMESTAMP_DESTINATIONORDER_QOS", nullptr},
};

const EnumName kOrderScopes[] = {
    {DDS_INSTANCE_SCOPE_DESTINATIONORDER_QOS, "INSTANCE_SCOPE_DESTINATIONORDER_QOS", nullptr},
    {DDS_TOPIC_SCOPE_DESTINATIONORDER_QOS, "TOPIC_SCOPE_DESTINATIONORDER_QOS", nullptr},
};

// A field added to the policy must be added here too, or two policies that differ only in that
// field count as equal, for callers and for the save, which is handed the same comparison.
bool presentationEq(const DDS_PresentationQosPolicy &a, const DDS_PresentationQosPolicy &b) {
    return a.access_scope == b.access_scope && a.coherent_access == b.coherent_access &&
           a.ordered_access == b.ordered_access && a.drop_incomplete_coherent_set == b.drop_incomplete_coherent_set;
}

// The tolerance is a struct, which has no built-in ==, so it goes through durationEq while the two
// enums are compared directly.
bool orderEq(const DDS_DestinationOrderQosPolicy &a, const DDS_DestinationOrderQosPolicy &b) {
    return a.kind == b.kind && a.scope == b.scope &&
           durationEq(a.source_timestamp_tolerance, b.source_timestamp_tolerance);
}

}  // namespace

extern "C" {

// ---- Ownership ---------------------------------------------------------------------

void DDS_OwnershipQosPolicy_get_default(DDS_OwnershipQosPolicy *self) { self->kind = DDS_SHARED_OWNERSHIP_QOS; }

// The lambda takes references, so the pointers have to be dealt with in nullSafeEquals before it
// runs.
DDS_Boolean DDS_OwnershipQosPolicy_equals(const DDS_OwnershipQosPolicy *left, const DDS_OwnershipQosPolicy *right) {
    return nullSafeEquals(left, right, [](const auto &a, const auto &b) { return a.kind == b.kind; });
}

// Neither pointer is checked here, so both must be valid. The lambda gives mapKind this policy's
// own message to log for an unknown kind. The opposite conversion passes the same
// DDS_EXCLUSIVE_OWNERSHIP_QOS argument, so the two calls have to change together.
DDS_ReturnCode_t DDS_OwnershipQosPolicy_to_presentation_qos_policy(const DDS_OwnershipQosPolicy *self,
                                                                   struct PRESOwnershipQosPolicy *dst) {
    return mapKind(self->kind, DDS_EXCLUSIVE_OWNERSHIP_QOS, &dst->kind,
                   [] { QosLog_exception(DDS_LOG_SET_FAILURE_s, "ownership (unknown kind)"); });
}

DDS_ReturnCode_t DDS_OwnershipQosPolicy_from_presentation_qos_policy(DDS_OwnershipQosPolicy *self,
                                                                     const struct PRESOwnershipQosPolicy *src) {
    // Received in a plain integer first: self->kind is an enum and is assigned only once the value
    // has been accepted.
    int32_t v = 0;
    const DDS_ReturnCode_t rc = mapKind(src->kind, DDS_EXCLUSIVE_OWNERSHIP_QOS, &v,
                                        [] { QosLog_exception(DDS_LOG_GET_FAILURE_s, "ownership (unknown kind)"); });
    // On an unknown kind self keeps the kind it had, and the caller learns of it through the
    // return code.
    if (rc == DDS_RETCODE_OK) {
        self->kind = static_cast<DDS_OwnershipQosPolicyKind>(v);
    }
    return rc;
}

// SaveElement receives the policy, its base and the equality function, and saveEnum works through
// that element. The result of saveEnum can be dropped because nothing is written after it;
// policies with more members below have to test it.
void DDS_OwnershipQosPolicy_save(const DDS_OwnershipQosPolicy *self, const DDS_OwnershipQosPolicy *base,
                                 struct ZUVXMLSaveContext *ctx) {
    SaveElement elem("ownership", self, base, ctx, DDS_OwnershipQosPolicy_equals);
    saveEnum(elem, "kind", kOwnershipKinds, self->kind, enumBase(baseOf(base, &DDS_OwnershipQosPolicy::kind)),
             __func__);
}

DDS_Boolean DDS_OwnershipQosPolicyKind_fromStr(DDS_OwnershipQosPolicyKind *out, const char *text) {
    return parseEnumInto(kOwnershipKinds, text, out);
}

// ---- Ownership strength -----------------------------------------------------------------

void DDS_OwnershipStrengthQosPolicy_get_default(DDS_OwnershipStrengthQosPolicy *self) { self->value = 0; }

// Both ends of the range are allowed: 0, the default, and 1000000 pass, while -1 and 1000001 are
// logged under the field's name and refused.
DDS_Boolean DDS_OwnershipStrengthQosPolicy_is_consistentI(const DDS_OwnershipStrengthQosPolicy *self) {
    if (self->value < 0 || self->value > 1000000) {
        QosLog_exception(DDS_LOG_INCONSISTENT_POLICY_s, "value");
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean DDS_OwnershipStrengthQosPolicy_equals(const DDS_OwnershipStrengthQosPolicy *left,
                                                  const DDS_OwnershipStrengthQosPolicy *right) {
    return nullSafeEquals(left, right, [](const auto &a, const auto &b) { return a.value == b.value; });
}

// The element object spans the whole function, so the value is written while it is in scope. The
// base's value goes along with the policy's own, and baseOf is what copes with a missing base.
void DDS_OwnershipStrengthQosPolicy_save(const DDS_OwnershipStrengthQosPolicy *self,
                                         const DDS_OwnershipStrengthQosPolicy *base, struct ZUVXMLSaveContext *ctx) {
    SaveElement elem("ownership_strength", self, base, ctx, DDS_OwnershipStrengthQosPolicy_equals);
    // The member is written only if the element tests true; otherwise the function writes nothing
    // itself.
    if (elem) {
        DDS_XMLHelper_save_long("value", self->value, baseOf(base, &DDS_OwnershipStrengthQosPolicy::value),
                                DDS_BOOLEAN_FALSE, ctx);
    }
}

// ---- Presentation ---------------------------------------------------------------------------

void DDS_PresentationQosPolicy_get_default(DDS_PresentationQosPolicy *self) {
    self->access_scope = DDS_INSTANCE_PRESENTATION_QOS;
    self->coherent_access = DDS_BOOLEAN_FALSE;
    self->ordered_access = DDS_BOOLEAN_FALSE;
    // The one flag of the three that starts out true, so zeroing the struct is no substitute for
    // calling this function.
    self->drop_incomplete_coherent_set = DDS_BOOLEAN_TRUE;
}

DDS_Boolean DDS_PresentationQosPolicy_equals(const DDS_PresentationQosPolicy *left,
                                             const DDS_PresentationQosPolicy *right) {
    return nullSafeEquals(left, right, presentationEq);
}

// The three flags are stored before the scope is mapped, so after an unknown scope dst already
// carries the new flags. A caller that gets an error must not treat dst as unchanged.
DDS_ReturnCode_t DDS_PresentationQosPolicy_to_presentation_qos_policy(const DDS_PresentationQosPolicy *self,
                                                                      struct PRESPresentationQosPolicy *dst) {
    dst->coherentAccess = boolToCore(self->coherent_access);
    dst->orderedAccess = boolToCore(self->ordered_access);
    dst->dropIncompleteCoherentSet = boolToCore(self->drop_incomplete_coherent_set);
    return mapKind(self->access_scope, DDS_HIGHEST_OFFERED_PRESENTATION_QOS, &dst->accessScope,
                   [] { QosLog_exception(DDS_LOG_SET_FAILURE_s, "presentation (unknown kind)"); });
}

// As in the other direction, the flags are written first and unconditionally. After an error self
// has the core's flags but still its own access_scope.
DDS_ReturnCode_t DDS_PresentationQosPolicy_from_presentation_qos_policy(DDS_PresentationQosPolicy *self,
                                                                        const struct PRESPresentationQosPolicy *src) {
    self->coherent_access = boolFromCore(src->coherentAccess);
    self->ordered_access = boolFromCore(src->orderedAccess);
    self->drop_incomplete_coherent_set = boolFromCore(src->dropIncompleteCoherentSet);
    // The scope passes through an integer so that the enum field never receives a value mapKind
    // has refused.
    int32_t v = 0;
    const DDS_ReturnCode_t rc = mapKind(src->accessScope, DDS_HIGHEST_OFFERED_PRESENTATION_QOS, &v,
                                        [] { QosLog_exception(DDS_LOG_GET_FAILURE_s, "presentation (unknown kind)"); });
    if (rc == DDS_RETCODE_OK) {
        self->access_scope = static_cast<DDS_PresentationQosPolicyAccessScopeKind>(v);
    }
    return rc;
}

// The scope goes first because it is the one member whose save can report failure here; the three
// flags follow, each paired with the base's value for the same member.
void DDS_PresentationQosPolicy_save(const DDS_PresentationQosPolicy *self, const DDS_PresentationQosPolicy *base,
                                    struct ZUVXMLSaveContext *ctx) {
    using P = DDS_PresentationQosPolicy;
    SaveElement elem("presentation", self, base, ctx, DDS_PresentationQosPolicy_equals);
    // A false result ends the save, so no flag is written after a scope that could not be.
    if (!saveEnum(elem, "access_scope", kAccessScopes, self->access_scope, enumBase(baseOf(base, &P::access_scope)),
                  __func__)) {
        return;
    }
    DDS_XMLHelper_save_bool("coherent_access", self->coherent_access, baseOf(base, &P::coherent_access),
                            DDS_BOOLEAN_FALSE, ctx);
    DDS_XMLHelper_save_bool("ordered_access", self->ordered_access, baseOf(base, &P::ordered_access), DDS_BOOLEAN_FALSE,
                            ctx);
    DDS_XMLHelper_save_bool("drop_incomplete_coherent_set", self->drop_incomplete_coherent_set,
                            baseOf(base, &P::drop_incomplete_coherent_set), DDS_BOOLEAN_FALSE, ctx);
}

// Reads from the table the save uses, so the names accepted and the names known to the save stay
// in step.
DDS_Boolean DDS_PresentationQosPolicyAccessScopeKind_fromStr(DDS_PresentationQosPolicyAccessScopeKind *out,
                                                             const char *text) {
    return parseEnumInto(kAccessScopes, text, out);
}

// ---- Destination order --------------------------------------------------------------------

void DDS_DestinationOrderQosPolicy_get_default(DDS_DestinationOrderQosPolicy *self) {
    self->kind = DDS_BY_RECEPTION_TIMESTAMP_DESTINATIONORDER_QOS;
    self->scope = DDS_INSTANCE_SCOPE_DESTINATIONORDER_QOS;
    // The tolerance starts at 30 seconds exactly, split into whole seconds and nanoseconds.
    self->source_timestamp_tolerance.sec = 30;
    self->source_timestamp_tolerance.nanosec = 0;
}

// Takes a second argument because the rule depends on a setting outside this policy. With
// instanceStateRecovery off, every combination of kind and scope passes.
DDS_Boolean DDS_DestinationOrderQosPolicy_is_consistentI(const DDS_DestinationOrderQosPolicy *self,
                                                         DDS_Boolean instanceStateRecovery) {
    // Only the three conditions together are refused. Source timestamps with instance scope pass,
    // and so does reception order with topic scope, even when recovery is on.
    if (instanceStateRecovery && self->kind == DDS_BY_SOURCE_TIMESTAMP_DESTINATIONORDER_QOS &&
        self->scope == DDS_TOPIC_SCOPE_DESTINATIONORDER_QOS) {
        QosLog_exceptionTemplate(ZUV_LOG_INCONSISTENT_FAILURE_TEMPLATE,
                                 "A DestinationOrder kind of BY_SOURCE_TIMESTAMP requires INSTANCE_SCOPE in order "
                                 "to be used alongside Instance State Consistency.");
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean DDS_DestinationOrderQosPolicy_equals(const DDS_DestinationOrderQosPolicy *left,
                                                 const DDS_DestinationOrderQosPolicy *right) {
    return nullSafeEquals(left, right, orderEq);
}

// Maps kind, scope and tolerance independently rather than stopping at the first problem, so one
// call can log both an unknown kind and an unknown scope.
DDS_ReturnCode_t DDS_DestinationOrderQosPolicy_to_presentation_qos_policy(const DDS_DestinationOrderQosPolicy *self,
                                                                          struct PRESDestinationOrderQosPolicy *dst) {
    const DDS_ReturnCode_t kindRc = mapKind(self->kind, DDS_BY_SOURCE_TIMESTAMP_DESTINATIONORDER_QOS, &dst->kind, [] {
        QosLog_exception(DDS_LOG_BAD_PARAMETER_s, "destination order (unknown kind)");
    });
    const DDS_ReturnCode_t scopeRc = mapKind(self->scope, DDS_TOPIC_SCOPE_DESTINATIONORDER_QOS, &dst->scope, [] {
        QosLog_exception(DDS_LOG_BAD_PARAMETER_s, "destination order (unknown accesScope)");
    });
    // Runs even if a mapping above failed, so the tolerance in dst is replaced in either case.
    DDS_Duration_to_ntp_time(&self->source_timestamp_tolerance, &dst->sourceTimestampTolerance);
    // A single code has to stand for two results: the kind's error wins, and the scope's is
    // returned only when the kind was fine. With both good this is scopeRc, which is then OK.
    return kindRc != DDS_RETCODE_OK ? kindRc : scopeRc;
}

// Each enum is assigned only after its own mapping succeeded, so an unknown kind leaves self->kind
// alone while a good scope is still taken over. The tolerance is converted regardless, which means
// self can be partly updated when an error is returned.
DDS_ReturnCode_t DDS_DestinationOrderQosPolicy_from_presentation_qos_policy(
    DDS_DestinationOrderQosPolicy *self, const struct PRESDestinationOrderQosPolicy *src) {
    // Separate integers, one per enum, keep a refused value out of the typed fields.
    int32_t kind = 0;
    int32_t scope = 0;
    const DDS_ReturnCode_t kindRc = mapKind(src->kind, DDS_BY_SOURCE_TIMESTAMP_DESTINATIONORDER_QOS, &kind, [] {
        QosLog_exception(DDS_LOG_BAD_PARAMETER_s, "destination order (unknown kind)");
    });
    if (kindRc == DDS_RETCODE_OK) {
        self->kind = static_cast<DDS_DestinationOrderQosPolicyKind>(kind);
    }
    const DDS_ReturnCode_t scopeRc = mapKind(src->scope, DDS_TOPIC_SCOPE_DESTINATIONORDER_QOS, &scope, [] {
        QosLog_exception(DDS_LOG_BAD_PARAMETER_s, "destination order (unknown accesScope)");
    });
    if (scopeRc == DDS_RETCODE_OK) {
        self->scope = static_cast<DDS_DestinationOrderQosPolicyScopeKind>(scope);
    }
    DDS_Duration_from_ntp_time(&self->source_timestamp_tolerance, &src->sourceTimestampTolerance);
    return kindRc != DDS_RETCODE_OK ? kindRc : scopeRc;
}

// Members are written in the order kind, scope, tolerance.
void DDS_DestinationOrderQosPolicy_save(const DDS_DestinationOrderQosPolicy *self,
                                        const DDS_DestinationOrderQosPolicy *base, struct ZUVXMLSaveContext *ctx) {
    using D = DDS_DestinationOrderQosPolicy;
    SaveElement elem("destination_order", self, base, ctx, DDS_DestinationOrderQosPolicy_equals);
    // The || stops at the first failure: if the kind cannot be saved, the scope is not attempted,
    // and the tolerance is skipped in both cases.
    if (!saveEnum(elem, "kind", kOrderKinds, self->kind, enumBase(baseOf(base, &D::kind)), __func__) ||
        !saveEnum(elem, "scope", kOrderScopes, self->scope, enumBase(baseOf(base, &D::scope)), __func__)) {
        return;
    }
    DDS_Duration_save("source_timestamp_tolerance", &self->source_timestamp_tolerance,
                      baseOf(base, &D::source_timestamp_tolerance), DDS_BOOLEAN_FALSE, ctx);
}

// ---- Entity factory and transport priority -------------------------------------------------

DDS_Boolean DDS_EntityFactoryQosPolicy_equals(const DDS_EntityFactoryQosPolicy *left,
                                              const DDS_EntityFactoryQosPolicy *right) {
    // The flags are compared as stored, not first reduced to true or false.
    return nullSafeEquals(left, right, [](const auto &a, const auto &b) {
        return a.autoenable_created_entities == b.autoenable_created_entities;
    });
}

// Same shape as the ownership strength save: the equality function above decides, through
// SaveElement, whether the policy differs from its base, and the single member follows only when
// the element tests true.
void DDS_EntityFactoryQosPolicy_save(const DDS_EntityFactoryQosPolicy *self, const DDS_EntityFactoryQosPolicy *base,
                                     struct ZUVXMLSaveContext *ctx) {
    SaveElement elem("entity_factory", self, base, ctx, DDS_EntityFactoryQosPolicy_equals);
    if (elem) {
        DDS_XMLHelper_save_bool("autoenable_created_entities", self->autoenable_created_entities,
                                baseOf(base, &DDS_EntityFactoryQosPolicy::autoenable_created_entities),
                                DDS_BOOLEAN_FALSE, ctx);
    }
}

// No range check goes with this policy here; equality is on the bare number.
DDS_Boolean DDS_TransportPriorityQosPolicy_equals(const DDS_TransportPriorityQosPolicy *left,
                                                  const DDS_TransportPriorityQosPolicy *right) {
    return nullSafeEquals(left, right, [](const auto &a, const auto &b) { return a.value == b.value; });
}

// The base is passed twice, once whole to the element and once as its single value to the helper,
// so each can make its own comparison.
void DDS_TransportPriorityQosPolicy_save(const DDS_TransportPriorityQosPolicy *self,
                                         const DDS_TransportPriorityQosPolicy *base, struct ZUVXMLSaveContext *ctx) {
    SaveElement elem("transport_priority", self, base, ctx, DDS_TransportPriorityQosPolicy_equals);
    if (elem) {
        DDS_XMLHelper_save_long("value", self->value, baseOf(base, &DDS_TransportPriorityQosPolicy::value),
                                DDS_BOOLEAN_FALSE, ctx);
    }
}

}  // extern "C"
