// The files parsed during one top-level parse, known by the digest of
// their content: a file and a copy of it under another name count as one.
#ifndef DDS_C_XML_XML_FILE_INFO_LIST_H
#define DDS_C_XML_XML_FILE_INFO_LIST_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_dll.h"
#include "qolvcore/reda_inline_list.h"

DDS_C_BEGIN_DECLS

#define DDS_XML_FILE_INFO_LIST_INITIALIZED  123456
#define DDS_XML_FILE_INFO_LIST_PREALLOCATED 32

struct DDS_XMLFileInfo {
    struct REDAInlineListNode node;
    DDS_Long preallocated; /* 1 for the list's built-in entries */
    DDS_Octet digest[16];  /* MD5 of the file's content */
};

struct DDS_XMLFileInfoList {
    DDS_Long initialized;
    struct DDS_XMLFileInfo entries[DDS_XML_FILE_INFO_LIST_PREALLOCATED];
    DDS_Long entries_in_use;
    struct REDAInlineList list;
};

DDS_DLLEXPORT struct DDS_XMLFileInfoList *DDS_XMLFileInfoList_new(void);
DDS_DLLEXPORT DDS_Boolean DDS_XMLFileInfoList_initialize(struct DDS_XMLFileInfoList *self);
/* Adds the file unless one of the same content is listed; *already_present
 * tells which.  FALSE when the file cannot be read (logged). */
DDS_DLLEXPORT DDS_Boolean DDS_XMLFileInfoList_assertFile(struct DDS_XMLFileInfoList *self, DDS_Long *already_present,
                                                         const char *file_path);
DDS_DLLEXPORT void DDS_XMLFileInfoList_clear(struct DDS_XMLFileInfoList *self);
DDS_DLLEXPORT void DDS_XMLFileInfoList_finalize(struct DDS_XMLFileInfoList *self);
DDS_DLLEXPORT void DDS_XMLFileInfoList_delete(struct DDS_XMLFileInfoList *self);

DDS_C_END_DECLS

#endif
