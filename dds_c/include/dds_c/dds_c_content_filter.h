/* Content filters: the operation table a filter class registers, and the
 * sample information every filter decides on besides the sample itself. */
#ifndef DDS_C_CONTENT_FILTER_H
#define DDS_C_CONTENT_FILTER_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_cookie.h"
#include "dds_c/dds_c_dll.h"
#include "dds_c/dds_c_guid.h"
#include "dds_c/dds_c_sequence.h"
#include "dds_c/dds_c_typecode.h"

DDS_C_BEGIN_DECLS

/* ---- Filter sample information --------------------------------------------
 * Which writer sent a sample, its sequence number, the sample it relates to
 * (a reply's request), and its priority.  Expressions of the SQL filter
 * reach these members with a leading "@". */
typedef struct DDS_FilterSampleInfo {
    DDS_SampleIdentity_t related_sample_identity;
    DDS_GUID_t related_source_guid;
    DDS_GUID_t related_reader_guid;
    DDS_SampleIdentity_t sample_identity;
    DDS_GUID_t source_guid;
    DDS_Long priority;
} DDS_FilterSampleInfo;

#define DDS_FILTERSAMPLEINFO_INITIALIZER                                                     \
    {                                                                                        \
        DDS_SAMPLE_IDENTITY_UNKNOWN_INITIALIZER, DDS_GUID_INITIALIZER, DDS_GUID_INITIALIZER, \
            DDS_SAMPLE_IDENTITY_UNKNOWN_INITIALIZER, DDS_GUID_INITIALIZER, 0                 \
    }

/* Both identities unknown, the three GUIDs unknown, priority 0. */
extern DDS_DLLEXPORT const DDS_FilterSampleInfo DDS_FILTERSAMPLEINFO_DEFAULT;

/* The core's form of the same record (GUIDs as 16 octets). */
struct PRESFilterSampleInfo;

DDS_DLLEXPORT void DDS_FilterSampleInfo_initialize(DDS_FilterSampleInfo *self);
DDS_DLLEXPORT void DDS_FilterSampleInfo_finalize(DDS_FilterSampleInfo *self);
/* Copies every member; null (and nothing written) for a null argument. */
DDS_DLLEXPORT DDS_FilterSampleInfo *DDS_FilterSampleInfo_copy(DDS_FilterSampleInfo *self,
                                                              const DDS_FilterSampleInfo *src);
/* Two nulls are equal; one null is not. */
DDS_DLLEXPORT DDS_Boolean DDS_FilterSampleInfo_equals(const DDS_FilterSampleInfo *left,
                                                      const DDS_FilterSampleInfo *right);
DDS_DLLEXPORT void DDS_FilterSampleInfo_from_pres_filter_sample_info(DDS_FilterSampleInfo *self,
                                                                     const struct PRESFilterSampleInfo *other);

/* Process-wide type codes of the record and of its member types, with
 * long member names ("related_sample_identity", ...) or short ones ("rsi",
 * ...); each getter answers the same record every time. */
DDS_DLLEXPORT DDS_TypeCode *DDS_GUID_get_typecode(void);
DDS_DLLEXPORT DDS_TypeCode *DDS_GUID_get_typecode_w_short_names(void);
DDS_DLLEXPORT DDS_TypeCode *DDS_SequenceNumber_get_typecode(void);
DDS_DLLEXPORT DDS_TypeCode *DDS_SequenceNumber_get_typecode_w_short_names(void);
DDS_DLLEXPORT DDS_TypeCode *DDS_SampleIdentity_get_typecode(void);
DDS_DLLEXPORT DDS_TypeCode *DDS_SampleIdentity_get_typecode_w_short_names(void);
DDS_DLLEXPORT DDS_TypeCode *DDS_FilterSampleInfo_get_typecode(void);
DDS_DLLEXPORT DDS_TypeCode *DDS_FilterSampleInfo_get_typecode_w_short_names(void);

/* ---- The operation table of a filter class --------------------------------
 * filter_data is passed first to every operation.  compile and evaluate are
 * required; the six writer operations are all present or all absent. */
typedef struct DDS_ExpressionProperty {
    DDS_Boolean key_only_filter;                 /* only key members are read */
    DDS_Boolean writer_side_filter_optimization; /* writers may filter */
} DDS_ExpressionProperty;

/* Compiles an expression for one reader.  old_compile_data (null on first
 * use) is the filter's to reuse or release. */
typedef DDS_ReturnCode_t (*DDS_ContentFilterCompileFunction)(void *filter_data, void **new_compile_data,
                                                             const char *expression, const DDS_StringSeq *parameters,
                                                             const DDS_TypeCode *type_code, const char *type_class_name,
                                                             void *old_compile_data);
typedef DDS_ReturnCode_t (*DDS_ContentFilterWriterCompileFunction)(
    void *filter_data, void *writer_filter_data, DDS_ExpressionProperty *property, const char *expression,
    const DDS_StringSeq *parameters, const DDS_TypeCode *type_code, const char *type_class_name,
    const DDS_Cookie_t *cookie);
/* TRUE passes the sample. */
typedef DDS_Boolean (*DDS_ContentFilterEvaluateFunction)(void *filter_data, void *compile_data, const void *sample,
                                                         const DDS_FilterSampleInfo *meta_data);
/* The cookies of the readers whose filters pass the sample (on loan until
 * writer_return_loan). */
typedef DDS_CookieSeq *(*DDS_ContentFilterWriterEvaluateFunction)(void *filter_data, void *writer_filter_data,
                                                                  const void *sample,
                                                                  const DDS_FilterSampleInfo *meta_data);
typedef void (*DDS_ContentFilterFinalizeFunction)(void *filter_data, void *compile_data);
typedef void (*DDS_ContentFilterWriterFinalizeFunction)(void *filter_data, void *writer_filter_data,
                                                        const DDS_Cookie_t *cookie);
typedef DDS_ReturnCode_t (*DDS_ContentFilterWriterAttachFunction)(void *filter_data, void **writer_filter_data,
                                                                  void *reserved);
typedef void (*DDS_ContentFilterWriterDetachFunction)(void *filter_data, void *writer_filter_data);
typedef void (*DDS_ContentFilterWriterReturnLoanFunction)(void *filter_data, void *writer_filter_data,
                                                          DDS_CookieSeq *cookies);

typedef struct DDS_ContentFilter {
    DDS_ContentFilterCompileFunction compile;
    DDS_ContentFilterWriterCompileFunction writer_compile;
    DDS_ContentFilterEvaluateFunction evaluate;
    DDS_ContentFilterWriterEvaluateFunction writer_evaluate;
    DDS_ContentFilterFinalizeFunction finalize;
    DDS_ContentFilterWriterFinalizeFunction writer_finalize;
    DDS_ContentFilterWriterAttachFunction writer_attach;
    DDS_ContentFilterWriterDetachFunction writer_detach;
    DDS_ContentFilterWriterReturnLoanFunction writer_return_loan;
    void *filter_data;
} DDS_ContentFilter;

DDS_C_END_DECLS

#endif
