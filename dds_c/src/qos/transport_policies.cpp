// Transport alias lists and the built-in transport mask.
#include <cstring>

#include "dds_c/dds_c_policy_participant.h"
#include "dds_c/dds_c_sequence_util.h"
#include "qolvcore/netio.h"
#include "qos/policy_convention.h"

// Converts transport choices between three forms: a sequence of alias strings, one comma-separated
// string in a fixed buffer, and a bit mask of built-in transports. Two tables drive the mask: one
// lists the aliases used for parsing and for building alias lists, the other the names used for
// saving. The comma-separated form is what the unicast and multicast locator computations pass to
// the configurator. The rest manages the enabled-transports policy and the multicast receive
// settings, whose address string is owned by the setting.
#define SUBMODULE DDS_SUBMODULE_MASK_INFRASTRUCTURE

using namespace qolv::qos;

namespace {

struct BuiltinAlias {
    DDS_Long bit;
    const char *alias;
    // Second spelling accepted when parsing. It is null in kSavedNames, so code that walks that
    // table must not read it.
    const char *shortForm;
};

// The order in which a mask becomes an alias list.
const BuiltinAlias kBuiltinAliases[] = {
    {DDS_TRANSPORTBUILTIN_INTRA, "builtin.intra", "intra"},
    {DDS_TRANSPORTBUILTIN_SHMEM, "builtin.shmem", "shmem"},
    {DDS_TRANSPORTBUILTIN_UDPv4, "builtin.udpv4", "udpv4"},
    {DDS_TRANSPORTBUILTIN_UDPv4_WAN, "builtin.udpv4_wan", "udpv4_wan"},
    {DDS_TRANSPORTBUILTIN_UDPv6, "builtin.udpv6", "udpv6"},
};

// The order in which the mask is saved; intra-process is never written.
const BuiltinAlias kSavedNames[] = {
    {DDS_TRANSPORTBUILTIN_UDPv4, "UDPv4", nullptr},
    {DDS_TRANSPORTBUILTIN_UDPv4_WAN, "UDPv4_WAN", nullptr},
    {DDS_TRANSPORTBUILTIN_SHMEM, "SHMEM", nullptr},
    {DDS_TRANSPORTBUILTIN_UDPv6, "UDPv6", nullptr},
};

}  // namespace

extern "C" {

// These repeat the long spellings in kBuiltinAliases, and the functions below use the table, not
// the constants. A change to one has to be made in the other.
const char *const DDS_TRANSPORTBUILTIN_INTRA_ALIAS = "builtin.intra";
const char *const DDS_TRANSPORTBUILTIN_SHMEM_ALIAS = "builtin.shmem";
const char *const DDS_TRANSPORTBUILTIN_UDPv4_ALIAS = "builtin.udpv4";
const char *const DDS_TRANSPORTBUILTIN_UDPv4_WAN_ALIAS = "builtin.udpv4_wan";
const char *const DDS_TRANSPORTBUILTIN_UDPv6_ALIAS = "builtin.udpv6";

// Writes the aliases joined by commas, for example "a,b", to list, which must have room for
// DDS_TRANSPORT_ALIAS_LIST_SIZE bytes. After any failure list is an empty string, so a caller has
// to check the return code to tell this from an empty sequence.
DDS_ReturnCode_t DDS_TransportSelectionQosPolicy_AliasList_from_StringSeq(char *list, const DDS_StringSeq *seq) {
    // The joiner reserves room for a delimiter after the last element: one
    // more byte lets a list of exactly 128 characters through.
    char joined[DDS_TRANSPORT_ALIAS_LIST_SIZE + 1];
    const DDS_ReturnCode_t rc = DDS_StringSeq_to_delimited_string(seq, joined, sizeof joined, ',');
    // After a failure joined may hold no terminated string, so strlen is not applied to it; one
    // byte is copied, and the next step overwrites it with the terminator.
    std::memcpy(list, joined, rc == DDS_RETCODE_OK ? std::strlen(joined) + 1 : 1);
    if (rc != DDS_RETCODE_OK) {
        list[0] = '\0';
    }
    // Joins the aliases again on the heap just so that the warning can show the whole list.
    // Whether or not this works, the caller still gets the out-of-resources code.
    if (rc == DDS_RETCODE_OUT_OF_RESOURCES) {
        char *whole = nullptr;
        DDS_UnsignedLongLong size = 0;
        if (DDS_StringSeq_to_delimited_string_w_alloc(seq, &whole, &size, ',') == DDS_RETCODE_OK) {
            QosLog_warn(DDS_LOG_EXCEEDED_ALIAS_LIST_CAPACITY_ds, DDS_TRANSPORT_ALIAS_LIST_MAX_LENGTH, whole);
            DDS_String_free(whole);
        }
    }
    return rc;
}

// A null list means nothing to convert: seq stays as it was and the call succeeds.
DDS_ReturnCode_t DDS_TransportSelectionQosPolicy_StringSeq_from_AliasList(DDS_StringSeq *seq, const char *list) {
    if (list == nullptr) {
        return DDS_RETCODE_OK;
    }
    return DDS_StringSeq_from_delimited_string(seq, list, ',');
}

// Returns 0 on success and 1 when an alias could not be appended, the reverse of the DDS_Boolean
// functions. The table sets the order, so a mask with the UDPv4 and shared-memory bits lists
// builtin.shmem first.
int DDS_TransportBuiltinQosPolicy_to_alias_list(const DDS_TransportBuiltinQosPolicy *self, char *list) {
    // Appending needs a terminated string to start from; it also makes a mask of 0 give an empty
    // list.
    list[0] = '\0';
    for (const BuiltinAlias &a : kBuiltinAliases) {
        if ((self->mask & a.bit) != 0 && !ZUVNetioAliasList_appendFromString(list, a.alias)) {
            return 1;
        }
    }
    return 0;
}

// Builds the mask afresh from the aliases, each in its long or short spelling. An empty sequence
// gives 0 and succeeds, and a repeated alias changes nothing because bits are combined with OR. On
// an unknown alias the bits of those before it stay in the mask, so it should not be used after
// FALSE.
DDS_Boolean DDS_TransportBuiltinQosPolicy_fromStringSeq(DDS_TransportBuiltinQosPolicy *self, const DDS_StringSeq *seq) {
    self->mask = 0;
    const DDS_Long length = DDS_StringSeq_get_length(seq);
    for (DDS_Long i = 0; i < length; ++i) {
        const char *alias = DDS_StringSeq_get(seq, i);
        const BuiltinAlias *found = nullptr;
        for (const BuiltinAlias &a : kBuiltinAliases) {
            // A null entry matches no table row and is therefore reported below as an unknown
            // alias.
            if (alias != nullptr &&
                (REDAString_iCompare(alias, a.alias) == 0 || REDAString_iCompare(alias, a.shortForm) == 0)) {
                found = &a;
                break;
            }
        }
        if (found == nullptr) {
            DDSLog_exception(SUBMODULE, __func__, ZUV_LOG_ANY_ss,
                             "Unknown built-in transport alias: ", alias != nullptr ? alias : "(null)");
            return DDS_BOOLEAN_FALSE;
        }
        self->mask |= found->bit;
    }
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean DDS_TransportBuiltinQosPolicy_equals(const DDS_TransportBuiltinQosPolicy *left,
                                                 const DDS_TransportBuiltinQosPolicy *right) {
    return nullSafeEquals(left, right, [](const auto &a, const auto &b) { return a.mask == b.mask; });
}

void DDS_TransportBuiltinQosPolicy_save(const DDS_TransportBuiltinQosPolicy *self,
                                        const DDS_TransportBuiltinQosPolicy *base, ZUVXMLSaveContext *ctx) {
    SaveElement elem("transport_builtin", self, base, ctx,
                     [](const auto *a, const auto *b) { return a->mask == b->mask; });
    if (!elem) {
        return;
    }
    // Every bit set is written by its own name: the transport names would
    // read back as only their bits.
    if (self->mask == DDS_TRANSPORTBUILTIN_MASK_ALL) {
        DDS_XMLHelper_save_string("mask", "MASK_ALL", nullptr, DDS_BOOLEAN_FALSE, ctx);
        return;
    }
    // All four names with their separators take 33 characters, well within the buffer. A longer
    // table in kSavedNames would need this checked again.
    char text[96] = "";
    for (const BuiltinAlias &a : kSavedNames) {
        if ((self->mask & a.bit) != 0) {
            // The separator goes in front of each name but the first, giving for instance "UDPv4 |
            // SHMEM".
            if (text[0] != '\0') {
                ZUVOsapiUtility_strcat(text, sizeof text, " | ");
            }
            ZUVOsapiUtility_strcat(text, sizeof text, a.alias);
        }
    }
    // The text is empty for a mask of 0 and also when only bits missing from kSavedNames are set,
    // as with intra-process alone; both are saved as MASK_NONE.
    DDS_XMLHelper_save_string("mask", text[0] != '\0' ? text : "MASK_NONE", nullptr, DDS_BOOLEAN_FALSE, ctx);
}

}  // extern "C"

// ---- Transport selection and multicast settings ------------------------------

extern "C" {

void DDS_TransportSelectionQosPolicy_initialize(DDS_TransportSelectionQosPolicy *self) {
    DDS_StringSeq_initialize(&self->enabled_transports);
}

void DDS_TransportSelectionQosPolicy_finalize(DDS_TransportSelectionQosPolicy *self) {
    if (!DDS_StringSeq_finalize(&self->enabled_transports)) {
        QosLog_exception(DDS_LOG_SEQUENCE_NOT_OWNER);
    }
}

DDS_TransportSelectionQosPolicy *DDS_TransportSelectionQosPolicy_copy(DDS_TransportSelectionQosPolicy *self,
                                                                      const DDS_TransportSelectionQosPolicy *from) {
    if (self == nullptr || from == nullptr) {
        QosLog_exception(DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "from");
        return nullptr;
    }
    return DDS_StringSeq_copy(&self->enabled_transports, &from->enabled_transports) != nullptr ? self : nullptr;
}

// Compares the alias lists and logs a difference only when report is set. Both pointers must be
// valid.
DDS_Boolean DDS_TransportSelectionQosPolicy_is_equalI(const DDS_TransportSelectionQosPolicy *left,
                                                      const DDS_TransportSelectionQosPolicy *right,
                                                      DDS_Boolean report) {
    if (!stringSeqEq(left->enabled_transports, right->enabled_transports)) {
        if (report) {
            QosLog_exception(DDS_LOG_IMMUTABLE_POLICY_s, "enabled_transports");
        }
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean DDS_TransportSelectionQosPolicy_equals(const DDS_TransportSelectionQosPolicy *left,
                                                   const DDS_TransportSelectionQosPolicy *right) {
    return DDS_TransportSelectionQosPolicy_is_equalI(left, right, DDS_BOOLEAN_FALSE);
}

// An empty list passes; only null or empty entries are refused. The null check runs first and
// decides the message if both occur.
DDS_Boolean DDS_TransportSelectionQosPolicy_is_consistentI(const DDS_TransportSelectionQosPolicy *self) {
    const char *failure =
        DDS_StringSeq_contains_null_strings(&self->enabled_transports)    ? "enabled_transports (null string)"
        : DDS_StringSeq_contains_empty_strings(&self->enabled_transports) ? "enabled_transports (empty string)"
                                                                          : nullptr;
    if (failure != nullptr) {
        QosLog_exception(DDS_LOG_INCONSISTENT_POLICY_s, failure);
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

void DDS_TransportSelectionQosPolicy_save(const DDS_TransportSelectionQosPolicy *self,
                                          const DDS_TransportSelectionQosPolicy *base, ZUVXMLSaveContext *ctx) {
    SaveElement elem("transport_selection", self, base, ctx,
                     [](const auto *a, const auto *b) { return DDS_TransportSelectionQosPolicy_equals(a, b) != 0; });
    if (elem) {
        // The base is optional, so its list is taken only after the null test.
        DDS_XMLHelper_save_string_seq("enabled_transports", &self->enabled_transports,
                                      base != nullptr ? &base->enabled_transports : nullptr, DDS_BOOLEAN_FALSE, ctx);
    }
}

DDS_Boolean DDS_TransportMulticastSettings_t_initialize(DDS_TransportMulticastSettings_t *self) {
    // The address must start out null rather than indeterminate, because copy and finalize both
    // work on the string this pointer holds.
    self->receive_address = nullptr;
    self->receive_port = 0;
    return DDS_StringSeq_initialize(&self->transports);
}

// Frees the address string, which the setting owns. Clearing the pointer afterwards keeps a later
// copy or finalize from touching freed memory.
void DDS_TransportMulticastSettings_t_finalize(DDS_TransportMulticastSettings_t *self) {
    DDS_StringSeq_finalize(&self->transports);
    DDS_String_free(self->receive_address);
    self->receive_address = nullptr;
    self->receive_port = 0;
}

DDS_Boolean DDS_TransportMulticastSettings_t_copy(DDS_TransportMulticastSettings_t *self,
                                                  const DDS_TransportMulticastSettings_t *src) {
    // The address goes into a string owned by self, so the two settings never share one. A failure
    // here can leave transports already replaced, while receive_port is still the old one.
    if (DDS_StringSeq_copy(&self->transports, &src->transports) == nullptr ||
        !copyIntoOwned(&self->receive_address, src->receive_address)) {
        return DDS_BOOLEAN_FALSE;
    }
    self->receive_port = src->receive_port;
    return DDS_BOOLEAN_TRUE;
}

// Compares the port first, as the cheapest test, then the address and the aliases. It logs nothing
// and needs two valid pointers; the sequence of multicast settings uses it for its elements.
DDS_Boolean DDS_TransportMulticastSettings_t_equals(const DDS_TransportMulticastSettings_t *left,
                                                    const DDS_TransportMulticastSettings_t *right) {
    return toBoolean(left->receive_port == right->receive_port &&
                     stringEq(left->receive_address, right->receive_address) &&
                     stringSeqEq(left->transports, right->transports));
}

}  // extern "C"
