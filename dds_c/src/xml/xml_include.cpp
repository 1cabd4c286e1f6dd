// The include element: resolves the file against the including file's
// directory, then the include paths, then as written; reads it with a
// type-only parser into the include's parent, as if its definitions were
// written there; a file whose content was read already in this parse is
// skipped.  Included files are outside input too: only regular files are
// read (a pipe would block the parse) and nesting is bounded.
#include "xml/xml_include.h"

#include <cstdio>
#include <cstring>

#include "dds_c/dds_c_xml_builtin.h"
#include "qolvcore/osapi.h"
#include "qolvcore/osapi_file.h"
#include "qolvcore/reda_string.h"
#include "runtime/log_private.h"
#include "xml/xml_file_info_list.h"
#include "xml/xml_helper.h"
#include "xml/xml_parser.h"
#include "xml/xml_type_code_parser.h"

// Turns an include element into the definitions of the file it names, as soon as the element is
// created. DDS_XMLInclude_new calls DDS_XMLInclude_initialize, which copies the file name and
// calls include to find and check the path; readIncluded then runs a nested parser on it. The
// class info hung on the extension class is the shared state: current directory, include paths and
// the list of files met so far. readIncluded swaps the current directory for the nested parse and
// puts it back. A false result from include sets the error in the context and undoes the element.
#define SUBMODULE DDS_SUBMODULE_MASK_XML

namespace {

constexpr const char *METHOD = "DDS_XMLInclude_initialize";

// Included files being read on this thread.
thread_local int t_includeDepth = 0;

// The cast holds because base is the first member of DDS_XMLInclude; it is valid just for objects
// created by DDS_XMLInclude_new.
DDS_XMLInclude *includeOf(DDS_XMLObject *self) { return reinterpret_cast<DDS_XMLInclude *>(self); }

DDS_XMLIncludeClassInfo *infoOf(DDS_XMLExtensionClass *cls) {
    return static_cast<DDS_XMLIncludeClassInfo *>(ZUVXMLExtensionClass_getUserData(cls));
}

// The path of the file: in the including file's directory, in an include
// path, or as written.
void resolvePath(const DDS_XMLIncludeClassInfo *info, const char *file, char *path, size_t size) {
    // No separator is put between the two parts, so currentFilePath has to end with its own:
    // "/cfg/" and "a.xml" give "/cfg/a.xml". An empty directory skips this step.
    if (info->currentFilePath[0] != '\0') {
        int written = std::snprintf(path, size, "%s%s", info->currentFilePath, file);
        // snprintf returns the length it needed without the terminator, so a result equal to size
        // is already cut short: with 8 bytes, 7 characters fit and 8 do not. A cut path must not
        // be tested, since it could name some other file.
        if (written < 0 || static_cast<size_t>(written) >= size) {
            DDSLog_warnTemplate(SUBMODULE, METHOD, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "Resolved path for file '%s'.",
                                file);
        } else if (ZUVOsapiFile_exists(path)) {
            return;
        }
    }
    // includePaths ends with a null entry and may itself be null. The first directory that has the
    // file wins, so the order of the paths matters.
    for (char **dir = info->includePaths; dir != nullptr && *dir != nullptr; ++dir) {
        int written = std::snprintf(path, size, "%s/%s", *dir, file);
        if (written < 0 || static_cast<size_t>(written) >= size) {
            DDSLog_warnTemplate(SUBMODULE, METHOD, ZUV_LOG_FAILED_TO_GET_TEMPLATE,
                                "Resolved path for file '%s' with include path '%s' (path too long, should be less "
                                "than %d bytes)",
                                file, *dir, DDS_XML_PATH_LENGTH_MAX);
            continue;
        }
        if (ZUVOsapiFile_exists(path)) return;
    }
    // Nothing has checked this last candidate, which is why include tests the resolved path again.
    std::snprintf(path, size, "%s", file);
}

// Reads the file into the include's parent with a type-only parser.
bool readIncluded(DDS_XMLIncludeClassInfo *info, const char *path, DDS_XMLObject *parent, ZUVXMLContext *context) {
    char keptDirectory[DDS_XML_PATH_LENGTH_MAX];
    // Copies the whole array, so currentFilePath must hold at least DDS_XML_PATH_LENGTH_MAX bytes.
    // The copy is taken before the next call overwrites the directory with that of the included
    // file.
    std::memcpy(keptDirectory, info->currentFilePath, sizeof keptDirectory);
    if (ZUVOsapiUtility_isGetFilePathSupported() &&
        !ZUVOsapiUtility_getFilePath(info->currentFilePath, DDS_XML_PATH_LENGTH_MAX, path)) {
        DDSLog_warnTemplate(SUBMODULE, METHOD, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "Path of current file '%s'.\n", path);
    }
    // The nested parser gets the same info, so includes inside the file see its directory and
    // share the list of files already read.
    DDS_XMLTypeCodeParser *parser = DDS_XMLTypeCodeParser_new_w_include_class_info(info);
    bool ok = parser != nullptr;
    if (!ok) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_FAILED_TO_CREATE_TEMPLATE, "%s",
                                 "XML type definition parser");
    } else {
        // Both settings have to be in place before the parse below, which is what builds the
        // objects.
        ZUVXMLParser_setIncludeMark(&parser->base, ZUV_TRUE);
        ZUVXMLParser_setMergeRoot(&parser->base, ZUV_TRUE);
        ++t_includeDepth;
        // Success is judged by whether a root object comes back; the pointer itself is not kept.
        ok = DDS_XMLTypeCodeParser_parse_from_file(parser, DDS_XML_TYPECODE_DTD, DDS_XML_DTD_CHUNK_COUNT, path, parent,
                                                   ZUVXMLContext_getCurrentEntityName(context)) != nullptr;
        --t_includeDepth;
        DDS_XMLTypeCodeParser_delete(parser);
    }
    // Restored after success and failure alike; otherwise the next include of the including file
    // would be looked up in the wrong directory.
    std::memcpy(info->currentFilePath, keptDirectory, sizeof keptDirectory);
    // A parser that could not be created has been reported above, so this message is kept for
    // failed parses.
    if (!ok && parser != nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_FAILED_TO_PARSE_TEMPLATE,
                                 "Error in include file '%s' at line %d", path,
                                 DDS_XMLContext_get_current_line_number(context));
    }
    return ok;
}

// The order of the checks matters: existence, depth, then the file list, and reading last. True
// means the definitions are available, whether read now or earlier.
bool include(DDS_XMLInclude *self, DDS_XMLExtensionClass *cls, DDS_XMLObject *parent, ZUVXMLContext *context) {
    DDS_XMLIncludeClassInfo *info = infoOf(cls);
    if (info == nullptr) return false;
    char path[DDS_XML_PATH_LENGTH_MAX];
    resolvePath(info, self->fileName, path, sizeof path);
    if (!ZUVOsapiFile_exists(path)) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_FAILED_TO_OPEN_FILE_TEMPLATE,
                                 "include file '%s': not a readable regular file", path);
        return false;
    }
    // Tested before the file is put in the list, so a file refused for its depth is not recorded
    // as read. The first include sees depth 0 and the 32nd nested one sees 31 and is still read;
    // the 33rd sees 32 and fails.
    if (t_includeDepth >= DDS_XML_INCLUDE_DEPTH_MAX) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_FAILED_TO_PARSE_TEMPLATE,
                                 "Parse error at line %d: include file '%s' nested more than %d deep",
                                 DDS_XMLContext_get_current_line_number(context), path, DDS_XML_INCLUDE_DEPTH_MAX);
        return false;
    }
    DDS_Long alreadyPresent = 0;
    // Recorded before reading, which also ends cycles: if a.xml includes itself, the inner include
    // finds it present and returns true without reading.
    if (!DDS_XMLFileInfoList_assertFile(info->fileInfoList, &alreadyPresent, path)) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_FAILED_TO_ASSERT_TEMPLATE, "File '%s' in file info list",
                                 path);
        return false;
    }
    if (alreadyPresent) return true;
    return readIncluded(info, path, parent, context);
}

}  // namespace

extern "C" {

DDS_Boolean DDS_XMLInclude_initialize(DDS_XMLInclude *self, DDS_XMLExtensionClass *extension_class,
                                      DDS_XMLObject *parent, const char **attr, ZUVXMLContext *context) {
    if (self == nullptr) return DDS_BOOLEAN_FALSE;
    if (ZUVXMLObject_isInitialized(&self->base)) return DDS_BOOLEAN_TRUE;
    // Leaves fileName null, so the cleanup below has a defined value to work on if the attribute
    // is missing or the copy fails.
    std::memset(self, 0, sizeof *self);
    if (!DDS_XMLObject_initialize(&self->base, extension_class, parent, DDS_XMLHelper_get_attribute_value(attr, "name"),
                                  nullptr)) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_FAILED_TO_INITIALIZE_TEMPLATE, "%s", "XML include object");
        return DDS_BOOLEAN_FALSE;
    }
    const char *file = DDS_XMLHelper_get_attribute_value(attr, "file");
    bool ok = file != nullptr;
    if (!ok) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_FAILED_TO_PARSE_TEMPLATE,
                                 "Parse error at line %d: Attribute '%s' is required",
                                 DDS_XMLContext_get_current_line_number(context), "file");
    } else if ((self->fileName = REDAString_duplicate(file)) == nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_FAILED_TO_ALLOCATE_TEMPLATE,
                                 "duplicate filename (%lu bytes)", static_cast<unsigned long>(std::strlen(file)));
        ok = false;
    }
    // Runs just when the copy succeeded, because include reads self->fileName.
    ok = ok && include(self, extension_class, parent, context);
    if (!ok) {
        // The flag tells the running parse that this element failed. Finalizing here leaves
        // DDS_XMLInclude_new with nothing but the storage to free.
        if (context != nullptr) context->error = 1;
        DDS_XMLInclude_finalize(self);
    }
    return ok ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

void DDS_XMLInclude_finalize(DDS_XMLInclude *self) {
    // The base decides whether there is anything to release, so it is finalized last, after
    // fileName.
    if (self == nullptr || !ZUVXMLObject_isInitialized(&self->base)) return;
    ZUVOsapiHeap_freeString(self->fileName);
    self->fileName = nullptr;
    ZUVXMLObject_finalize(&self->base);
}

DDS_XMLObject *DDS_XMLInclude_new(DDS_XMLExtensionClass *extension_class, DDS_XMLObject *parent, const char **attr,
                                  ZUVXMLContext *context) {
    static const char *const NEW = "DDS_XMLInclude_new";
    DDS_XMLInclude *self = nullptr;
    if (!ZUVOsapiHeap_allocateStructure(&self, struct DDS_XMLInclude)) {
        DDSLog_exceptionTemplate(SUBMODULE, NEW, ZUV_LOG_FAILED_TO_ALLOCATE_TEMPLATE, "DDS_XMLInclude (%lu bytes)",
                                 static_cast<unsigned long>(sizeof(DDS_XMLInclude)));
        if (context != nullptr) context->error = 1;
        return nullptr;
    }
    if (!DDS_XMLInclude_initialize(self, extension_class, parent, attr, context)) {
        DDSLog_exceptionTemplate(SUBMODULE, NEW, ZUV_LOG_FAILED_TO_INITIALIZE_TEMPLATE, "%s", "XML include object");
        ZUVOsapiHeap_freeStructure(self);
        return nullptr;
    }
    // Callers hold the base pointer; DDS_XMLInclude_delete casts it back.
    return &self->base;
}

void DDS_XMLInclude_delete(DDS_XMLObject *self) {
    if (self == nullptr) return;
    DDS_XMLInclude_finalize(includeOf(self));
    ZUVOsapiHeap_freeStructure(includeOf(self));
}

// Nothing is left to do at the tags, since the attributes and the file were handled when the
// element was created.
void DDS_XMLInclude_on_start_tag(DDS_XMLObject *, const char *, const char **, ZUVXMLContext *) {}

void DDS_XMLInclude_on_end_tag(DDS_XMLObject *, const char *, const char *, ZUVXMLContext *) {}

void DDS_XMLInclude_save(DDS_XMLObject *self, ZUVXMLSaveContext *dst) {
    // An include that itself came from an included file is not written, as the outer include
    // already stands for it. An earlier save error also stops the output.
    if (self == nullptr || dst == nullptr || dst->error != 0 || self->included != 0) return;
    ZUVXMLSaveContext_indent(dst);
    // Writes the name as the document gave it, not the resolved path, so the saved document does
    // not depend on where the file was found.
    ZUVXMLSaveContext_freeform(dst, "<%s file=\"%s\"/>\n", "include", includeOf(self)->fileName);
}

}  // extern "C"
