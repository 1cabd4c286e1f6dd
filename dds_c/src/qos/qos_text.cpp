// Rendering and printing the XML text of QoS records.
#include "qos/qos_text.h"

#include "dds_c/dds_c_string.h"
#include "runtime/log_private.h"

namespace {

// Turns a QoS record into XML text and logs it. renderQosText fills a caller's buffer or only
// measures, running the record's save a second time when the first run stops with an error.
// printQosText works through the record's own toString, once for the size and once for the text,
// and owns the string in between. The two log functions add a header in front and do nothing when
// local logging is off for the record's submodule. Sizes handed back to callers include the
// terminating null.
const ZUVLogMessageTemplate kBufferTooSmall[1] = {{0x020F0C80u, "buffer must be at least length %d\n"}};
const ZUVLogMessageTemplate kToStringFailure[1] = {{0x020F0C81u, "ERROR: Failed to convert '%s' object to string\n"}};
const ZUVLogMessageTemplate kQosHeader[1] = {
    {0x020F0C82u, "Using the following QoS (only non-default values are shown):\n"}};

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
    // The second run is only for a real buffer, and it measures without writing. If the save fails
    // again, ctx.error is set once more and the check below reports it as a failed save.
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
        DDSLog_exceptionTemplate(type.submodule, method, ZUV_LOG_ANY_FAILURE_s, "Failed to save %s",
                                 type.saveName != nullptr ? type.saveName : type.typeName);
        result = DDS_RETCODE_ERROR;
    } else if (buffer == nullptr) {
        *size = length + 1;
    } else if (length >= *size) {
        // The test uses >= because length leaves out the terminator: a text of 100 characters does
        // not fit in a *size of 100, and *size becomes 101.
        DDSLog_exception(type.submodule, method, kBufferTooSmall, static_cast<int>(length));
        *size = length + 1;
        result = DDS_RETCODE_BAD_PARAMETER;
    }
    // Ends the context of the last save; the first one was already finalized before the second run
    // set ctx up again.
    ZUVXMLSaveContext_finalize(&ctx);
    return result;
}

DDS_ReturnCode_t printQosText(const QosTextType &type, const void *qos, QosToStringFunction toString,
                              const char *method) {
    // Must start at a known value, since renderQosText reads *size as the capacity even when the
    // buffer is null.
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
        // The text is passed as an argument to "%s", because a percent sign inside a QoS value
        // would otherwise be taken as a format.
        ZUVLogParamString_printWithParams(-1, DDS_LOG_LEVEL_LOCAL, ZUV_LOG_MODULE_DDS, __FILE__, __LINE__, method, "%s",
                                          text);
    }
    DDS_String_free(text);
    return result;
}

DDS_ReturnCode_t logQosText(const QosTextType &type, const void *qos, QosToStringFunction toString,
                            const char *method) {
    // Tested before any rendering, so a disabled level costs neither the two passes nor the
    // allocation. Skipping counts as success.
    if (!DDSLog_isEnabled(DDS_LOG_LEVEL_LOCAL, type.submodule)) {
        return DDS_RETCODE_OK;
    }
    DDSLog_local(type.submodule, method, kQosHeader);
    return printQosText(type, qos, toString, method);
}

DDS_ReturnCode_t logEntityQosText(const QosTextType &type, const void *qos, QosToStringFunction toString,
                                  const DDS_EntityNameQosPolicy &name, const char *method) {
    if (!DDSLog_isEnabled(DDS_LOG_LEVEL_LOCAL, type.submodule)) {
        return DDS_RETCODE_OK;
    }
    if (name.name != nullptr || name.role_name != nullptr) {
        DDSLog_local(type.submodule, method, DDS_LOG_QOS_HEADER_ss, name.name != nullptr ? name.name : "<unset>",
                     name.role_name != nullptr ? name.role_name : "<unset>");
    } else {
        DDSLog_local(type.submodule, method, DDS_LOG_QOS_HEADER);
    }
    return printQosText(type, qos, toString, method);
}

}  // namespace qolv::qos
