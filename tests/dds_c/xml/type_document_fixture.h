// Configuration documents with type definitions, parsed by a
// configuration parser; lookups of their type codes and the saved tree.
#ifndef QOLV_TEST_TYPE_DOCUMENT_FIXTURE_H
#define QOLV_TEST_TYPE_DOCUMENT_FIXTURE_H

#include <gtest/gtest.h>

#include <string>

#include "dds_c/dds_c_typecode.h"
#include "qolvcore/xml_save.h"
#include "test_support.h"
#include "xml/xml_parser.h"
#include "xml/xml_type_code.h"

namespace qolvtest {

// One tree of parsed documents.
class TypeTree {
public:
    TypeTree() : parser_(DDS_XMLParser_new()) {}
    // The tree goes first, because freeing it still needs the parser. There is no tree when
    // nothing was parsed or the parse failed.
    ~TypeTree() {
        if (tree_ != nullptr) DDS_XMLParser_free_dom(parser_, tree_);
        DDS_XMLParser_delete(parser_);
    }
    // The object owns its parser and tree, so a copy would release both a second time.
    TypeTree(const TypeTree &) = delete;
    TypeTree &operator=(const TypeTree &) = delete;

    // Parses <dds><types>body</types></dds>; false when the parse failed.
    bool parseTypes(const std::string &body) { return parse("<dds>\n<types>\n" + body + "</types>\n</dds>\n"); }
    // Use this or parseFile() once per object: the assignment replaces the tree pointer without
    // freeing an earlier tree.
    bool parse(const std::string &document) {
        const char *text = document.c_str();
        tree_ = DDS_XMLParser_parse_from_string(parser_, nullptr, 0, &text, 1, nullptr);
        return tree_ != nullptr;
    }
    // Parses another document into the tree.
    bool parseMore(const std::string &document) {
        // The existing tree is passed as the last argument, so parse() has to succeed first. The
        // result is only tested, and tree_ stays as it is even on failure.
        const char *text = document.c_str();
        return DDS_XMLParser_parse_from_string(parser_, nullptr, 0, &text, 1, tree_) != nullptr;
    }
    bool parseFile(const std::string &path) {
        tree_ = DDS_XMLParser_parse_from_file(parser_, nullptr, 0, path.c_str(), nullptr);
        return tree_ != nullptr;
    }
    // The type code of the type element of that name.
    DDS_TypeCode *type(const char *name) {
        DDS_XMLObject *object = DDS_XMLObject_lookup(tree_, name);
        EXPECT_NE(object, nullptr) << name;
        // The cast below is valid only for type elements, so other objects give null here. A
        // missing name is also reported as a test failure.
        if (object == nullptr || !DDS_XMLTypeCode_is_type_element(object)) return nullptr;
        return reinterpret_cast<DDS_XMLTypeCode *>(object)->typeCode;
    }
    std::string saved() {
        ZUVXMLSaveContext context;
        ZUVXMLSaveContext_initializeOwned(&context);
        DDS_XMLObject_save(tree_, &context);
        // The output is copied into a string of its own before the context that supplied it is
        // finalized.
        std::string text = ZUVXMLSaveContext_getOutput(&context);
        ZUVXMLSaveContext_finalize(&context);
        return text;
    }

protected:
    DDS_XMLParser *parser_ = nullptr;
    DDS_XMLObject *tree_ = nullptr;
};

class TypeDocument : public ::testing::Test, public TypeTree {};

// The exception code is required by the call but dropped here, so a caller sees only the returned
// value. The next two helpers do the same.
inline DDS_Long memberId(const DDS_TypeCode *tc, DDS_UnsignedLong i) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    return DDS_TypeCode_member_id(tc, i, &ex);
}

inline DDS_TypeCode *memberType(const DDS_TypeCode *tc, DDS_UnsignedLong i) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    return DDS_TypeCode_member_type(tc, i, &ex);
}

inline std::string nameOf(const DDS_TypeCode *tc) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    // A null type code and a type without a name both give an empty string, so the result can be
    // compared without a check.
    const char *name = tc != nullptr ? DDS_TypeCode_name(tc, &ex) : nullptr;
    return name != nullptr ? name : "";
}

}  // namespace qolvtest

#endif
