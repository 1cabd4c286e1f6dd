/* Message templates and activity descriptors of the library, and the
 * masks that gate its messages. */
#ifndef DDS_C_LOG_H
#define DDS_C_LOG_H

#include <stdint.h>
#include "dds_c/dds_c_dll.h"

/* Opened after the includes, so the headers pulled in above are not wrapped in this block a second
   time. It has to stay paired with DDS_C_END_DECLS ahead of the closing #endif; a declaration
   added to this header belongs between the two. */
DDS_C_BEGIN_DECLS

#ifndef ZUV_LOG_MESSAGE_TEMPLATE_DEFINED
#define ZUV_LOG_MESSAGE_TEMPLATE_DEFINED
/* A message template or activity descriptor: an identifier and a printf
 * format. */
struct ZUVLogMessageTemplate {
    /* The ZUV_LOG_MESSAGE_TEMPLATE_DEFINED guard lets another header supply the same struct first,
       in which case this definition is skipped. Both definitions must then agree on field order
       and types, because the templates below are shared by address: code compiled with a different
       layout would read the identifier or the format from the wrong offset. */
    uint32_t id;
    /* Points at text the struct does not own, so the string must live as long as the template, as
       a literal does. Being a printf format, it dictates the number and types of the arguments
       passed with it, and a mismatch is undefined behaviour. With 8-byte pointers aligned to 8,
       the struct takes 4 bytes of id, 4 of padding and 8 of pointer, 16 in all. */
    const char *format;
};
#endif

/* Level bits of the instrumentation mask. */
#define DDS_LOG_LEVEL_FATAL_ERROR 0x1
/* Levels are separate bits, not a threshold, so they are combined with a bitwise OR. FATAL_ERROR
   with EXCEPTION gives 0x1 | 0x2 = 0x3, and 0x3 & DDS_LOG_LEVEL_WARN is 0, which leaves warnings
   off. */
#define DDS_LOG_LEVEL_EXCEPTION   0x2
/* Turning on this bit alone does not bring in the more severe levels: a mask of 0x4 has neither
   0x1 nor 0x2 set. A mask for warnings and everything above them is 0x1 | 0x2 | 0x4 = 0x7. */
#define DDS_LOG_LEVEL_WARN        0x4
#define DDS_LOG_LEVEL_LOCAL       0x8
#define DDS_LOG_LEVEL_REMOTE      0x10
/* Highest level bit defined here; the six levels together make 0x3f. Clearing this one from a full
   mask, 0x3f & ~0x20, leaves 0x1f, so the other five stay as they were. A further level would need
   a bit of its own, from 0x40 up. */
#define DDS_LOG_LEVEL_PERIODIC    0x20

/* Submodule bits. */
#define DDS_SUBMODULE_MASK_SEQUENCE           0x1
/* Submodule bits use the same numbers as the level bits but belong to the other mask. The value
   0x2 means DDS_LOG_LEVEL_EXCEPTION in the instrumentation mask and this submodule in the
   submodule mask. Both are plain integers, so the compiler accepts a constant tested against the
   wrong mask. */
#define DDS_SUBMODULE_MASK_STRING             0x2
#define DDS_SUBMODULE_MASK_INFRASTRUCTURE     0x4
#define DDS_SUBMODULE_MASK_DOMAIN             0x8
#define DDS_SUBMODULE_MASK_TYPED_DATA         0x10
/* Several submodules are selected by OR, as with the levels: DOMAIN with TOPIC gives 0x8 | 0x20 =
   0x28. Testing that against TYPED_DATA, 0x28 & 0x10, yields 0, so the bit lying between the two
   stays off. */
#define DDS_SUBMODULE_MASK_TOPIC              0x20
#define DDS_SUBMODULE_MASK_SUBSCRIPTION       0x40
#define DDS_SUBMODULE_MASK_PUBLICATION        0x80
#define DDS_SUBMODULE_MASK_BUILTIN            0x100
#define DDS_SUBMODULE_MASK_NDDS_CONFIG        0x200
#define DDS_SUBMODULE_MASK_NDDS_TRANSPORT     0x400
#define DDS_SUBMODULE_MASK_NDDS_UTILITY       0x800
/* These macros are replaced by their numbers when a source file is compiled. Renumbering a bit
   therefore needs every user of the header rebuilt together; an object file built earlier would go
   on setting or testing the old bit. */
#define DDS_SUBMODULE_MASK_TYPECODE           0x1000
#define DDS_SUBMODULE_MASK_SQLFILTER          0x2000
#define DDS_SUBMODULE_MASK_NDDS_DISCOVERY     0x4000
#define DDS_SUBMODULE_MASK_NDDS_WRITERHISTORY 0x8000
#define DDS_SUBMODULE_MASK_BUILTINTYPES       0x10000
#define DDS_SUBMODULE_MASK_XML                0x20000
#define DDS_SUBMODULE_MASK_DYNAMICDATA        0x40000
/* The values jump from 0x40000 to 0x200000: bits 0x80000 and 0x100000 have no name in this header.
   Numbers are written out one by one, so a new entry must be given its value by hand and not
   assumed to be double the line above. */
#define DDS_SUBMODULE_MASK_FACTORY_PLUGIN     0x200000
#define DDS_SUBMODULE_MASK_TYPEOBJECT         0x400000
#define DDS_SUBMODULE_MASK_INTERPRETER        0x800000
/* Highest submodule bit with a name. All the named submodule bits together make 0x1e7ffff, which
   is 0x7ffff for the unbroken run up to DYNAMICDATA plus 0x1e00000 for the four from
   FACTORY_PLUGIN to this one. */
#define DDS_SUBMODULE_MASK_MONITORING         0x1000000
/* Sets all 32 bits, including those without a name here, so a submodule added later is covered
   without a change to this line. It is therefore not equal to the OR of the named bits, and
   comparing a mask with it is no test for "all named submodules on". The u suffix spells out that
   the value is unsigned, matching the type of the masks. */
#define DDS_SUBMODULE_MASK_ALL                0xffffffffu

/* The library's masks (module "DDS"). */
extern DDS_DLLEXPORT unsigned int DDSLog_g_instrumentationMask;
/* Works beside the instrumentation mask: that one selects by level, this one by the part of the
   library. Both are writable globals, so a change affects the whole library and not a single
   entity. To alter one submodule, OR in its bit or AND with its complement; a plain assignment
   drops the choices already made for the others. */
extern DDS_DLLEXPORT unsigned int DDSLog_g_submoduleMask;

/* Message templates. */
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_BAD_PARAMETER_s[1];
/* Each template is declared as an array of one element, so its bare name turns into a pointer to
   the struct and can be passed without an ampersand. The definition must keep the [1] and the
   const, or it conflicts with this declaration. Nothing here holds the text or the identifier;
   those come with the definition. */
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_BAD_PARAMETER_INCOMPATIBLE_INSTANCE_ss[1];
/* A separate object from the _ss template above, with an identifier and a format of its own. The
   two have the same C type, so passing one with the other's arguments is not caught by a type
   check on the template; choose the template and its argument list together. */
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_BAD_PARAMETER_INCOMPATIBLE_INSTANCE_sss[1];
/* The extern matters in C++ as well as in C: a const object at namespace scope has internal
   linkage there unless it is declared extern first. A C++ source that defines one of these
   templates should include this header, so that the definition gets external linkage and its type
   is checked. */
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_IMMUTABLE_POLICY_s[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_IMMUTABLE_PROPERTY_FAILURE_s[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_OUT_OF_RESOURCES_s[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_GET_FAILURE_s[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_SET_FAILURE_s[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_CREATE_FAILURE_s[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_DELETE_FAILURE_s[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_INITIALIZE_FAILURE_s[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_FINALIZE_FAILURE_s[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_COMPARE_UNEQUAL_s[1];
/* A name without a lower-case tail still refers to a printf format. Where such a text is to show a
   percent sign, the format has to hold two of them, since a single one starts a conversion that
   would look for an argument. */
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_SEQUENCE_UNINITIALIZED[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_AUTO_ENABLE_FAILURE[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_TRANSFORM_FAILURE_s[1];
/* Sits beside DDS_LOG_GET_FAILURE_s as a second shape of the same report. A printf format cannot
   skip an argument that is absent, so a message with an extra value gets its own template instead
   of an optional argument. */
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_GET_FAILURE_sd[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_STARTED_QOLV_VERSION_s[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_BUILTIN_DISCOVERY_PLUGIN_ENABLED_s[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_BUILTIN_DISCOVERY_PLUGIN_DISABLED_s[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_PEER_sdd[1];
/* From here to the reader entries, creation and deletion are mostly declared in pairs. Take the
   arguments from the format of the very template used: the topic pair has a tail of two letters,
   the writer and reader pairs one, and the publisher and subscriber pairs none. */
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_DELETE_PARTICIPANT_dd[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_CREATE_TOPIC_ss[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_DELETE_TOPIC_ss[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_CREATE_PUBLISHER[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_DELETE_PUBLISHER[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_CREATE_WRITER_s[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_DELETE_WRITER_s[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_CREATE_SUBSCRIBER[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_DELETE_SUBSCRIBER[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_CREATE_READER_s[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_DELETE_READER_s[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_READER_ASSOCIATION_FAILURE[1];
/* General-purpose shape with no subject of its own in the name. What the output is about depends
   on the strings the caller passes, so swapping the two compiles and runs but gives a misleading
   message. */
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_VALUEOF_ss[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_TOPICDESCRIPTION_NAME_ALREADY_EXISTS_s[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_RESERVED_TOPIC_NAME_s[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_UNKNOWN_ID_s[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_COPY_FAILURE_s[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_CONCATENATE_STRING_ssd[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_IGNORE_FAILURE_s[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_BANISH_FAILURE_s[1];
/* This and the next entry share the same tail and could be exchanged without any complaint from
   the compiler, yet their names describe opposite conditions. Check which side of the size
   comparison a branch is on before picking one. */
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_BUFFER_TOO_SMALL_d[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_BUFFER_WASTED_SPACE_d[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_ENABLED[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_NOT_ENABLED[1];
/* Exists with and without a string tail, as UNSUPPORTED does just below. Passing a surplus
   argument to the form without one is harmless in printf, which ignores it, but the detail is
   lost; using the _s form without its argument is undefined behaviour. */
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_PRECONDITION_NOT_MET[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_PRECONDITION_NOT_MET_s[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_UNSUPPORTED[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_UNSUPPORTED_s[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_INCONSISTENT_QOS[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_INCONSISTENT_POLICY_s[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_INCONSISTENT_PROPERTY[1];
/* Start of a family that differs mainly in the shape of the argument list. When a policy check
   changes what it reports, changing the arguments is not enough: the call has to move to the
   template whose format matches the new list. */
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_INCONSISTENT_POLICY_WITH_RANGE_ss[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_INCONSISTENT_POLICY_WITH_RANGE_sddd[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_INCONSISTENT_POLICIES_ss[1];
/* Arguments are taken by position, so two names with nearly the same tail are not close
   substitutes. Against the _sdssd entry further down, the fourth position changes kind; an integer
   read there as a string would be used as an address. */
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_INCONSISTENT_POLICIES_sdsd[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_INCONSISTENT_POLICIES_sss[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_INCONSISTENT_POLICIES_sdsds[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_INCONSISTENT_POLICIES_ONE_PREFIX_POSTFIX_sss[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_INCONSISTENT_POLICIES_WITH_VALUES_sdssd[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_INCONSISTENT_PROPERTY_sss[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_INCONSISTENT_LISTENER_MASK[1];
/* A DDS duration has two parts, signed seconds and unsigned nanoseconds, so it takes two arguments
   where an integer limit takes one. This is why durations have templates apart from the _sddd
   shape, and the two parts must be passed one after the other in the order the format wants. */
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_INCONSISTENT_DURATION_POLICY_WITH_RANGE_sdus[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_INCONSISTENT_DURATION_POLICY_WITH_VALUES_sdus[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_RECURSIVE_CALLBACK_FAILURE_dd[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_CALLBACK_ERROR[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_ILLEGAL_OPERATION[1];
/* Not a longer spelling of DDS_LOG_ILLEGAL_OPERATION above but an object with its own argument
   list. Replacing the plain one with it means supplying values the existing call does not have. */
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_ILLEGAL_OPERATION_EA_dd[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_ILLEGAL_OPERATION_IN_CALLBACK[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_ILLEGAL_DELETION_IN_CALLBACK[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_ILLEGAL_RECURSIVE_CALLBACK[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_DEBUG_s[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_LOCK_ENTITY_FAILURE[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_UNLOCK_ENTITY_FAILURE[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_SECURITY_DENIED_PERMISSIONS[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_PARTICIPANT_ENABLED_ERROR[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_NOT_ENABLED_ERROR_s[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_NOT_FOUND_s[1];
/* The lookups that follow do not share one shape: profile and type have a two-letter tail, library
   has one letter. A call copied from one to another needs its argument list adjusted too. */
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_PROFILE_NOT_FOUND_ss[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_TYPE_NOT_FOUND_ss[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_LIBRARY_NOT_FOUND_s[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_LOAD_PROFILE_FAILURE[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_LOAD_PROFILE_FILE_FAILURE_s[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_OPEN_PROFILE_FILE_FAILURE_s[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_OPEN_GROUP_PROFILE_FILES_FAILURE_s[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_UNLOAD_PROFILE_FAILURE[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_MALFORMED_URL_s[1];
/* Declared in two forms, with and without strings. A caller that may lack a name has to choose the
   form before logging, since a null pointer given to a %s conversion is undefined behaviour in
   standard printf. */
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_QOS_HEADER_ss[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_QOS_HEADER[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_PRINTING_QOS_FAILURE_s[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_LOAD_LIBRARY_FAILURE_s[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_TAKE_DISCOVERY_SNAPSHOT_FAILURE_s[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_STRING_COPY_FAILED[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_TO_STRING_ERROR_s[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_SEQUENCE_NOT_OWNER[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_SEQUENCE_COPY_FAILED[1];
/* The string comes before the number in names ending _sd. Other entries, such as
   DDS_LOG_EXCEEDED_ALIAS_LIST_CAPACITY_ds, put the number first. The order is part of the call:
   exchanging the two arguments makes the number be read as a string address. */
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_SEQUENCE_SET_LENGTH_FAILED_sd[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_SEQUENCE_SET_MAXIMUM_FAILED_sd[1];
/* The tail is unsigned here while its neighbours use d. The distinction shows for large values:
   4294967295 prints in full as unsigned, but commonly appears as -1 when the same 32 bits are read
   as a signed int. */
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_SEQUENCE_ENSURE_LENGTH_uu[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_SEQUENCE_GET_REFERENCE_FAILED_d[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_SEQUENCE_ELEMENT_ALREADY_EXISTS_s[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_ENABLED_TRANSPORT_ALIASES[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_UNICAST_TRANSPORT_LOCATORS[1];
/* The locator entries come in a plain form and in one with strings, for unicast and multicast
   alike, and the multicast string form has one letter more. Turning a unicast call into a
   multicast one therefore takes an additional argument. */
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_UNICAST_TRANSPORT_LOCATORS_ss[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_MULTICAST_TRANSPORT_LOCATORS[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_MULTICAST_TRANSPORT_LOCATORS_sss[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_NO_UNICAST_TRANSPORT_LOCATORS_ss[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_NO_MULTICAST_TRANSPORT_LOCATORS_sss[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_EXCEEDED_ALIAS_LIST_CAPACITY_ds[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_EXCEEDED_ENCAPSULATION_SEQUENCE_CAPACITY_d[1];
/* Unicast and multicast differ in length here as well, _dss against _dsss, with the number first
   in both. A message built for one cannot be switched to the other by changing the template alone. */
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_EXCESS_UNICAST_TRANSPORT_LOCATORS_dss[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_EXCESS_MULTICAST_TRANSPORT_LOCATORS_dsss[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_INVALID_MULTICAST_GROUP_ADDRESS_s[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_NO_ENV_VAR_FILE_s[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_LOCATOR_PARTICIPANT_INDEX_LIMIT_TOO_HIGH_sd[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_SAVE_INCONSISTENT_ENTITY_ss[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_SET_DATA_REPRESENTATION_XCDR[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_PARTICIPANT_NO_VALID_LOCATORS[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_PARTICIPANT_INDEX_IN_USE_d[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_PARTICIPANT_AUTOINDEX_FAIL_s[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_INSTALL_TRANSPORT_PLUGINS_s[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_COMPUTING_PEER_DESTINATIONS[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_NO_DEFAULT_UNICAST_TRANSPORT_LOCATORS[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_NO_DISCOVERY_TRANSPORT_LOCATORS[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_REGISTRY_NOT_LOCKED_s[1];
/* Locking and unlocking have one template each, with no tail to tell them apart at the call. A
   mix-up compiles without a warning and shows up as a log that reports the opposite transition. */
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_REGISTRY_LOCKING_FROM_STATE[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_REGISTRY_UNLOCKING_FROM_STATE[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_REGISTRY_RECORD_NOT_FOUND_s[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_REGISTRY_LIST_NOT_EMPTY[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_REGISTRY_MAXIMUM_RECORDS_EXCEEDED_d[1];
/* Attach and detach have a string tail, while the release entry after them has none. The three
   look like one series, so the argument list needs checking when a line is copied between them. */
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_MONITORING_ATTACH_FAILURE_s[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_MONITORING_DETACH_FAILURE_s[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_MONITORING_RELEASE_FAILURE[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_MONITORING_LIBRARY_NOT_ATTACHED[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_GET_TRANSPORT_INFO[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_GET_TRANSPORT_INFO_SIZE_ZERO[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_PARTICIPANT_AUTO_THROTTLE_NOT_AVAILABLE[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_PARTICIPANT_UPDATE_LOCATORS_FAILURE_s[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_TRUST_PLUGIN_FUNCTION_NOT_SET_s[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_TRUST_PLUGIN_FUNCTION_ERROR_s[1];
/* A hexadecimal conversion in printf reads an unsigned int. A wider identifier must be narrowed,
   or the format given a length modifier, because a variadic call does not convert the argument to
   fit. */
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_UNKNOWN_META_OBJECT_ID_x[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_INCONSISTENT_RESULTS_ss[1];
/* With a tail this long, arguments are best matched to the format one by one. One value left out
   shifts all that follow, so a later string conversion would pick up a number. A pointer printed
   with %p should be passed as void *, since no conversion happens in a variadic call. */
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_GLOBALS_TYPECODE_LIST_ddxxxxxxxxxxxxxxxxsdps[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_GLOBALS_TYPECODE_PROGRAMS_LIST_ppssdxps[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_CONCATENATE_FLOW_CONTROLLER_PROPERTY_FAILURE[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_PEER_WITH_NAME_RESOLUTION_FAILURE_s[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_DESTRUCTION_FAILURE_OUTSTANDING_PARTICIPANTS_d[1];
/* Read the argument types from the format itself, not from the letters of the name. In standard
   printf a g conversion takes a double, and nothing in this declaration says what the last
   argument of this message is. */
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_IDENTIFY_OUTSTANDING_PARTICIPANT_dsg[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_TYPECODE_MISMATCHING_EXTENSIBILITY_ss[1];
/* Differs from the next name by the extra _I part alone, and both end in _s. They are two objects
   with one type and the same tail, so an accidental exchange passes unnoticed by the compiler. */
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_SQLFILTER_TYPESUPPORT_ERROR_I_s[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_SQLFILTER_TYPESUPPORT_ERROR_s[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_SQLFILTER_TYPESUPPORT_MEMBER_NOT_FOUND_s[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_SQLFILTER_TYPESUPPORT_INDEX_OUT_OF_RANGE_d[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_SQLFILTER_TYPESUPPORT_MISSING_R_PARENTHESES[1];
/* The name is an exported symbol, so its spelling is part of the interface: the definition and the
   code that uses it have to repeat it letter for letter. Respelling it here alone leads to an
   undeclared name at compile time or an unresolved one at link time. */
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_SQLFILTER_TYPESUPPORT_INCORRECT_DIMENSTIONS_dd[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_SQLFILTER_TYPESUPPORT_SEQLENGTH_INVALID_dd[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_SQLFILTER_TYPESUPPORT_NOT_PRIMITIVE_s[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_SQLFILTER_TYPESUPPORT_NOT_UNION_STRUCT_s[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_SQLFILTER_TYPESUPPORT_NOT_ENUM_s[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_SQLFILTER_TYPESUPPORT_CANT_CMP_NULL_s[1];
/* The number-only form and the number-with-string form below are distinct templates. The second is
   for callers that have a text to add; giving it just the number leaves its string conversion
   without an argument. */
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_SQLFILTER_COMPILER_ERROR_d[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_SQLFILTER_COMPILER_ERROR_ds[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_SQLFILTER_PARAMETER_STRING_ERROR_s[1];
/* As an exported name it must be repeated exactly as written here. Code that spells it differently
   will not find the declaration. */
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_SQLFILTER_GRAMMER_SYNTAX_ERROR_d[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_TRANSPORT_SEND_ROUTE[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_TRANSPORT_RECEIVE_ROUTE[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_TRANSPORT_DEFAULT_ROUTES[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_TRANSPORT_PROPERTIES_NOT_INITIALIZED_ERROR_s[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_TRANSPORT_INVALID_PROPERTY_VALUE_s[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_TRANSPORT_REGISTER_LISTENER_FAILURE_s[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_UTILITY_NETWORK_CAPTURE_ENABLE[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_INSTALL_WRITERHISTORY_PLUGINS_s[1];
/* First of a series with the DYNAMICDATA prefix; a second series with DYNAMICDATA2 follows further
   down. Some endings occur in both, so the prefix is what keeps a message tied to the right part
   of the library. */
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA_INVALID_PROPERTY_s[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA_INCONSISTENT_PROPERTIES_ss[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA_TYPE_NOT_SUPPORTED_s[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA_TYPECODE_ERROR_ds[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA_KEY_NOT_SUPPORTED_s[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA_NOT_FOUND_sd[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA_INDEX_OUT_OF_RANGE_d[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA_TYPE_MISMATCH_sd[1];
/* This and the next two entries have the same tail, which makes them interchangeable to the
   compiler though not in meaning: a full buffer, an output buffer that is too small and a missing
   zero-copy path are reported separately. */
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA_BUFFER_FULL_sd[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA_OUTBUF_TOO_SMALL_sd[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA_NO_ZERO_COPY_sd[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA_BUFFER_CANNOT_GROW[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA_BUFFER_TOO_SMALL[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA_BOUND_MEMBER_d[1];
/* Companion to the _d form above, with a string ahead of the number. Moving from the short form to
   this one means inserting the string in front, not appending it. */
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA_BOUND_MEMBER_sd[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA_ALREADY_BOUND_s[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA_NOT_BOUND_TO_ss[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA_AUTO_UNBIND[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA_TYPE_NOT_EQUAL[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA_CANT_CAST_sds[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA_INTERNAL_ERROR_s[1];
/* Takes a number before the string, unlike the _s form above. A call that gains a number has to
   put it first. */
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA_INTERNAL_ERROR_ds[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA_BAD_ENUM_VALUE_d[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA_BAD_UNION_DISC_d[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA_STREAM_ERROR_s[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA_STREAM_ERROR_TYPE_ss[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA_STREAM_ERROR_MEMBER_ss[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA_NO_TYPE[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA_BAD_STRING_LENGTH_us[1];
/* Here the DYNAMICDATA2 series begins. INVALID_PROPERTY_s, INCONSISTENT_PROPERTIES_ss,
   INTERNAL_ERROR_s and AUTO_UNBIND exist under both prefixes as separate objects, so a search for
   the ending finds two symbols. Use the one whose prefix matches the code that logs, or the
   message will point a reader to the wrong implementation. */
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_CANT_FIND_ID_IN_TYPE_ds[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_CANT_FIND_NAME_IN_TYPE_ss[1];
/* A failed member lookup has three templates, for the identifier, for the name and for both. In
   this combined one the number stands between two strings, while the identifier form above starts
   with it. */
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_CANT_FIND_NAME_ID_IN_TYPE_sds[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_BAD_TYPE_ss[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_BAD_ENUM_KIND[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_CANT_FIND_MEMBER_INDEX_ds[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_BAD_MEMBER_TYPE_s[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_NO_ASSOCIATED_TYPE[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_BAD_MEMBER_REQUEST[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_NO_MEMBER_ID_OR_NAME[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_UNION_INDEX_ZERO_d[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_BAD_UNION_MEMBER_sdd[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_ID_OUT_OF_RANGE_dsd[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_ID_AND_NAME_MISMATCH_ds[1];
/* Shares its _sddd tail with the entry below, so the sizes must be passed in the order the chosen
   format gives them. Three integers in a row can be permuted without any diagnostic, and the
   message would then blame the wrong number. */
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_SMALL_OUTPUT_BUFFER_sddd[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_BAD_INPUT_VALUE_LENGTH_sddd[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_RESERVE_BUFFER_FAILURE_ds[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_RELEASE_BUFFER_s[1];
/* Bind and unbind stand next to each other and take the same form. The entries that follow with
   tails concern a binding that is already in place, and they need the values their formats call
   for. */
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_BIND_COMPLEX_MEMBER[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_UNBIND_COMPLEX_MEMBER[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_HAS_A_BOUND_MEMBER_sd[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_IS_BOUND_s[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_AUTO_UNBIND[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_INCONSISTENT_STATE_s[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_UNBINDING_CACHED_MEMBER_FAILED[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_BINDING_TO_CACHED_MEMBER_FAILED[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_TYPES_NOT_EQUAL_ss[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_MEMBER_NOT_EQUAL_NAME_ss[1];
/* The index form comes in two lengths, with and without strings. When the two strings describe the
   differing values, pass them in the same order as the objects being compared, so that the output
   can be matched to them. */
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_MEMBER_NOT_EQUAL_INDEX_d[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_MEMBER_NOT_EQUAL_INDEX_dss[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_SEQUENCE_LENGTH_NOT_EQUAL_dd[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_STRING_NOT_EQUAL_ss[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_BOTH_MEMBERS_NOT_SET_ss[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_VISIT_MEMBER_NAME_s[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_VISIT_MEMBER_INDEX_d[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_UNBIND_TYPE_FAILURE[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_SERIALIZATION_OPERATION_NOT_SUPPORTED_s[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_INVALID_PROPERTY_s[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_INCONSISTENT_PROPERTIES_ss[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_INTERNAL_ERROR_s[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_CONVERSION_NOT_POSSIBLE_ss[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_ENUMERATION_SET_INCOMPATIBLE[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_ENUMERATION_GET_INCOMPATIBLE[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_BAD_COLLECTION_ENUM_KIND[1];
/* The declaration continues on the next line because of the length of the name; the two lines are
   one statement and have to be edited or moved together. */
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate
    DDS_LOG_DYNAMICDATA2_MULTIDIMENSIONAL_ARRAY_INDEX_OUT_OF_BOUNDS_dd[1];
/* Has the same _dd tail as the bounds message before it. That one is named for an index beyond a
   dimension, this one for a disagreement over the dimensions themselves; using the wrong one would
   print two plausible numbers under a false explanation. */
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate
    DDS_LOG_DYNAMICDATA2_MULTIDIMENSIONAL_ARRAY_DIMENSION_MISMATCH_dd[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_CAST_NOT_ALLOWED_ss[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_ZERO_COPY_FLAT_DATA_SUPPORT_s[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_DYNAMICDATA2_NOT_ALL_BUFFERS_RETURNED_d[1];
/* Many XML entries put the number first and the text after it, so a call in this group usually
   starts with the integer. The ones ending in plain _s have no number at all. */
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_XML_EXPRESSION_PARSE_FAILURE_ds[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_XML_EXPRESSION_TOKEN_TOO_LONG_FAILURE_ds[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_XML_PARSER_PROFILE_LOCATION[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_XML_ADD_CHILD_FAILURE_s[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_XML_COPY_QOS_CHANGES_FAILURE_ss[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_XML_POPULATE_ANCESTORS_FAILURE_s[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_XML_RESOLVE_MULTIPLE_INHERITANCE_FAILURE_s[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_XML_BASE_NAME_NOT_FOUND_FAILURE_ds[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_XML_INVALID_BASE_NAME_TYPE_FAILURE_ds[1];
/* Longer by one string than the inheritance messages just above it. Copying a call from one of
   those leaves the last conversion without an argument. */
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_XML_INHERITANCE_LOOP_DETECTED_FAILURE_dss[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_XML_PARSER_UNSUPPORTED_TAG_OSTREL_ds[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_XML_PARSER_UNSUPPORTED_VALUE_OSTREL_ds[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_XML_PARSER_ASSERT_PROPERTY_FAILURE_s[1];
/* Add and assert have one template each with the same tail. Keep the one that matches the
   operation that failed, since the name is all that separates them at the call. */
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_XML_PARSER_ADD_PROPERTY_FAILURE_s[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_XML_PARSER_DUPLICATE_TAG_PARSE_FAILURE_ds[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_XML_PARSER_UNDEFINED_PI_BYTEDATA_ds[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_XML_PARSER_INVALID_BYTEDATA_ds[1];
/* Puts both strings ahead of the number, the reverse of the _ds entries in this group. Following
   the habit of its neighbours here would hand an integer to a string conversion. */
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_LOG_XML_PARSER_UNSET_DURATION_SUBTAG_ssd[1];

/* Activity descriptors. */
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_EMPTY[1];
/* Activity descriptors use the same struct as the messages above, so a function taking a pointer
   to a template accepts either kind. The prefix of the name is the sole distinction visible here,
   and passing a message where an activity is meant, or the reverse, is not a compile error. */
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_ENABLE[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_GET_QOS[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_SET_QOS[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_GET_LISTENER[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_SET_LISTENER[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_CALL_LISTENER[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_ASSERT_LIVELINESS[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_DELETE_CONTAINED[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_GET_s[1];
/* Tails with e and X occur in this header among the activities but not among the messages. In
   standard printf an e conversion takes a floating-point value, so look at the format in the
   definition before passing an argument; the letter alone is no proof of its type. */
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_GET_MATCHED_e[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_GET_MATCHED_DATA_e[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_GET_STATUS_s[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_SET_STATUS_s[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_GET_MATCHED_LIVELINESS_e[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_GET_ENDPOINT_ATTRIBUTES[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_GET_TOPIC_PROTECTION_KIND_s[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_RETURN_SAMPLE[1];
/* Enabling and initialising the channel are two activities, just as getting, setting and
   activating the state are three below. None has a tail, so the log can tell the steps apart just
   by the descriptor chosen at each call. */
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_ENABLE_SECURE_CHANNEL[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_INIT_SECURE_CHANNEL[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_GET_SEC_STATE[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_SET_SEC_STATE[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_ACTIVATE_SEC_STATE[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_BEGIN_HANDSHAKE_REPLY[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_CHECK_REMOTE_s[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_REGISTER_s[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_CREATE_e[1];
/* Has one string more than the plain creation entry above. Code that has no topic should use the
   plain one and not pass a null string here. */
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_CREATE_WITH_TOPIC_es[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_DELETE_e[1];
/* Carries the same tail as the topic variant below, which makes the two interchangeable to the
   compiler. Only the wording of their formats can tell a reader which of them was used. */
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_DELETE_es[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_DELETE_WITH_TOPIC_es[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_GET_DEFAULT_QOS_e[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_SET_DEFAULT_QOS_e[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_ADD_PEER_s[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_AUTO_ID_COMPUTE[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_BANISH_eX[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_BANISH_IGNORED_PARTICIPANTS[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_DELETE_DURABLE_SUBSCRIPTION[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_FIND_TOPIC_s[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_GET_BUILTIN_PUBLISHER[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_GET_BUILTIN_SUBSCRIBER[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_GET_DISCOVERED_e[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_GET_DISCOVERED_DATA_e[1];
/* Shares its ending with several lookups above, while the reverse direction, the subject name of a
   discovered entity, follows with a different tail. The two cannot trade places without a change
   of arguments. */
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_GET_DISCOVERED_FROM_SUBJECT_NAME_e[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_GET_DISCOVERED_SUBJECT_NAME_eX[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_GET_DNS_POLLING_PERIOD[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_GET_IMPLICIT_PUBLISHER[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_GET_IMPLICIT_SUBSCRIBER[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_GET_PARTICIPANTS[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_GET_PUBLICATION[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_GET_PUBLICATION_DATA[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_GET_PUBLISHERS[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_GET_SUBSCRIPTION[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_GET_SUBSCRIPTION_DATA[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_GET_SUBSCRIBERS[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_IGNORE_eX[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_LOOKUP_e[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_LOOKUP_es[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_LOOKUP_CONTENTFILTER_s[1];
/* The final S belongs to the word and is not an argument tail, which would be a lower-case letter
   after an underscore. The entry above, ending in _s, is the form with a string; the names differ
   by very little, so check which one a call has. */
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_LOOKUP_CONTENTFILTERS[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_LOOKUP_ENTITY[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_LOOKUP_FLOWCONTROLLER_s[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_LOOKUP_TOPICDESC_s[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_REGISTER_CONTENTFILTER_s[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_REGISTER_DURABLE_SUBSCRIPTION[1];
/* Registration and its counterpart DDS_ACTIVITY_UNREGISTER_TYPE_s are declared some lines apart
   and share a tail. The content filter pair is arranged in the same way; when one half changes its
   arguments, look at the other too. */
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_REGISTER_TYPE_s[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_REMOVE_PEER_s[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_RESUME_ENDPOINT_DISCOVERY[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_SET_DNS_POLLING_PERIOD[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_SET_PROPERTY[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_UNREGISTER_CONTENTFILTER_s[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_UNREGISTER_TYPE_s[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_GET_EXPRESSION_PARAMS[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_SET_EXPRESSION_PARAMS[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_LOOKUP_DATAREADER_s[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_GET_MATCHED_PUBLICATIONS[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_GET_DATAREADERS[1];
/* Readers and writers have a descriptor each, and the plain GET_DATAREADERS above is a third
   object. The names are close enough for completion in an editor to pick the wrong one without any
   error. */
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_GET_ALL_DATAREADERS[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_GET_ALL_DATAWRITERS[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_NOTIFY_DATAREADERS[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_CREATE_CONDITION[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_DELETE_CONDITION[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_WAIT_FOR_HISTORICAL_DATA[1];
/* Begin and end are separate descriptors, as with the coherent changes further down. An operation
   that closes a scope should use its own one, or the log shows two openings and no end. */
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_BEGIN_ACCESS[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_END_ACCESS[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_CREATE_INDEX[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_DELETE_INDEX[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_ACK_SAMPLES[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_ADD_REMOTE_DW[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_ASSERT_REMOTE_DW[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_DELETE_REMOTE_DW[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_LOOKUP_TQ[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_GET_ALL_TQ[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_READ[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_LOOKUP_DATAWRITER_s[1];
/* Suspend and resume form a pair like the begin and end entries. Neither has a tail, so a call
   passes no values and the descriptor itself has to carry the direction. */
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_SUSPEND_PUBLICATIONS[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_RESUME_PUBLICATIONS[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_BEGIN_COHERENT_CHANGES[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_END_COHERENT_CHANGES[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_IS_ACKNOWLEDGED[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_WAIT_FOR_ACKNOWLEDGEMENTS[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_WAIT_FOR_ASYNC_PUB[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_GET_MATCHED_SUBSCRIPTIONS[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_GET_SUBSCRIPTION_INFO[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_SET_SUBSCRIPTION_INFO[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_FLUSH[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_WRITE[1];
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_DISPOSE[1];
/* Last of the descriptors. A new one needs a declaration in this list and exactly one definition
   in a source file; if the definition is forgotten, users still compile and the error appears at
   link time. */
extern DDS_DLLEXPORT const struct ZUVLogMessageTemplate DDS_ACTIVITY_UNREGISTER[1];

/* Closes the block opened after the includes. It has to stay inside the include guard: placed
   after the #endif, it would be seen again on a second inclusion, without the opening that goes
   with it. */
DDS_C_END_DECLS

#endif
