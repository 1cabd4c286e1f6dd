// What the QoS records of topics, publishers, subscribers, writers and
// readers share: argument checks, the report of the first unequal policy,
// the consistency messages, the XML frame of a record's save, and the
// member tables that drive copy and equality.
#ifndef DDS_C_QOS_ENTITY_QOS_H
#define DDS_C_QOS_ENTITY_QOS_H

#include <string>
#include <utility>

#include "qos/policy_convention.h"

namespace qolv::qos {

// True (and logged as a bad parameter named name) when arg is null.
inline bool badParameter(const void *arg, const char *name, DDS_UnsignedLong submodule, const char *method) {
    if (arg == nullptr) {
        DDSLog_exception(submodule, method, DDS_LOG_BAD_PARAMETER_s, name);
        return true;
    }
    return false;
}

// The "unequal" line of the equality operations, printed whatever the
// log masks.
inline void reportUnequal(const char *operation, const char *label) {
    ZUVLogParamString_printWithParams(-1, DDS_LOG_LEVEL_LOCAL, ZUV_LOG_MODULE_DDS, __FILE__, __LINE__, operation,
                                      "%s: %s unequal\n", operation, label);
}

// One consistency rule of a record: the first broken one is logged and
// ends the check.
class RecordRules {
public:
    RecordRules(DDS_UnsignedLong submodule, const char *method) : submodule_(submodule), method_(method) {}

    // The policy's own check, logged with the member's name.
    bool policy(bool ok, const char *member) {
        if (!ok) {
            DDSLog_exception(submodule_, method_, DDS_LOG_INCONSISTENT_POLICY_s, member);
        }
        return ok;
    }
    // A rule between two members.
    bool pair(bool ok, const char *first, const char *second) {
        if (!ok) {
            DDSLog_exception(submodule_, method_, DDS_LOG_INCONSISTENT_POLICIES_ss, first, second);
        }
        return ok;
    }
    // A policy check whose message is the core's inconsistent-QoS one.
    bool coreTemplate(bool ok, const char *member) {
        if (!ok) {
            DDSLog_exceptionTemplate(submodule_, method_, ZUV_LOG_INCONSISTENT_QOS_TEMPLATE, "%s", member);
        }
        return ok;
    }
    // A rule whose whole text is given.
    bool text(bool ok, const char *what) {
        if (!ok) {
            DDSLog_exceptionTemplate(submodule_, method_, ZUV_LOG_ANY_FAILURE_s, "%s", what);
        }
        return ok;
    }
    DDS_UnsignedLong submodule() const { return submodule_; }
    const char *method() const { return method_; }

private:
    DDS_UnsignedLong submodule_;
    const char *method_;
};

// The steps of a conversion to or from the core: the first failing one is
// logged with the member's name and its code becomes the result.
class ConversionSteps {
public:
    ConversionSteps(const ZUVLogMessageTemplate *failure, DDS_UnsignedLong submodule, const char *method)
        : failure_(failure), submodule_(submodule), method_(method) {}

    bool operator()(DDS_ReturnCode_t rc, const char *member) {
        if (rc != DDS_RETCODE_OK) {
            DDSLog_exception(submodule_, method_, failure_, member);
            result_ = rc;
        }
        return rc == DDS_RETCODE_OK;
    }
    DDS_ReturnCode_t result() const { return result_; }

private:
    const ZUVLogMessageTemplate *failure_;
    DDS_UnsignedLong submodule_;
    const char *method_;
    DDS_ReturnCode_t result_ = DDS_RETCODE_OK;
};

// An XML attribute value with the special characters escaped.
inline std::string escapedAttribute(const char *text) {
    std::string out;
    for (const char *p = text; *p != '\0'; ++p) {
        switch (*p) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out += *p;
        }
    }
    return out;
}

// Attributes that the next record frame writes after its name attribute
// (text already escaped, each attribute with its leading blank).  The XML
// QoS objects set them for the save they call (base_name, topic_filter);
// the frame takes them, so only the element being saved carries them.
class QosElementAttributes {
public:
    explicit QosElementAttributes(std::string text) { pending() = std::move(text); }
    ~QosElementAttributes() { pending().clear(); }
    QosElementAttributes(const QosElementAttributes &) = delete;
    QosElementAttributes &operator=(const QosElementAttributes &) = delete;

    static std::string take() {
        std::string text = std::move(pending());
        pending().clear();
        return text;
    }

private:
    static std::string &pending() {
        thread_local std::string text;
        return text;
    }
};

// The frame of a record's save: a standalone format opens the document,
// "qos_library" and "qos_profile" around the element; the element carries
// the name attribute when a name is given.  Everything is closed when the
// frame goes.
class QosElementFrame {
public:
    QosElementFrame(const char *element, const char *name, ZUVXMLSaveContext *ctx, const DDS_QosPrintFormat *format)
        : element_(element), ctx_(ctx), standalone_(format != nullptr && format->is_standalone) {
        if (standalone_) {
            DDS_XMLHelper_save_xmlHeader(ctx);
            DDS_XMLHelper_save_ddsHeader(ctx);
            DDS_XMLHelper_save_tag_parameterized(DDS_XML_TAG_CONTAINER_OPEN, ctx, "%s name=\"%s\"", "qos_library",
                                                 "QosLibrary");
            DDS_XMLHelper_save_tag_parameterized(DDS_XML_TAG_CONTAINER_OPEN, ctx, "%s name=\"%s\"", "qos_profile",
                                                 "QosProfile");
        }
        const std::string attributes = QosElementAttributes::take();
        if (name != nullptr) {
            DDS_XMLHelper_save_tag_parameterized(DDS_XML_TAG_CONTAINER_OPEN, ctx, "%s name=\"%s\"%s", element,
                                                 escapedAttribute(name).c_str(), attributes.c_str());
        } else if (!attributes.empty()) {
            DDS_XMLHelper_save_tag_parameterized(DDS_XML_TAG_CONTAINER_OPEN, ctx, "%s%s", element, attributes.c_str());
        } else {
            DDS_XMLHelper_save_tag(element, DDS_XML_TAG_CONTAINER_OPEN, ctx);
        }
    }
    ~QosElementFrame() {
        DDS_XMLHelper_save_tag(element_, DDS_XML_TAG_CONTAINER_CLOSE, ctx_);
        if (standalone_) {
            DDS_XMLHelper_save_tag("qos_profile", DDS_XML_TAG_CONTAINER_CLOSE, ctx_);
            DDS_XMLHelper_save_tag("qos_library", DDS_XML_TAG_CONTAINER_CLOSE, ctx_);
            DDS_XMLHelper_save_ddsFooter(ctx_);
            --ctx_->depth;
        }
    }
    QosElementFrame(const QosElementFrame &) = delete;
    QosElementFrame &operator=(const QosElementFrame &) = delete;

private:
    const char *element_;
    ZUVXMLSaveContext *ctx_;
    bool standalone_;
};

// One row of a record's equality: the policy's label and its comparison.
template <class Qos>
struct PolicyComparison {
    const char *label;
    bool (*equal)(const Qos &, const Qos &);
};

// The label of the first row whose policies differ, or null.
template <class Qos, size_t N>
const char *firstDifference(const PolicyComparison<Qos> (&rows)[N], const Qos &left, const Qos &right) {
    for (const PolicyComparison<Qos> &row : rows) {
        if (!row.equal(left, right)) {
            return row.label;
        }
    }
    return nullptr;
}

// The duration members that are compared, copied and converted alike.
inline void toNtp(const DDS_Duration_t &d, ZUVNtpTime *ntp) { DDS_Duration_to_ntp_time(&d, ntp); }
inline void fromNtp(DDS_Duration_t *d, const ZUVNtpTime &ntp) { DDS_Duration_from_ntp_time(d, &ntp); }

}  // namespace qolv::qos

#endif
