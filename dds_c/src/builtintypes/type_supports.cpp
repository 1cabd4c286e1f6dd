// The type supports of the built-in data types: their participant-free
// operations, which forward to the samples, the plug-in support and the
// plug-ins, turning true/false into DDS_RETCODE_OK / DDS_RETCODE_ERROR.
#include "builtintypes/builtin_common.h"
#include "dds_c/dds_c_infrastructure_types.h"
#include "infrastructure/type_support_pattern.h"

namespace {

using qolv::gen::result;

}  // namespace

// Everything but the sized forms, for the record types T with plug-in P.
#define BUILTIN_TYPE_SUPPORT(TS, T, P) QOLV_TYPE_SUPPORT_DEFINE_OPERATIONS(TS, T, P, T##TYPENAME)

// The three record types get their common operations from one macro, leaving only the size-taking
// and stand-alone functions to be written out. The plain string has its whole set spelled out at
// the end, because its sample is a bare char pointer rather than a struct. Creators return the new
// sample, which the caller later hands to the matching delete function, while initializers work on
// memory the caller already has. Most functions that return a code pass a true/false outcome
// through result.
BUILTIN_TYPE_SUPPORT(DDS_OctetsTypeSupport, DDS_Octets, DDS_OctetsPlugin)
BUILTIN_TYPE_SUPPORT(DDS_KeyedOctetsTypeSupport, DDS_KeyedOctets, DDS_KeyedOctetsPlugin)
BUILTIN_TYPE_SUPPORT(DDS_KeyedStringTypeSupport, DDS_KeyedString, DDS_KeyedStringPlugin)

extern "C" {

// ---- The sized forms and the stand-alone functions ----------------------------------------------

DDS_Octets *DDS_OctetsTypeSupport_create_data_w_size(DDS_Long size) {
    return DDS_OctetsPluginSupport_create_data_w_size(size);
}
DDS_Octets *DDS_OctetsTypeSupport_create_data_w_size_ex(DDS_Long size) {
    // The flag is fixed to true, so this form differs from the support function by leaving only
    // the size to the caller.
    return DDS_OctetsPluginSupport_create_data_w_size_ex(size, DDS_BOOLEAN_TRUE);
}
DDS_ReturnCode_t DDS_OctetsTypeSupport_initialize_data_w_size(DDS_Octets *sample, DDS_Long size) {
    // Works on a sample the caller supplies, and so reports a code where the create form returns a
    // pointer.
    return result(DDS_Octets_initialize_w_size(sample, size));
}
DDS_ReturnCode_t DDS_OctetsTypeSupport_initialize_data_w_size_ex(DDS_Octets *sample, DDS_Long size) {
    return result(DDS_Octets_initialize_w_size_ex(sample, size));
}
// Takes no size, leaving the choice to the plug-in support. Release the sample with
// DDS_Octets_delete.
DDS_Octets *DDS_Octets_new(void) { return DDS_OctetsPluginSupport_create_data_ex(DDS_BOOLEAN_TRUE); }
DDS_Octets *DDS_Octets_new_w_size(DDS_Long size) {
    // Makes the same call as DDS_OctetsTypeSupport_create_data_w_size_ex, so the two are
    // interchangeable.
    return DDS_OctetsPluginSupport_create_data_w_size_ex(size, DDS_BOOLEAN_TRUE);
}
// Passes true, matching the flag used by both DDS_Octets_new functions; the two sides should
// change together.
void DDS_Octets_delete(DDS_Octets *sample) { DDS_OctetsPluginSupport_destroy_data_ex(sample, DDS_BOOLEAN_TRUE); }

// The key size comes first. Both parameters have the same type, so swapped arguments compile
// without a warning.
DDS_KeyedOctets *DDS_KeyedOctetsTypeSupport_create_data_w_size(DDS_Long key_size, DDS_Long size) {
    return DDS_KeyedOctetsPluginSupport_create_data_w_size(key_size, size);
}
DDS_KeyedOctets *DDS_KeyedOctetsTypeSupport_create_data_w_size_ex(DDS_Long key_size, DDS_Long size) {
    return DDS_KeyedOctetsPluginSupport_create_data_w_size_ex(key_size, size, DDS_BOOLEAN_TRUE);
}
DDS_ReturnCode_t DDS_KeyedOctetsTypeSupport_initialize_data_w_size(DDS_KeyedOctets *sample, DDS_Long key_size,
                                                                   DDS_Long size) {
    // Key and data sizes stay separate down to the sample function, in the same order as in the
    // create form.
    return result(DDS_KeyedOctets_initialize_w_size(sample, key_size, size));
}
DDS_ReturnCode_t DDS_KeyedOctetsTypeSupport_initialize_data_w_size_ex(DDS_KeyedOctets *sample, DDS_Long key_size,
                                                                      DDS_Long size) {
    return result(DDS_KeyedOctets_initialize_w_size_ex(sample, key_size, size));
}
DDS_KeyedOctets *DDS_KeyedOctets_new(void) { return DDS_KeyedOctetsPluginSupport_create_data_ex(DDS_BOOLEAN_TRUE); }
DDS_KeyedOctets *DDS_KeyedOctets_new_w_size(DDS_Long key_size, DDS_Long size) {
    // The sizes are forwarded in the order received, with the flag set as in DDS_KeyedOctets_new,
    // so one delete function serves both.
    return DDS_KeyedOctetsPluginSupport_create_data_w_size_ex(key_size, size, DDS_BOOLEAN_TRUE);
}
void DDS_KeyedOctets_delete(DDS_KeyedOctets *sample) {
    // Returns nothing, unlike the type support operations, so the caller gets no status.
    DDS_KeyedOctetsPluginSupport_destroy_data_ex(sample, DDS_BOOLEAN_TRUE);
}

DDS_KeyedString *DDS_KeyedStringTypeSupport_create_data_w_size(DDS_Long key_size, DDS_Long size) {
    return DDS_KeyedStringPluginSupport_create_data_w_size(key_size, size);
}
DDS_KeyedString *DDS_KeyedStringTypeSupport_create_data_w_size_ex(DDS_Long key_size, DDS_Long size) {
    // Both sizes apply to strings here, the key's first and the value's second.
    return DDS_KeyedStringPluginSupport_create_data_w_size_ex(key_size, size, DDS_BOOLEAN_TRUE);
}
DDS_ReturnCode_t DDS_KeyedStringTypeSupport_initialize_data_w_size(DDS_KeyedString *sample, DDS_Long key_size,
                                                                   DDS_Long size) {
    // Only the outcome is translated; checks on the sample and the sizes are left to the sample
    // function.
    return result(DDS_KeyedString_initialize_w_size(sample, key_size, size));
}
DDS_ReturnCode_t DDS_KeyedStringTypeSupport_initialize_data_w_size_ex(DDS_KeyedString *sample, DDS_Long key_size,
                                                                      DDS_Long size) {
    return result(DDS_KeyedString_initialize_w_size_ex(sample, key_size, size));
}
// Pairs with DDS_KeyedString_delete, which passes the same true flag.
DDS_KeyedString *DDS_KeyedString_new(void) { return DDS_KeyedStringPluginSupport_create_data_ex(DDS_BOOLEAN_TRUE); }
DDS_KeyedString *DDS_KeyedString_new_w_size(DDS_Long key_size, DDS_Long size) {
    return DDS_KeyedStringPluginSupport_create_data_w_size_ex(key_size, size, DDS_BOOLEAN_TRUE);
}
void DDS_KeyedString_delete(DDS_KeyedString *sample) {
    DDS_KeyedStringPluginSupport_destroy_data_ex(sample, DDS_BOOLEAN_TRUE);
}

// ---- "DDS::String": samples are strings ------------------------------------------------------------

const char *DDS_StringTypeSupport_get_type_name(void) { return DDS_StringTYPENAME; }
DDS_TypeCode *DDS_StringTypeSupport_get_typecode(void) { return DDS_String_get_typecode(); }
// Empty because no state is kept here for the plain string that would need releasing.
void DDS_StringTypeSupport_finalize(void) {}
char *DDS_StringTypeSupport_create_data(void) { return DDS_StringPluginSupport_create_data(); }
// The caller's flag is passed on unchanged, whereas the sized _ex form below fixes it to true.
char *DDS_StringTypeSupport_create_data_ex(DDS_Boolean allocate_pointers) {
    return DDS_StringPluginSupport_create_data_ex(allocate_pointers);
}
char *DDS_StringTypeSupport_create_data_w_params(const DDS_TypeAllocationParams_t *params) {
    return DDS_StringPluginSupport_create_data_w_params(params);
}
char *DDS_StringTypeSupport_create_data_w_size(DDS_Long size) {
    return DDS_StringPluginSupport_create_data_w_size(size);
}
char *DDS_StringTypeSupport_create_data_w_size_ex(DDS_Long size) {
    return DDS_StringPluginSupport_create_data_w_size_ex(size, DDS_BOOLEAN_TRUE);
}
// Reports success unconditionally, as no outcome of the destroy call is examined; the code does
// not show whether anything was freed. The other delete forms behave alike.
DDS_ReturnCode_t DDS_StringTypeSupport_delete_data(char *sample) {
    DDS_StringPluginSupport_destroy_data(sample);
    return DDS_RETCODE_OK;
}
DDS_ReturnCode_t DDS_StringTypeSupport_delete_data_ex(char *sample, DDS_Boolean delete_pointers) {
    DDS_StringPluginSupport_destroy_data_ex(sample, delete_pointers);
    return DDS_RETCODE_OK;
}
DDS_ReturnCode_t DDS_StringTypeSupport_delete_data_w_params(char *sample, const DDS_TypeDeallocationParams_t *params) {
    DDS_StringPluginSupport_destroy_data_w_params(sample, params);
    return DDS_RETCODE_OK;
}
// The string is passed by value, so initializing can alter its characters but cannot give the
// caller a different string. The sized forms below are under the same limit.
DDS_ReturnCode_t DDS_StringTypeSupport_initialize_data(char *sample) { return result(DDS_String_initialize(sample)); }
DDS_ReturnCode_t DDS_StringTypeSupport_initialize_data_ex(char *sample, DDS_Boolean allocate_pointers) {
    // The third argument is fixed to true and is not exposed to the caller; only allocate_pointers
    // is.
    return result(DDS_String_initialize_ex(sample, allocate_pointers, DDS_BOOLEAN_TRUE));
}
DDS_ReturnCode_t DDS_StringTypeSupport_initialize_data_w_params(char *sample,
                                                                const DDS_TypeAllocationParams_t *params) {
    return result(DDS_String_initialize_w_params(sample, params));
}
DDS_ReturnCode_t DDS_StringTypeSupport_initialize_data_w_size(char *sample, DDS_Long size) {
    return result(DDS_String_initialize_w_size(sample, size));
}
DDS_ReturnCode_t DDS_StringTypeSupport_initialize_data_w_size_ex(char *sample, DDS_Long size) {
    return result(DDS_String_initialize_w_size_ex(sample, size));
}
// The caller's own pointer variable is unchanged afterwards, since only its value is passed. OK is
// returned whatever happens, as with the delete functions.
DDS_ReturnCode_t DDS_StringTypeSupport_finalize_data(char *sample) {
    DDS_String_finalize(sample);
    return DDS_RETCODE_OK;
}
DDS_ReturnCode_t DDS_StringTypeSupport_finalize_data_ex(char *sample, DDS_Boolean delete_pointers) {
    DDS_String_finalize_ex(sample, delete_pointers);
    return DDS_RETCODE_OK;
}
DDS_ReturnCode_t DDS_StringTypeSupport_finalize_data_w_params(char *sample,
                                                              const DDS_TypeDeallocationParams_t *params) {
    DDS_String_finalize_w_params(sample, params);
    return DDS_RETCODE_OK;
}
// The destination cannot be exchanged for a larger string here, unlike in DDS_StringPlugin_copy,
// which reaches the pointer through its wrapper. The caller must supply a string with room for the
// source and its terminator.
DDS_ReturnCode_t DDS_StringTypeSupport_copy_data(char *dst, const char *src) {
    return result(DDS_String_copy(dst, src));
}
// Prints without a description and with an indentation of 0.
void DDS_StringTypeSupport_print_data(const char *sample) { DDS_StringPluginSupport_print_data(sample, nullptr, 0); }
DDS_ReturnCode_t DDS_StringTypeSupport_serialize_data_to_cdr_buffer(char *buffer, DDS_UnsignedLong *length,
                                                                    const char *sample) {
    // Uses the plug-in form without a representation argument, which selects
    // DDS_XCDR_DATA_REPRESENTATION.
    return result(DDS_StringPlugin_serialize_to_cdr_buffer(buffer, length, sample));
}
// Takes the address of the caller's pointer because the string may be replaced by a larger one.
// Reread the pointer after the call, even on an error, and do not keep older copies of it.
DDS_ReturnCode_t DDS_StringTypeSupport_deserialize_data_from_cdr_buffer(char **sample, const char *buffer,
                                                                        DDS_UnsignedLong length) {
    return result(DDS_StringPlugin_deserialize_from_cdr_buffer(sample, buffer, length));
}
DDS_ReturnCode_t DDS_StringTypeSupport_data_to_string(char *sample, char *str, DDS_UnsignedLong *str_size,
                                                      const DDS_PrintFormatProperty *property) {
    // The plug-in function already returns a DDS code, so it is passed through without result; a
    // null sample gives DDS_RETCODE_BAD_PARAMETER rather than the general error.
    return DDS_StringPlugin_data_to_string(sample, str, str_size, property);
}

}  // extern "C"
