// Rendering and printing the XML text of QoS records.
#include "qos/qos_text.h"

#include <string>

#include "dds_c/dds_c_string.h"
#include "runtime/log_private.h"
#include "xml/xml_save_helper.h"

namespace {

const ZUVLogMessageTemplate kBufferTooSmall[1] = {{0x020F0C80u, "buffer must be at least length %d\n"}};
const ZUVLogMessageTemplate kToStringFailure[1] = {{0x020F0C81u, "ERROR: Failed to convert '%s' object to string\n"}};
const ZUVLogMessageTemplate kQosHeader[1] = {
    {0x020F0C82u, "Using the following QoS (only non-default values are shown):\n"}};
const ZUVLogMessageTemplate kNamedQosHeader[1] = {
    {0x020F0C83u,
     "Entity name: '%s', Role name: '%s', Using the following QoS (only non-default values are shown):\n"}};

// An attribute value with the XML special characters escaped.
std::string escapedAttribute(const char *text) {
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

bool standalone(const DDS_QosPrintFormat *format) { return format != nullptr && format->is_standalone; }

// Runs the save on a context over buffer; false when the context could
// not be prepared.
bool saveInto(const qolv::qos::QosTextType &type, const void *qos, const void *base, char *buffer,
              DDS_UnsignedLong capacity, const DDS_QosPrintFormat *format, ZUVXMLSaveContext *ctx) {
    if (!DDS_QosPolicy_setupZuvXmlSaveContext(ctx, buffer, capacity, format)) {
        return false;
    }
    type.save(qos, base, ctx, format);
    return true;
}

}  // namespace

namespace qolv::qos {

DDS_ReturnCode_t renderQosText(const QosTextType &type, const void *qos, const void *base, char *buffer,
                               DDS_UnsignedLong *size, const DDS_QosPrintFormat *format, const char *method) {
    ZUVXMLSaveContext ctx;
    if (!saveInto(type, qos, base, buffer, *size, format, &ctx)) {
        return DDS_RETCODE_ERROR;
    }
    if (ctx.error != 0 && buffer != nullptr) {
        // A buffer that is too small also stops the save: measure the
        // text to tell the caller how much it needs.
        ZUVXMLSaveContext_finalize(&ctx);
        if (!saveInto(type, qos, base, nullptr, 0, format, &ctx)) {
            return DDS_RETCODE_ERROR;
        }
    }
    DDS_ReturnCode_t result = DDS_RETCODE_OK;
    const DDS_UnsignedLong length = ctx.outputStringLength;
    if (ctx.error != 0) {
        DDSLog_exceptionTemplate(type.submodule, method, ZUV_LOG_ANY_FAILURE_s, "Failed to save %s", type.typeName);
        result = DDS_RETCODE_ERROR;
    } else if (buffer == nullptr) {
        *size = length + 1;
    } else if (length >= *size) {
        DDSLog_exception(type.submodule, method, kBufferTooSmall, static_cast<int>(length));
        *size = length + 1;
        result = DDS_RETCODE_BAD_PARAMETER;
    }
    ZUVXMLSaveContext_finalize(&ctx);
    return result;
}

DDS_ReturnCode_t printQosText(const QosTextType &type, const void *qos, QosToStringFunction toString,
                              const char *method) {
    DDS_UnsignedLong size = 0;
    DDS_ReturnCode_t result = toString(qos, nullptr, &size);
    if (result != DDS_RETCODE_OK) {
        DDSLog_exception(type.submodule, method, kToStringFailure, type.typeName);
        return result;
    }
    char *text = DDS_String_alloc(size);
    if (text == nullptr) {
        DDSLog_exception(type.submodule, method, DDS_LOG_OUT_OF_RESOURCES_s, "string");
        return DDS_RETCODE_OUT_OF_RESOURCES;
    }
    result = toString(qos, text, &size);
    if (result != DDS_RETCODE_OK) {
        DDSLog_exception(type.submodule, method, kToStringFailure, type.typeName);
    } else if (size != 0) {
        ZUVLogParamString_printWithParams(-1, DDS_LOG_LEVEL_LOCAL, ZUV_LOG_MODULE_DDS, __FILE__, __LINE__, method,
                                          "%s", text);
    }
    DDS_String_free(text);
    return result;
}

DDS_ReturnCode_t logQosText(const QosTextType &type, const void *qos, QosToStringFunction toString,
                            const char *method, const DDS_EntityNameQosPolicy *entityName) {
    if (!DDSLog_isEnabled(DDS_LOG_LEVEL_LOCAL, type.submodule)) {
        return DDS_RETCODE_OK;
    }
    if (entityName != nullptr && (entityName->name != nullptr || entityName->role_name != nullptr)) {
        DDSLog_local(type.submodule, method, kNamedQosHeader,
                     entityName->name != nullptr ? entityName->name : "<unset>",
                     entityName->role_name != nullptr ? entityName->role_name : "<unset>");
    } else {
        DDSLog_local(type.submodule, method, kQosHeader);
    }
    return printQosText(type, qos, toString, method);
}

void openQosElement(const char *element, const char *name, const DDS_QosPrintFormat *format,
                    ZUVXMLSaveContext *context) {
    if (standalone(format)) {
        DDS_XMLHelper_save_xmlHeader(context);
        DDS_XMLHelper_save_ddsHeader(context);
        DDS_XMLHelper_save_tag_parameterized(DDS_XML_TAG_CONTAINER_OPEN, context, "qos_library name=\"%s\"",
                                             "QosLibrary");
        DDS_XMLHelper_save_tag_parameterized(DDS_XML_TAG_CONTAINER_OPEN, context, "qos_profile name=\"%s\"",
                                             "QosProfile");
    }
    if (name != nullptr) {
        DDS_XMLHelper_save_tag_parameterized(DDS_XML_TAG_CONTAINER_OPEN, context, "%s name=\"%s\"", element,
                                             escapedAttribute(name).c_str());
    } else {
        DDS_XMLHelper_save_tag(element, DDS_XML_TAG_CONTAINER_OPEN, context);
    }
}

void closeQosElement(const char *element, const DDS_QosPrintFormat *format, ZUVXMLSaveContext *context) {
    DDS_XMLHelper_save_tag(element, DDS_XML_TAG_CONTAINER_CLOSE, context);
    if (standalone(format)) {
        DDS_XMLHelper_save_tag("qos_profile", DDS_XML_TAG_CONTAINER_CLOSE, context);
        DDS_XMLHelper_save_tag("qos_library", DDS_XML_TAG_CONTAINER_CLOSE, context);
        DDS_XMLHelper_save_ddsFooter(context);
        --context->depth;
    }
}

}  // namespace qolv::qos
