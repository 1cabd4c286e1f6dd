// The type support of a sample type, written once: its operations that
// need no participant forward to the samples, the plug-in support and the
// plug-in, turning true/false into DDS_RETCODE_OK / DDS_RETCODE_ERROR;
// register_type hands a participant a fresh plug-in record of the type
// (the participant keeps its own copy, so the record lives for the call).
//
// A type support TS of sample type T with plug-in P takes, in one source
// file of its library:
//
//   QOLV_TYPE_SUPPORT_DEFINE_OPERATIONS(TS, T, P, <type name expression>)
//   QOLV_TYPE_SUPPORT_DEFINE_REGISTRATION(TS, P)
#ifndef DDS_C_INFRASTRUCTURE_TYPE_SUPPORT_PATTERN_H
#define DDS_C_INFRASTRUCTURE_TYPE_SUPPORT_PATTERN_H

#include "dds_c/dds_c_infrastructure_types.h"

// Generates the C entry points of a type support from two macros, with small inline helpers doing
// the work that does not depend on the type. The operations macro yields thin forwarders that
// share no state, so they can be called in any order and without a participant. The registration
// macro passes the plug-in's new and delete functions as pointers to registerWith, which makes a
// record, offers it to the participant and releases it again before returning. The participant's
// own functions are weak references, so both registration helpers test them for null before
// calling.
struct DDS_DomainParticipantImpl;
struct PRESTypePlugin;

// The participant's type registry belongs to the domain area, above this
// one: reached through its exported entry points when they are there.
extern "C" {
// A weak declaration lets a library link even when nothing defines this function; its address is
// then null instead of the link failing. Whoever calls it must therefore compare the name with
// nullptr first, as registerWith does. Dropping the attribute would turn the reference into a hard
// dependency on the domain area.
DDS_ReturnCode_t DDS_DomainParticipant_register_type(struct DDS_DomainParticipantImpl *self, const char *type_name,
                                                     struct PRESTypePlugin *type_plugin, void *registered_type_data)
    __attribute__((weak));
// Weak on its own account: it is resolved separately from the register function, so unregisterFrom
// tests this one and does not rely on the other being there.
DDS_ReturnCode_t DDS_DomainParticipant_unregister_type(struct DDS_DomainParticipantImpl *self, const char *type_name)
    __attribute__((weak));
}

namespace qolv::gen {

// Treats any nonzero value as success. The cause of a failure is lost here: callers of the
// generated operations see DDS_RETCODE_ERROR whatever went wrong in the plug-in.
inline DDS_ReturnCode_t result(DDS_Boolean ok) { return ok ? DDS_RETCODE_OK : DDS_RETCODE_ERROR; }

// Registers a record made by make (and released by release) under
// typeName; DDS_RETCODE_ERROR without participant or record.
inline DDS_ReturnCode_t registerWith(struct DDS_DomainParticipantImpl *participant, const char *typeName,
                                     PRESTypePlugin *(*make)(), void (*release)(PRESTypePlugin *)) {
    // Both checks come before make, so these early returns have no record to release. The second
    // compares the address of the weak function, which is null when no definition was linked.
    if (participant == nullptr || DDS_DomainParticipant_register_type == nullptr) return DDS_RETCODE_ERROR;
    PRESTypePlugin *plugin = make();
    // Nothing was made, so there is nothing to hand to release on this path.
    if (plugin == nullptr) return DDS_RETCODE_ERROR;
    // The code is kept in a local because the record still has to be released before returning.
    // The last argument, the registered type data, is null for types registered this way.
    const DDS_ReturnCode_t rc = DDS_DomainParticipant_register_type(participant, typeName, plugin, nullptr);
    // Runs whether registration succeeded or failed, so each record from make meets exactly one
    // release. This is right only as long as the participant keeps a copy and not this pointer.
    release(plugin);
    return rc;
}

// Needs no plug-in functions: the type name alone tells the participant which registration to
// drop, and its return code is passed on unchanged.
inline DDS_ReturnCode_t unregisterFrom(struct DDS_DomainParticipantImpl *participant, const char *typeName) {
    if (participant == nullptr || DDS_DomainParticipant_unregister_type == nullptr) return DDS_RETCODE_ERROR;
    return DDS_DomainParticipant_unregister_type(participant, typeName);
}

}  // namespace qolv::gen

// T, TS and P are pasted into function names, so they must be plain identifiers, while TYPENAME is
// an expression evaluated at each call of get_type_name. Deleting and finalizing yield no result
// to translate, so those forms report DDS_RETCODE_OK in every case. P's data_to_string already
// gives a return code and bypasses result(); wrapping it would turn codes into wrong answers, as
// result() expects a truth value. The initialize_data_ex form fixes the third argument of T's
// initialize_ex to DDS_BOOLEAN_TRUE, and print_data passes a null description and indent 0.
#define QOLV_TYPE_SUPPORT_DEFINE_OPERATIONS(TS, T, P, TYPENAME)                                                      \
    extern "C" {                                                                                                     \
    const char *TS##_get_type_name(void) { return TYPENAME; }                                                        \
    DDS_TypeCode *TS##_get_typecode(void) { return T##_get_typecode(); }                                             \
    void TS##_finalize(void) {}                                                                                      \
    T *TS##_create_data(void) { return T##PluginSupport_create_data(); }                                             \
    T *TS##_create_data_ex(DDS_Boolean allocate_pointers) {                                                          \
        return T##PluginSupport_create_data_ex(allocate_pointers);                                                   \
    }                                                                                                                \
    T *TS##_create_data_w_params(const DDS_TypeAllocationParams_t *params) {                                         \
        return T##PluginSupport_create_data_w_params(params);                                                        \
    }                                                                                                                \
    DDS_ReturnCode_t TS##_delete_data(T *sample) {                                                                   \
        T##PluginSupport_destroy_data(sample);                                                                       \
        return DDS_RETCODE_OK;                                                                                       \
    }                                                                                                                \
    DDS_ReturnCode_t TS##_delete_data_ex(T *sample, DDS_Boolean delete_pointers) {                                   \
        T##PluginSupport_destroy_data_ex(sample, delete_pointers);                                                   \
        return DDS_RETCODE_OK;                                                                                       \
    }                                                                                                                \
    DDS_ReturnCode_t TS##_delete_data_w_params(T *sample, const DDS_TypeDeallocationParams_t *params) {              \
        T##PluginSupport_destroy_data_w_params(sample, params);                                                      \
        return DDS_RETCODE_OK;                                                                                       \
    }                                                                                                                \
    DDS_ReturnCode_t TS##_initialize_data(T *sample) { return ::qolv::gen::result(T##_initialize(sample)); }         \
    DDS_ReturnCode_t TS##_initialize_data_ex(T *sample, DDS_Boolean allocate_pointers) {                             \
        return ::qolv::gen::result(T##_initialize_ex(sample, allocate_pointers, DDS_BOOLEAN_TRUE));                  \
    }                                                                                                                \
    DDS_ReturnCode_t TS##_initialize_data_w_params(T *sample, const DDS_TypeAllocationParams_t *params) {            \
        return ::qolv::gen::result(T##_initialize_w_params(sample, params));                                         \
    }                                                                                                                \
    DDS_ReturnCode_t TS##_finalize_data(T *sample) {                                                                 \
        T##_finalize(sample);                                                                                        \
        return DDS_RETCODE_OK;                                                                                       \
    }                                                                                                                \
    DDS_ReturnCode_t TS##_finalize_data_ex(T *sample, DDS_Boolean delete_pointers) {                                 \
        T##_finalize_ex(sample, delete_pointers);                                                                    \
        return DDS_RETCODE_OK;                                                                                       \
    }                                                                                                                \
    DDS_ReturnCode_t TS##_finalize_data_w_params(T *sample, const DDS_TypeDeallocationParams_t *params) {            \
        T##_finalize_w_params(sample, params);                                                                       \
        return DDS_RETCODE_OK;                                                                                       \
    }                                                                                                                \
    DDS_ReturnCode_t TS##_copy_data(T *dst, const T *src) { return ::qolv::gen::result(T##_copy(dst, src)); }        \
    void TS##_print_data(const T *sample) { T##PluginSupport_print_data(sample, nullptr, 0); }                       \
    DDS_ReturnCode_t TS##_serialize_data_to_cdr_buffer(char *buffer, DDS_UnsignedLong *length, const T *sample) {    \
        return ::qolv::gen::result(P##_serialize_to_cdr_buffer(buffer, length, sample));                             \
    }                                                                                                                \
    DDS_ReturnCode_t TS##_serialize_data_to_cdr_buffer_ex(char *buffer, DDS_UnsignedLong *length, const T *sample,   \
                                                          DDS_Short representation) {                                \
        return ::qolv::gen::result(P##_serialize_to_cdr_buffer_ex(buffer, length, sample, representation));          \
    }                                                                                                                \
    DDS_ReturnCode_t TS##_deserialize_data_from_cdr_buffer(T *sample, const char *buffer, DDS_UnsignedLong length) { \
        return ::qolv::gen::result(P##_deserialize_from_cdr_buffer(sample, buffer, length));                         \
    }                                                                                                                \
    DDS_ReturnCode_t TS##_data_to_string(T *sample, char *str, DDS_UnsignedLong *str_size,                           \
                                         const DDS_PrintFormatProperty *property) {                                  \
        return P##_data_to_string(sample, str, str_size, property);                                                  \
    }                                                                                                                \
    }

// P must offer a new function without arguments that returns a PRESTypePlugin pointer and a delete
// function that takes one, since both are passed as plain function pointers. With TS as
// FooTypeSupport and P as FooPlugin, FooTypeSupport_register_type calls registerWith with
// FooPlugin_new and FooPlugin_delete. It is separate from the operations macro, so a type can take
// the operations without the registration.
#define QOLV_TYPE_SUPPORT_DEFINE_REGISTRATION(TS, P)                                                   \
    extern "C" {                                                                                       \
    DDS_ReturnCode_t TS##_register_type(DDS_DomainParticipant *participant, const char *type_name) {   \
        return ::qolv::gen::registerWith(participant, type_name, P##_new, P##_delete);                 \
    }                                                                                                  \
    DDS_ReturnCode_t TS##_unregister_type(DDS_DomainParticipant *participant, const char *type_name) { \
        return ::qolv::gen::unregisterFrom(participant, type_name);                                    \
    }                                                                                                  \
    }

#endif
