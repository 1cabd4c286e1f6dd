// What every XML type element (struct, valuetype, sparse_valuetype, union,
// typedef, enum, bitset) has in common: the record that its object begins
// with, the processing of one member description, array dimensions and
// bounds, constant expressions over the constants and enumerators of the
// document, the name of the type code, and the shared save operations.
#ifndef DDS_C_XML_XML_TYPE_CODE_H
#define DDS_C_XML_XML_TYPE_CODE_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_dll.h"
#include "dds_c/dds_c_sequence.h"
#include "dds_c/dds_c_typecode.h"
#include "dds_c/dds_c_typecode_annotations.h"
#include "qolvcore/reda_inline_list.h"
#include "qolvcore/xml.h"
#include "xml/xml_expression_evaluator.h"
#include "xml/xml_object.h"

DDS_C_BEGIN_DECLS

struct DDS_XMLSymbol;

#define DDS_XML_AUTOID_SEQUENTIAL 0
#define DDS_XML_AUTOID_HASH       1

/* Limits on type definitions, which come from documents: the nesting of a
 * type, the nodes of its type code (members copy their types, so sizes
 * multiply), and the elements of an array. */
#define DDS_XML_TYPE_DEPTH_MAX      256
#define DDS_XML_TYPE_NODE_COUNT_MAX 100000
#define DDS_XML_ARRAY_ELEMENTS_MAX  0xFFFFFFFFull

struct DDS_XMLTypeCode {
    DDS_XMLObject base;
    DDS_TypeCodeFactory *typeCodeFactory;
    /* Owned; null until the element class creates it. */
    DDS_TypeCode *typeCode;
    DDS_Boolean topLevel;
    DDS_Long autoidKind;
    /* One per member: TRUE when its id came from an "id" attribute. */
    DDS_Boolean *explicitIdFlags;
    DDS_Long explicitIdFlagsCapacity;
    /* Id of the last member numbered in sequence. */
    DDS_Long lastMemberId;
    /* The queue that holds this element's symbols, or null. */
    struct REDAInlineList *symbolQueue;
    /* The size of the type code as its members were added (nodes and
       nesting), so that each member is measured alone; valid when
       `measured`. */
    DDS_Boolean measured;
    long measuredNodes;
    int measuredDepth;
};

/* The user data of the type classes begins with these two bounds (the
 * include information record has the same start). */
struct DDS_XMLTypeClassBounds {
    DDS_Long unboundedStringMaxLength;
    DDS_Long unboundedSequenceMaxLength;
};

DDS_DLLEXPORT DDS_Boolean DDS_XMLTypeCode_initialize(struct DDS_XMLTypeCode *self,
                                                     DDS_XMLExtensionClass *extension_class, DDS_XMLObject *parent,
                                                     const char *name);
DDS_DLLEXPORT void DDS_XMLTypeCode_finalize(struct DDS_XMLTypeCode *self);
DDS_DLLEXPORT DDS_TypeCode *DDS_XMLTypeCode_get_dds_typecode(struct DDS_XMLTypeCode *self);
DDS_DLLEXPORT DDS_Boolean DDS_XMLTypeCode_is_top_level(struct DDS_XMLTypeCode *self);
DDS_DLLEXPORT DDS_Boolean DDS_XMLTypeCode_has_unresolved_symbols(struct DDS_XMLTypeCode *self);
/* TRUE while the type still holds the placeholder of a forward reference. */
DDS_DLLEXPORT DDS_Boolean DDS_TypeCode_has_unresolved_symbols(const DDS_TypeCode *tc);
/* The element's fully qualified name as a type-code name (see the .cpp),
 * or null.  Valid while the object is. */
DDS_DLLEXPORT const char *DDS_XMLTypeCode_get_dds_typecode_name(DDS_XMLObject *self);
/* TRUE for an object of a tag whose record begins with DDS_XMLTypeCode. */
DDS_DLLEXPORT DDS_Boolean DDS_XMLTypeCode_is_type_element(const DDS_XMLObject *object);
/* The two bounds of the element's class. */
DDS_DLLEXPORT struct DDS_XMLTypeClassBounds DDS_XMLTypeCode_get_bounds(const DDS_XMLObject *self);

/* The type code of a type element found by a lookup (struct, valuetype,
 * sparse_valuetype, union, typedef or enum), owned by the tree; null with
 * a message for another element or for a type that still holds the
 * placeholder of a definition that never came. */
DDS_DLLEXPORT DDS_TypeCode *DDS_XMLTypeCode_get_lookup_typecode(DDS_XMLObject *object, const char *library,
                                                                const char *type_name, const char *method);

/* Adds the member that a member element's attributes describe, or creates
 * the alias of a typedef from its own attributes. */
DDS_DLLEXPORT DDS_Boolean DDS_XMLTypeCode_process_member(struct DDS_XMLTypeCode *self, const char **attr,
                                                         struct ZUVXMLContext *context);
DDS_DLLEXPORT DDS_Boolean DDS_XMLTypeCode_get_key_attribute(const char **attr, struct ZUVXMLContext *context);
DDS_DLLEXPORT DDS_Boolean DDS_XMLTypeCode_get_array_dimensions_from_str(struct DDS_XMLTypeCode *self,
                                                                        struct DDS_UnsignedLongSeq *dimensions,
                                                                        const char *text, DDS_Long member_index,
                                                                        struct ZUVXMLContext *context);
DDS_DLLEXPORT DDS_Boolean DDS_XMLTypeCode_getAnnotationParameterValue(struct DDS_XMLTypeCode *self, const char **attr,
                                                                      struct ZUVXMLContext *context,
                                                                      DDS_TypeCodeAnnotations *annotations,
                                                                      const DDS_TypeCode *member_type,
                                                                      const char *attribute_name,
                                                                      DDS_Boolean not_optional);

/* Whether a type of nodes more nodes, one level deeper than depth levels,
 * still fits the limits; logs the type's name and line when not. */
DDS_DLLEXPORT DDS_Boolean DDS_XMLTypeCode_checkLimits(struct DDS_XMLTypeCode *self, const DDS_TypeCode *added,
                                                      int line);

/* Evaluates text in the context of the object; the evaluator's result. */
DDS_DLLEXPORT int DDS_XMLObject_evaluate_expression(DDS_XMLObject *self, DDS_ExpressionValue *value, const char *text,
                                                    DDS_Boolean report_errors, int line, struct ZUVXMLContext *context);
DDS_DLLEXPORT int DDS_XMLTypeCode_get_const_value(struct DDS_ExpressionEvaluator *evaluator, DDS_ExpressionValue *value,
                                                  const char *name, void *object);

/* Check and report of the symbols of member and typedef types. */
DDS_DLLEXPORT DDS_Boolean DDS_XMLTypeCode_validateMemberTypeSymbol(struct DDS_XMLSymbol *symbol);
DDS_DLLEXPORT void DDS_XMLTypeCode_reportNotFoundTypeSymbol(struct DDS_XMLSymbol *symbol);

/* ---- Saving ---------------------------------------------------------- */
DDS_DLLEXPORT const char *DDS_XMLTypeCode_extensibilityToStr(DDS_ExtensibilityKind kind);
DDS_DLLEXPORT const char *DDS_XMLTypeCode_data_representation_mask_to_str(DDS_UnsignedLong mask);
/* TRUE with *name set when the kind (or a collection's element kind) has
 * a basic type name. */
DDS_DLLEXPORT DDS_Boolean DDS_XMLTypeCode_get_basic_typename(const DDS_TypeCode *tc, const char **name);
DDS_DLLEXPORT void DDS_XMLTypeCode_saveTopLevelTag(struct DDS_XMLTypeCode *self, struct ZUVXMLSaveContext *dst,
                                                   const char *tag, const char *name);
DDS_DLLEXPORT void DDS_XMLTypeCode_save(struct DDS_XMLTypeCode *self, struct ZUVXMLSaveContext *dst);

DDS_C_END_DECLS

#endif
