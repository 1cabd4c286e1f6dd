// Transport encapsulation settings: the core's per-transport encapsulation
// list and the encapsulations attached to receive locators.
#include <cstdio>
#include <cstring>

#include "dds_c/dds_c_policy_participant.h"
#include "dds_c/dds_c_sequence_util.h"
#include "infrastructure/sequence_impl.h"
#include "qolvcore/netio.h"
#include "qolvcore/pres_types.h"
#include "qos/policy_convention.h"

// Turns lists that pair transport aliases with encapsulation identifiers into the core's property
// list and, from there, into identifiers attached to receive locators. A setting yields one
// property per alias, each bound to the transport plugin the configurator finds for it, or a
// single property for all transports when it names none. The locator conversion builds such a list
// for its own use, generates default unicast locators if the caller brought none, and matches
// properties to locators by transport kind and address bits. The property list owns a heap array
// that has to be released through the free function here, also after a failed conversion. Setup,
// copying and comparison of the policy run through the generated sequence, which is given the
// per-setting functions.
#define SUBMODULE DDS_SUBMODULE_MASK_INFRASTRUCTURE

using namespace qolv::qos;

namespace {

// Order and repetition count: the lists {0, 1} and {1, 0} are different, although they hold the
// same identifiers. Two empty lists are equal.
bool idsEqual(const DDS_EncapsulationIdSeq &a, const DDS_EncapsulationIdSeq &b) {
    const DDS_Long n = DDS_EncapsulationIdSeq_get_length(&a);
    if (n != DDS_EncapsulationIdSeq_get_length(&b)) {
        return false;
    }
    for (DDS_Long i = 0; i < n; ++i) {
        if (DDS_EncapsulationIdSeq_get(&a, i) != DDS_EncapsulationIdSeq_get(&b, i)) {
            return false;
        }
    }
    return true;
}

// Asserts one property with the setting's identifiers.
bool assertProperty(PRESTransportEncapsulationQosPolicy *list, const DDS_TransportEncapsulationSettings_t &s,
                    const ZUVNetioTransportPlugin *transport, int flag) {
    // A null transport stands for every transport. applyTo relies on this: it reads the plugin
    // only for properties that are not marked allTransports.
    PRESTransportEncapsulationProperty property;
    PRESTransportEncapsulationQosPolicy_reset_property(&property, transport == nullptr ? 1 : 0, transport);
    const DDS_Long n = DDS_EncapsulationIdSeq_get_length(&s.encapsulations);
    // The buffer is fetched only when there is something in it; an empty identifier list is passed
    // on as count 0 with a null pointer.
    const uint16_t *ids = n > 0 ? DDS_EncapsulationIdSeq_get_contiguous_buffer(&s.encapsulations) : nullptr;
    return PRESTransportEncapsulationQosPolicy_assert_property(list, &property, static_cast<uint32_t>(n), ids, flag) !=
           0;
}

// Adds property's identifiers to every matching locator; true when one matched.
bool applyTo(const PRESTransportEncapsulationProperty &p, PRESLocator *locators, DDS_Long count) {
    bool applied = false;
    for (DDS_Long i = 0; i < count; ++i) {
        PRESLocator &l = locators[i];
        // allTransports has to be tested first, because such a property has no plugin to take a
        // kind or address from. Otherwise the kind must match before the address bits are
        // compared.
        if (!p.allTransports &&
            (l.kind != p.transport->kind || !DDS_TransportEncapsulationSettings_is_network_address_equal(
                                                p.transport->networkAddress, p.transport->addressBitCount, &l))) {
            continue;
        }
        // Set before the identifiers are added, so a locator that matched but had no room left
        // still counts as found and does not cause the caller's "did not find locators" warning.
        applied = true;
        // Running out of room on one locator is only a warning; the loop goes on with the
        // remaining locators.
        if (!ZUVNetioLocator_addEncapsulations(&l, p.encapsulation, p.encapsulationCount)) {
            QosLog_warn(DDS_LOG_EXCEEDED_ENCAPSULATION_SEQUENCE_CAPACITY_d, PRES_LOCATOR_ENCAPSULATION_COUNT_MAX);
        }
    }
    return applied;
}

}  // namespace

extern "C" {

DDS_Boolean DDS_TransportEncapsulationSettings_t_initialize(DDS_TransportEncapsulationSettings_t *self) {
    return toBoolean(DDS_StringSeq_initialize(&self->transports) &&
                     DDS_EncapsulationIdSeq_initialize(&self->encapsulations));
}

void DDS_TransportEncapsulationSettings_t_finalize(DDS_TransportEncapsulationSettings_t *self) {
    if (!DDS_StringSeq_finalize(&self->transports) || !DDS_EncapsulationIdSeq_finalize(&self->encapsulations)) {
        QosLog_exception(DDS_LOG_SEQUENCE_NOT_OWNER);
    }
}

// Copies the two sequences one after the other. If the second copy fails, transports has already
// been replaced, so after FALSE the target may hold a mixture and should not be used as a valid
// setting.
DDS_Boolean DDS_TransportEncapsulationSettings_t_copy(DDS_TransportEncapsulationSettings_t *self,
                                                      const DDS_TransportEncapsulationSettings_t *from) {
    if (self == nullptr || from == nullptr) {
        // When both pointers are null, only "self" is named.
        QosLog_exception(DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "from");
        return DDS_BOOLEAN_FALSE;
    }
    if (DDS_StringSeq_copy(&self->transports, &from->transports) == nullptr) {
        QosLog_exception(DDS_LOG_COPY_FAILURE_s, "transports");
        return DDS_BOOLEAN_FALSE;
    }
    if (DDS_EncapsulationIdSeq_copy(&self->encapsulations, &from->encapsulations) == nullptr) {
        QosLog_exception(DDS_LOG_COPY_FAILURE_s, "encapsulations");
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean DDS_TransportEncapsulationSettings_is_equal(const DDS_TransportEncapsulationSettings_t *left,
                                                        const DDS_TransportEncapsulationSettings_t *right) {
    // Covers two null pointers as well, so the next test is reached with at most one null.
    if (left == right) {
        return DDS_BOOLEAN_TRUE;
    }
    if (left == nullptr || right == nullptr) {
        QosLog_exception(DDS_LOG_IMMUTABLE_POLICY_s, "default_encapsulation value");
        return DDS_BOOLEAN_FALSE;
    }
    if (!stringSeqEq(left->transports, right->transports)) {
        QosLog_exception(DDS_LOG_IMMUTABLE_POLICY_s, "encapsulation value.transports");
        return DDS_BOOLEAN_FALSE;
    }
    return toBoolean(idsEqual(left->encapsulations, right->encapsulations));
}

// Compares the fixed part of a 128-bit address and ignores as many bits as the absolute value of
// addressBitCount. A positive count frees bits at the end of the address, a negative count frees
// bits at its start, and 0 compares all 128. With 24 the first 13 octets must match; with -24 the
// last 13 must match. Both addresses must be 16 octets long.
DDS_Boolean DDS_TransportEncapsulationSettings_is_network_address_equal(const unsigned char *networkAddress,
                                                                        DDS_Long addressBitCount,
                                                                        const PRESLocator *locator) {
    // Widened to 64 bits before negation, since the lowest DDS_Long has no positive counterpart in
    // 32 bits.
    const int64_t magnitude = addressBitCount < 0 ? -int64_t{addressBitCount} : addressBitCount;
    // A magnitude of 128 or more leaves no fixed bits, so every address matches. A count of 20
    // leaves 108 fixed bits, that is 13 whole octets and a rest of 4 bits.
    const int64_t fixedBits = addressBitCount == 0 ? 128 : (magnitude >= 128 ? 0 : 128 - magnitude);
    const size_t octets = static_cast<size_t>(fixedBits / 8);
    const unsigned rest = static_cast<unsigned>(fixedBits % 8);
    const uint8_t *a = networkAddress;
    const uint8_t *b = locator->address;
    if (addressBitCount >= 0) {
        if (std::memcmp(a, b, octets) != 0) {
            return DDS_BOOLEAN_FALSE;
        }
        // Keeps the leading rest bits of the octet after the whole ones. For a rest of 4, 0xFF00
        // shifted right by 4 is 0x0FF0, and the cast leaves 0xF0.
        const uint8_t mask = static_cast<uint8_t>(0xFF00u >> rest);
        // The test for rest == 0 must come first: with all 128 bits fixed, octets is 16 and
        // a[octets] would lie past the end of the address.
        return toBoolean(rest == 0 || ((a[octets] ^ b[octets]) & mask) == 0);
    }
    // The fixed part sits at the end here. For -24 there are 13 fixed octets, so the comparison
    // starts at octet 3.
    const size_t from = 16 - octets;
    if (std::memcmp(a + from, b + from, octets) != 0) {
        return DDS_BOOLEAN_FALSE;
    }
    // Keeps the trailing rest bits of the octet just before the whole ones: for -20, from is 3,
    // the mask is 0x0F and octet 2 is tested. A negative count leaves at most 127 fixed bits, so
    // from is at least 1 and from - 1 stays a valid index.
    const uint8_t mask = static_cast<uint8_t>((1u << rest) - 1u);
    return toBoolean(rest == 0 || ((a[from - 1] ^ b[from - 1]) & mask) == 0);
}

}  // extern "C"

namespace {
// Hands the element functions above to the sequence definition that follows, so a change to how a
// setting is copied or compared also changes the sequence.
DDS_SEQUENCE_STRUCT_TRAITS(EncapsulationSettingsTraits, DDS_TransportEncapsulationSettings_t,
                           DDS_TransportEncapsulationSettings_t_initialize,
                           DDS_TransportEncapsulationSettings_t_finalize, DDS_TransportEncapsulationSettings_t_copy,
                           DDS_TransportEncapsulationSettings_is_equal);
}  // namespace

DDS_SEQUENCE_DEFINE(DDS_TransportEncapsulationSettingsSeq, EncapsulationSettingsTraits)

extern "C" {

void DDS_TransportEncapsulationQosPolicy_initialize(DDS_TransportEncapsulationQosPolicy *self) {
    DDS_TransportEncapsulationSettingsSeq_initialize(&self->value);
}

void DDS_TransportEncapsulationQosPolicy_finalize(DDS_TransportEncapsulationQosPolicy *self) {
    if (!DDS_TransportEncapsulationSettingsSeq_finalize(&self->value)) {
        QosLog_exception(DDS_LOG_SEQUENCE_NOT_OWNER);
    }
}

// Returns self on success and null on failure, so the result doubles as the success flag.
DDS_TransportEncapsulationQosPolicy *DDS_TransportEncapsulationQosPolicy_copy(
    DDS_TransportEncapsulationQosPolicy *self, const DDS_TransportEncapsulationQosPolicy *from) {
    if (self == nullptr || from == nullptr) {
        QosLog_exception(DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "from");
        return nullptr;
    }
    return DDS_TransportEncapsulationSettingsSeq_copy(&self->value, &from->value) != nullptr ? self : nullptr;
}

// Settings are compared index by index, so the same settings in another order make the policies
// different. Both pointers are dereferenced at once and must not be null.
static DDS_Boolean encapsulationEqual(const DDS_TransportEncapsulationQosPolicy *left,
                                      const DDS_TransportEncapsulationQosPolicy *right, bool report) {
    const DDS_Long n = DDS_TransportEncapsulationSettingsSeq_get_length(&left->value);
    if (n != DDS_TransportEncapsulationSettingsSeq_get_length(&right->value)) {
        if (report) {
            // Logs under the name of the public function, because this helper's own name would
            // mean nothing to a reader of the log.
            DDSLog_exception(SUBMODULE, "DDS_TransportEncapsulationQosPolicy_is_equalI", DDS_LOG_IMMUTABLE_POLICY_s,
                             "sequence length");
        }
        return DDS_BOOLEAN_FALSE;
    }
    for (DDS_Long i = 0; i < n; ++i) {
        if (!DDS_TransportEncapsulationSettings_is_equal(
                DDS_TransportEncapsulationSettingsSeq_get_reference(&left->value, i),
                DDS_TransportEncapsulationSettingsSeq_get_reference(&right->value, i))) {
            return DDS_BOOLEAN_FALSE;
        }
    }
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean DDS_TransportEncapsulationQosPolicy_equals(const DDS_TransportEncapsulationQosPolicy *left,
                                                       const DDS_TransportEncapsulationQosPolicy *right) {
    return encapsulationEqual(left, right, false);
}

DDS_Boolean DDS_TransportEncapsulationQosPolicy_is_equalI(const DDS_TransportEncapsulationQosPolicy *left,
                                                          const DDS_TransportEncapsulationQosPolicy *right) {
    return encapsulationEqual(left, right, true);
}

// Rejects a policy whose alias lists contain a null or empty string. A setting with no aliases at
// all is valid, since the conversion below reads it as all transports.
DDS_Boolean DDS_TransportEncapsulationQosPolicy_is_consistentI(const DDS_TransportEncapsulationQosPolicy *self) {
    const DDS_Long n = DDS_TransportEncapsulationSettingsSeq_get_length(&self->value);
    for (DDS_Long i = 0; i < n; ++i) {
        const DDS_StringSeq &t = DDS_TransportEncapsulationSettingsSeq_get_reference(&self->value, i)->transports;
        // Null strings are looked for first, so a list with both problems is reported as "null
        // string".
        const char *what = DDS_StringSeq_contains_null_strings(&t)    ? "null string"
                           : DDS_StringSeq_contains_empty_strings(&t) ? "empty string"
                                                                      : nullptr;
        if (what != nullptr) {
            // Even with a ten-digit index the text has only 43 characters, so it fits with its
            // terminator.
            char member[64];
            std::snprintf(member, sizeof member, "value[%d].transports (%s)", i, what);
            QosLog_exception(DDS_LOG_INCONSISTENT_POLICY_s, member);
            return DDS_BOOLEAN_FALSE;
        }
    }
    return DDS_BOOLEAN_TRUE;
}

// Leaves the list empty but reusable: it can be filled again or passed here a second time.
void DDS_TransportEncapsulationQosPolicy_free_presentation_qos_policy(PRESTransportEncapsulationQosPolicy *list) {
    if (list->property != nullptr) {
        ZUVOsapiHeap_freeArray(list->property);
    }
    // The pointer and capacity must be cleared together. The conversion decides by capacity
    // whether it may reuse the array, so a stale capacity would make it write to freed memory.
    list->property = nullptr;
    list->capacity = 0;
    list->count = 0;
}

// Replaces the contents of dst. An error can come after some properties have been asserted, and
// dst then still holds its array, so the caller has to free it on failure too.
DDS_ReturnCode_t DDS_TransportEncapsulationQosPolicy_to_presentation_qos_policy(
    const DDS_TransportEncapsulationQosPolicy *self, PRESTransportEncapsulationQosPolicy *dst, int flag,
    const ZUVNetioConfigurator *configurator) {
    const char *bad = self == nullptr           ? "self"
                      : dst == nullptr          ? "dst"
                      : configurator == nullptr ? "configuratorIn"
                                                : nullptr;
    if (bad != nullptr) {
        QosLog_exception(DDS_LOG_BAD_PARAMETER_s, bad);
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Drops the old properties but keeps the array, which is reused below if it is large enough.
    dst->count = 0;
    const DDS_Long settings = DDS_TransportEncapsulationSettingsSeq_get_length(&self->value);
    int64_t needed = 0;
    for (DDS_Long i = 0; i < settings; ++i) {
        const DDS_Long aliases =
            DDS_StringSeq_get_length(&DDS_TransportEncapsulationSettingsSeq_get_reference(&self->value, i)->transports);
        // Reserves one slot per alias and one for a setting without aliases. Settings with 2, 0
        // and 1 aliases need 2 + 1 + 1 = 4 slots.
        needed += aliases > 0 ? aliases : 1;
    }
    if (needed == 0) {
        return DDS_RETCODE_OK;
    }
    // The array is replaced rather than grown, because its old contents were already given up when
    // count was set to 0.
    if (dst->capacity < needed) {
        DDS_TransportEncapsulationQosPolicy_free_presentation_qos_policy(dst);
        // The sum is kept in 64 bits so that it cannot wrap before this test; capacity itself
        // holds only 32 bits. The old array is gone by now, so a failure leaves dst empty.
        if (needed > INT32_MAX ||
            !ZUVOsapiHeap_allocateArray(&dst->property, needed, struct PRESTransportEncapsulationProperty)) {
            QosLog_exception(ZUV_LOG_ANY_FAILURE_s, "allocation failure");
            return DDS_RETCODE_ERROR;
        }
        dst->capacity = static_cast<int32_t>(needed);
    }
    for (DDS_Long i = 0; i < settings; ++i) {
        const DDS_TransportEncapsulationSettings_t &s =
            *DDS_TransportEncapsulationSettingsSeq_get_reference(&self->value, i);
        const DDS_Long aliases = DDS_StringSeq_get_length(&s.transports);
        if (aliases == 0) {
            if (!assertProperty(dst, s, nullptr, flag)) {
                QosLog_exception(ZUV_LOG_ANY_FAILURE_s, "assert transport-encapsulation property");
                return DDS_RETCODE_ERROR;
            }
            continue;
        }
        for (DDS_Long a = 0; a < aliases; ++a) {
            char alias[DDS_TRANSPORT_ALIAS_LIST_SIZE] = "";
            const char *text = DDS_StringSeq_get(&s.transports, a);
            // Produces a terminated string for the lookup in every case: a null alias becomes an
            // empty string, and one longer than the buffer is cut.
            std::snprintf(alias, sizeof alias, "%s", text != nullptr ? text : "");
            const ZUVNetioTransportPlugin *plugin =
                ZUVNetioConfigurator_getTransportEntryFromAlias(configurator, alias);
            // One unknown alias fails the whole conversion instead of being skipped.
            if (plugin == nullptr) {
                QosLog_exception(ZUV_LOG_ANY_FAILURE_s, "transport with specified alias not found");
                return DDS_RETCODE_ERROR;
            }
            if (!assertProperty(dst, s, plugin, flag)) {
                QosLog_exception(ZUV_LOG_ANY_FAILURE_s, "assert transport-encapsulation property");
                return DDS_RETCODE_ERROR;
            }
        }
    }
    return DDS_RETCODE_OK;
}

// Adds the identifiers to locators in place. The unicast list may come in empty and is then filled
// here, up to max entries; the multicast list is only annotated and never extended.
DDS_ReturnCode_t DDS_TransportEncapsulationQosPolicy_to_presentation_locators(
    const DDS_TransportEncapsulationQosPolicy *self, PRESLocator *unicast, DDS_Long *unicastCount, DDS_Long max,
    PRESLocator *multicast, DDS_Long multicastCount, DDS_Long domainId, DDS_Long participantIndex,
    const DDS_RtpsWellKnownPorts_t *ports, const char *enabledAliases, const ZUVNetioConfigurator *configurator) {
    // A null multicast array is accepted as long as its count is not positive, because it is then
    // never read.
    const char *bad = self == nullptr                                 ? "self"
                      : unicast == nullptr || unicastCount == nullptr ? "unicastLocatorInOut"
                      : multicast == nullptr && multicastCount > 0    ? "multicastLocatorInOut"
                      : configurator == nullptr                       ? "configuratorIn"
                                                                      : nullptr;
    if (bad != nullptr) {
        QosLog_exception(DDS_LOG_BAD_PARAMETER_s, bad);
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Starts with no array, so the conversion allocates one when it needs any slots. Each return
    // from here on has to free it.
    PRESTransportEncapsulationQosPolicy list = {nullptr, 0, 0};
    const DDS_ReturnCode_t rc =
        DDS_TransportEncapsulationQosPolicy_to_presentation_qos_policy(self, &list, 0, configurator);
    if (rc != DDS_RETCODE_OK) {
        QosLog_exception(ZUV_LOG_ANY_FAILURE_s, "convert to presentation qos policy");
        DDS_TransportEncapsulationQosPolicy_free_presentation_qos_policy(&list);
        return rc;
    }
    // Without locators the properties would have nothing to match on the unicast side, so defaults
    // are generated at the user unicast port. Locators supplied by the caller are left as they are
    // and only get identifiers.
    if (*unicastCount == 0) {
        const char *enabled = enabledAliases != nullptr ? enabledAliases : "";
        DDS_Long port = 0;
        int excess = 0;
        // The port must be computed first; if that fails, the locator call is skipped and both
        // failures share one message.
        if (!DDS_RtpsWellKnownPorts_get_user_unicast_port(ports, domainId, participantIndex, &port) ||
            !ZUVNetioConfigurator_populateUnicastLocators(configurator, unicast, unicastCount, max,
                                                          static_cast<uint32_t>(port), "", enabled, &excess, nullptr,
                                                          0)) {
            QosLog_exception(DDS_LOG_UNICAST_TRANSPORT_LOCATORS_ss, "", enabled);
            DDS_TransportEncapsulationQosPolicy_free_presentation_qos_policy(&list);
            return DDS_RETCODE_ERROR;
        }
        // Too many locators is not an error: work goes on with those that fitted.
        if (excess) {
            QosLog_warn(DDS_LOG_EXCESS_UNICAST_TRANSPORT_LOCATORS_dss, max, "", enabled);
        }
    }
    for (int32_t i = 0; i < list.count; ++i) {
        // The two results are taken in separate statements on purpose. Joined by || in one
        // expression, a unicast match would keep the property from reaching the multicast
        // locators.
        const bool onUnicast = applyTo(list.property[i], unicast, *unicastCount);
        const bool onMulticast = applyTo(list.property[i], multicast, multicastCount);
        if (!onUnicast && !onMulticast) {
            QosLog_warn(ZUV_LOG_ANY_s, "did not find locators for specified transport-encapsulation pair");
        }
    }
    DDS_TransportEncapsulationQosPolicy_free_presentation_qos_policy(&list);
    return DDS_RETCODE_OK;
}

void DDS_TransportEncapsulationQosPolicy_save(const DDS_TransportEncapsulationQosPolicy *self,
                                              const DDS_TransportEncapsulationQosPolicy *base, ZUVXMLSaveContext *ctx) {
    SaveElement elem("encapsulation", self, base, ctx, [](const auto *a, const auto *b) {
        return DDS_TransportEncapsulationQosPolicy_equals(a, b) != 0;
    });
    if (!elem) {
        return;
    }
    SaveElement value("value", ctx);
    const DDS_Long n = DDS_TransportEncapsulationSettingsSeq_get_length(&self->value);
    // Stops as soon as the context records an error, so no further settings are written to a
    // failed document.
    for (DDS_Long i = 0; i < n && ctx->error == 0; ++i) {
        const DDS_TransportEncapsulationSettings_t &s =
            *DDS_TransportEncapsulationSettingsSeq_get_reference(&self->value, i);
        SaveElement element("element", ctx);
        // Settings are written with a null base, that is, without comparing each one to a
        // counterpart. The comparison with base happens once, for the policy as a whole.
        DDS_XMLHelper_save_string_seq("transports", &s.transports, nullptr, DDS_BOOLEAN_FALSE, ctx);
        SaveElement ids("encapsulations", ctx);
        const DDS_Long count = DDS_EncapsulationIdSeq_get_length(&s.encapsulations);
        for (DDS_Long k = 0; k < count; ++k) {
            DDS_XMLHelper_save_unsigned_short("element", DDS_EncapsulationIdSeq_get(&s.encapsulations, k), nullptr,
                                              ctx);
        }
    }
}

}  // extern "C"
