// The files parsed during one top-level parse.
#include "xml/xml_file_info_list.h"

#include <cstring>

#include "qolvcore/cdr_md5.h"
#include "qolvcore/osapi.h"
#include "qolvcore/osapi_file.h"
#include "runtime/log_private.h"

// Keeps a set of content digests so that the caller can tell whether the same text was already
// taken in. Asserting a file reads it whole, computes its digest and compares it with the listed
// entries in turn; a new digest takes a built-in entry first and a heap entry once those are used
// up. A list has to be initialized before files are asserted; clearing empties it for reuse, while
// finalizing also ends its initialized state.
#define SUBMODULE DDS_SUBMODULE_MASK_XML

namespace {

// The cast holds because node is the first member of DDS_XMLFileInfo; moving that member would
// make it yield wrong addresses.
DDS_XMLFileInfo *entryOf(REDAInlineListNode *node) { return reinterpret_cast<DDS_XMLFileInfo *>(node); }

// The MD5 digest of the file's content; FALSE (logged) when it cannot
// be read.
bool digestOf(const char *path, DDS_Octet digest[16]) {
    static const char *const METHOD = "DDS_XMLFileInfoList_assertFile";
    ZUVOsapiFile *file = ZUVOsapiFile_open(path, "rb");
    if (file == nullptr) {
        ZUVOsapiUtility_reportFileErrnoI(ZUV_LOG_FAILED_TO_OPEN_FILE_TEMPLATE, path);
        return false;
    }
    ZUVCdrMD5State md5;
    ZUVCdrMD5_init(&md5);
    unsigned char buffer[1024];
    size_t count = 0;
    // A short read ends the loop. A file of 1024 bytes fills the buffer once and needs a second
    // pass that reads nothing; an empty file gives the digest of zero bytes, so two empty files
    // count as the same.
    do {
        if (!ZUVOsapiFile_read(file, buffer, sizeof buffer, &count)) {
            DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_ANY_FAILURE_s, "read file");
            (void)ZUVOsapiFile_close(file);
            return false;
        }
        ZUVCdrMD5_append(&md5, buffer, count);
    } while (count == sizeof buffer);
    if (!ZUVOsapiFile_close(file)) {
        ZUVOsapiUtility_reportFileErrnoI(ZUV_LOG_FAILED_TO_CLOSE_FILE_TEMPLATE, path);
        return false;
    }
    ZUVCdrMD5_finish(&md5, digest);
    return true;
}

// Unlinks an entry before freeing it, since the list node lies inside the entry. Built-in entries
// are part of the list's own memory and are just unlinked; resetting the counter makes them
// available again.
void removeAll(DDS_XMLFileInfoList *self) {
    while (REDAInlineListNode *first = REDAInlineList_getFirst(&self->list)) {
        (void)REDAInlineList_removeNode(&self->list, first);
        if (!entryOf(first)->preallocated) ZUVOsapiHeap_freeStructure(entryOf(first));
    }
    self->entries_in_use = 0;
}

}  // namespace

extern "C" {

DDS_Boolean DDS_XMLFileInfoList_initialize(DDS_XMLFileInfoList *self) {
    if (self == nullptr) return DDS_BOOLEAN_FALSE;
    // A repeated call returns here and keeps the files already listed.
    if (self->initialized == DDS_XML_FILE_INFO_LIST_INITIALIZED) return DDS_BOOLEAN_TRUE;
    std::memset(self, 0, sizeof *self);
    for (DDS_XMLFileInfo &entry : self->entries) entry.preallocated = 1;
    REDAInlineList_init(&self->list);
    self->initialized = DDS_XML_FILE_INFO_LIST_INITIALIZED;
    return DDS_BOOLEAN_TRUE;
}

DDS_XMLFileInfoList *DDS_XMLFileInfoList_new(void) {
    DDS_XMLFileInfoList *self = nullptr;
    if (!ZUVOsapiHeap_allocateStructure(&self, struct DDS_XMLFileInfoList)) {
        DDSLog_exception(SUBMODULE, "DDS_XMLFileInfoList_new", ZUV_OSAPI_MEMORY_LOG_OUT_OF_HEAP_STRUCT_d,
                         static_cast<int>(sizeof(DDS_XMLFileInfoList)));
        return nullptr;
    }
    DDS_XMLFileInfoList_initialize(self);
    return self;
}

DDS_Boolean DDS_XMLFileInfoList_assertFile(DDS_XMLFileInfoList *self, DDS_Long *already_present,
                                           const char *file_path) {
    static const char *const METHOD = "DDS_XMLFileInfoList_assertFile";
    if (self == nullptr || already_present == nullptr || file_path == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_BAD_PARAMETER_s,
                         self == nullptr              ? "self"
                         : already_present == nullptr ? "already_present"
                                                      : "file_path");
        return DDS_BOOLEAN_FALSE;
    }
    *already_present = 0;
    DDS_Octet digest[16];
    if (!digestOf(file_path, digest)) return DDS_BOOLEAN_FALSE;
    for (REDAInlineListNode *n = REDAInlineList_getFirst(&self->list); n != nullptr; n = n->next) {
        if (std::memcmp(entryOf(n)->digest, digest, sizeof digest) == 0) {
            *already_present = 1;
            return DDS_BOOLEAN_TRUE;
        }
    }
    DDS_XMLFileInfo *entry = nullptr;
    // The counter covers only built-in entries: with 32 in use, the 33rd distinct file goes to the
    // heap and the counter stays at 32.
    if (self->entries_in_use < DDS_XML_FILE_INFO_LIST_PREALLOCATED) {
        entry = &self->entries[self->entries_in_use++];
    } else if (!ZUVOsapiHeap_allocateStructure(&entry, struct DDS_XMLFileInfo)) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_OSAPI_MEMORY_LOG_OUT_OF_HEAP_STRUCT_d,
                         static_cast<int>(sizeof(DDS_XMLFileInfo)));
        return DDS_BOOLEAN_FALSE;
    }
    std::memcpy(entry->digest, digest, sizeof digest);
    (void)REDAInlineList_addNodeToBack(&self->list, &entry->node);
    return DDS_BOOLEAN_TRUE;
}

void DDS_XMLFileInfoList_clear(DDS_XMLFileInfoList *self) {
    if (self == nullptr || self->initialized != DDS_XML_FILE_INFO_LIST_INITIALIZED) return;
    removeAll(self);
}

void DDS_XMLFileInfoList_finalize(DDS_XMLFileInfoList *self) {
    if (self == nullptr || self->initialized != DDS_XML_FILE_INFO_LIST_INITIALIZED) return;
    removeAll(self);
    self->initialized = 0;
}

// For lists made by DDS_XMLFileInfoList_new, as the structure itself goes back to the heap;
// finalizing first releases heap entries that would otherwise be lost.
void DDS_XMLFileInfoList_delete(DDS_XMLFileInfoList *self) {
    if (self == nullptr) return;
    DDS_XMLFileInfoList_finalize(self);
    ZUVOsapiHeap_freeStructure(self);
}

}  // extern "C"
