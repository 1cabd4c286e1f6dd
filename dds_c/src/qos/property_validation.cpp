// Property names checked against the core's lists of valid names (widened
// by the plug-ins the same list loads), the validation action, mutability
// of properties on a QoS change, and the XML save with secret values
// redacted.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "dds_c/dds_c_policy_property.h"
#include "qolvcore/osapi_shmem.h"
#include "qolvcore/pres_types.h"
#include "qolvcore/property_validation.h"
#include "qos/policy_convention.h"
#include "qos/property_private.h"

// Works on the name and value pairs of a property policy: it checks names, finds out whether a
// property may still change, and hides secret values. Name checking first derives plug-in prefixes
// from the policy itself, pairs each with the core rows of its kind to build full names, and then
// compares the properties under the entity's prefixes with the core and derived names. The
// mutability lookup reads the same load-plugin properties and create functions as the name check.
// Derived names belong to a single validation call, so no mutable state is kept between calls.
#define SUBMODULE DDS_SUBMODULE_MASK_INFRASTRUCTURE

using namespace qolv::qos;

namespace {

constexpr const char *kActionProperty = "dds.participant.property_validation_action";
constexpr const char *kShortActionProperty = "property_validation_action";
// The trailing dot matters: the text after this prefix starts directly with the controller's name.
constexpr const char *kFlowControllerPrefix = "dds.flow_controller.token_bucket.";
constexpr const char *kRedacted = "[redacted]";

// Compared with the end of a name, ignoring case. The leading dot ties a match to a whole last
// segment, so "x.password" matches but "x.private_key_password" does not match ".password" and
// needs its own entry.
const char *const kSecretSuffixes[] = {
    ".cryptography.key",
    ".key_material_key",
    ".participant_discovery_protection_key",
    ".password",
    ".private_key",
    ".private_key_file",
    ".private_key_password",
    ".rsa_private_key",
    ".rsa_private_key_file",
    ".rtps_protection_key",
    ".rtps_psk_secret_passphrase",
};

bool containsNoCase(const char *text, const char *part) {
    return text != nullptr && part != nullptr && REDAString_iFindSubString(text, part) != nullptr;
}

// ---- Name lists ---------------------------------------------------------------

// A list of names as the core's name lookup wants it: null-terminated.
class NameList {
public:
    // A list is filled in one of two ways: the table constructor borrows the core's strings, while
    // add() followed by seal() points into strings the list owns. Do not copy a sealed list,
    // because the copy's pointers would still refer to the source's strings.
    NameList() = default;
    // From a core table ending with an empty string.
    explicit NameList(const char *const *table) {
        pointers_.clear();
        // The text is not copied, so the table must outlive the list. A null table gives an empty
        // list.
        for (size_t i = 0; table != nullptr && table[i][0] != '\0'; ++i) {
            pointers_.push_back(table[i]);
        }
        pointers_.push_back(nullptr);
    }
    // Call this only before seal(): growing owned_ can move the strings and leave the pointers
    // taken by seal() dangling.
    void add(std::string name) { owned_.push_back(std::move(name)); }
    void seal() {
        // Rebuilds the pointer array from scratch, so sealing again after further add() calls is
        // valid.
        pointers_.clear();
        for (const std::string &s : owned_) {
            pointers_.push_back(s.c_str());
        }
        pointers_.push_back(nullptr);
    }
    bool containsExactly(const char *name) const {
        // The last slot is the null terminator, which must not reach strcmp, so the loop ends one
        // short of size(). The comparison is case-sensitive.
        for (size_t i = 0; i + 1 < pointers_.size(); ++i) {
            if (std::strcmp(pointers_[i], name) == 0) {
                return true;
            }
        }
        return false;
    }
    // Found, or the closest entry and its distance.
    bool find(const char *name, const char **closest, int *distance) const {
        // Both results are preset: if the lookup names no candidate, index stays negative and the
        // closest entry is reported as "", which callers can print without a null check.
        int index = -1;
        *distance = INT32_MAX;
        const bool found = REDAString_validateName(name, pointers_.data(), &index, distance) != 0;
        *closest = index >= 0 ? pointers_[index] : "";
        return found;
    }

private:
    std::vector<std::string> owned_;
    // Starts with the terminator already in place, so a list that was never sealed can still be
    // passed to the core lookup.
    std::vector<const char *> pointers_{nullptr};
};

// ---- Plug-in prefixes ------------------------------------------------------------

struct PluginPrefix {
    // Full text before the suffix, without the dot that joins them.
    std::string prefix;
    // Matched against the kindName of the core rows by rowApplies.
    std::string kind;
};

struct DerivedNames {
    std::vector<PluginPrefix> prefixMap;
    // Prefixes of plug-ins that no core row recognises; validatePrefix skips the names that
    // contain one of them.
    std::vector<std::string> omittedPrefixes;
    NameList publicNames;
    NameList privateNames;
};

bool rowApplies(const PROPERTY_PluginValidProperties &row, const std::string &kind) {
    // The row's name has to occur within the kind, not equal it. Kind "UDPV4_WAN" therefore takes
    // rows named "UDPV4_WAN" and also rows named "UDPV4".
    return containsNoCase(kind.c_str(), row.kindName);
}

// The create function a property list names for a plug-in ("" when none);
// false when the name or the value cannot be handled.
bool pluginCreateFunction(std::string *out, const DDS_PropertyQosPolicy *policy, const std::string &plugin,
                          const char *method) {
    // Cleared first, so the caller sees "" when the property is absent. That case returns true,
    // because a plug-in without a create function is not an error.
    out->clear();
    PrefixedName name(plugin.c_str(), "create_function");
    if (name.get() == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_OUT_OF_RESOURCES_s, "propertyNamePtr");
        return false;
    }
    const DDS_Property_t *p = DDS_PropertySeq_lookup_element(&policy->value, name.get());
    if (p == nullptr || p->value == nullptr) {
        return true;
    }
    // A value of 254 characters is accepted and one of 255 is refused.
    if (std::strlen(p->value) > 254) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_COPY_FAILURE_s, "createFunction");
        return false;
    }
    *out = p->value;
    return true;
}

void addPrefix(DerivedNames *names, std::string prefix, std::string kind) {
    names->prefixMap.push_back({std::move(prefix), std::move(kind)});
}

// Gives a loaded plug-in its kind from the first core row that recognises
// it; a plug-in no row knows is omitted from the checks.
bool classifyPlugin(DerivedNames *names, const DDS_PropertyQosPolicy *policy, const std::string &prefix,
                    const std::string &identifyingText, const char *method) {
    std::string createFunction;
    if (!pluginCreateFunction(&createFunction, policy, prefix, method)) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_GET_FAILURE_s, "Create_function property");
        return false;
    }
    // Table order decides: the first row that fits gives the kind and later rows are not tried. A
    // row fits if its identifying text occurs in the given text, ignoring case, or if its create
    // function equals the configured one exactly. The second test needs a non-empty name, or a
    // plug-in without a create function would match a row whose own entry is empty.
    for (const PROPERTY_PluginValidProperties &row : PROPERTY_VALID_PLUGIN_PROPERTIES) {
        if (containsNoCase(identifyingText.c_str(), row.identifyingText) ||
            (!createFunction.empty() && createFunction == row.createFunction)) {
            addPrefix(names, prefix, row.kindName);
            return true;
        }
    }
    // Still a success: an unrecognised plug-in must not make validation fail, so its properties
    // are left out of the check instead.
    names->omittedPrefixes.push_back(prefix);
    return true;
}

// Splits a ',' separated list of plug-in names.
std::vector<std::string> splitNames(const char *text) {
    std::vector<std::string> out;
    std::string current;
    // Spaces are dropped wherever they occur, not only around commas: "a, b,,c d" gives "a", "b"
    // and "cd".
    for (const char *p = text; p != nullptr && *p != '\0'; ++p) {
        if (*p == ',') {
            out.push_back(current);
            current.clear();
        } else if (*p != ' ') {
            current.push_back(*p);
        }
    }
    // The last name has no comma after it, so it is stored here.
    if (text != nullptr && *text != '\0') {
        out.push_back(current);
    }
    // Removes the empty entries left by doubled, leading or trailing commas; an empty plug-in name
    // would otherwise become a prefix of its own.
    out.erase(std::remove(out.begin(), out.end(), std::string()), out.end());
    return out;
}

bool populateLoadedPlugins(DerivedNames *names, const DDS_PropertyQosPolicy *policy, const char *method) {
    for (const char *loadProperty : PROPERTY_LOAD_PLUGINS_ARRAY) {
        const DDS_Property_t *p = DDS_PropertySeq_lookup_element(&policy->value, loadProperty);
        if (p == nullptr) {
            continue;
        }
        // The plug-in name serves both as the prefix of its properties and as the text that
        // identifies its kind. A property with a null value yields no names.
        for (const std::string &plugin : splitNames(p->value)) {
            if (!classifyPlugin(names, policy, plugin, plugin, method)) {
                return false;
            }
        }
    }
    return true;
}

// Follows chains of nested transports. If prefix "a.b" has the property "a.b.subtransport" = "c",
// the new prefix is "a.b.c", identified by the text "dds.transport.c", and "a.b.c.subtransport" is
// looked up in turn. Each step needs a property with a longer name than the last, so the walk ends
// with the policy's finite list.
bool populateSubtransports(DerivedNames *names, const DDS_PropertyQosPolicy *policy, const char *method) {
    // Elements added during the walk are visited too.
    for (size_t i = 0; i < names->prefixMap.size(); ++i) {
        // This has to be a copy: classifyPlugin may append to prefixMap, and a reallocation would
        // invalidate a reference to the element.
        const PluginPrefix element = names->prefixMap[i];
        const bool known =
            std::any_of(std::begin(PROPERTY_VALID_PLUGIN_PROPERTIES), std::end(PROPERTY_VALID_PLUGIN_PROPERTIES),
                        [&](const auto &row) { return rowApplies(row, element.kind); });
        if (!known) {
            continue;
        }
        PrefixedName name(element.prefix.c_str(), "subtransport");
        const DDS_Property_t *p =
            name.get() != nullptr ? DDS_PropertySeq_lookup_element(&policy->value, name.get()) : nullptr;
        if (p == nullptr || p->value == nullptr) {
            continue;
        }
        if (!classifyPlugin(names, policy, element.prefix + "." + p->value, std::string("dds.transport.") + p->value,
                            method)) {
            return false;
        }
    }
    return true;
}

// Added without looking at the policy, so the names of the built-in transports are accepted for a
// participant even if it loads no plug-in.
void populateBuiltinTransports(DerivedNames *names) {
    addPrefix(names, "dds.transport.UDPv4.builtin", "UDPV4");
    addPrefix(names, "dds.transport.UDPv4_WAN.builtin", "UDPV4_WAN");
    addPrefix(names, "dds.transport.shmem.builtin", "SHMEM");
    addPrefix(names, "dds.transport.UDPv6.builtin", "UDPV6");
}

void populateFlowControllers(DerivedNames *names, const DDS_PropertyQosPolicy *policy) {
    const size_t prefixLength = std::strlen(kFlowControllerPrefix);
    std::vector<std::string> added;
    for (DDS_Long i = 0; i < propertyCount(policy); ++i) {
        const DDS_Property_t *p = propertyAt(policy, i);
        // A hit at the very start of the name makes this a starts-with test that ignores case.
        if (p == nullptr || p->name == nullptr ||
            REDAString_iFindSubString(p->name, kFlowControllerPrefix) != p->name) {
            continue;
        }
        // Finds the dot that ends the controller's name. For
        // "dds.flow_controller.token_bucket.fast.max_tokens" the search starts at offset 33, on
        // "fast", and the prefix recorded is "dds.flow_controller.token_bucket.fast".
        const char *dot = std::strchr(p->name + prefixLength, '.');
        if (dot == nullptr) {
            return;
        }
        std::string controller(p->name, static_cast<size_t>(dot - p->name));
        // Several properties can belong to one controller; recording the prefix once keeps its
        // names from being added again for each of them.
        if (std::find(added.begin(), added.end(), controller) == added.end()) {
            added.push_back(controller);
            addPrefix(names, controller, "FLOW_CONTROLLER");
        }
    }
}

void populateWriterHistory(DerivedNames *names, const DDS_PropertyQosPolicy *policy) {
    // The value of this property is itself the prefix under which the history plug-in's properties
    // are written.
    const DDS_Property_t *p = DDS_PropertySeq_lookup_element(&policy->value, "dds.data_writer.history.plugin_name");
    if (p != nullptr && p->value != nullptr) {
        addPrefix(names, p->value, "WRITER_HISTORY");
    }
}

// The names every plug-in of the list brings: its prefix, ".", a suffix of
// each core row that applies to it.
bool populatePluginProperties(DerivedNames *names, const DDS_PropertyQosPolicy *policy, DDS_Long entityKind,
                              const char *method) {
    // Only writers and participants derive prefixes. For a reader the map stays empty, and so do
    // both derived lists.
    if (entityKind == DDS_PROPERTY_ENTITY_KIND_DATA_WRITER) {
        populateWriterHistory(names, policy);
    } else if (entityKind == DDS_PROPERTY_ENTITY_KIND_PARTICIPANT) {
        // The order matters: the subtransport walk starts from the prefixes that the loaded
        // plug-ins put in the map. The built-in transports and flow controllers come after it, so
        // no subtransport is looked up for them.
        if (!populateLoadedPlugins(names, policy, method)) {
            DDSLog_exception(SUBMODULE, method, ZUV_LOG_ADD_FAILURE_s, "Plugin Names per load_plugin");
            return false;
        }
        if (!populateSubtransports(names, policy, method)) {
            DDSLog_exception(SUBMODULE, method, ZUV_LOG_ADD_FAILURE_s, "Plugin Names per subtransport");
            return false;
        }
        populateBuiltinTransports(names);
        populateFlowControllers(names, policy);
    }
    for (const PluginPrefix &element : names->prefixMap) {
        // There is no break after a match: a prefix collects the suffixes of all rows that apply.
        // Public and private names stay apart because only public ones are offered as suggestions.
        for (const PROPERTY_PluginValidProperties &row : PROPERTY_VALID_PLUGIN_PROPERTIES) {
            if (!rowApplies(row, element.kind)) {
                continue;
            }
            for (int32_t i = 0; i < row.publicCount; ++i) {
                names->publicNames.add(element.prefix + "." + row.publicSuffixes[i]);
            }
            for (int32_t i = 0; i < row.privateCount; ++i) {
                names->privateNames.add(element.prefix + "." + row.privateSuffixes[i]);
            }
        }
    }
    // Sealed only now that all names are in, since the pointers would not survive further
    // additions.
    names->publicNames.seal();
    names->privateNames.seal();
    return true;
}

struct EntityTables {
    const char *const *prefixes;
    const char *const *publicNames;
    const char *const *privateNames;
};

// Returns false for any other kind, which the caller treats as nothing to validate.
bool entityTables(DDS_Long kind, EntityTables *out) {
    switch (kind) {
        case DDS_PROPERTY_ENTITY_KIND_PARTICIPANT:
            *out = {PROPERTY_VALID_PROPERTY_PREFIXES_DOMAINPARTICIPANT,
                    PROPERTY_VALID_PUBLIC_PROPERTIES_DOMAINPARTICIPANT,
                    PROPERTY_VALID_PRIVATE_PROPERTIES_DOMAINPARTICIPANT};
            return true;
        case DDS_PROPERTY_ENTITY_KIND_DATA_WRITER:
            *out = {PROPERTY_VALID_PROPERTY_PREFIXES_DATAWRITER, PROPERTY_VALID_PUBLIC_PROPERTIES_DATAWRITER,
                    PROPERTY_VALID_PRIVATE_PROPERTIES_DATAWRITER};
            return true;
        case DDS_PROPERTY_ENTITY_KIND_DATA_READER:
            *out = {PROPERTY_VALID_PROPERTY_PREFIXES_DATAREADER, PROPERTY_VALID_PUBLIC_PROPERTIES_DATAREADER,
                    PROPERTY_VALID_PRIVATE_PROPERTIES_DATAREADER};
            return true;
        default: return false;
    }
}

// Reports an unknown name by the action: true when validation goes on.
bool reportUnknown(DDS_Long action, const char *prefix, const char *name, const char *suggestionPrefix,
                   const char *suggestion, const char *family, const char *method) {
    // A warning lets validation succeed. Any other action fails it, but only the exception action
    // logs; the callers here return early for the skip action, so it does not arrive.
    if (action == DDS_PROPERTY_VALIDATION_ACTION_WARNING) {
        DDSLog_warn(SUBMODULE, method, ZUV_LOG_UNEXPECTED_PROPERTY_sssss, prefix, name, suggestionPrefix, suggestion,
                    family);
        return true;
    }
    if (action == DDS_PROPERTY_VALIDATION_ACTION_EXCEPTION) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_UNEXPECTED_PROPERTY_sssss, prefix, name, suggestionPrefix,
                         suggestion, family);
    }
    return false;
}

// Checks the properties under one prefix.
bool validatePrefix(const DDS_PropertyQosPolicy *policy, const char *prefix, const NameList &corePublic,
                    const NameList &corePrivate, const DerivedNames &derived, DDS_Long action, const char *method) {
    for (DDS_Long i = 0; i < propertyCount(policy); ++i) {
        const DDS_Property_t *p = propertyAt(policy, i);
        // Names outside this prefix are left to the passes for the entity's other prefixes. The
        // prefix test ignores case, whereas the exact comparisons below do not.
        if (p == nullptr || p->name == nullptr || REDAString_iFindSubString(p->name, prefix) != p->name) {
            continue;
        }
        const char *name = p->name;
        // The omitted prefix may occur anywhere in the name and in any letter case, which is
        // looser than the starts-with test above.
        const bool omitted = std::any_of(derived.omittedPrefixes.begin(), derived.omittedPrefixes.end(),
                                         [&](const std::string &o) { return containsNoCase(name, o.c_str()); });
        // Private names are accepted silently here, before the closest-name search, so they are
        // neither reported nor suggested. Names containing "openssl_engine." are accepted whatever
        // follows.
        if (omitted || corePrivate.containsExactly(name) || derived.privateNames.containsExactly(name) ||
            containsNoCase(name, "openssl_engine.")) {
            continue;
        }
        if (corePublic.containsExactly(name) || derived.publicNames.containsExactly(name)) continue;
        // Unknown: the closest known name is the suggestion.
        const char *coreClosest = "";
        const char *derivedClosest = "";
        int coreDistance = 0;
        int derivedDistance = 0;
        // Runs the closest-name search on both lists. If the core list accepts the name the second
        // search is skipped, which does no harm because the suggestion is then not used.
        if (corePublic.find(name, &coreClosest, &coreDistance) ||
            derived.publicNames.find(name, &derivedClosest, &derivedDistance)) {
            continue;
        }
        // On equal distance the core name wins, as the comparison is strict.
        const char *suggestion = derivedDistance < coreDistance ? derivedClosest : coreClosest;
        return reportUnknown(action, "", name, "", suggestion, "dds.participant.", method);
    }
    return true;
}

// ---- Mutability ----------------------------------------------------------------------

// Binary search over records that begin with a string pointer, sorted
// ascending; exact, or matching a key that starts with the entry's text.
template <class Record>
const Record *binarySearch(const char *key, const Record *records, int32_t count, bool exact) {
    // The record's first member must be a non-null string pointer, because the cast below reads it
    // through the record's own address. The records must be in strcmp order. With count 0, upper
    // starts at -1 and the result is null.
    int32_t lower = 0;
    int32_t upper = count - 1;
    while (lower <= upper) {
        const int32_t middle = (lower + upper) / 2;
        const char *entry = *reinterpret_cast<const char *const *>(&records[middle]);
        // In prefix mode only the entry's length is compared, so the key "a.b.c" matches the entry
        // "a.b". It also matches for "a.bc", so the caller has to check the character that
        // follows.
        const int cmp = exact ? std::strcmp(key, entry) : std::strncmp(key, entry, std::strlen(entry));
        if (cmp == 0) {
            return &records[middle];
        }
        if (cmp < 0) {
            upper = middle - 1;
        } else {
            lower = middle + 1;
        }
    }
    return nullptr;
}

bool attributeOf(const PROPERTY_PluginValueAttributes &row, const char *rest, DDS_Long *mutability) {
    // The attributes are searched by exact suffix, so each row's list must be sorted too. When
    // nothing is found the output is left untouched and the caller's default stands.
    const PROPERTY_ValueAttribute *a = binarySearch(rest, row.attributes, row.attributeCount, true);
    if (a == nullptr) {
        return false;
    }
    *mutability = a->mutability;
    return true;
}

bool mutabilityFromLoadedPlugins(const char *name, const DDS_PropertyQosPolicy *policy, DDS_Long *mutability) {
    constexpr const char *method = "DDS_PropertyQosPolicy_findPropertyMutabilityUsingPluginCreateFunction";
    for (const char *loadProperty : PROPERTY_LOAD_PLUGINS_ARRAY) {
        const DDS_Property_t *p = DDS_PropertySeq_lookup_element(&policy->value, loadProperty);
        if (p == nullptr) {
            continue;
        }
        for (const std::string &plugin : splitNames(p->value)) {
            // Besides starting with the plug-in's name, the property needs at least one character
            // beyond the separator. With plug-in "my.plug" (7 characters), "my.plug.rate" passes
            // and its suffix "rate" starts at offset 8.
            if (std::strncmp(name, plugin.c_str(), plugin.size()) != 0 || std::strlen(name) <= plugin.size() + 1) {
                continue;
            }
            std::string createFunction;
            if (!pluginCreateFunction(&createFunction, policy, plugin, method)) {
                DDSLog_exception(SUBMODULE, method, ZUV_LOG_GET_FAILURE_ss, "create_function property for plugin ",
                                 plugin.c_str());
                return false;
            }
            // Without a create function there is nothing to choose a row by, so the next plug-in
            // is tried.
            if (createFunction.empty()) {
                continue;
            }
            for (const PROPERTY_PluginValueAttributes &row : PROPERTY_PLUGIN_VALUE_ATTRIBUTES) {
                if (std::strncmp(row.createFunction, createFunction.c_str(), createFunction.size()) == 0 &&
                    attributeOf(row, name + plugin.size() + 1, mutability)) {
                    return true;
                }
            }
        }
    }
    return false;
}

}  // namespace

extern "C" {

// ---- Validation action -------------------------------------------------------------------

DDS_Boolean DDS_PropertyQosPolicy_parse_property_validation_action(DDS_Long *action,
                                                                   const DDS_PropertyQosPolicy *policy) {
    *action = DDS_PROPERTY_VALIDATION_ACTION_EXCEPTION;
    // The long name takes precedence over the short one. If neither is present, or the value is
    // null, the exception action set above stands and the call succeeds.
    const DDS_Property_t *p = lookupProperty(policy, kActionProperty);
    if (p == nullptr) {
        p = lookupProperty(policy, kShortActionProperty);
    }
    if (p == nullptr || p->value == nullptr) {
        return DDS_BOOLEAN_TRUE;
    }
    static const struct {
        const char *text;
        DDS_Long action;
    } kActions[] = {{"VALIDATION_ACTION_WARNING", DDS_PROPERTY_VALIDATION_ACTION_WARNING},
                    {"VALIDATION_ACTION_EXCEPTION", DDS_PROPERTY_VALIDATION_ACTION_EXCEPTION},
                    {"VALIDATION_ACTION_SKIP", DDS_PROPERTY_VALIDATION_ACTION_SKIP}};
    for (const auto &a : kActions) {
        if (REDAString_iCompare(p->value, a.text) == 0) {
            *action = a.action;
            return DDS_BOOLEAN_TRUE;
        }
    }
    // Text that is none of the three names, compared without regard to case, may still be a
    // number. On a bad number the call returns false and the action remains at exception.
    int32_t number = 0;
    if (REDAString_strToLong(p->value, &number) == 0) {
        QosLog_exception(ZUV_LOG_BAD_STRING_FORMAT_ss, kActionProperty, p->value);
        return DDS_BOOLEAN_FALSE;
    }
    // The number is stored unchanged as the action, so only -1, 0 and 1 are let through.
    if (number < -1 || number > 1) {
        QosLog_exception(ZUV_LOG_PARSER_VALUE_OUT_OF_RANGE_ss, kActionProperty, "[-1 , 1]");
        return DDS_BOOLEAN_FALSE;
    }
    *action = number;
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean DDS_PropertyQosPolicy_add_property_validation_action(DDS_PropertyQosPolicy *policy, DDS_Long action) {
    // An action already present under the short name is kept, even if it differs from the one
    // passed in.
    if (DDS_PropertySeq_lookup_element(&policy->value, kShortActionProperty) != nullptr) {
        return DDS_BOOLEAN_TRUE;
    }
    // Any action other than warning or exception is written as skip. These are texts that the
    // parse function above reads back.
    const char *text = action == DDS_PROPERTY_VALIDATION_ACTION_WARNING     ? "VALIDATION_ACTION_WARNING"
                       : action == DDS_PROPERTY_VALIDATION_ACTION_EXCEPTION ? "VALIDATION_ACTION_EXCEPTION"
                                                                            : "VALIDATION_ACTION_SKIP";
    if (DDS_PropertyQosPolicyHelper_add_property(policy, kShortActionProperty, text, DDS_BOOLEAN_FALSE) !=
        DDS_RETCODE_OK) {
        QosLog_exception(ZUV_LOG_ADD_FAILURE_s, kShortActionProperty);
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

// ---- Name validation -----------------------------------------------------------------------

DDS_Boolean DDS_PropertyQosPolicy_validate_property_names_per_entity(const DDS_PropertyQosPolicy *policy,
                                                                     DDS_Long entityKind, DDS_Long action) {
    EntityTables tables{};
    // Both conditions are settled before any names are derived, so with the skip action a faulty
    // plug-in property cannot cause a failure here.
    if (!entityTables(entityKind, &tables) || action == DDS_PROPERTY_VALIDATION_ACTION_SKIP) {
        return DDS_BOOLEAN_TRUE;
    }
    // Has to outlive the loop below: the sealed lists point into strings held by this object.
    DerivedNames derived;
    if (!populatePluginProperties(&derived, policy, entityKind, __func__)) {
        QosLog_exception(ZUV_LOG_GET_FAILURE_s, "plugin properties");
        return DDS_BOOLEAN_FALSE;
    }
    const NameList corePublic(tables.publicNames);
    const NameList corePrivate(tables.privateNames);
    // Makes one pass over the policy for each prefix, up to the empty string that ends the table.
    // The first pass that fails ends the validation.
    for (size_t i = 0; tables.prefixes[i][0] != '\0'; ++i) {
        if (!validatePrefix(policy, tables.prefixes[i], corePublic, corePrivate, derived, action, __func__)) {
            return DDS_BOOLEAN_FALSE;
        }
    }
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean DDS_PropertyQosPolicy_validate_plugin_property_suffixes(const DDS_PropertyQosPolicy *policy,
                                                                    const char *prefix,
                                                                    const char *const *publicSuffixes,
                                                                    const char *const *privateSuffixes,
                                                                    const char *excluded, DDS_Long action) {
    if (action == DDS_PROPERTY_VALIDATION_ACTION_SKIP) {
        return DDS_BOOLEAN_TRUE;
    }
    // The lists hold bare suffixes and are compared with the whole property name, so the policy
    // passed in must carry names without the plug-in's prefix. The prefix argument serves only the
    // message.
    const NameList publicList(publicSuffixes);
    const NameList privateList(privateSuffixes);
    const char *family = prefix != nullptr && prefix[0] != '\0' ? prefix : "dds.participant.";
    for (DDS_Long i = 0; i < propertyCount(policy); ++i) {
        const DDS_Property_t *p = propertyAt(policy, i);
        // Stricter than validatePrefix, which passes over a property without a name: here it fails
        // the call.
        if (p == nullptr || p->name == nullptr) {
            QosLog_exception(ZUV_LOG_GET_FAILURE_s, "property");
            return DDS_BOOLEAN_FALSE;
        }
        const char *name = p->name;
        if ((excluded != nullptr && containsNoCase(name, excluded)) || privateList.containsExactly(name) ||
            containsNoCase(name, "openssl_engine.")) {
            continue;
        }
        const char *closest = "";
        int distance = 0;
        if (publicList.find(name, &closest, &distance)) {
            continue;
        }
        const char *shownPrefix = prefix != nullptr ? prefix : "";
        return toBoolean(reportUnknown(action, shownPrefix, name, shownPrefix, closest, family, __func__));
    }
    return DDS_BOOLEAN_TRUE;
}

// ---- Mutability ----------------------------------------------------------------------------

DDS_Long DDS_PropertyQosPolicyHelper_get_property_mutability(const char *name, const DDS_PropertyQosPolicy *policy) {
    // Tries three sources in turn: the table of known plug-in prefixes, the plug-ins this policy
    // loads, and the table of plain names. A name found in none of them counts as mutable.
    if (name == nullptr) {
        return PROPERTY_MUTABLE;
    }
    DDS_Long mutability = PROPERTY_MUTABLE;
    const PROPERTY_PluginValueAttributes *row =
        binarySearch(name, PROPERTY_PLUGIN_VALUE_ATTRIBUTES, PROPERTY_PLUGIN_VALUE_ATTRIBUTES_COUNT, false);
    if (row != nullptr) {
        const size_t length = std::strlen(row->prefix);
        // Confirms that the prefix ends at a dot and that a suffix follows. With prefix "a.b"
        // (length 3), "a.b.c" passes and looks up "c", while "a.bc.d" is turned away because
        // name[3] is 'c'.
        if (std::strlen(name) > length + 1 && name[length] == '.' &&
            attributeOf(*row, name + length + 1, &mutability)) {
            return mutability;
        }
    }
    // Without a policy there is no list of loaded plug-ins, so this source is skipped.
    if (policy != nullptr && mutabilityFromLoadedPlugins(name, policy, &mutability)) {
        return mutability;
    }
    const PROPERTY_ValueAttribute *plain =
        binarySearch(name, PROPERTY_NO_PLUGIN_VALUE_ATTRIBUTES, PROPERTY_NO_PLUGIN_VALUE_ATTRIBUTES_COUNT, true);
    return plain != nullptr ? plain->mutability : PROPERTY_MUTABLE;
}

DDS_Boolean DDS_PropertyQosPolicy_isMutabilityConsistent(const DDS_PropertyQosPolicy *newPolicy,
                                                         const DDS_PropertyQosPolicy *current, DDS_Boolean enabled) {
    for (DDS_Long i = 0; i < propertyCount(newPolicy); ++i) {
        const DDS_Property_t *p = propertyAt(newPolicy, i);
        if (p == nullptr) {
            QosLog_exception(DDS_LOG_GET_FAILURE_s, "property");
            return DDS_BOOLEAN_FALSE;
        }
        const DDS_Property_t *old = DDS_PropertySeq_lookup_element(&current->value, p->name);
        // An unchanged value is accepted whatever its mutability. A property that the current
        // policy lacks counts as a change and goes on to the check.
        if (old != nullptr && stringEq(old->value, p->value)) {
            continue;
        }
        // The new policy is passed so that plug-ins it loads can supply the mutability of their
        // own properties.
        const DDS_Long mutability = DDS_PropertyQosPolicyHelper_get_property_mutability(p->name, newPolicy);
        // An immutable-after-create property is refused in any state, an immutable-after-enable
        // one only when the entity is enabled. A null reason means the change is allowed.
        const char *reason = mutability == PROPERTY_IMMUTABLE_AFTER_CREATE ? "cannot modify because it is immutable"
                             : mutability == PROPERTY_IMMUTABLE_AFTER_ENABLE && enabled
                                 ? "cannot modify because entity is already enabled"
                                 : nullptr;
        if (reason != nullptr) {
            QosLog_exception(DDS_LOG_INCONSISTENT_PROPERTY_sss, "entity", p->name, reason);
            return DDS_BOOLEAN_FALSE;
        }
    }
    return DDS_BOOLEAN_TRUE;
}

// ---- Transport compatibility ------------------------------------------------------------

void DDS_PropertyQosPolicy_getTransportMinimumCompatibilityVersion(const DDS_PropertyQosPolicy *policy,
                                                                   DDS_ProductVersion_t *version,
                                                                   DDS_Boolean checkSharedMemory) {
    constexpr const char *kName = "dds.transport.minimum_compatibility_version";
    *version = {6, 0, 0, 0};
    const DDS_Property_t *p = lookupProperty(policy, kName);
    if (p == nullptr) {
        return;
    }
    PRESProductVersion parsed{};
    if (p->value == nullptr || PRESProductVersion_fromString(&parsed, p->value) == 0) {
        QosLog_exception(ZUV_LOG_PARSER_FAILURE_ss, kName, p->value != nullptr ? p->value : "NULL");
        return;
    }
    *version = {static_cast<DDS_Char>(parsed.major), static_cast<DDS_Char>(parsed.minor),
                static_cast<DDS_Char>(parsed.release), static_cast<DDS_Char>(parsed.revision)};
    const PRESProductVersion robustMutexes{7, 2, 0, 0};
    if (checkSharedMemory && ZUVOsapiSharedMemorySemMutex_useRobustMutex() &&
        PRESProductVersion_compare(&parsed, &robustMutexes) < 0) {
        QosLog_exceptionTemplate(ZUV_LOG_BAD_PARAMETER_FAILURE_TEMPLATE,
                                 "Transport property '%s' is not supported for SHMEM with a value smaller than "
                                 "%d.%d.%d.%d. The value will be ignored.",
                                 kName, 7, 2, 0, 0);
    }
}

// ---- Secrets and saving ------------------------------------------------------------------------

DDS_Boolean DDS_PropertyQosPolicy_isSecretPropertyName(const char *name) {
    if (name == nullptr) {
        return DDS_BOOLEAN_FALSE;
    }
    const size_t length = std::strlen(name);
    for (const char *suffix : kSecretSuffixes) {
        const size_t n = std::strlen(suffix);
        // The length test keeps the pointer inside the name. For "a.password" (10 characters) and
        // ".password" (9) the comparison starts at offset 1.
        if (length >= n && REDAString_iCompare(name + length - n, suffix) == 0) {
            return DDS_BOOLEAN_TRUE;
        }
    }
    return DDS_BOOLEAN_FALSE;
}

const char *DDS_PropertyQosPolicy_displayValue(const char *name, const char *value) {
    // Returns either a constant string or the caller's own pointer, so the result must not be
    // freed. A null value under an ordinary name comes back as null.
    return DDS_PropertyQosPolicy_isSecretPropertyName(name) ? kRedacted : value;
}

void DDS_PropertyQosPolicy_save(const DDS_PropertyQosPolicy *self, const DDS_PropertyQosPolicy *base,
                                struct ZUVXMLSaveContext *ctx) {
    // An earlier error in the context suppresses further output. A policy equal to its base writes
    // nothing, since the base already says the same.
    if (ctx->error != 0 || (base != nullptr && DDS_PropertyQosPolicy_equals(self, base, DDS_BOOLEAN_FALSE))) {
        return;
    }
    // Every element is written (not only those that differ), secret
    // values redacted by the sequence's save.
    DDS_PropertySeq_save(&self->value, base != nullptr ? &base->value : nullptr, ctx, "property", "value");
}

}  // extern "C"
