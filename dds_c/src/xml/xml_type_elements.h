// The element classes of XML type definitions: module, struct, valuetype
// and sparse_valuetype, union, enum, bitset, typedef and const.  Each
// aggregate or enumeration builds its type code while it is read; the
// type elements begin with the common record of xml_type_code.h.
#ifndef DDS_C_XML_XML_TYPE_ELEMENTS_H
#define DDS_C_XML_XML_TYPE_ELEMENTS_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_dll.h"
#include "dds_c/dds_c_sequence.h"
#include "qolvcore/reda_inline_list.h"
#include "xml/xml_expression_evaluator.h"
#include "xml/xml_type_code.h"
#include "xml/xml_types.h"

DDS_C_BEGIN_DECLS

/* Annotation flags of type elements (the bits of the type-code flags). */
#define DDS_XML_ANNOTATION_MUTABLE   0x2000u
#define DDS_XML_ANNOTATION_FINAL     0x4000u
#define DDS_XML_ANNOTATION_FLAT_DATA 0x10000u
#define DDS_XML_ANNOTATION_SHMEM_REF 0x20000u

struct DDS_XMLModule {
    DDS_XMLObject base;
    DDS_Long autoidKind;
    DDS_UnsignedLong allowedDataRepresentation;
    DDS_UnsignedLong annotationFlags;
};

struct DDS_XMLStruct {
    struct DDS_XMLTypeCode base;
};

struct DDS_XMLValueType {
    struct DDS_XMLTypeCode base;
};

struct DDS_XMLUnion {
    struct DDS_XMLTypeCode base;
    struct DDS_LongSeq caseValues;
    DDS_Long nextMemberIndex;
    DDS_UnsignedLong annotationFlags;
    DDS_UnsignedLong allowedDataRepresentation;
};

struct DDS_XMLEnum {
    struct DDS_XMLTypeCode base;
    struct DDS_XMLEnumNode node;
    /* One past the last enumerator's value: 64 bits, so that the
       enumerator after 2147483647 is seen to leave the range. */
    DDS_LongLong nextValue;
};

struct DDS_XMLBitset {
    struct DDS_XMLTypeCode base;
    DDS_Long bitBound;
    DDS_Long nextFlagValue;
    struct DDS_StringSeq flagNames;
    struct DDS_LongSeq flagValues;
};

struct DDS_XMLTypedef {
    struct DDS_XMLTypeCode base;
};

struct DDS_XMLConst {
    DDS_XMLObject base;
    DDS_Boolean needsEvaluation;
    DDS_Boolean isResolved;
    char *expression;
    DDS_ExpressionValue expressionValue;
    char *typeName;
    char *nonBasicTypeName;
    /* The queue that holds this const's symbols, or null. */
    struct REDAInlineList *symbolQueue;
};

/* ---- Module and the attribute readers of every type element ---------- */
DDS_DLLEXPORT DDS_XMLObject *DDS_XMLModule_new(DDS_XMLExtensionClass *extension_class, DDS_XMLObject *parent,
                                               const char **attr, struct ZUVXMLContext *context);
DDS_DLLEXPORT void DDS_XMLModule_delete(DDS_XMLObject *self);
DDS_DLLEXPORT void DDS_XMLModule_on_start_tag(DDS_XMLObject *self, const char *tag_name, const char **attr,
                                              struct ZUVXMLContext *context);
DDS_DLLEXPORT void DDS_XMLModule_save(DDS_XMLObject *self, struct ZUVXMLSaveContext *dst);
/* The module that is the parent, or null. */
DDS_DLLEXPORT struct DDS_XMLModule *DDS_XMLModule_enclosing(DDS_XMLObject *parent);
DDS_DLLEXPORT DDS_UnsignedLong DDS_XMLModule_parseAnnotationFlags(struct DDS_XMLModule *module, const char **attr,
                                                                  const DDS_TypeCode *base_type,
                                                                  struct ZUVXMLContext *context);
DDS_DLLEXPORT DDS_UnsignedLong DDS_XMLModule_parseDataRepresentationMask(struct DDS_XMLModule *module,
                                                                         DDS_Boolean flat_data, const char **attr,
                                                                         struct ZUVXMLContext *context);
/* The autoid kind of the attributes, the module's, or sequential; FALSE
 * (error flag set) for another value. */
DDS_DLLEXPORT DDS_Boolean DDS_XMLModule_parseAutoid(DDS_Long *kind, struct DDS_XMLModule *module, const char **attr,
                                                    struct ZUVXMLContext *context);
DDS_DLLEXPORT DDS_ExtensibilityKind DDS_XMLModule_extensibilityOf(DDS_UnsignedLong flags);

/* ---- Struct and value types ------------------------------------------- */
DDS_DLLEXPORT DDS_XMLObject *DDS_XMLStruct_new(DDS_XMLExtensionClass *extension_class, DDS_XMLObject *parent,
                                               const char **attr, struct ZUVXMLContext *context);
DDS_DLLEXPORT void DDS_XMLStruct_delete(DDS_XMLObject *self);
DDS_DLLEXPORT void DDS_XMLStruct_on_start_tag(DDS_XMLObject *self, const char *tag_name, const char **attr,
                                              struct ZUVXMLContext *context);
DDS_DLLEXPORT void DDS_XMLStruct_save(DDS_XMLObject *self, struct ZUVXMLSaveContext *dst);
DDS_DLLEXPORT DDS_XMLObject *DDS_XMLValueType_new(DDS_XMLExtensionClass *extension_class, DDS_XMLObject *parent,
                                                  const char **attr, struct ZUVXMLContext *context);
DDS_DLLEXPORT void DDS_XMLValueType_delete(DDS_XMLObject *self);
DDS_DLLEXPORT void DDS_XMLValueType_save(DDS_XMLObject *self, struct ZUVXMLSaveContext *dst);
DDS_DLLEXPORT DDS_Boolean DDS_XMLTypeCode_validateBaseTypeSymbol(struct DDS_XMLSymbol *symbol);

/* ---- Union ------------------------------------------------------------ */
DDS_DLLEXPORT DDS_XMLObject *DDS_XMLUnion_new(DDS_XMLExtensionClass *extension_class, DDS_XMLObject *parent,
                                              const char **attr, struct ZUVXMLContext *context);
DDS_DLLEXPORT void DDS_XMLUnion_delete(DDS_XMLObject *self);
DDS_DLLEXPORT void DDS_XMLUnion_on_start_tag(DDS_XMLObject *self, const char *tag_name, const char **attr,
                                             struct ZUVXMLContext *context);
DDS_DLLEXPORT void DDS_XMLUnion_save(DDS_XMLObject *self, struct ZUVXMLSaveContext *dst);
DDS_DLLEXPORT DDS_Boolean DDS_XMLTypeCode_validateDiscriminatorTypeSymbol(struct DDS_XMLSymbol *symbol);

/* ---- Enum ------------------------------------------------------------- */
DDS_DLLEXPORT DDS_XMLObject *DDS_XMLEnum_new(DDS_XMLExtensionClass *extension_class, DDS_XMLObject *parent,
                                             const char **attr, struct ZUVXMLContext *context);
DDS_DLLEXPORT void DDS_XMLEnum_delete(DDS_XMLObject *self);
DDS_DLLEXPORT void DDS_XMLEnum_on_start_tag(DDS_XMLObject *self, const char *tag_name, const char **attr,
                                            struct ZUVXMLContext *context);
DDS_DLLEXPORT void DDS_XMLEnum_save(DDS_XMLObject *self, struct ZUVXMLSaveContext *dst);
/* 0 with *value set, 3 when no enum of the list has the enumerator as the
 * scope designates it, 4 on a failure. */
DDS_DLLEXPORT int DDS_XMLEnum_get_enumerator_value_in_dom(DDS_Long *value, const char *name, DDS_XMLObject *object,
                                                          struct REDAInlineList *enum_list);

/* ---- Bitset, typedef, const ------------------------------------------- */
DDS_DLLEXPORT DDS_XMLObject *DDS_XMLBitset_new(DDS_XMLExtensionClass *extension_class, DDS_XMLObject *parent,
                                               const char **attr, struct ZUVXMLContext *context);
DDS_DLLEXPORT void DDS_XMLBitset_delete(DDS_XMLObject *self);
DDS_DLLEXPORT void DDS_XMLBitset_on_start_tag(DDS_XMLObject *self, const char *tag_name, const char **attr,
                                              struct ZUVXMLContext *context);
DDS_DLLEXPORT void DDS_XMLBitset_save(DDS_XMLObject *self, struct ZUVXMLSaveContext *dst);

DDS_DLLEXPORT DDS_XMLObject *DDS_XMLTypedef_new(DDS_XMLExtensionClass *extension_class, DDS_XMLObject *parent,
                                                const char **attr, struct ZUVXMLContext *context);
DDS_DLLEXPORT void DDS_XMLTypedef_delete(DDS_XMLObject *self);
DDS_DLLEXPORT void DDS_XMLTypedef_save(DDS_XMLObject *self, struct ZUVXMLSaveContext *dst);

DDS_DLLEXPORT DDS_XMLObject *DDS_XMLConst_new(DDS_XMLExtensionClass *extension_class, DDS_XMLObject *parent,
                                              const char **attr, struct ZUVXMLContext *context);
DDS_DLLEXPORT void DDS_XMLConst_delete(DDS_XMLObject *self);
DDS_DLLEXPORT void DDS_XMLConst_save(DDS_XMLObject *self, struct ZUVXMLSaveContext *dst);
DDS_DLLEXPORT DDS_Boolean DDS_XMLConst_validateConstTypeSymbol(struct DDS_XMLSymbol *symbol);

/* Start and end tags that need nothing. */
DDS_DLLEXPORT void DDS_XMLTypeElement_ignore_start_tag(DDS_XMLObject *self, const char *tag_name, const char **attr,
                                                       struct ZUVXMLContext *context);
/* The end tag of a type element with members: its own end builds the
 * member index of its type code, once (members were appended without it). */
DDS_DLLEXPORT void DDS_XMLTypeCode_on_end_tag(DDS_XMLObject *self, const char *tag_name, const char *element_text,
                                              struct ZUVXMLContext *context);
DDS_DLLEXPORT void DDS_XMLTypeElement_ignore_end_tag(DDS_XMLObject *self, const char *tag_name,
                                                     const char *element_text, struct ZUVXMLContext *context);

DDS_C_END_DECLS

#endif
