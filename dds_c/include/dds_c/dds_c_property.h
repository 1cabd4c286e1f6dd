/* Name/value sequences: properties (with a propagate flag) and tags. */
#ifndef DDS_C_PROPERTY_H
#define DDS_C_PROPERTY_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_dll.h"
#include "dds_c/dds_c_sequence.h"

DDS_C_BEGIN_DECLS

struct PRESSequenceProperty;
struct REDAFastBufferPool;
struct ZUVXMLSaveContext;

/* A name and a value, both owned strings, and whether the property is
 * sent to remote participants. */
typedef struct DDS_Property_t {
    char *name;
    char *value;
    DDS_Boolean propagate;
} DDS_Property_t;

#define DDS_PROPERTY_DEFAULT \
    { NULL, NULL, DDS_BOOLEAN_FALSE }

/* A name and a value, both owned strings. */
typedef struct DDS_Tag {
    char *name;
    char *value;
} DDS_Tag;

#define DDS_TAG_DEFAULT \
    { NULL, NULL }

DDS_SEQUENCE_DECLARE(DDS_PropertySeq, DDS_Property_t);
DDS_SEQUENCE_DECLARE_EQUALS(DDS_PropertySeq);
DDS_SEQUENCE_DECLARE(DDS_TagSeq, DDS_Tag);
DDS_SEQUENCE_DECLARE_EQUALS(DDS_TagSeq);

/* The operations both name/value sequences have. */
#define DDS_NAME_VALUE_SEQUENCE_DECLARE(SEQ, T)                                                                        \
    /* The first element with that name (case-sensitive), or null. */                                                  \
    DDS_DLLEXPORT T *SEQ##_lookup_element(const SEQ *self, const char *name);                                          \
    /* Its index, or -1; *element (when given) receives it or null. */                                                 \
    DDS_DLLEXPORT DDS_Long SEQ##_lookup_element_index(const SEQ *self, const char *name, T **element);                 \
    /* Adds a new name (DDS_RETCODE_PRECONDITION_NOT_MET when present). */                                             \
    DDS_DLLEXPORT DDS_ReturnCode_t SEQ##_add_element(SEQ *self, T **element, const char *name, const char *value);     \
    /* Adds, or replaces the value of the present element. */                                                          \
    DDS_DLLEXPORT DDS_ReturnCode_t SEQ##_assert_element(SEQ *self, T **element, const char *name, const char *value);  \
    DDS_DLLEXPORT DDS_ReturnCode_t SEQ##_add_or_assert_element(                                                        \
        SEQ *self, T **element, const char *name, const char *value, DDS_Boolean refuse_existing, const char *caller); \
    /* Removes the first element with that name, keeping the order. */                                                 \
    DDS_DLLEXPORT DDS_ReturnCode_t SEQ##_remove_element(SEQ *self, const char *name);                                  \
    DDS_DLLEXPORT T *SEQ##_copy_element(T *self, const T *src);                                                        \
    /* Copies the core's properties (strings duplicated). */                                                           \
    DDS_DLLEXPORT DDS_ReturnCode_t SEQ##_from_presentation_sequence(SEQ *self,                                         \
                                                                    const struct PRESSequenceProperty *src);           \
    /* Makes the sequence a read-only view of the core's records. */                                                   \
    DDS_DLLEXPORT void SEQ##_from_presentation_sequence_no_copy(SEQ *self, const struct PRESSequenceProperty *src);    \
    /* Points the core's records at the sequence's strings; the caller   */                                            \
    /* releases the array with DDS_PropertySeq_finalize_presentation_qosI. */                                          \
    DDS_DLLEXPORT DDS_ReturnCode_t SEQ##_to_presentation_sequence(const SEQ *self, struct PRESSequenceProperty *dst);  \
    /* Lends the sequence a pool buffer of count elements and copies the */                                            \
    /* core's properties into it; give it back with return_loan_to_pool. */                                            \
    DDS_DLLEXPORT DDS_Boolean SEQ##_from_presentation_sequence_loan_from_pool(                                         \
        SEQ *self, const struct PRESSequenceProperty *src, struct REDAFastBufferPool *pool, DDS_Long count);           \
    DDS_DLLEXPORT void SEQ##_return_loan_to_pool(SEQ *self, struct REDAFastBufferPool *pool);                          \
    /* <outer_tag><list_tag><element><name/><value/></element>...    */                                                \
    DDS_DLLEXPORT void SEQ##_save(const SEQ *self, const SEQ *base, struct ZUVXMLSaveContext *context,                 \
                                  const char *outer_tag, const char *list_tag)

DDS_NAME_VALUE_SEQUENCE_DECLARE(DDS_PropertySeq, DDS_Property_t);
DDS_NAME_VALUE_SEQUENCE_DECLARE(DDS_TagSeq, DDS_Tag);

/* Frees name and value and sets them null. */
DDS_DLLEXPORT void DDS_PropertySeq_finalize_element(DDS_Property_t *self);
/* With skip_unpropagated, elements that do not propagate are passed
 * over. */
DDS_DLLEXPORT DDS_Boolean DDS_PropertySeq_equalsWithParams(const DDS_PropertySeq *left, const DDS_PropertySeq *right,
                                                           DDS_Boolean skip_unpropagated);
/* Copies src into self with the name's leading prefix removed; null when
 * the name does not begin with the prefix. */
DDS_DLLEXPORT DDS_Property_t *DDS_PropertySeq_copy_property_without_prefix(DDS_Property_t *self,
                                                                           const DDS_Property_t *src,
                                                                           const char *prefix,
                                                                           DDS_Boolean case_insensitive);
/* One buffer for maximum core records followed by string_size octets of
 * string storage; release it with finalize_presentation_qosI. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_PropertySeq_setup_presentation_qosI(struct PRESSequenceProperty *core,
                                                                       DDS_Long maximum, DDS_Long string_size);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_PropertySeq_finalize_presentation_qosI(struct PRESSequenceProperty *core);

DDS_C_END_DECLS

#endif
