// The objects of an XML configuration tree: every element with an
// extension class becomes a DDS_XMLObject (the core's object record, which
// each tag's own record begins with).  Navigation, lookups, tag tests,
// saving, lists of objects and a few tree queries.
#ifndef DDS_C_XML_XML_OBJECT_H
#define DDS_C_XML_XML_OBJECT_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_dll.h"
#include "qolvcore/reda_inline_list.h"
#include "qolvcore/xml.h"
#include "qolvcore/xml_save.h"

DDS_C_BEGIN_DECLS

typedef struct ZUVXMLObject DDS_XMLObject;
typedef struct ZUVXMLExtensionClass DDS_XMLExtensionClass;

/* Prefix of the names of the QoS objects made for topic filters. */
#define DDS_XML_ARTIFICIAL_OBJECT_NAME_PREFIX "_zuv_dds_artificially_created_"

/* Checked accessors: null (0 for the count) after a bad-parameter log for
 * a null object. */
DDS_DLLEXPORT DDS_XMLObject *DDS_XMLObject_get_parent(const DDS_XMLObject *self);
DDS_DLLEXPORT DDS_XMLObject *DDS_XMLObject_get_first_child(const DDS_XMLObject *self);
DDS_DLLEXPORT DDS_XMLObject *DDS_XMLObject_get_last_child(const DDS_XMLObject *self);
DDS_DLLEXPORT int DDS_XMLObject_get_child_count(const DDS_XMLObject *self);
DDS_DLLEXPORT DDS_XMLObject *DDS_XMLObject_get_next_sibling(const DDS_XMLObject *self);
DDS_DLLEXPORT DDS_XMLObject *DDS_XMLObject_get_prev_sibling(const DDS_XMLObject *self);
DDS_DLLEXPORT DDS_XMLObject *DDS_XMLObject_get_root(const DDS_XMLObject *self);
DDS_DLLEXPORT DDS_XMLObject *DDS_XMLObject_get_base(const DDS_XMLObject *self);
DDS_DLLEXPORT const char *DDS_XMLObject_get_tag_name(const DDS_XMLObject *self);
DDS_DLLEXPORT const char *DDS_XMLObject_get_name(const DDS_XMLObject *self);
DDS_DLLEXPORT const char *DDS_XMLObject_get_fully_qualified_name(DDS_XMLObject *self);

/* Lookups; null when nothing matches. */
DDS_DLLEXPORT DDS_XMLObject *DDS_XMLObject_lookup(DDS_XMLObject *self, const char *name);
DDS_DLLEXPORT DDS_XMLObject *DDS_XMLObject_lookup_child(DDS_XMLObject *self, const char *child_name);
DDS_DLLEXPORT DDS_XMLObject *DDS_XMLObject_get_first_child_with_tag(const DDS_XMLObject *self, const char *tag);
DDS_DLLEXPORT DDS_XMLObject *DDS_XMLObject_get_next_sibling_with_tag(const DDS_XMLObject *self, const char *tag);
DDS_DLLEXPORT DDS_XMLObject *DDS_XMLObject_get_prev_sibling_with_tag(const DDS_XMLObject *self, const char *tag);

/* Tag tests, ignoring case; writer_qos, reader_qos and participant_qos
 * count as datawriter_qos, datareader_qos and domain_participant_qos. */
DDS_DLLEXPORT DDS_Boolean DDS_XMLObject_is_matching_tag(const char *tag, const char *other_tag);
/* TRUE for the tags whose objects may be named as a QoS base. */
DDS_DLLEXPORT DDS_Boolean DDS_XMLObject_check_valid_base_tag(const DDS_XMLObject *self);
DDS_DLLEXPORT DDS_Boolean DDS_XMLObject_isArtificiallyCreated(const DDS_XMLObject *self);

/* Life cycle of the object part of every tag's record. */
DDS_DLLEXPORT DDS_Boolean DDS_XMLObject_initialize(DDS_XMLObject *self, DDS_XMLExtensionClass *extension_class,
                                                   DDS_XMLObject *parent, const char *name, const char *base_name);
DDS_DLLEXPORT void DDS_XMLObject_finalize(DDS_XMLObject *self);

/* Saving: nothing for an object with the do-not-save mark; children one
 * level deeper, in document order. */
DDS_DLLEXPORT void DDS_XMLObject_save(DDS_XMLObject *self, struct ZUVXMLSaveContext *dst);
DDS_DLLEXPORT void DDS_XMLObject_save_children(DDS_XMLObject *self, struct ZUVXMLSaveContext *dst);

/* A node of a list of objects (the objects are not owned). */
struct DDS_XMLObjectNode {
    struct REDAInlineListNode node;
    DDS_XMLObject *object;
    DDS_Long inherit;
};
DDS_DLLEXPORT struct DDS_XMLObjectNode *DDS_XMLObjectNode_new(DDS_XMLObject *object);
DDS_DLLEXPORT void DDS_XMLObjectNode_delete(struct DDS_XMLObjectNode *self);
/* Removes and frees every node of a list of DDS_XMLObjectNode. */
DDS_DLLEXPORT void DDS_XMLObjectNode_cleanup_list(struct REDAInlineList *list);

/* Tree queries. */
DDS_DLLEXPORT DDS_XMLObject *DDS_XMLHelper_get_child_by_name(const DDS_XMLObject *self, const char *name);
DDS_DLLEXPORT DDS_XMLObject *DDS_XMLHelper_get_child_by_name_and_tag(const DDS_XMLObject *self, const char *name,
                                                                     const char *tag);
DDS_DLLEXPORT DDS_Boolean DDS_XMLHelper_is_parent_and_child(const DDS_XMLObject *parent, const DDS_XMLObject *child);
/* The type definition (struct, union, enum, valuetype, sparse_valuetype)
 * that the name designates from a child of the root, or null. */
DDS_DLLEXPORT DDS_XMLObject *DDS_XMLHelper_lookupXmlTypeCode(DDS_XMLObject *root, const char *type_name);
/* The base's fully qualified name without a leading "::", or null. */
DDS_DLLEXPORT const char *DDS_XMLHelper_get_qualified_base_name(const DDS_XMLObject *self);
DDS_DLLEXPORT void DDS_XMLHelper_print_xml_tree(const DDS_XMLObject *self, int depth);

DDS_C_END_DECLS

#endif
