// The content filter of a data reader configuration: its kind, the name
// of the filtered topic ("topic_ref::name"), the expression and its
// parameters in document order.
#include <cstring>
#include <string>

#include "dds_c/dds_c_filter_names.h"
#include "dds_c/dds_c_string.h"
#include "qolvcore/reda_string.h"
#include "xml/xml_application.h"
#include "xml/xml_application_private.h"

// Collects the content filter of a data reader while its XML is parsed, and hands it out
// afterwards. The start tag sets the filtered topic name and the kind; the end tags of the
// children then store the expression and append the parameters. The field filter_kind ties these
// together: an empty expression resets it to none, and the queries at the end derive from it
// whether there is a filter and which filter name applies. The start tag must therefore be handled
// before its children.
#define SUBMODULE DDS_SUBMODULE_MASK_XML

namespace qolv::xml::app {

namespace {

// Logs the failure and marks the parse as failed; without a context the log is the only trace.
void failFilter(ZUVXMLContext *context, const char *method, const char *what) {
    DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, what);
    if (context != nullptr) context->error = 1;
}

// Tags match regardless of case, so "Filter" is the same element as "filter".
bool isTag(const char *tag_name, const char *tag) { return REDAString_iCompare(tag_name, tag) == 0; }

// Each filter element gets a name of its own size: a later element
// replaces the earlier name.
void setFilteredTopicName(DDS_XMLDataReader *self, const char *filter_name, ZUVXMLContext *context,
                          const char *method) {
    // With topic_ref "Square" and the filter "Big" the name is "Square::Big". Without a topic_ref
    // it still has the separator: "::Big".
    const std::string name = std::string(self->topic_ref != nullptr ? self->topic_ref : "") + "::" + filter_name;
    if (!copyText(&self->filtered_topic_name, name.c_str())) {
        failFilter(context, method, "FilteredTopicName string allocation");
    }
}

void setFilterKind(DDS_XMLDataReader *self, const char *kind, ZUVXMLContext *context) {
    // Without a kind attribute the earlier filter_kind stays as it was.
    if (kind == nullptr) return;
    // Unlike the tags, the kinds are compared with their exact case.
    if (std::strcmp(kind, "builtin.sql") == 0) {
        self->filter_kind = DDS_XML_FILTER_KIND_SQL;
    } else if (std::strcmp(kind, "builtin.stringMatch") == 0) {
        self->filter_kind = DDS_XML_FILTER_KIND_STRING_MATCH;
    } else {
        // The unknown kind fails the parse when there is a context, and counts as no filter in the
        // queries below.
        self->filter_kind = DDS_XML_FILTER_KIND_UNKNOWN;
        if (context != nullptr) context->error = 1;
    }
}

// An empty expression turns the filter off; so does one that cannot be
// kept, which also fails the parse.
void endExpression(DDS_XMLDataReader *self, const char *text, ZUVXMLContext *context, const char *method) {
    if (text == nullptr || text[0] == '\0') {
        // The earlier expression is dropped together with the kind, while parameters already
        // collected stay.
        freeText(&self->filter_expression);
        self->filter_kind = DDS_XML_FILTER_KIND_NONE;
        return;
    }
    if (!copyText(&self->filter_expression, text)) {
        self->filter_kind = DDS_XML_FILTER_KIND_NONE;
        failFilter(context, method, "Duplicate filter expression");
    }
}

// Adds one parameter at the end, so the sequence keeps document order. On failure the parse is
// marked as failed.
void appendParameter(DDS_XMLDataReader *self, const char *text, ZUVXMLContext *context, const char *method) {
    DDS_StringSeq *params = &self->filter_parameters;
    const DDS_Long length = DDS_StringSeq_get_length(params);
    // The old length is also the index of the new slot: with two parameters present the sequence
    // grows to three and slot 2 is filled.
    if (!DDS_StringSeq_ensure_length(params, length + 1, length + 1)) {
        failFilter(context, method, "Ensure length of parameter sequence");
        return;
    }
    char **slot = DDS_StringSeq_get_reference(params, length);
    // An empty element becomes an empty string and still takes a place; skipping it would shift
    // the positions of the parameters after it.
    if (DDS_String_replace(slot, text != nullptr ? text : "") == nullptr) {
        // Takes the new slot back, so that no parameter without a value is counted.
        DDS_StringSeq_set_length(params, length);
        failFilter(context, method, "Duplicate parameter value");
    }
}

}  // namespace

void startReaderFilter(DDS_XMLDataReader *self, const char *tag_name, const char **attr, ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLDataReader_on_start_tag";
    if (!isTag(tag_name, "content_filter") && !isTag(tag_name, "filter")) return;
    const char *name = attribute(attr, "name");
    // A filter without a name gets the default one, so the topic name is built in either case.
    setFilteredTopicName(self, name != nullptr ? name : DDS_XML_DEFAULT_FILTER_NAME, context, METHOD);
    setFilterKind(self, attribute(attr, "kind"), context);
}

void endReaderFilterChild(DDS_XMLDataReader *self, const char *tag_name, const char *text, ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLDataReader_on_end_tag";
    if (isTag(tag_name, "expression")) {
        endExpression(self, text, context, METHOD);
    } else if (isTag(tag_name, "element") || isTag(tag_name, "param")) {
        appendParameter(self, text, context, METHOD);
    }
}

}  // namespace qolv::xml::app

using namespace qolv::xml::app;

extern "C" {

// None and unknown both give false, so a filter of an unrecognised kind is not reported as
// present.
DDS_Boolean DDS_XMLDataReader_has_filter(const DDS_XMLDataReader *self) {
    if (badSelf(self, "DDS_XMLDataReader_has_filter")) return DDS_BOOLEAN_FALSE;
    return self->filter_kind == DDS_XML_FILTER_KIND_SQL || self->filter_kind == DDS_XML_FILTER_KIND_STRING_MATCH
               ? DDS_BOOLEAN_TRUE
               : DDS_BOOLEAN_FALSE;
}

// The string stays owned by the reader and is null when no expression is held; a later expression
// replaces it.
const char *DDS_XMLDataReader_get_filter_expression(const DDS_XMLDataReader *self) {
    return badSelf(self, "DDS_XMLDataReader_get_filter_expression") ? nullptr : self->filter_expression;
}

const char *DDS_XMLDataReader_get_filtered_topic_name(const DDS_XMLDataReader *self) {
    return badSelf(self, "DDS_XMLDataReader_get_filtered_topic_name") ? nullptr : self->filtered_topic_name;
}

// Points at the reader's own sequence, not at a copy, so parameters appended later show through
// it.
const DDS_StringSeq *DDS_XMLDataReader_get_filter_parameters(const DDS_XMLDataReader *self) {
    return badSelf(self, "DDS_XMLDataReader_get_filter_parameters") ? nullptr : &self->filter_parameters;
}

const char *DDS_XMLDataReader_get_filter_name(const DDS_XMLDataReader *self) {
    if (badSelf(self, "DDS_XMLDataReader_get_filter_name")) return nullptr;
    switch (self->filter_kind) {
        case DDS_XML_FILTER_KIND_SQL: return DDS_SQLFILTER_NAME;
        case DDS_XML_FILTER_KIND_STRING_MATCH: return DDS_STRINGMATCHFILTER_NAME;
        // Null for just those kinds for which DDS_XMLDataReader_has_filter gives false, so the two
        // answers agree.
        default: return nullptr;
    }
}

}  // extern "C"
