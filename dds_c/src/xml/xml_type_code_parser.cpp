// The type-only parser: the eleven type tags over the core's parser, for
// stand-alone type files and for the files that include elements read.
#include "xml/xml_type_code_parser.h"

#include <cstdio>
#include <cstring>

#include "dds_c/dds_c_xml_builtin.h"
#include "qolvcore/osapi.h"
#include "qolvcore/osapi_file.h"
#include "qolvcore/reda_string.h"
#include "runtime/log_private.h"
#include "xml/xml_file_info_list.h"
#include "xml/xml_include.h"
#include "xml/xml_type_elements.h"
#include "xml/xml_types.h"

// Builds, runs and tears down an XML parser that knows only the type tags. The constructor sets up
// the core parser, fills the bounds and the include record inside the parser object, then
// registers one extension class per tag; those classes hold pointers into that same object. A
// parse call picks the input and DTD, resets the include record for the new document and hands
// over to the core, which returns the root or null. Classes and the file list either belong to
// this parser or are borrowed from whoever created it, and teardown releases only the owned ones.
#define SUBMODULE DDS_SUBMODULE_MASK_XML

namespace {

// One row holds the callbacks for a tag. A null save means that classes for that tag are created
// without a save function, whatever the caller asks for.
struct TagCallbacks {
    const char *tag;
    ZUVXMLExtensionClass_OnStartTagFunction onStart;
    ZUVXMLExtensionClass_OnEndTagFunction onEnd;
    ZUVXMLExtensionClass_NewObjectFunction newObject;
    ZUVXMLExtensionClass_DeleteObjectFunction deleteObject;
    ZUVXMLExtensionClass_SaveFunction save;
};

// Looked up by tag, so row order has no effect. The type_library row has no counterpart in
// kOwnClasses: this parser does not create a class for it, but createTypeTagClass will do so for a
// caller that asks.
constexpr TagCallbacks kTagCallbacks[] = {
    {"types", DDS_XMLTypes_on_start_tag, DDS_XMLTypes_on_end_tag, DDS_XMLTypes_new, DDS_XMLTypes_delete,
     DDS_XMLTypes_save},
    {"type_library", DDS_XMLTypes_on_start_tag, DDS_XMLTypes_on_end_tag, DDS_XMLTypes_new, DDS_XMLTypes_delete,
     nullptr},
    {"module", DDS_XMLModule_on_start_tag, DDS_XMLTypeElement_ignore_end_tag, DDS_XMLModule_new, DDS_XMLModule_delete,
     DDS_XMLModule_save},
    {"enum", DDS_XMLEnum_on_start_tag, DDS_XMLTypeCode_on_end_tag, DDS_XMLEnum_new, DDS_XMLEnum_delete,
     DDS_XMLEnum_save},
    {"bitset", DDS_XMLBitset_on_start_tag, DDS_XMLTypeElement_ignore_end_tag, DDS_XMLBitset_new, DDS_XMLBitset_delete,
     DDS_XMLBitset_save},
    {"struct", DDS_XMLStruct_on_start_tag, DDS_XMLTypeCode_on_end_tag, DDS_XMLStruct_new, DDS_XMLStruct_delete,
     DDS_XMLStruct_save},
    {"valuetype", DDS_XMLStruct_on_start_tag, DDS_XMLTypeCode_on_end_tag, DDS_XMLValueType_new, DDS_XMLValueType_delete,
     DDS_XMLValueType_save},
    {"sparse_valuetype", DDS_XMLStruct_on_start_tag, DDS_XMLTypeCode_on_end_tag, DDS_XMLValueType_new,
     DDS_XMLValueType_delete, DDS_XMLValueType_save},
    {"union", DDS_XMLUnion_on_start_tag, DDS_XMLTypeCode_on_end_tag, DDS_XMLUnion_new, DDS_XMLUnion_delete,
     DDS_XMLUnion_save},
    {"typedef", DDS_XMLTypeElement_ignore_start_tag, DDS_XMLTypeElement_ignore_end_tag, DDS_XMLTypedef_new,
     DDS_XMLTypedef_delete, DDS_XMLTypedef_save},
    {"const", DDS_XMLTypeElement_ignore_start_tag, DDS_XMLTypeElement_ignore_end_tag, DDS_XMLConst_new,
     DDS_XMLConst_delete, DDS_XMLConst_save},
    {"include", DDS_XMLInclude_on_start_tag, DDS_XMLInclude_on_end_tag, DDS_XMLInclude_new, DDS_XMLInclude_delete,
     DDS_XMLInclude_save},
};

// The parser's own classes: tag, whether the type bounds or the include
// record is their user data, and the two core flags.
struct OwnClass {
    const char *tag;
    // Takes precedence over bounds when the user data is chosen, and also sets the first core
    // flag: false for an include row, true for the others.
    bool includeInfo;
    // With this and includeInfo both false, the class gets null user data.
    bool bounds;
    bool flag2;
};

// The index of a row is also the slot in the parser's extensionClasses, and unregisterAll relies
// on that match to pair a tag with its slot. A new tag needs a row here, a row in kTagCallbacks
// and a larger count. If the count grew without a row, the last entry would have a null tag, class
// creation would return null and the constructor would fail.
constexpr OwnClass kOwnClasses[DDS_XML_TYPE_TAG_CLASS_COUNT] = {
    {"types", false, true, true},
    {"module", false, false, false},
    {"enum", false, false, false},
    {"bitset", false, false, false},
    {"struct", false, true, false},
    {"valuetype", false, true, false},
    {"sparse_valuetype", false, true, false},
    {"union", false, true, false},
    {"typedef", false, true, false},
    {"const", false, false, false},
    {"include", true, false, false},
};

void logBadParameter(const char *method, const char *what) {
    DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, what);
}

// Works on a partly registered set as well as a full one, so it serves both the failure paths and
// normal teardown. Borrowed classes are only taken out of the core parser; owned ones are also
// deleted, each exactly once.
void unregisterAll(DDS_XMLTypeCodeParser *self) {
    for (int i = 0; i < DDS_XML_TYPE_TAG_CLASS_COUNT; ++i) {
        DDS_XMLExtensionClass *cls = ZUVXMLParser_unregisterExtensionClass(&self->base, kOwnClasses[i].tag);
        if (cls != nullptr && !self->classesFromCreator) DDS_XMLExtensionClass_delete(cls);
        // An owned class that the core did not hand back was created but never registered, so the
        // slot has the only pointer to it. If registration fails at slot 3, slots 0 to 2 are
        // deleted through the pointer the core returns and slots 3 to 10 through this branch.
        if (cls == nullptr && !self->classesFromCreator && self->extensionClasses[i] != nullptr) {
            DDS_XMLExtensionClass_delete(self->extensionClasses[i]);
        }
        self->extensionClasses[i] = nullptr;
    }
}

// Stops at the first failure and leaves the classes made so far in their slots; the caller must
// run unregisterAll to release them.
bool createOwnClasses(DDS_XMLTypeCodeParser *self) {
    static const char *const METHOD = "DDS_XMLTypeCodeParser_register_builtin_extensions";
    for (int i = 0; i < DDS_XML_TYPE_TAG_CLASS_COUNT; ++i) {
        const OwnClass &own = kOwnClasses[i];
        // These are addresses inside the parser object, not copies. The object must therefore stay
        // in place and outlive its classes, while values written to the include record later, such
        // as the current file path, are seen by the include class.
        void *data = own.includeInfo ? static_cast<void *>(&self->includeInfo)
                                     : (own.bounds ? static_cast<void *>(&self->typeClassData) : nullptr);
        // The last argument is false, so the parser's own classes have no save function even where
        // the table lists one.
        self->extensionClasses[i] = DDS_XMLTypeCodeParser_createTypeTagClass(
            own.tag, data, own.includeInfo ? DDS_BOOLEAN_FALSE : DDS_BOOLEAN_TRUE,
            own.flag2 ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE, DDS_BOOLEAN_FALSE);
        if (self->extensionClasses[i] == nullptr) {
            DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_CREATE_TEMPLATE, "XML class extension <%s>", own.tag);
            return false;
        }
    }
    return true;
}

// The file to read: the name joined to the first include directory that
// holds it as a regular file, else the name itself.  False when a joined
// name is too long.
bool chooseFile(const DDS_XMLTypeCodeParser *self, const char *file_name, char *chosen, size_t size) {
    // The directory array ends with a null entry, and a null array means no directories. With
    // directories "a" and "b" and the name "t.xml", the order tried is "a/t.xml", "b/t.xml", then
    // plain "t.xml".
    for (char **dir = self->includeInfo.includePaths; dir != nullptr && *dir != nullptr; ++dir) {
        int written = std::snprintf(chosen, size, "%s/%s", *dir, file_name);
        // snprintf returns the length it wanted to write without the terminator, so a result equal
        // to size is already truncated: 10 characters do not fit a 10-byte buffer. One joined name
        // that is too long ends the search, even if a later directory would have fitted.
        if (written < 0 || static_cast<size_t>(written) >= size) {
            DDSLog_exceptionTemplate(SUBMODULE, "DDS_XMLTypeCodeParser_parse_from_file",
                                     ZUV_LOG_FAILED_TO_CREATE_TEMPLATE, "filename is too long: %s%s", *dir, file_name);
            return false;
        }
        if (ZUVOsapiFile_exists(chosen)) return true;
    }
    // The bare name is not checked for existence, so a missing file shows up as a parse failure. A
    // bare name that is too long returns false without a log message.
    int written = std::snprintf(chosen, size, "%s", file_name);
    return written >= 0 && static_cast<size_t>(written) < size;
}

}  // namespace

extern "C" {

DDS_XMLExtensionClass *DDS_XMLTypeCodeParser_createTypeTagClass(const char *tag, void *user_data, DDS_Boolean flag1,
                                                                DDS_Boolean flag2, DDS_Boolean with_save) {
    for (const TagCallbacks &row : kTagCallbacks) {
        // A null tag skips every row and so ends in the null result, as an unknown tag does.
        if (tag == nullptr || std::strcmp(row.tag, tag) != 0) continue;
        return DDS_XMLExtensionClass_new(tag, user_data, flag1, flag2, row.onStart, row.onEnd, row.newObject,
                                         row.deleteObject, with_save ? row.save : nullptr);
    }
    return nullptr;
}

// Zero-initialising the record leaves the file info list null and the current path empty, which
// makes the full constructor create a list of its own.
DDS_XMLTypeCodeParser *DDS_XMLTypeCodeParser_new(DDS_Long unbounded_string_max_length,
                                                 DDS_Long unbounded_sequence_max_length, char **include_paths,
                                                 DDS_XMLExtensionClass **extension_classes) {
    DDS_XMLIncludeClassInfo info{};
    info.unboundedStringMaxLength = unbounded_string_max_length;
    info.unboundedSequenceMaxLength = unbounded_sequence_max_length;
    info.includePaths = include_paths;
    info.extensionClasses = extension_classes;
    return DDS_XMLTypeCodeParser_new_w_include_class_info(&info);
}

// Returns a ready parser or null, with nothing left for the caller to release on failure. The
// include path array is kept by pointer, so it must stay valid as long as the parser is in use.
DDS_XMLTypeCodeParser *DDS_XMLTypeCodeParser_new_w_include_class_info(const DDS_XMLIncludeClassInfo *info) {
    static const char *const METHOD = "DDS_XMLTypeCodeParser_new_w_include_class_info";
    if (info == nullptr) {
        logBadParameter(METHOD, "info");
        return nullptr;
    }
    DDS_XMLTypeCodeParser *self = nullptr;
    if (!ZUVOsapiHeap_allocateStructure(&self, struct DDS_XMLTypeCodeParser)) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_OSAPI_MEMORY_LOG_OUT_OF_HEAP_STRUCT_d,
                         static_cast<int>(sizeof(DDS_XMLTypeCodeParser)));
        return nullptr;
    }
    bool ok = ZUVXMLParser_initialize(&self->base) != 0;
    if (ok) {
        // The bounds are stored twice because the type classes get typeClassData as user data
        // while the include class gets includeInfo.
        self->typeClassData.unboundedStringMaxLength = info->unboundedStringMaxLength;
        self->typeClassData.unboundedSequenceMaxLength = info->unboundedSequenceMaxLength;
        self->includeInfo.unboundedStringMaxLength = info->unboundedStringMaxLength;
        self->includeInfo.unboundedSequenceMaxLength = info->unboundedSequenceMaxLength;
        self->includeInfo.includePaths = info->includePaths;
        ZUVOsapiUtility_strcpy(self->includeInfo.currentFilePath, DDS_XML_PATH_LENGTH_MAX - 1, info->currentFilePath);
        self->includeInfo.fileInfoList = info->fileInfoList;
        // A list supplied by the creator is shared and leaves ownFileInfoList unset; that pointer
        // later decides whether the list is cleared on a parse and deleted at the end.
        if (self->includeInfo.fileInfoList == nullptr) {
            self->ownFileInfoList = DDS_XMLFileInfoList_new();
            self->includeInfo.fileInfoList = self->ownFileInfoList;
            if (self->ownFileInfoList == nullptr) {
                DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_CREATE_s, "XML include file info list");
                ok = false;
            }
        }
    }
    if (ok && !DDS_XMLTypeCodeParser_register_builtin_extensions(self, info->extensionClasses)) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_ANY_s, "Error registering builtin XML extensions");
        ok = false;
    }
    // A failed registration has already removed its classes, so only the list, the core parser and
    // the structure remain to be released.
    if (!ok) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_INIT_FAILURE_s, "parser");
        DDS_XMLFileInfoList_delete(self->ownFileInfoList);
        ZUVXMLParser_finalize(&self->base);
        ZUVOsapiHeap_freeStructure(self);
        return nullptr;
    }
    // Publishes this parser's own slot array, not the array passed in, so the include record
    // refers to the classes actually registered here.
    self->includeInfo.extensionClasses = self->extensionClasses;
    return self;
}

// A null array makes the parser create and own its classes; a non-null one is borrowed, and its
// classes must outlive their registration. The constructor already calls this. The slots are
// overwritten without being released, so a registered set has to be unregistered before another
// call.
DDS_Boolean DDS_XMLTypeCodeParser_register_builtin_extensions(DDS_XMLTypeCodeParser *self,
                                                              DDS_XMLExtensionClass **extension_classes) {
    static const char *const METHOD = "DDS_XMLTypeCodeParser_register_builtin_extensions";
    if (self == nullptr) {
        logBadParameter(METHOD, "self");
        return DDS_BOOLEAN_FALSE;
    }
    // Cleared slots mark where the set ends for the registration loop and tell unregisterAll which
    // classes were never created.
    std::memset(self->extensionClasses, 0, sizeof self->extensionClasses);
    self->classesFromCreator = extension_classes != nullptr ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    if (extension_classes != nullptr) {
        // Copying stops at the first null or at the full count, so an array with all 11 entries
        // needs no terminator. An empty array registers nothing and still succeeds.
        for (int i = 0; i < DDS_XML_TYPE_TAG_CLASS_COUNT && extension_classes[i] != nullptr; ++i) {
            self->extensionClasses[i] = extension_classes[i];
        }
    } else if (!createOwnClasses(self)) {
        unregisterAll(self);
        return DDS_BOOLEAN_FALSE;
    }
    for (int i = 0; i < DDS_XML_TYPE_TAG_CLASS_COUNT && self->extensionClasses[i] != nullptr; ++i) {
        if (!ZUVXMLParser_registerExtensionClass(&self->base, self->extensionClasses[i])) {
            DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_ANY_s, "Error registering the extension %s\n",
                                     ZUVXMLExtensionClass_getTagName(self->extensionClasses[i]));
            unregisterAll(self);
            return DDS_BOOLEAN_FALSE;
        }
    }
    return DDS_BOOLEAN_TRUE;
}

void DDS_XMLTypeCodeParser_unregister_builtin_extensions(DDS_XMLTypeCodeParser *self) {
    if (self == nullptr) {
        logBadParameter("DDS_XMLTypeCodeParser_unregister_builtin_extensions", "self");
        return;
    }
    unregisterAll(self);
}

// Releases what the parser holds but not the structure itself, so it suits a caller that keeps the
// memory.
void DDS_XMLTypeCodeParser_finalize(DDS_XMLTypeCodeParser *self) {
    if (self == nullptr) {
        logBadParameter("DDS_XMLTypeCodeParser_finalize", "self");
        return;
    }
    // Without the marker the core parser is not set up, and looking up classes in it would work on
    // invalid state.
    if (self->base.initialized != ZUV_XML_INITIALIZED_MARKER) return;
    DDS_XMLFileInfoList_delete(self->ownFileInfoList);
    self->ownFileInfoList = nullptr;
    // Must come before the core is finalized, because the registered classes are fetched back from
    // the core by tag.
    unregisterAll(self);
    ZUVXMLParser_finalize(&self->base);
}

void DDS_XMLTypeCodeParser_delete(DDS_XMLTypeCodeParser *self) {
    if (self == nullptr) {
        logBadParameter("DDS_XMLTypeCodeParser_delete", "self");
        return;
    }
    DDS_XMLTypeCodeParser_finalize(self);
    ZUVOsapiHeap_freeStructure(self);
}

// The returned root is released with free_dom. A zero dtd_size selects the built-in DTD even when
// dtd_str is given, while a null dtd_str with a non-zero size is refused.
DDS_XMLObject *DDS_XMLTypeCodeParser_parse_from_file(DDS_XMLTypeCodeParser *self, const char *const *dtd_str,
                                                     int dtd_size, const char *file_name, DDS_XMLObject *parent,
                                                     const char *entity_name) {
    static const char *const METHOD = "DDS_XMLTypeCodeParser_parse_from_file";
    if (self == nullptr || file_name == nullptr) {
        logBadParameter(METHOD, self == nullptr ? "self" : "file_name");
        return nullptr;
    }
    if (dtd_str == nullptr && dtd_size != 0) {
        logBadParameter(METHOD, "dtd_str");
        return nullptr;
    }
    char chosen[DDS_XML_PATH_LENGTH_MAX];
    if (!chooseFile(self, file_name, chosen, sizeof chosen)) return nullptr;
    // Only an owned list is restarted for each file, with the chosen file as its first entry. A
    // borrowed list is left alone, since its contents belong to the creator's parse and clearing
    // it would lose the files recorded there.
    if (self->ownFileInfoList != nullptr) {
        DDS_XMLFileInfoList_clear(self->ownFileInfoList);
        DDS_Long present = 0;
        if (!DDS_XMLFileInfoList_assertFile(self->ownFileInfoList, &present, chosen)) {
            DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_ASSERT_FAILURE_s, "file info");
            return nullptr;
        }
    }
    // Drops the path of an earlier parse, so that it is not used for this file on platforms that
    // cannot supply one.
    self->includeInfo.currentFilePath[0] = '\0';
    if (ZUVOsapiUtility_isGetFilePathSupported() &&
        !ZUVOsapiUtility_getFilePath(self->includeInfo.currentFilePath, DDS_XML_PATH_LENGTH_MAX, chosen)) {
        // The failed call may have left partial text. The path is emptied again and parsing goes
        // on, so this failure is logged but is not fatal.
        self->includeInfo.currentFilePath[0] = '\0';
        DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "Path of current file '%s'.",
                                 chosen);
    }
    const bool builtin = dtd_size == 0;
    DDS_XMLObject *root =
        ZUVXMLParser_parseFromFile(&self->base, builtin ? DDS_XML_TYPECODE_DTD : dtd_str,
                                   builtin ? DDS_XML_DTD_CHUNK_COUNT : dtd_size, chosen, parent, entity_name);
    if (root == nullptr) DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_ANY_s, "Error parsing XML");
    return root;
}

// The text comes as an array of xml_size chunks. A null array and a zero count are both reported
// as a bad xml_str.
DDS_XMLObject *DDS_XMLTypeCodeParser_parse_from_string(DDS_XMLTypeCodeParser *self, const char *const *dtd_str,
                                                       int dtd_size, const char *const *xml_str, int xml_size,
                                                       DDS_XMLObject *parent, const char *entity_name) {
    static const char *const METHOD = "DDS_XMLTypeCodeParser_parse_from_string";
    if (self == nullptr || xml_str == nullptr || xml_size == 0) {
        logBadParameter(METHOD, self == nullptr ? "self" : "xml_str");
        return nullptr;
    }
    if (dtd_str == nullptr && dtd_size != 0) {
        logBadParameter(METHOD, "dtd_str");
        return nullptr;
    }
    // Text in memory has no file location, so a path left by an earlier file parse must not remain
    // in the include record.
    self->includeInfo.currentFilePath[0] = '\0';
    const bool builtin = dtd_size == 0;
    DDS_XMLObject *root = ZUVXMLParser_parseFromString(&self->base, builtin ? DDS_XML_TYPECODE_DTD : dtd_str,
                                                       builtin ? DDS_XML_DTD_CHUNK_COUNT : dtd_size, xml_str, xml_size,
                                                       parent, entity_name);
    if (root == nullptr) DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_ANY_s, "Error parsing XML");
    return root;
}

// The parser argument is not consulted; the tree is freed through its root alone. A null root is
// logged as a bad parameter and otherwise ignored.
void DDS_XMLTypeCodeParser_free_dom(DDS_XMLTypeCodeParser *, DDS_XMLObject *root) {
    if (root == nullptr) {
        logBadParameter("DDS_XMLTypeCodeParser_free_dom", "DOM");
        return;
    }
    ZUVXMLParser_freeDOM(root);
}

}  // extern "C"
