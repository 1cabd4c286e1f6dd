/* Type objects: the description of a type exchanged with peers. */
#ifndef DDS_C_TYPEOBJECT_H
#define DDS_C_TYPEOBJECT_H

#include "dds_c/dds_c_sequence.h"
#include "dds_c/dds_c_typecode.h"
#include "qolvcore/cdr_typeobject.h"

DDS_C_BEGIN_DECLS

typedef struct ZUVCdrTypeObject DDS_TypeObject;
typedef struct DDS_TypeObjectFactory DDS_TypeObjectFactory;
typedef struct ZUVCdrTypeObjectAssignabilityProperty DDS_TypeObjectAssignabilityProperty;

/* This system's own RTPS vendor ids. */
#define DDS_TYPEOBJECT_VENDOR_ID_OWN     0x0101
#define DDS_TYPEOBJECT_VENDOR_ID_OWN_ALT 0x010A

DDS_DLLEXPORT DDS_TypeObject *DDS_TypeObject_create_from_typecode(const DDS_TypeCode *tc);
/* The type code is the caller's (delete it through the type-code factory). */
DDS_DLLEXPORT DDS_TypeCode *DDS_TypeObject_convert_to_typecode_w_vendor_id(const DDS_TypeObject *self,
                                                                           DDS_UnsignedShort vendor_id);
DDS_DLLEXPORT DDS_TypeCode *DDS_TypeObject_convert_to_typecode(const DDS_TypeObject *self);
/* Whether data of type `other` can be read as `self`. */
DDS_DLLEXPORT DDS_Boolean DDS_TypeObject_is_assignable(const DDS_TypeObject *self, const DDS_TypeObject *other);
DDS_DLLEXPORT DDS_Boolean DDS_TypeObject_is_assignable_w_property(const DDS_TypeObject *self,
                                                                  const DDS_TypeObject *other,
                                                                  const DDS_TypeObjectAssignabilityProperty *property);
DDS_DLLEXPORT DDS_Boolean DDS_TypeObject_equal(const DDS_TypeObject *self, const DDS_TypeObject *other);
DDS_DLLEXPORT void DDS_TypeObject_delete(DDS_TypeObject *self);
DDS_DLLEXPORT DDS_UnsignedLong DDS_TypeObject_get_serialized_size(const DDS_TypeObject *self);
/* *ser_buffer_size: the buffer size on entry, the octets written on return. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_TypeObject_serialize(const DDS_TypeObject *self, char *ser_buffer,
                                                        DDS_UnsignedLong *ser_buffer_size);

DDS_DLLEXPORT DDS_TypeObjectFactory *DDS_TypeObjectFactory_new(void);
DDS_DLLEXPORT void DDS_TypeObjectFactory_delete(DDS_TypeObjectFactory *self);
DDS_DLLEXPORT DDS_TypeObject *DDS_TypeObjectFactory_clone_typeobject(DDS_TypeObjectFactory *self,
                                                                     const DDS_TypeObject *src_type_object);
/* The buffer may come from a peer: it is checked before use. */
DDS_DLLEXPORT DDS_TypeObject *DDS_TypeObjectFactory_create_typeobject_from_serialize_buffer(
    DDS_TypeObjectFactory *self, const char *ser_buffer, DDS_UnsignedLong ser_buffer_size);
DDS_DLLEXPORT void DDS_TypeObjectFactory_delete_typeobject(DDS_TypeObjectFactory *self, DDS_TypeObject *type_object);

/* ------------------------------------------------------ type libraries */

/* A type id: kind, then (second 64-bit slot) a primitive id for kinds 0
 * to 13 or a 64-bit value (hash) for larger kinds. */
typedef struct DDS_TypeId {
    DDS_Short kind;
    union {
        DDS_UnsignedShort primitive_type_id;
        DDS_UnsignedLongLong value;
    } id;
} DDS_TypeId;

#define DDS_TYPE_LIBRARY_ELEMENT_TYPE_FIRST 14
#define DDS_TYPE_LIBRARY_ELEMENT_TYPE_LAST  23
#define DDS_TYPE_LIBRARY_ELEMENT_LIBRARY    24

/* The record of a type element: a first 64-bit slot (the type's property
 * word), then its id. */
typedef struct DDS_TypeLibraryType {
    DDS_UnsignedLongLong property;
    DDS_TypeId type_id;
} DDS_TypeLibraryType;

struct DDS_TypeObjectLibrary;
typedef struct DDS_TypeObjectLibraryElement {
    DDS_Long kind;
    DDS_TypeLibraryType type;              /* kinds 14 to 23 */
    struct DDS_TypeObjectLibrary *library; /* kind 24 */
} DDS_TypeObjectLibraryElement;

DDS_SEQUENCE_DECLARE(DDS_TypeLibraryElementSeq, DDS_TypeObjectLibraryElement);

typedef struct DDS_TypeObjectLibrary {
    struct DDS_TypeLibraryElementSeq element;
} DDS_TypeObjectLibrary;

DDS_DLLEXPORT DDS_TypeLibraryType *DDS_TypeObjectLibraryElement_get_type(DDS_TypeObjectLibraryElement *element);
DDS_DLLEXPORT int DDS_TypeId_compare(const DDS_TypeId *left, const DDS_TypeId *right);
DDS_DLLEXPORT DDS_TypeObjectLibraryElement *DDS_TypeObjectLibrary_find_type(DDS_TypeObjectLibrary *library,
                                                                            const DDS_TypeId *type_id);

DDS_C_END_DECLS

#endif
