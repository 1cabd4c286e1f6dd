/* Type objects: the description of a type as it travels between
 * participants, built from a type code and turned back into one.
 *
 * A type object holds the canonical stream form of its type code (see
 * cdr_typecode.h); its serialized form is that block.  A serialized type
 * object may come from a peer: reading one checks every length, count,
 * reference and kind against the buffer before anything else reads it,
 * and accepts only the canonical form (what serializing the object would
 * write again), so that an object read equals its copies. */
#ifndef QOLVCORE_CDR_TYPEOBJECT_H
#define QOLVCORE_CDR_TYPEOBJECT_H

#include "qolvcore/cdr_typecode.h"

ZUV_CORE_BEGIN_DECLS

struct ZUVCdrTypeObject;
struct ZUVCdrTypeObjectFactory;

/* Limits of a type-object factory.  Zero (or -1 for max_count) means the
 * default. */
struct ZUVCdrTypeObjectFactoryProperty {
    int32_t initial_count;        /* informative: objects expected */
    int32_t max_count;            /* live objects made by the factory; -1 unlimited */
    uint32_t max_serialized_size; /* largest serialized object read; 0: no limit */
    uint32_t max_depth;           /* nesting of types read; 0: ZUV_CDR_TYPE_OBJECT_MAX_DEPTH_DEFAULT */
    uint32_t reserved;
};
#define ZUV_CDR_TYPE_OBJECT_FACTORY_PROPERTY_DEFAULT \
    { 0, -1, 0, 0, 0 }
#define ZUV_CDR_TYPE_OBJECT_MAX_DEPTH_DEFAULT 256

/* Conversion to a type code.  `foreign_vendor` is 1 for a type object
 * sent by another vendor's implementation: the flags only this system
 * gives a type (flat-data binding, shared-memory reference transfer) are
 * not taken from it. */
struct ZUVCdrTypeObjectConversionProperty {
    uint32_t foreign_vendor;
    uint32_t reserved1;
    uint32_t reserved2;
};

/* Assignability settings (the type-consistency enforcement knobs). */
struct ZUVCdrTypeObjectAssignabilityProperty {
    uint8_t ignore_sequence_bounds; /* else: target bound >= source bound */
    uint8_t ignore_string_bounds;   /* else: target bound >= source bound */
    uint8_t ignore_member_names;    /* else: matched members have equal names */
    uint8_t prevent_type_widening;  /* source may not have members the target lacks */
};
#define ZUV_CDR_TYPE_OBJECT_ASSIGNABILITY_PROPERTY_DEFAULT \
    { 1, 1, 0, 0 }

/* Factory. */
ZUV_NODISCARD ZUV_CORE_EXPORT struct ZUVCdrTypeObjectFactory *ZUVCdrTypeObjectFactory_new(
    const struct ZUVCdrTypeObjectFactoryProperty *property);
/* Fails (ZUV_FALSE) while objects it made are alive. */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrTypeObjectFactory_delete(struct ZUVCdrTypeObjectFactory *self);
ZUV_NODISCARD ZUV_CORE_EXPORT struct ZUVCdrTypeObject *ZUVCdrTypeObjectFactory_copyTypeObject(
    struct ZUVCdrTypeObjectFactory *self, const struct ZUVCdrTypeObject *src);
/* Reads one serialized type object (no encapsulation header) of exactly
 * `length` octets or fewer (trailing octets are ignored); null when the
 * data is not a valid type object. */
ZUV_CORE_EXPORT struct ZUVCdrTypeObject *ZUVCdrTypeObjectFactory_deserializeTypeObject(
    struct ZUVCdrTypeObjectFactory *self, const void *buffer, uint32_t length);
/* Fails when the object was not made by this factory. */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrTypeObjectFactory_deleteTypeObject(struct ZUVCdrTypeObjectFactory *self,
                                                                                  struct ZUVCdrTypeObject *object);

/* Type objects.  `factory` may be null (the object then belongs to no
 * factory and is freed with ZUVCdrTypeObject_delete). */
ZUV_NODISCARD ZUV_CORE_EXPORT struct ZUVCdrTypeObject *ZUVCdrTypeObject_createFromTypeCode(
    struct ZUVCdrTypeObjectFactory *factory, const struct ZUVCdrTypeCode *tc);
/* A new stream-form type code (free with ZUVCdrTypeCodeStream_delete or
 * the type-code factory); `property` may be null (own vendor). */
ZUV_CORE_EXPORT struct ZUVCdrTypeCode *ZUVCdrTypeObject_convertToTypeCode(
    const struct ZUVCdrTypeObject *self, const struct ZUVCdrTypeObjectConversionProperty *property);
/* The object's own type code (read only, lives as long as the object). */
ZUV_CORE_EXPORT const struct ZUVCdrTypeCode *ZUVCdrTypeObject_getTypeCode(const struct ZUVCdrTypeObject *self);
/* Releases an object (made with or without a factory). */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrTypeObject_delete(struct ZUVCdrTypeObject *self);

ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrTypeObject_equals(const struct ZUVCdrTypeObject *self,
                                                                 const struct ZUVCdrTypeObject *other);
/* Whether data of type `source` can be read as `target` (XTypes rules;
 * see typeobject_assign.cpp).  `property` may be null (defaults). */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean
ZUVCdrTypeObject_is_assignable(const struct ZUVCdrTypeObject *target, const struct ZUVCdrTypeObject *source,
                               const struct ZUVCdrTypeObjectAssignabilityProperty *property);

ZUV_CORE_EXPORT uint32_t ZUVCdrTypeObject_getSerializedSize(const struct ZUVCdrTypeObject *self);
/* Writes the serialized form into `buffer` of `capacity` octets; stores
 * the number of octets written. */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrTypeObject_serialize(const struct ZUVCdrTypeObject *self, void *buffer,
                                                                    uint32_t capacity, uint32_t *length);

ZUV_CORE_END_DECLS

#endif
