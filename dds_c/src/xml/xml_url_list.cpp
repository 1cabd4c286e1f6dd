// Lists of XML sources: entries separated by ";", each a file path
// ("file://" and a path, or a plain path), an inline document
// ("str://" and the document in double quotes), or a group of
// alternatives in square brackets separated by "|", tried until one names
// a file that exists.
#include <algorithm>
#include <cstring>
#include <string>

#include "dds_c/dds_c_sequence_util.h"
#include "qolvcore/osapi.h"
#include "qolvcore/osapi_file.h"
#include "qolvcore/reda_string.h"
#include "runtime/log_private.h"
#include "xml/xml_parser.h"

// Turns a list of XML sources into a single object tree. DDS_XMLParser_parse_from_url_list splits
// the list and passes each entry to DDS_XMLParser_parse_from_url_group, using the tree built so
// far as the parent for the next entry. The group function handles one source, or calls itself for
// the alternatives in brackets until one reports a file as loaded. Files that cannot be opened are
// passed over when they need not exist, while a source that fails to parse ends the whole list.
#define SUBMODULE DDS_SUBMODULE_MASK_XML

namespace {

void logFailure(const char *method, const char *what) {
    DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, what);
}

// A file source: parsed when it opens; skipped when it does not, unless
// it must exist.
int parseFileSource(DDS_XMLParser *self, DDS_XMLObject **result, DDS_Long *loaded, const char *const *dtd, int dtdSize,
                    const char *path, DDS_XMLObject *parent, bool mustExist, bool fileScheme, const char *method) {
    // The file is opened only to see whether it can be read, and closed again at once. The parser
    // then receives the path, not this handle.
    ZUVOsapiFile *file = ZUVOsapiFile_open(path, "rb");
    if (file == nullptr) {
        *result = parent;
        if (!mustExist) return DDS_XML_URL_GROUP_OK;
        ZUVOsapiUtility_reportFileErrnoI(ZUV_LOG_FAILED_TO_OPEN_FILE_TEMPLATE, path);
        return DDS_XML_URL_GROUP_FAILURE;
    }
    (void)ZUVOsapiFile_close(file);
    *loaded = 1;
    *result = DDS_XMLParser_parse_from_file(self, dtd, dtdSize, path, parent);
    if (*result == nullptr) {
        logFailure(method, fileScheme ? "load profiles" : "Malformed xml url");
        return DDS_XML_URL_GROUP_FAILURE;
    }
    return DDS_XML_URL_GROUP_OK;
}

}  // namespace

extern "C" {

// On success, result holds the tree to continue with, which is the parent itself if nothing was
// loaded, and may therefore be null for a null parent. The return code separates lack of memory
// from other failures.
int DDS_XMLParser_parse_from_url_group(DDS_XMLParser *self, DDS_XMLObject **result, DDS_Long *loaded,
                                       const char *const *dtd_str, int dtd_size, const char *url_group,
                                       DDS_XMLObject *parent, DDS_Boolean must_exist) {
    static const char *const METHOD = "DDS_XMLParser_parse_from_url_group";
    if (self == nullptr || result == nullptr || loaded == nullptr || url_group == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_BAD_PARAMETER_s,
                         self == nullptr     ? "self"
                         : result == nullptr ? "result"
                         : loaded == nullptr ? "loaded"
                                             : "url_group");
        if (result != nullptr) *result = parent;
        return DDS_XML_URL_GROUP_FAILURE;
    }
    // Both outputs are set before any parsing, so the early failures below leave the parent in
    // result and 0 in loaded.
    DDS_XMLObject *r = parent;
    *result = r;
    *loaded = 0;
    const char *entry = url_group;
    while (*entry == ' ' || *entry == '\t') ++entry;

    if (*entry == '[') {
        // Searches from the end, so a closing bracket inside an alternative does not cut the group
        // short.
        const char *close = std::strrchr(entry, ']');
        if (close == nullptr) {
            logFailure(METHOD, "malformed url");
            return DDS_XML_URL_GROUP_FAILURE;
        }
        // Leaves out both brackets: for "[a|b]" the closing one is at offset 4, which gives a
        // length of 3.
        size_t length = static_cast<size_t>(close - entry - 1);
        // There is one more alternative than there are bars, hence >= and not >. With a limit of
        // N, N - 1 bars make N alternatives and still pass, while N bars are refused.
        if (std::count(entry + 1, close, '|') >= DDS_XML_URL_GROUP_MAX_ALTERNATIVES) {
            DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_FAILED_TO_PARSE_TEMPLATE,
                                     "URL group: more than the limit of %d alternatives (alternatives per group)",
                                     DDS_XML_URL_GROUP_MAX_ALTERNATIVES);
            return DDS_XML_URL_GROUP_FAILURE;
        }
        char *alternatives = nullptr;
        if (!ZUVOsapiHeap_allocateString(&alternatives, length)) {
            logFailure(METHOD, "out of resources: url list");
            return DDS_XML_URL_GROUP_OUT_OF_RESOURCES;
        }
        if (ZUVOsapiUtility_strncpy(alternatives, length, entry + 1, length) == nullptr) {
            DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_FAILED_TO_COPY_TEMPLATE, "url list");
            ZUVOsapiHeap_freeString(alternatives);
            return DDS_XML_URL_GROUP_FAILURE;
        }
        const char *piece = alternatives;
        while (piece != nullptr) {
            size_t pieceLength = 0;
            const char *next = REDAString_getToken(&pieceLength, piece, '|');
            // A piece ends at a bar, not at a terminator, so it is copied into a string of its own
            // before the recursive call.
            std::string alternative(piece, pieceLength);
            DDS_XMLObject *pieceResult = nullptr;
            // must_exist is false here, because a missing file should only lead to the next
            // alternative. For "[a.xml|b.xml]" without a.xml, the first call succeeds with loaded
            // at 0, and the second opens b.xml and sets it to 1, which ends the loop.
            int code = DDS_XMLParser_parse_from_url_group(self, &pieceResult, loaded, dtd_str, dtd_size,
                                                          alternative.c_str(), r, DDS_BOOLEAN_FALSE);
            if (code != DDS_XML_URL_GROUP_OK) {
                logFailure(METHOD, "load profile");
                ZUVOsapiHeap_freeString(alternatives);
                *result = r;
                // Passes the code on unchanged, so running out of memory in an alternative is
                // still distinct from a plain failure. result was set to the tree from before that
                // alternative, which the caller may have to free.
                return code;
            }
            if (pieceResult != nullptr) r = pieceResult;
            if (*loaded) break;
            piece = next;
        }
        ZUVOsapiHeap_freeString(alternatives);
        *result = r;
        // The caller's must_exist is applied to the group as a whole, once no alternative has
        // loaded a file.
        if (must_exist && !*loaded) {
            logFailure(METHOD, "open profiles file");
            return DDS_XML_URL_GROUP_FAILURE;
        }
        return DDS_XML_URL_GROUP_OK;
    }

    if (const char *scheme = std::strstr(entry, "file://"); scheme != nullptr) {
        return parseFileSource(self, result, loaded, dtd_str, dtd_size, scheme + 7, r, must_exist != 0, true, METHOD);
    }

    if (const char *scheme = std::strstr(entry, "str://\""); scheme != nullptr) {
        // Skips the scheme and the opening quote, seven characters together. A copy is needed
        // because the closing quote is overwritten with a terminator.
        char *document = REDAString_duplicate(scheme + 7);
        if (document == nullptr) {
            logFailure(METHOD, "out of resources: xmlString");
            return DDS_XML_URL_GROUP_OUT_OF_RESOURCES;
        }
        char *quote = std::strrchr(document, '"');
        if (quote == nullptr) {
            logFailure(METHOD, "Malformed xml url");
            ZUVOsapiHeap_freeString(document);
            return DDS_XML_URL_GROUP_FAILURE;
        }
        *quote = '\0';
        const char *chunks[] = {document};
        DDS_XMLObject *root = DDS_XMLParser_parse_from_string(self, dtd_str, dtd_size, chunks, 1, r);
        ZUVOsapiHeap_freeString(document);
        *result = root;
        if (root == nullptr) {
            logFailure(METHOD, "load profile");
            return DDS_XML_URL_GROUP_FAILURE;
        }
        return DDS_XML_URL_GROUP_OK;
    }

    // The whole entry, leading blanks included, is a path.
    return parseFileSource(self, result, loaded, dtd_str, dtd_size, url_group, r, must_exist != 0, false, METHOD);
}

// Returns null on failure, but also when the parent is null and no entry produced a tree. A parent
// passed in is never freed here, even if a later entry fails after earlier ones were parsed into
// it.
DDS_XMLObject *DDS_XMLParser_parse_from_url_list(DDS_XMLParser *self, const char *const *dtd_str, int dtd_size,
                                                 const char *url_list, DDS_XMLObject *parent) {
    static const char *const METHOD = "DDS_XMLParser_parse_from_url_list";
    if (self == nullptr || url_list == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "url_list");
        return nullptr;
    }
    DDS_StringSeq entries = DDS_SEQUENCE_INITIALIZER;
    if (DDS_StringSeq_from_delimited_string(&entries, url_list, ';') != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_ANY_FAILURE_s, "split url list");
        DDS_StringSeq_finalize(&entries);
        return nullptr;
    }
    DDS_XMLObject *current = parent;
    DDS_Long length = DDS_StringSeq_get_length(&entries);
    for (DDS_Long i = 0; i < length; ++i) {
        // A null entry is replaced by an empty string below, since the group function rejects null
        // as a bad parameter.
        const char *entry = *DDS_StringSeq_get_reference(&entries, i);
        DDS_XMLObject *groupResult = nullptr;
        DDS_Long loaded = 0;
        if (DDS_XMLParser_parse_from_url_group(self, &groupResult, &loaded, dtd_str, dtd_size,
                                               entry != nullptr ? entry : "", current,
                                               DDS_BOOLEAN_FALSE) != DDS_XML_URL_GROUP_OK) {
            logFailure(METHOD, "load profiles form url group");
            // A tree this call started for a null parent is not handed
            // back, so it is freed here.
            DDS_XMLObject *built = groupResult != nullptr ? groupResult : current;
            if (parent == nullptr && built != nullptr) DDS_XMLParser_free_dom(self, built);
            DDS_StringSeq_finalize(&entries);
            return nullptr;
        }
        if (groupResult != nullptr) current = groupResult;
    }
    DDS_StringSeq_finalize(&entries);
    return current;
}

}  // extern "C"
