/* The property policy with its helpers, property-name validation,
 * mutability and saving, and the data-tag policy. */
#ifndef DDS_C_POLICY_PROPERTY_H
#define DDS_C_POLICY_PROPERTY_H

#include "dds_c/dds_c_qos_policy.h"
#include "dds_c/dds_c_sequence.h"
#include "dds_c/dds_c_property.h"
#include "dds_c/dds_c_version.h"

/* Declares the C interface to two policies, each a struct around one sequence: properties and data
   tags. A policy starts from an initializer macro or an initialize call, is edited and searched by
   name through helper functions, and ends with a finalize call. Conversion calls carry either kind
   into and out of a struct PRESSequenceProperty, which has setup and finalize calls of its own.
   Properties have more support than tags: typed lookups, selection by prefix, name validation with
   a chosen action, mutability checks and redaction of secret values. Functions work on the structs
   passed to them, and no global variable is declared here. */
DDS_C_BEGIN_DECLS

struct PRESSequenceProperty;
/* Both structs are used here only through pointers, so these incomplete declarations are enough.
   Code that needs the size or the members of either must include the header that defines it. */
struct REDAWorker;

/* ---- Property policy ---------------------------------------------------- */

typedef struct DDS_PropertyQosPolicy {
    /* The sequence is the whole state of the policy, so the initializer below needs just one inner
       element. A member added here needs a matching entry there. */
    DDS_PropertySeq value;
} DDS_PropertyQosPolicy;

/* A brace list is valid only where a variable is defined. To reset an existing struct, use the
   initialize function, since assigning this macro does not compile. */
#define DDS_PropertyQosPolicy_INITIALIZER \
    { DDS_SEQUENCE_INITIALIZER }

/* Entity kinds passed to the checks. */
#define DDS_PROPERTY_ENTITY_KIND_PARTICIPANT 1
/* The kinds are plain numbers, not bits: 5 & 1 is nonzero, so a mask test for a participant would
   also match a reader. Compare them with ==. */
#define DDS_PROPERTY_ENTITY_KIND_DATA_READER 5
#define DDS_PROPERTY_ENTITY_KIND_DATA_WRITER 6

/* Returns nothing, so a caller gets no failure code here, unlike get_default below. */
DDS_DLLEXPORT void DDS_PropertyQosPolicy_initialize(DDS_PropertyQosPolicy *self);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_PropertyQosPolicy_get_default(DDS_PropertyQosPolicy *self);
DDS_DLLEXPORT void DDS_PropertyQosPolicy_finalize(DDS_PropertyQosPolicy *self);
/* The destination comes first here, whereas the get and append helpers further down take the
   source first. The result is a pointer, not a DDS_ReturnCode_t, so it must not be compared with
   DDS_RETCODE_OK. */
DDS_DLLEXPORT DDS_PropertyQosPolicy *DDS_PropertyQosPolicy_copy(DDS_PropertyQosPolicy *dst,
                                                                const DDS_PropertyQosPolicy *src);
/* Properties carry a propagate flag, and skipUnpropagated decides whether those without it count
   in the comparison. Choose it by whether the question is about the local policy or about what
   other participants can see. */
DDS_DLLEXPORT DDS_Boolean DDS_PropertyQosPolicy_equals(const DDS_PropertyQosPolicy *left,
                                                       const DDS_PropertyQosPolicy *right,
                                                       DDS_Boolean skipUnpropagated);
/* Both limits come from the caller, not from the policy. They are the same pair that
   setup_presentation_policyI takes, so use the same numbers in both places if a policy that passes
   here is meant to fit there. */
DDS_DLLEXPORT DDS_Boolean DDS_PropertyQosPolicy_is_consistentI(const DDS_PropertyQosPolicy *self, DDS_Long entityKind,
                                                               DDS_Long maxCount, DDS_Long maxStringLength);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_PropertyQosPolicy_to_presentation_qos_policy(const DDS_PropertyQosPolicy *self,
                                                                                struct PRESSequenceProperty *dst);
DDS_DLLEXPORT DDS_ReturnCode_t
DDS_PropertyQosPolicy_from_presentation_qos_policy(DDS_PropertyQosPolicy *self, const struct PRESSequenceProperty *src);
/* Takes limits but no policy, so it can only prepare the destination. The contents come from
   to_presentation_qos_policy, and the finalize calls below are the counterpart. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_PropertyQosPolicy_setup_presentation_policyI(struct PRESSequenceProperty *dst,
                                                                                DDS_Long maxCount,
                                                                                DDS_Long maxStringLength);
/* This and the next function have the same signature, so the compiler cannot notice when one is
   called in place of the other. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_PropertyQosPolicy_finalize_presentation_policyI(struct PRESSequenceProperty *dst);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_PropertyQosPolicy_finalize_presentation_policy(struct PRESSequenceProperty *dst);

/* ---- Property helpers ------------------------------------------------------ */

DDS_DLLEXPORT DDS_Long DDS_PropertyQosPolicyHelper_get_number_of_properties(const DDS_PropertyQosPolicy *policy);
/* Adding a name that is already present is an error in this API, while assert_property replaces
   the existing value. Use assert when the name may already be set. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_PropertyQosPolicyHelper_add_property(DDS_PropertyQosPolicy *policy, const char *name,
                                                                        const char *value, DDS_Boolean propagate);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_PropertyQosPolicyHelper_assert_property(DDS_PropertyQosPolicy *policy,
                                                                           const char *name, const char *value,
                                                                           DDS_Boolean propagate);
/* The prefix, name and value are three neighbouring strings of one type, so a swapped pair
   compiles without a warning. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_PropertyQosPolicyHelper_assertPropertyWithPrefix(DDS_PropertyQosPolicy *policy,
                                                                                    const char *prefix,
                                                                                    const char *name, const char *value,
                                                                                    DDS_Boolean propagate);
/* Has no propagate argument, so the caller cannot choose that here. Where the choice matters,
   format the number as text and call add_property. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_PropertyQosPolicyHelper_add_integer_property(DDS_PropertyQosPolicy *policy,
                                                                                const char *name, DDS_Long value);
/* Needed for values above 2147483647. For example, 3000000000 does not fit a 32-bit DDS_Long and
   would typically turn into -1294967296 in the signed variant. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_PropertyQosPolicyHelper_add_unsigned_integer_property(DDS_PropertyQosPolicy *policy,
                                                                                         const char *name,
                                                                                         DDS_UnsignedLong value);
/* Pointer properties never propagate to other participants. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_PropertyQosPolicyHelper_add_pointer_property(DDS_PropertyQosPolicy *policy,
                                                                                const char *name, void *value);
/* An address has meaning only within the process that stored it, which is why this variant offers
   no propagate argument either. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_PropertyQosPolicyHelper_assert_pointer_property(DDS_PropertyQosPolicy *policy,
                                                                                   const char *name, void *value);
/* Removal may move or free elements of the sequence, so do not keep using a DDS_Property_t pointer
   obtained by an earlier lookup. Look it up again. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_PropertyQosPolicyHelper_remove_property(DDS_PropertyQosPolicy *policy,
                                                                           const char *name);
/* The const on the policy does not carry over to the result: the returned property is writable,
   and a caller that must leave the policy alone has to take care not to write through it. */
DDS_DLLEXPORT DDS_Property_t *DDS_PropertyQosPolicyHelper_lookup_property(const DDS_PropertyQosPolicy *policy,
                                                                          const char *name);
/* Index 0 is the first property, so the result must not be tested as true or false. The matching
   element is handed back through the last argument. */
DDS_DLLEXPORT DDS_Long DDS_PropertyQosPolicyHelper_lookup_property_index(const DDS_PropertyQosPolicy *policy,
                                                                         const char *name, DDS_Property_t **element);
DDS_DLLEXPORT DDS_Property_t *DDS_PropertyQosPolicyHelper_lookup_property_with_prefix(
    const DDS_PropertyQosPolicy *policy, const char *prefix, const char *name);
/* The default is supplied by the caller, so a missing property need not be an error. The return
   code reports on the call, and the boolean itself arrives through value. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_PropertyQosPolicyHelper_lookup_boolean_property(const DDS_PropertyQosPolicy *policy,
                                                                                   DDS_Boolean *value, const char *name,
                                                                                   DDS_Boolean defaultValue);
/* The name starts with DDSPropertyQosPolicyHelper, without the underscore after DDS, so a text
   search for the usual prefix misses it. */
DDS_DLLEXPORT DDS_ReturnCode_t DDSPropertyQosPolicyHelper_lookupBooleanPropertyWithPrefix(
    const DDS_PropertyQosPolicy *policy, DDS_Boolean *value, const char *prefix, const char *name,
    DDS_Boolean defaultValue);
/* The success test is the reverse of the two functions above: DDS_RETCODE_OK is 0, whereas a
   DDS_Boolean success is nonzero. There is no default argument, and the returned truth value is
   not the value of the property. */
DDS_DLLEXPORT DDS_Boolean DDS_PropertyQosPolicyHelper_lookup_boolean_propertyI(const DDS_PropertyQosPolicy *policy,
                                                                               int32_t *value, const char *name);
/* Works on bare text, without a policy. Keeping the result apart from the return code lets a
   caller tell text that means false from text that cannot be converted. */
DDS_DLLEXPORT DDS_ReturnCode_t DDSPropertyQosPolicy_propertyValueToBoolean(const char *text, DDS_Boolean *value);
/* A two-valued result cannot say whether the property was absent or its text unusable. A caller
   that must know the difference can call lookup_property first. */
DDS_DLLEXPORT DDS_Boolean DDS_PropertyQosPolicyHelper_lookup_integer_property(const DDS_PropertyQosPolicy *policy,
                                                                              DDS_Long *value, const char *name);
/* Meant for numbers outside the 32-bit range, such as 5000000000. */
DDS_DLLEXPORT DDS_Boolean DDS_PropertyQosPolicyHelper_lookup_long_long_property(const DDS_PropertyQosPolicy *policy,
                                                                                DDS_LongLong *value, const char *name);
DDS_DLLEXPORT DDS_Boolean DDS_PropertyQosPolicyHelper_lookup_unsigned_integer_property(
    const DDS_PropertyQosPolicy *policy, DDS_UnsignedLong *value, const char *name);
DDS_DLLEXPORT DDS_Boolean DDS_PropertyQosPolicyHelper_lookup_duration_property(const DDS_PropertyQosPolicy *policy,
                                                                               DDS_Duration_t *value, const char *name);
/* The counterpart of add_pointer_property. The type is lost in the void pointer, so the caller
   must cast back to the type that was stored. */
DDS_DLLEXPORT DDS_Boolean DDS_PropertyQosPolicyHelper_lookup_pointer_property(const DDS_PropertyQosPolicy *policy,
                                                                              void **value, const char *name);
/* Source first, destination second, the reverse of DDS_PropertyQosPolicy_copy. Both have the same
   struct type, so with two non-const policies a swap compiles silently. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_PropertyQosPolicyHelper_get_properties(const DDS_PropertyQosPolicy *src,
                                                                          DDS_PropertyQosPolicy *dst,
                                                                          const char *prefix);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_PropertyQosPolicyHelper_append_properties(const DDS_PropertyQosPolicy *src,
                                                                             DDS_PropertyQosPolicy *dst,
                                                                             const char *prefix);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_PropertyQosPolicyHelper_get_properties_without_prefix(
    const DDS_PropertyQosPolicy *src, DDS_PropertyQosPolicy *dst, const char *prefix, DDS_Boolean caseInsensitive);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_PropertyQosPolicyHelper_get_properties_into_policy(const DDS_PropertyQosPolicy *src,
                                                                                      DDS_PropertyQosPolicy *dst,
                                                                                      const char *prefix);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_PropertyQosPolicyHelper_getTrustPluginsProperties(const DDS_PropertyQosPolicy *src,
                                                                                     DDS_PropertyQosPolicy *dst,
                                                                                     const char *pluginPrefix,
                                                                                     struct REDAWorker *worker);
/* Gathers in one call the choices that the variants above spread over separate names: whole copy,
   letter case and appending. The three flags are adjacent and of one type, so check their order at
   each call. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_PropertyQosPolicyHelper_get_propertiesI(
    const DDS_PropertyQosPolicy *src, DDS_PropertyQosPolicy *dst, const char *prefix, const char *operation,
    DDS_Boolean copyWhole, DDS_Boolean caseInsensitive, DDS_Boolean append);

/* ---- Validation, mutability, saving -------------------------------------- */

/* Validation actions: what an unknown property name does. */
#define DDS_PROPERTY_VALIDATION_ACTION_WARNING   (-1)
/* Zero is the exception action, so a zeroed variable selects it. Compare with the named values,
   because both -1 and 1 count as true in a plain test. */
#define DDS_PROPERTY_VALIDATION_ACTION_EXCEPTION 0
#define DDS_PROPERTY_VALIDATION_ACTION_SKIP      1

/* The output comes first and the policy second; add_property_validation_action goes the other way,
   from an action into a policy. */
DDS_DLLEXPORT DDS_Boolean DDS_PropertyQosPolicy_parse_property_validation_action(DDS_Long *action,
                                                                                 const DDS_PropertyQosPolicy *policy);
DDS_DLLEXPORT DDS_Boolean DDS_PropertyQosPolicy_add_property_validation_action(DDS_PropertyQosPolicy *policy,
                                                                               DDS_Long action);
/* The action is an argument here, so when the policy itself is to decide,
   parse_property_validation_action has to run first. */
DDS_DLLEXPORT DDS_Boolean DDS_PropertyQosPolicy_validate_property_names_per_entity(const DDS_PropertyQosPolicy *policy,
                                                                                   DDS_Long entityKind,
                                                                                   DDS_Long action);
/* No length is passed with either suffix array, so an array must mark its own end. */
DDS_DLLEXPORT DDS_Boolean DDS_PropertyQosPolicy_validate_plugin_property_suffixes(
    const DDS_PropertyQosPolicy *policy, const char *prefix, const char *const *publicSuffixes,
    const char *const *privateSuffixes, const char *excluded, DDS_Long action);
/* 0 may change at any time, 1 not once enabled, 2 not after creation. */
DDS_DLLEXPORT DDS_Long DDS_PropertyQosPolicyHelper_get_property_mutability(const char *name,
                                                                           const DDS_PropertyQosPolicy *policy);
/* By the classes above, a changed property of class 1 is acceptable while enabled is false but not
   once it is true, and class 2 is refused in both cases. The new policy comes first; swapping the
   two compiles silently. */
DDS_DLLEXPORT DDS_Boolean DDS_PropertyQosPolicy_isMutabilityConsistent(const DDS_PropertyQosPolicy *newPolicy,
                                                                       const DDS_PropertyQosPolicy *current,
                                                                       DDS_Boolean enabled);
/* The version below which transports need not stay compatible:
 * "dds.transport.minimum_compatibility_version", else 6.0.0.0. */
DDS_DLLEXPORT void DDS_PropertyQosPolicy_getTransportMinimumCompatibilityVersion(const DDS_PropertyQosPolicy *policy,
                                                                                 DDS_ProductVersion_t *version,
                                                                                 DDS_Boolean checkSharedMemory);
/* True when the property's value is a secret: its name ends, in any
 * letter case, with one of the secret suffixes.  Saves, prints and logs
 * write "[redacted]" in place of such a value. */
DDS_DLLEXPORT DDS_Boolean DDS_PropertyQosPolicy_isSecretPropertyName(const char *name);
/* The value to show for a property: its own, or "[redacted]". */
DDS_DLLEXPORT const char *DDS_PropertyQosPolicy_displayValue(const char *name, const char *value);
/* Since secret values are written as "[redacted]", saved output cannot restore them: reading it
   back would yield that literal text, not the original value. */
DDS_DLLEXPORT void DDS_PropertyQosPolicy_save(const DDS_PropertyQosPolicy *self, const DDS_PropertyQosPolicy *base,
                                              struct ZUVXMLSaveContext *context);

/* ---- Data tags --------------------------------------------------------------- */

typedef struct DDS_DataTagQosPolicy {
    /* Tags have their own sequence type, so a property sequence cannot be used here by mistake.
       The tag helpers take no propagate argument. */
    DDS_TagSeq tags;
} DDS_DataTagQosPolicy;

#define DDS_DataTagQosPolicy_INITIALIZER \
    { DDS_SEQUENCE_INITIALIZER }

/* The initialize, finalize and copy functions use the shorter DDS_DataTags_ prefix, while the
   others use DDS_DataTagQosPolicy_. A macro that builds names from the type name would not find
   these three. */
DDS_DLLEXPORT void DDS_DataTags_initialize(DDS_DataTagQosPolicy *self);
DDS_DLLEXPORT void DDS_DataTags_finalize(DDS_DataTagQosPolicy *self);
DDS_DLLEXPORT DDS_DataTagQosPolicy *DDS_DataTags_copy(DDS_DataTagQosPolicy *dst, const DDS_DataTagQosPolicy *src);
/* Unlike the property comparison, there is no flag for leaving entries out. */
DDS_DLLEXPORT DDS_Boolean DDS_DataTagQosPolicy_equals(const DDS_DataTagQosPolicy *left,
                                                      const DDS_DataTagQosPolicy *right);
DDS_DLLEXPORT DDS_Boolean DDS_DataTagQosPolicy_is_consistent(const DDS_DataTagQosPolicy *self, DDS_Long entityKind,
                                                             DDS_Long maxCount, DDS_Long maxStringLength);
/* The destination has the same type as for properties, so the compiler cannot tell the two uses
   apart. Keep a separate destination for tags. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataTagQosPolicy_to_presentation_qos_policy(const DDS_DataTagQosPolicy *self,
                                                                               struct PRESSequenceProperty *dst);
DDS_DLLEXPORT DDS_ReturnCode_t
DDS_DataTagQosPolicy_from_presentation_qos_policy(DDS_DataTagQosPolicy *self, const struct PRESSequenceProperty *src);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataTagQosPolicy_setup_presentation_policy(struct PRESSequenceProperty *dst,
                                                                              DDS_Long maxCount,
                                                                              DDS_Long maxStringLength);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataTagQosPolicy_finalize_presentation_policy(struct PRESSequenceProperty *dst);
DDS_DLLEXPORT void DDS_DataTagQosPolicy_save(const DDS_DataTagQosPolicy *self, const DDS_DataTagQosPolicy *base,
                                             struct ZUVXMLSaveContext *context);

DDS_DLLEXPORT DDS_Tag *DDS_DataTagQosPolicyHelper_lookup_tag(const DDS_DataTagQosPolicy *policy, const char *name);
/* Adding and asserting differ as they do for properties: use assert_tag when the name may already
   exist. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataTagQosPolicyHelper_add_tag(DDS_DataTagQosPolicy *policy, const char *name,
                                                                  const char *value);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataTagQosPolicyHelper_assert_tag(DDS_DataTagQosPolicy *policy, const char *name,
                                                                     const char *value);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataTagQosPolicyHelper_remove_tag(DDS_DataTagQosPolicy *policy, const char *name);
DDS_DLLEXPORT DDS_Long DDS_DataTagQosPolicyHelper_get_number_of_tags(const DDS_DataTagQosPolicy *policy);

/* New prototypes belong above this line, so that they stay inside the block opened at the top and
   keep the same linkage when included from C++. */
DDS_C_END_DECLS

#endif
