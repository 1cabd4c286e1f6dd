// Unicast and multicast receive settings and the receive locators they
// yield from the well-known ports.
#include <cstdio>
#include <cstring>

#include "dds_c/dds_c_policy_participant.h"
#include "dds_c/dds_c_sequence_util.h"
#include "infrastructure/sequence_impl.h"
#include "qolvcore/netio.h"
#include "qolvcore/pres_types.h"
#include "qos/policy_convention.h"

// Manages the unicast and multicast receive settings and computes from them the locators a
// participant or endpoint receives on. Each setting joins its transport aliases into one string,
// takes its own port or derives one from the well-known ports when it is 0, and has the
// configurator append locators to the caller's array, up to a maximum. An empty unicast policy
// falls back to a default port, while an empty multicast policy yields no locators. The
// consistency checks refuse bad aliases and negative ports; the conversions do not repeat them, so
// they should run first. Comparison functions with a report flag serve both silent equality tests
// and checks that log which member differs.
#define SUBMODULE DDS_SUBMODULE_MASK_INFRASTRUCTURE

using namespace qolv::qos;

namespace {

// Logs member as an immutable difference when report is set; returns false.
bool differs(DDS_Boolean report, const char *method, const char *member) {
    // The constant false result lets a caller log the difference and return in a single
    // expression.
    if (report) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_IMMUTABLE_POLICY_s, member);
    }
    return false;
}

// The transports rule of every setting: no null and no empty alias.
bool transportsConsistent(const DDS_StringSeq &transports, DDS_Long index, const char *method) {
    // Null entries are looked for before empty ones, and only the first kind found is logged,
    // together with the index of the setting. An empty alias list passes.
    const char *what = nullptr;
    if (DDS_StringSeq_contains_null_strings(&transports)) {
        what = "null string";
    } else if (DDS_StringSeq_contains_empty_strings(&transports)) {
        what = "empty string";
    }
    if (what != nullptr) {
        char member[64];
        std::snprintf(member, sizeof member, "value[%d].transports (%s)", index, what);
        DDSLog_exception(SUBMODULE, method, DDS_LOG_INCONSISTENT_POLICY_s, member);
        return false;
    }
    return true;
}

// Port 0 is valid: the locator functions replace it with a well-known port. Only negative values
// are refused.
bool portConsistent(DDS_Long port, DDS_Long index, const char *method) {
    if (port < 0) {
        char member[64];
        std::snprintf(member, sizeof member, "value[%d].receive_port<0", index);
        DDSLog_exception(SUBMODULE, method, DDS_LOG_INCONSISTENT_POLICY_s, member);
        return false;
    }
    return true;
}

// Takes references and returns bool around the pointer-based comparison. It logs nothing.
bool multicastSettingsEqual(const DDS_TransportMulticastSettings_t &a, const DDS_TransportMulticastSettings_t &b) {
    return DDS_TransportMulticastSettings_t_equals(&a, &b) != 0;
}

// Appends the unicast locators at port; the shared tail of the default and
// the per-setting computation.  *added tells how many were appended.
DDS_ReturnCode_t appendUnicast(const ZUVNetioConfigurator *configurator, PRESLocator *list, DDS_Long *count,
                               DDS_Long max, DDS_Long port, const char *transports, const char *enabled,
                               const char *method, bool *excess) {
    int over = 0;
    char used[DDS_TRANSPORT_ALIAS_LIST_SIZE] = "";
    if (!ZUVNetioConfigurator_populateUnicastLocators(configurator, list, count, max, static_cast<uint32_t>(port),
                                                      transports, enabled, &over, used, sizeof used)) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_UNICAST_TRANSPORT_LOCATORS_ss, transports, enabled);
        return DDS_RETCODE_ERROR;
    }
    *excess = over != 0;
    // Running into max is a success with a warning. The caller learns of it through *excess and
    // can stop, since the array has no room for more.
    if (*excess) {
        DDSLog_warn(SUBMODULE, method, DDS_LOG_EXCESS_UNICAST_TRANSPORT_LOCATORS_dss, max, transports, enabled);
    }
    return DDS_RETCODE_OK;
}

// Returns the error code itself, so a caller can log and leave in one statement.
DDS_ReturnCode_t portFailure(const char *method, const char *what) {
    DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_BAD_PARAMETER_FAILURE_TEMPLATE, "%s", what);
    return DDS_RETCODE_BAD_PARAMETER;
}

}  // namespace

extern "C" {

// ---- Unicast settings --------------------------------------------------------

DDS_Boolean DDS_TransportUnicastSettings_t_initialize(DDS_TransportUnicastSettings_t *self) {
    // 0 means that the port is to be derived from the well-known ports when locators are computed.
    self->receive_port = 0;
    return DDS_StringSeq_initialize(&self->transports);
}

void DDS_TransportUnicastSettings_t_finalize(DDS_TransportUnicastSettings_t *self) {
    if (!DDS_StringSeq_finalize(&self->transports)) {
        QosLog_exception(DDS_LOG_SEQUENCE_NOT_OWNER);
    }
    // Back to the value set by initialize, so a finalized setting keeps no port from its earlier
    // use.
    self->receive_port = 0;
}

// The port is taken over only after the aliases were copied, so a failed copy leaves the target's
// port unchanged.
DDS_Boolean DDS_TransportUnicastSettings_t_copy(DDS_TransportUnicastSettings_t *self,
                                                const DDS_TransportUnicastSettings_t *src) {
    if (DDS_StringSeq_copy(&self->transports, &src->transports) == nullptr) {
        QosLog_exception(DDS_LOG_COPY_FAILURE_s, "transports");
        return DDS_BOOLEAN_FALSE;
    }
    self->receive_port = src->receive_port;
    return DDS_BOOLEAN_TRUE;
}

// Accepts null pointers: two nulls are equal, one null is a difference. The checks stop at the
// first differing member, so at most one message is logged even if the port and the aliases both
// differ.
DDS_Boolean DDS_TransportUnicastSettings_is_equalI(const DDS_TransportUnicastSettings_t *left,
                                                   const DDS_TransportUnicastSettings_t *right, DDS_Boolean report) {
    static const char *const method = "DDS_TransportUnicastSettings_is_equalI";
    if (left == right) {
        return DDS_BOOLEAN_TRUE;
    }
    if (left == nullptr || right == nullptr) {
        return toBoolean(differs(report, method, "default_unicast value"));
    }
    if (left->receive_port != right->receive_port) {
        return toBoolean(differs(report, method, "default_unicast value.receive_port"));
    }
    if (!stringSeqEq(left->transports, right->transports)) {
        return toBoolean(differs(report, method, "default_unicast value.transports"));
    }
    return DDS_BOOLEAN_TRUE;
}

// Silent form without a report flag, in the shape that the sequence traits below need.
DDS_Boolean DDS_TransportUnicastSettings_t_equals(const DDS_TransportUnicastSettings_t *left,
                                                  const DDS_TransportUnicastSettings_t *right) {
    return DDS_TransportUnicastSettings_is_equalI(left, right, DDS_BOOLEAN_FALSE);
}

// Writes only the members; the caller opens the enclosing element. It does nothing once the
// context has recorded an error. base may be null, as it is when the policy saves its list.
void DDS_TransportUnicastSettings_t_save(const DDS_TransportUnicastSettings_t *self,
                                         const DDS_TransportUnicastSettings_t *base, ZUVXMLSaveContext *ctx) {
    if (ctx->error != 0) {
        return;
    }
    DDS_XMLHelper_save_string_seq("transports", &self->transports, base != nullptr ? &base->transports : nullptr,
                                  DDS_BOOLEAN_FALSE, ctx);
    DDS_XMLHelper_save_long("receive_port", self->receive_port,
                            baseOf(base, &DDS_TransportUnicastSettings_t::receive_port), DDS_BOOLEAN_FALSE, ctx);
}

}  // extern "C"

namespace {
// Settings in a sequence are compared with the silent equality function, so comparing whole
// sequences logs no differences.
DDS_SEQUENCE_STRUCT_TRAITS(UnicastSettingsTraits, DDS_TransportUnicastSettings_t,
                           DDS_TransportUnicastSettings_t_initialize, DDS_TransportUnicastSettings_t_finalize,
                           DDS_TransportUnicastSettings_t_copy, DDS_TransportUnicastSettings_t_equals);
// The multicast element functions are the ones defined in transport_policies.cpp.
DDS_SEQUENCE_STRUCT_TRAITS(MulticastSettingsTraits, DDS_TransportMulticastSettings_t,
                           DDS_TransportMulticastSettings_t_initialize, DDS_TransportMulticastSettings_t_finalize,
                           DDS_TransportMulticastSettings_t_copy, DDS_TransportMulticastSettings_t_equals);
}  // namespace

// The definitions must come after the traits they use and before the policy functions that call
// the generated sequence operations.
DDS_SEQUENCE_DEFINE(DDS_TransportUnicastSettingsSeq, UnicastSettingsTraits)
DDS_SEQUENCE_DEFINE(DDS_TransportMulticastSettingsSeq, MulticastSettingsTraits)

extern "C" {

// ---- Unicast policy ------------------------------------------------------------

void DDS_TransportUnicastQosPolicy_initialize(DDS_TransportUnicastQosPolicy *self) {
    DDS_TransportUnicastSettingsSeq_initialize(&self->value);
}

void DDS_TransportUnicastQosPolicy_finalize(DDS_TransportUnicastQosPolicy *self) {
    if (!DDS_TransportUnicastSettingsSeq_finalize(&self->value)) {
        QosLog_exception(DDS_LOG_SEQUENCE_NOT_OWNER);
    }
}

DDS_TransportUnicastQosPolicy *DDS_TransportUnicastQosPolicy_copy(DDS_TransportUnicastQosPolicy *self,
                                                                  const DDS_TransportUnicastQosPolicy *from) {
    if (self == nullptr || from == nullptr) {
        QosLog_exception(DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "from");
        return nullptr;
    }
    // Turns the sequence's result into self or null, so a caller can test the returned pointer.
    return DDS_TransportUnicastSettingsSeq_copy(&self->value, &from->value) != nullptr ? self : nullptr;
}

// Compares lengths, then settings index by index, so the same settings in a different order count
// as a change. Both pointers are dereferenced and must be valid; the variant without report goes
// through nullSafeEquals instead.
DDS_Boolean DDS_TransportUnicastQosPolicy_is_equalI(const DDS_TransportUnicastQosPolicy *left,
                                                    const DDS_TransportUnicastQosPolicy *right, DDS_Boolean report) {
    const DDS_Long length = DDS_TransportUnicastSettingsSeq_get_length(&left->value);
    if (length != DDS_TransportUnicastSettingsSeq_get_length(&right->value)) {
        return toBoolean(differs(report, "DDS_TransportUnicastQosPolicy_is_equalI", "sequence length"));
    }
    for (DDS_Long i = 0; i < length; ++i) {
        if (!DDS_TransportUnicastSettings_is_equalI(DDS_TransportUnicastSettingsSeq_get_reference(&left->value, i),
                                                    DDS_TransportUnicastSettingsSeq_get_reference(&right->value, i),
                                                    report)) {
            return DDS_BOOLEAN_FALSE;
        }
    }
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean DDS_TransportUnicastQosPolicy_equals(const DDS_TransportUnicastQosPolicy *left,
                                                 const DDS_TransportUnicastQosPolicy *right) {
    return nullSafeEquals(left, right, [](const auto &a, const auto &b) {
        return DDS_TransportUnicastQosPolicy_is_equalI(&a, &b, DDS_BOOLEAN_FALSE) != 0;
    });
}

// Checks every setting in order and stops at the first bad one, so one call logs one problem. A
// policy without settings is consistent.
DDS_Boolean DDS_TransportUnicastQosPolicy_is_consistentI(const DDS_TransportUnicastQosPolicy *self) {
    static const char *const method = "DDS_TransportUnicastQosPolicy_is_consistentI";
    const DDS_Long length = DDS_TransportUnicastSettingsSeq_get_length(&self->value);
    for (DDS_Long i = 0; i < length; ++i) {
        const DDS_TransportUnicastSettings_t *s = DDS_TransportUnicastSettingsSeq_get_reference(&self->value, i);
        // The aliases are checked before the port; if they fail, the port of that setting is not
        // looked at.
        if (!transportsConsistent(s->transports, i, method) || !portConsistent(s->receive_port, i, method)) {
            return DDS_BOOLEAN_FALSE;
        }
    }
    return DDS_BOOLEAN_TRUE;
}

// The element name is a parameter, so the same policy type can be saved under different names.
void DDS_TransportUnicastQosPolicy_save(const char *elementName, const DDS_TransportUnicastQosPolicy *self,
                                        const DDS_TransportUnicastQosPolicy *base, ZUVXMLSaveContext *ctx) {
    SaveElement elem(elementName, self, base, ctx, [](const auto *a, const auto *b) {
        return DDS_TransportUnicastQosPolicy_is_equalI(a, b, DDS_BOOLEAN_FALSE) != 0;
    });
    if (!elem) {
        return;
    }
    SaveElement value("value", ctx);
    const DDS_Long length = DDS_TransportUnicastSettingsSeq_get_length(&self->value);
    for (DDS_Long i = 0; i < length && ctx->error == 0; ++i) {
        SaveElement element("element", ctx);
        // No base is passed for single settings: the list was compared with its base as a whole
        // above, and an element at the same index need not correspond to this one.
        DDS_TransportUnicastSettings_t_save(DDS_TransportUnicastSettingsSeq_get_reference(&self->value, i), nullptr,
                                            ctx);
    }
}

// Fills list from the start, at most max entries, and sets *count to the number written. An empty
// policy gives locators at one default port, where builtin selects between the builtin and the
// user port. Otherwise each setting adds its own locators. After an error, locators from earlier
// settings can still be in the list, so it should be used only after DDS_RETCODE_OK.
DDS_ReturnCode_t DDS_TransportUnicastQosPolicy_to_default_locators(
    const DDS_TransportUnicastQosPolicy *self, PRESLocator *list, DDS_Long *count, DDS_Long max, DDS_Long domainId,
    DDS_Long participantIndex, const DDS_RtpsWellKnownPorts_t *ports, const char *enabledAliases,
    const ZUVNetioConfigurator *configurator, DDS_Boolean builtin) {
    static const char *const method = "DDS_TransportUnicastQosPolicy_to_default_locators";
    // The well-known unicast ports depend on the participant index, so it has to be settled before
    // this call. *count is not touched in this case.
    if (participantIndex < 0) {
        QosLog_exception(DDS_LOG_PRECONDITION_NOT_MET);
        return DDS_RETCODE_ERROR;
    }
    *count = 0;
    // A null alias list is passed on as an empty string, which the log calls below can print as
    // well.
    const char *enabled = enabledAliases != nullptr ? enabledAliases : "";
    bool excess = false;
    const DDS_Long settings = DDS_TransportUnicastSettingsSeq_get_length(&self->value);
    if (settings == 0) {
        DDS_Long port = 0;
        const DDS_Boolean fits =
            builtin ? DDS_RtpsWellKnownPorts_get_builtin_unicast_port(ports, domainId, participantIndex, &port)
                    : DDS_RtpsWellKnownPorts_get_user_unicast_port(ports, domainId, participantIndex, &port);
        // The port functions report failure when they cannot give a port for this domain and
        // participant, and no locator is added then.
        if (!fits) {
            return portFailure(method, "unicast port");
        }
        // The empty transports string means that the setting names no transports of its own. An
        // excess has already been logged, and there is nothing left to stop, so the flag is not
        // looked at.
        return appendUnicast(configurator, list, count, max, port, "", enabled, method, &excess);
    }
    // Messages from the loop carry this name, which tells them apart from those of the default
    // case in the log.
    static const char *const perSetting = "DDS_TransportUnicastQosPolicy_to_locators_without_default";
    for (DDS_Long i = 0; i < settings; ++i) {
        const DDS_TransportUnicastSettings_t *s = DDS_TransportUnicastSettingsSeq_get_reference(&self->value, i);
        char transports[DDS_TRANSPORT_ALIAS_LIST_SIZE] = "";
        // The configurator takes the aliases as one comma-separated string. A list too long for
        // the buffer ends the conversion instead of being cut, since a shortened list would select
        // other transports.
        const DDS_ReturnCode_t rc =
            DDS_TransportSelectionQosPolicy_AliasList_from_StringSeq(transports, &s->transports);
        if (rc != DDS_RETCODE_OK) {
            DDSLog_exception(SUBMODULE, perSetting, DDS_LOG_ENABLED_TRANSPORT_ALIASES);
            return rc;
        }
        // A port set by the user is taken as it is: 7500 stays 7500 for every participant. Only 0
        // is replaced by the port derived from the domain and the participant index.
        DDS_Long port = s->receive_port;
        if (port == 0 && !DDS_RtpsWellKnownPorts_get_user_unicast_port(ports, domainId, participantIndex, &port)) {
            return portFailure(perSetting, "unicast port");
        }
        // Remembered so that a setting that added nothing can be recognised after the call.
        const DDS_Long before = *count;
        const DDS_ReturnCode_t added =
            appendUnicast(configurator, list, count, max, port, transports, enabled, perSetting, &excess);
        // On an excess added is DDS_RETCODE_OK, so the function ends successfully with a full list
        // and leaves out the remaining settings.
        if (added != DDS_RETCODE_OK || excess) {
            return added;
        }
        // A setting that names transports but gets no locator is an error, because nothing would
        // be received where the user asked for it. Without names an empty result is accepted.
        if (*count == before && transports[0] != '\0') {
            DDSLog_exception(SUBMODULE, perSetting, DDS_LOG_NO_UNICAST_TRANSPORT_LOCATORS_ss, transports, enabled);
            return DDS_RETCODE_ERROR;
        }
    }
    return DDS_RETCODE_OK;
}

// ---- Multicast settings and policy ------------------------------------------

DDS_Boolean DDS_TransportMulticastSettings_is_equal(const DDS_TransportMulticastSettings_t *left,
                                                    const DDS_TransportMulticastSettings_t *right, DDS_Boolean report) {
    static const char *const method = "DDS_TransportMulticastSettings_is_equal";
    if (left == right) {
        return DDS_BOOLEAN_TRUE;
    }
    if (left == nullptr || right == nullptr) {
        return toBoolean(differs(report, method, "default_unicast value"));
    }
    if (left->receive_port != right->receive_port) {
        return toBoolean(differs(report, method, "default_unicast value.receive_port"));
    }
    if (!stringEq(left->receive_address, right->receive_address)) {
        return toBoolean(differs(report, method, "default_unicast value.receive_address"));
    }
    if (!stringSeqEq(left->transports, right->transports)) {
        return toBoolean(differs(report, method, "default_unicast value.transports"));
    }
    return DDS_BOOLEAN_TRUE;
}

// The position of a setting matters, as in the unicast policy. method is the name to log under,
// because several public functions share this comparison.
DDS_Boolean DDS_TransportMulticastSettingsSeq_is_equalI(const DDS_TransportMulticastSettingsSeq *left,
                                                        const DDS_TransportMulticastSettingsSeq *right,
                                                        const char *method, DDS_Boolean report) {
    const DDS_Long length = DDS_TransportMulticastSettingsSeq_get_length(left);
    if (length != DDS_TransportMulticastSettingsSeq_get_length(right)) {
        return toBoolean(differs(report, method, "sequence length"));
    }
    for (DDS_Long i = 0; i < length; ++i) {
        if (!multicastSettingsEqual(*DDS_TransportMulticastSettingsSeq_get_reference(left, i),
                                    *DDS_TransportMulticastSettingsSeq_get_reference(right, i))) {
            return DDS_BOOLEAN_FALSE;
        }
    }
    return DDS_BOOLEAN_TRUE;
}

void DDS_TransportMulticastQosPolicy_initialize(DDS_TransportMulticastQosPolicy *self) {
    DDS_TransportMulticastSettingsSeq_initialize(&self->value);
    // Automatic with an empty list is the starting state; it passes the consistency check and
    // gives no multicast locators.
    self->kind = DDS_AUTOMATIC_TRANSPORT_MULTICAST_QOS;
}

void DDS_TransportMulticastQosPolicy_finalize(DDS_TransportMulticastQosPolicy *self) {
    if (!DDS_TransportMulticastSettingsSeq_finalize(&self->value)) {
        QosLog_exception(DDS_LOG_SEQUENCE_NOT_OWNER);
    }
    // The kind goes back to its initial value, so a finalized policy does not stay unicast-only.
    self->kind = DDS_AUTOMATIC_TRANSPORT_MULTICAST_QOS;
}

DDS_TransportMulticastQosPolicy *DDS_TransportMulticastQosPolicy_copy(DDS_TransportMulticastQosPolicy *self,
                                                                      const DDS_TransportMulticastQosPolicy *from) {
    if (self == nullptr || from == nullptr) {
        QosLog_exception(DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "from");
        return nullptr;
    }
    if (DDS_TransportMulticastSettingsSeq_copy(&self->value, &from->value) == nullptr) {
        return nullptr;
    }
    // Assigned last, so a failed sequence copy leaves the kind as it was.
    self->kind = from->kind;
    return self;
}

DDS_Boolean DDS_TransportMulticastQosPolicy_is_equalI(const DDS_TransportMulticastQosPolicy *left,
                                                      const DDS_TransportMulticastQosPolicy *right,
                                                      DDS_Boolean report) {
    // The kinds are compared first; if they differ, the settings are not looked at.
    return toBoolean(left->kind == right->kind &&
                     DDS_TransportMulticastSettingsSeq_is_equalI(&left->value, &right->value,
                                                                 "DDS_TransportMulticastQosPolicy_is_equalI", report));
}

DDS_Boolean DDS_TransportMulticastQosPolicy_equals(const DDS_TransportMulticastQosPolicy *left,
                                                   const DDS_TransportMulticastQosPolicy *right) {
    return nullSafeEquals(left, right, [](const auto &a, const auto &b) {
        return DDS_TransportMulticastQosPolicy_is_equalI(&a, &b, DDS_BOOLEAN_FALSE) != 0;
    });
}

// Takes a non-const policy because it also normalises it: missing receive addresses are filled in
// during the check.
DDS_Boolean DDS_TransportMulticastQosPolicy_is_consistentI(DDS_TransportMulticastQosPolicy *self) {
    static const char *const method = "DDS_TransportMulticastQosPolicy_is_consistentI";
    const DDS_Long length = DDS_TransportMulticastSettingsSeq_get_length(&self->value);
    // Unicast-only turns multicast off, so settings next to it could never take effect; the
    // locator function returns before reading them. The opposite case, automatic without settings,
    // is allowed.
    if (self->kind == DDS_UNICAST_ONLY_TRANSPORT_MULTICAST_QOS && length > 0) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_INCONSISTENT_POLICY_s,
                         "kind ==  DDS_UNICAST_ONLY_TRANSPORT_MULTICAST_QOS but value has elements");
        return DDS_BOOLEAN_FALSE;
    }
    for (DDS_Long i = 0; i < length; ++i) {
        DDS_TransportMulticastSettings_t *s = DDS_TransportMulticastSettingsSeq_get_reference(&self->value, i);
        if (!transportsConsistent(s->transports, i, method)) {
            return DDS_BOOLEAN_FALSE;
        }
        // Replaces a null address with an empty string that the setting owns and finalize frees.
        // The change stays in place even if a later check rejects the policy.
        if (s->receive_address == nullptr) {
            s->receive_address = DDS_String_dup("");
        }
        if (!portConsistent(s->receive_port, i, method)) {
            return DDS_BOOLEAN_FALSE;
        }
    }
    return DDS_BOOLEAN_TRUE;
}

void DDS_TransportMulticastSettingsSeq_save(const char *elementName, const DDS_TransportMulticastSettingsSeq *self,
                                            const DDS_TransportMulticastSettingsSeq *base, ZUVXMLSaveContext *ctx) {
    // Comparing against base needs no messages, hence the report flag is off.
    SaveElement elem(elementName, self, base, ctx, [](const auto *a, const auto *b) {
        return DDS_TransportMulticastSettingsSeq_is_equalI(a, b, "DDS_TransportMulticastSettingsSeq_save",
                                                           DDS_BOOLEAN_FALSE) != 0;
    });
    if (!elem) {
        return;
    }
    const DDS_Long length = DDS_TransportMulticastSettingsSeq_get_length(self);
    // Settings are written in full, without a base for each, and the loop ends at the first error
    // recorded in the context.
    for (DDS_Long i = 0; i < length && ctx->error == 0; ++i) {
        const DDS_TransportMulticastSettings_t *s = DDS_TransportMulticastSettingsSeq_get_reference(self, i);
        SaveElement element("element", ctx);
        DDS_XMLHelper_save_string_seq("transports", &s->transports, nullptr, DDS_BOOLEAN_FALSE, ctx);
        // The address can still be null when the consistency check has not filled it in; the
        // element is then left out.
        if (s->receive_address != nullptr) {
            DDS_XMLHelper_save_string("receive_address", s->receive_address, nullptr, DDS_BOOLEAN_FALSE, ctx);
        }
        DDS_XMLHelper_save_long("receive_port", s->receive_port, nullptr, DDS_BOOLEAN_FALSE, ctx);
    }
}

void DDS_TransportMulticastQosPolicy_save(const char *elementName, const DDS_TransportMulticastQosPolicy *self,
                                          const DDS_TransportMulticastQosPolicy *base, ZUVXMLSaveContext *ctx) {
    static const EnumName kKinds[] = {
        {DDS_AUTOMATIC_TRANSPORT_MULTICAST_QOS, "AUTOMATIC_TRANSPORT_MULTICAST_QOS", nullptr},
        {DDS_UNICAST_ONLY_TRANSPORT_MULTICAST_QOS, "DDS_UNICAST_ONLY_TRANSPORT_MULTICAST_QOS", nullptr},
    };
    SaveElement elem(elementName, self, base, ctx, [](const auto *a, const auto *b) {
        return DDS_TransportMulticastQosPolicy_is_equalI(a, b, DDS_BOOLEAN_FALSE) != 0;
    });
    if (!elem) {
        return;
    }
    // The list and the kind are each handed their own part of base, or null when there is no base
    // to compare with.
    DDS_TransportMulticastSettingsSeq_save("value", &self->value, base != nullptr ? &base->value : nullptr, ctx);
    saveEnum(elem, "kind", kKinds, self->kind, base != nullptr ? enumBase(&base->kind) : nullptr,
             "DDS_TransportMulticastQosPolicy_save");
}

// Sets *count to 0 and appends the locators of each setting, never going past max. The caller
// passes the method name to log under. An empty sequence succeeds with no locators. After an error
// the list may hold locators from earlier settings.
DDS_ReturnCode_t DDS_TransportMulticastSettingsSeq_to_locators(const DDS_TransportMulticastSettingsSeq *self,
                                                               PRESLocator *list, DDS_Long *count, DDS_Long max,
                                                               DDS_Long domainId, const DDS_RtpsWellKnownPorts_t *ports,
                                                               const char *enabledAliases,
                                                               const ZUVNetioConfigurator *configurator,
                                                               const char *method) {
    *count = 0;
    const char *enabled = enabledAliases != nullptr ? enabledAliases : "";
    const DDS_Long settings = DDS_TransportMulticastSettingsSeq_get_length(self);
    for (DDS_Long i = 0; i < settings; ++i) {
        const DDS_TransportMulticastSettings_t *s = DDS_TransportMulticastSettingsSeq_get_reference(self, i);
        char transports[DDS_TRANSPORT_ALIAS_LIST_SIZE] = "";
        const DDS_ReturnCode_t rc =
            DDS_TransportSelectionQosPolicy_AliasList_from_StringSeq(transports, &s->transports);
        // An alias list that cannot be joined, for instance because it is too long, ends the
        // conversion with the joiner's code.
        if (rc != DDS_RETCODE_OK) {
            DDSLog_exception(SUBMODULE, method, DDS_LOG_ENABLED_TRANSPORT_ALIASES);
            return rc;
        }
        // Port 0 is replaced by the user multicast port, which depends on the domain alone. No
        // participant index is needed, because participants of a domain share the multicast port.
        DDS_Long port = s->receive_port;
        if (port == 0 && !DDS_RtpsWellKnownPorts_get_user_multicast_port(ports, domainId, &port)) {
            return portFailure(method, "multicast port");
        }
        // Also handles settings that never went through the consistency check, where the address
        // may be null; it is treated as empty.
        const char *address = s->receive_address != nullptr ? s->receive_address : "";
        const DDS_Long before = *count;
        int excess = 0;
        if (!ZUVNetioConfigurator_populateLocatorsFromLocatorString(
                configurator, list, count, max, address, static_cast<uint32_t>(port), transports, enabled, &excess)) {
            DDSLog_exception(SUBMODULE, method, DDS_LOG_MULTICAST_TRANSPORT_LOCATORS_sss, address, transports, enabled);
            return DDS_RETCODE_ERROR;
        }
        // The list is full, so the later settings are skipped. The locators that fitted are valid,
        // which is why the call still succeeds.
        if (excess) {
            DDSLog_warn(SUBMODULE, method, DDS_LOG_EXCESS_MULTICAST_TRANSPORT_LOCATORS_dsss, max, address, transports,
                        enabled);
            return DDS_RETCODE_OK;
        }
        // Unlike in the unicast case, named transports that give no locator only cause a warning
        // here, and the next setting is processed.
        if (*count == before && transports[0] != '\0') {
            DDSLog_warn(SUBMODULE, method, DDS_LOG_NO_MULTICAST_TRANSPORT_LOCATORS_sss, address, transports, enabled);
        }
    }
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_TransportMulticastQosPolicy_to_locators(const DDS_TransportMulticastQosPolicy *self,
                                                             PRESLocator *list, DDS_Long *count, DDS_Long max,
                                                             DDS_Long domainId, const DDS_RtpsWellKnownPorts_t *ports,
                                                             const char *enabledAliases,
                                                             const ZUVNetioConfigurator *configurator) {
    // A count of -1 marks multicast as switched off. It differs from 0, which an automatic policy
    // without settings gives, so callers must test for it before using the count as a length.
    if (self->kind == DDS_UNICAST_ONLY_TRANSPORT_MULTICAST_QOS) {
        *count = -1;
        return DDS_RETCODE_OK;
    }
    return DDS_TransportMulticastSettingsSeq_to_locators(&self->value, list, count, max, domainId, ports,
                                                         enabledAliases, configurator,
                                                         "DDS_TransportMulticastQosPolicy_to_locators");
}

}  // extern "C"
