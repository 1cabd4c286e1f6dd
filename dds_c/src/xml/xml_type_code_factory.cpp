// Type codes built from stand-alone XML type files.
#include <cstring>
#include <vector>

#include "dds_c/dds_c_typecode.h"
#include "dds_c/dds_c_xml_builtin.h"
#include "qolvcore/reda_string.h"
#include "runtime/log_private.h"
#include "xml/xml_type_code.h"
#include "xml/xml_type_code_parser.h"

// Loads a types file, finds one named type in it and returns a copy of its type code. The parser
// builds a tree of XML objects, cloneFrom looks the type up in that tree and clones its type code,
// and then the tree and the parser are released. That order is binding: the type code found
// belongs to the tree, so the clone must exist before the tree is freed. A null result with a
// logged message marks each failure.
#define SUBMODULE DDS_SUBMODULE_MASK_XML

namespace {

constexpr const char *CREATE_FROM_FILE_METHOD = "DDS_TypeCodeFactory_create_tc_from_xml_file";

// A typedef is not in this list, so naming one ends in the "type not found" message, although
// DDS_XMLTypeCode_get_lookup_typecode would accept it.
bool isTopLevelKind(const DDS_XMLObject *object) {
    static const char *const kTags[] = {"struct", "valuetype", "sparse_valuetype", "union", "enum"};
    const char *tag = ZUVXMLObject_getTagName(object);
    for (const char *allowed : kTags) {
        if (tag != nullptr && REDAString_iCompare(tag, allowed) == 0) return true;
    }
    return false;
}

// The clone of the named type of the parsed tree, or null.
DDS_TypeCode *cloneFrom(DDS_TypeCodeFactory *factory, DDS_XMLObject *root, const char *file_name, const char *type_name,
                        DDS_ExceptionCode_t *ex) {
    DDS_XMLObject *object = DDS_XMLObject_lookup(root, type_name);
    if (object == nullptr) {
        DDSLog_exception(SUBMODULE, CREATE_FROM_FILE_METHOD, ZUV_LOG_ANY_FAILURE_s, "error getting XML object");
        return nullptr;
    }
    if (!isTopLevelKind(object)) {
        DDSLog_exception(SUBMODULE, CREATE_FROM_FILE_METHOD, DDS_LOG_TYPE_NOT_FOUND_ss, file_name, type_name);
        return nullptr;
    }
    DDS_TypeCode *tc = DDS_XMLTypeCode_get_lookup_typecode(object, file_name, type_name, CREATE_FROM_FILE_METHOD);
    if (tc == nullptr) return nullptr;
    // The tree still owns tc. The clone is what outlives DDS_XMLTypeCodeParser_free_dom, and it
    // passes to the caller.
    DDS_TypeCode *clone = DDS_TypeCodeFactory_clone_tc_w_optimization_level(factory, tc, 1, ex);
    if (clone == nullptr)
        DDSLog_exception(SUBMODULE, CREATE_FROM_FILE_METHOD, ZUV_LOG_ANY_FAILURE_s, "error cloning typecode");
    return clone;
}

}  // namespace

extern "C" {

DDS_TypeCode *DDS_TypeCodeFactory_create_tc_from_xml_file(
    DDS_TypeCodeFactory *self, const char *file_name, const char *type_name, const struct DDS_StringSeq *include_paths,
    DDS_Long unbounded_string_max_length, DDS_Long unbounded_sequence_max_length, DDS_ExceptionCode_t *ex) {
    if (ex != nullptr) *ex = DDS_EXCEPTION_CODE_OK;
    if (self == nullptr || file_name == nullptr || type_name == nullptr) {
        DDSLog_exception(SUBMODULE, CREATE_FROM_FILE_METHOD, DDS_LOG_BAD_PARAMETER_s,
                         self == nullptr ? "self" : (file_name == nullptr ? "file_name" : "type_name"));
        if (ex != nullptr) *ex = DDS_EXCEPTION_CODE_BAD_PARAM;
        return nullptr;
    }
    // The parser takes a null-terminated array, so null entries are skipped: one in the middle
    // would cut the list short. The strings still belong to include_paths.
    std::vector<char *> paths;
    const DDS_Long count = include_paths != nullptr ? DDS_StringSeq_get_length(include_paths) : 0;
    for (DDS_Long i = 0; i < count; ++i) {
        char *path = *DDS_StringSeq_get_reference(include_paths, i);
        if (path != nullptr) paths.push_back(path);
    }
    paths.push_back(nullptr);
    DDS_XMLTypeCodeParser *parser =
        DDS_XMLTypeCodeParser_new(unbounded_string_max_length, unbounded_sequence_max_length, paths.data(), nullptr);
    if (parser == nullptr) {
        DDSLog_exception(SUBMODULE, CREATE_FROM_FILE_METHOD, DDS_LOG_CREATE_FAILURE_s, "parser");
        return nullptr;
    }
    DDS_TypeCode *result = nullptr;
    DDS_XMLObject *root = DDS_XMLTypeCodeParser_parse_from_file(parser, DDS_XML_TYPECODE_DTD, DDS_XML_DTD_CHUNK_COUNT,
                                                                file_name, nullptr, nullptr);
    if (root == nullptr) {
        DDSLog_exception(SUBMODULE, CREATE_FROM_FILE_METHOD, ZUV_LOG_ANY_FAILURE_s, "error parsing types file");
    } else {
        // On failure cloneFrom has already logged the reason, so the null result just passes
        // through while the tree and the parser are still released.
        result = cloneFrom(self, root, file_name, type_name, ex);
        DDS_XMLTypeCodeParser_free_dom(parser, root);
    }
    DDS_XMLTypeCodeParser_delete(parser);
    return result;
}

}  // extern "C"
