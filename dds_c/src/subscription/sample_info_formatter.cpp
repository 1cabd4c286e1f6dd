// Prints the fields of a sample information an application usually wants
// to see (timestamp, valid-data flag, instance handle, states) through the
// callbacks of a print format, so the three formats differ only in what
// those callbacks write.
#include "dds_c/dds_c_sample_info_formatter.h"

#include "qolvcore/xml_save.h"
#include "runtime/log_private.h"

// One printing body, DDS_SampleInfoFormatter_print_w_params, writes into a save context, and the
// string functions are wrappers around it. They set up a print format of the wanted kind, run the
// body over the caller's buffer and, if the text did not fit, run it again without a buffer to
// learn its length. The length argument is therefore the capacity on entry and the required size
// on an out-of-resources return. Nothing is kept between calls: the format and the save context
// live on the stack.
#define SUBMODULE DDS_SUBMODULE_MASK_INFRASTRUCTURE

namespace {

// The helpers log under the public function's name, since that is the name a caller knows.
const char *const METHOD_PRINT = "DDS_SampleInfoFormatter_print_w_params";
const char *const METHOD_TO_STRING = "DDS_SampleInfoFormatter_to_string_w_format";
const char *const TOP_LEVEL_NAME = "read_sample_info";

using Ctx = ZUVXMLSaveContext;

// A combined mask or an unknown value matches no case and gives null, which printState turns into
// a refusal; the two functions below keep the same rule.
const char *instanceStateName(DDS_InstanceStateKind state) {
    switch (state) {
        case DDS_ALIVE_INSTANCE_STATE: return "ALIVE";
        case DDS_NOT_ALIVE_NO_WRITERS_INSTANCE_STATE: return "NOT_ALIVE_NO_WRITERS";
        case DDS_NOT_ALIVE_DISPOSED_INSTANCE_STATE: return "NOT_ALIVE_DISPOSED";
        default: return nullptr;
    }
}

const char *sampleStateName(DDS_SampleStateKind state) {
    switch (state) {
        case DDS_READ_SAMPLE_STATE: return "READ";
        case DDS_NOT_READ_SAMPLE_STATE: return "NOT_READ";
        default: return nullptr;
    }
}

const char *viewStateName(DDS_ViewStateKind state) {
    switch (state) {
        case DDS_NEW_VIEW_STATE: return "NEW";
        case DDS_NOT_NEW_VIEW_STATE: return "NOT_NEW";
        default: return nullptr;
    }
}

// Text taken from the format goes through "%s", so a percent sign in it is printed and not read as
// a conversion.
void separate(const DDS_PrintFormat *format, Ctx *ctx) {
    ZUVXMLSaveContext_freeform(ctx, "%s", format->memberSeparator);
}

// The two members sit one level deeper than their parent: with level 0, sec and nanosec are
// printed at level 1. The separator goes between members and not after the last one, which a
// format such as JSON would not accept.
void printTimestamp(const DDS_SampleInfo *self, Ctx *ctx, const DDS_PrintFormat *format, DDS_Long level) {
    format->printComplexTypeBeginning(format, ctx, "source_timestamp", level);
    format->printPrimitiveTypeBeginning(format, ctx, "sec", level + 1);
    ZUVXMLSaveContext_freeform(ctx, "%lld", static_cast<long long>(self->source_timestamp.sec));
    format->printPrimitiveTypeEnding(format, ctx, "sec", level + 1);
    separate(format, ctx);
    format->printPrimitiveTypeBeginning(format, ctx, "nanosec", level + 1);
    ZUVXMLSaveContext_freeform(ctx, "%d", static_cast<int>(self->source_timestamp.nanosec));
    format->printPrimitiveTypeEnding(format, ctx, "nanosec", level + 1);
    format->printComplexTypeEnding(format, ctx, "source_timestamp", level);
}

// Octets become two upper-case digits with no gap, so 0x0A followed by 0xFF prints as 0AFF. The
// zero padding keeps the text unambiguous.
void printHandle(const DDS_SampleInfo *self, Ctx *ctx, const DDS_PrintFormat *format, DDS_Long level) {
    format->printPrimitiveTypeBeginning(format, ctx, "instance_handle", level);
    ZUVXMLSaveContext_freeform(ctx, "%s", format->stringBeginning);
    for (DDS_Octet octet : self->instance_handle.value) ZUVXMLSaveContext_freeform(ctx, "%02X", octet);
    ZUVXMLSaveContext_freeform(ctx, "%s", format->stringEnding);
    format->printPrimitiveTypeEnding(format, ctx, "instance_handle", level);
}

// One state member; a value without a name is refused after what was
// already written.
bool printState(Ctx *ctx, const DDS_PrintFormat *format, DDS_Long level, const char *member, const char *stateName,
                const char *fieldName) {
    // The name is checked before this member is opened, so a refusal never leaves a half-written
    // member, though the members before it stay in the output.
    if (stateName == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_PRINT, DDS_LOG_BAD_PARAMETER_s, fieldName);
        return false;
    }
    format->printPrimitiveTypeBeginning(format, ctx, member, level);
    ZUVXMLSaveContext_freeform(ctx, "%s%s%s", format->enumBeginning, stateName, format->enumEnding);
    format->printPrimitiveTypeEnding(format, ctx, member, level);
    return true;
}

// Returns true when the argument is refused, so calls chained with || stop at the first null and
// log that one alone.
bool refuseNull(const void *argument, const char *name) {
    if (argument != nullptr) return false;
    DDSLog_exception(SUBMODULE, METHOD_PRINT, DDS_LOG_BAD_PARAMETER_s, name);
    return true;
}

// Prints into a buffer of the given capacity (null: count only); the
// characters produced and whether they all fit.
DDS_ReturnCode_t printInto(const DDS_SampleInfo *self, char *buffer, DDS_UnsignedLong capacity,
                           const DDS_PrintFormat *format, DDS_UnsignedLong *produced, bool *fits) {
    ZUVXMLSaveContext output = ZUV_XML_SAVE_CONTEXT_INITIALIZER;
    // Without a buffer the capacity is forced to 0, whatever the caller passed.
    ZUVXMLSaveContext_initialize(&output, buffer, buffer != nullptr ? capacity : 0);
    DDS_ReturnCode_t rc = DDS_SampleInfoFormatter_print_w_params(self, &output, format);
    *produced = output.outputStringLength;
    *fits = output.error == 0;
    // The length and the error flag are read out before this call because they belong to the
    // context being finalized.
    ZUVXMLSaveContext_finalize(&output);
    return rc;
}

DDS_ReturnCode_t toStringWithFormat(const DDS_SampleInfo *self, char *buffer, DDS_UnsignedLong *length,
                                    const DDS_PrintFormat *format) {
    // The length is dereferenced for the first print, so it is checked here; self and the format
    // are checked by the print function.
    if (length == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_TO_STRING, DDS_LOG_BAD_PARAMETER_s, "length");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    DDS_UnsignedLong produced = 0;
    bool fits = true;
    DDS_ReturnCode_t rc = printInto(self, buffer, *length, format, &produced, &fits);
    // Text that did not fit stopped the count: count it again without the buffer.
    if (rc == DDS_RETCODE_OK && !fits) rc = printInto(self, nullptr, 0, format, &produced, &fits);
    // A failed print returns before the length is touched, so the caller's value survives.
    if (rc != DDS_RETCODE_OK) return rc;
    // An error in the counting run means the count cannot be relied on, so no size is reported.
    if (!fits) return DDS_RETCODE_ERROR;
    // One more for the terminator: 120 characters need 121. A length of 121 succeeds and is left
    // as it was; 120 is replaced by 121 and the caller can retry with that size.
    DDS_UnsignedLong needed = produced + 1;
    if (*length >= needed) return DDS_RETCODE_OK;
    *length = needed;
    return DDS_RETCODE_OUT_OF_RESOURCES;
}

DDS_ReturnCode_t toStringWithKind(const DDS_SampleInfo *self, char *buffer, DDS_UnsignedLong *length,
                                  DDS_PrintFormatKind kind) {
    DDS_PrintFormat format;
    DDS_ReturnCode_t rc = DDS_PrintFormat_initialize(&format, kind);
    // A format that failed to initialize is not finalized; past this point finalize runs whether
    // or not printing worked.
    if (rc != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD_TO_STRING, DDS_LOG_INITIALIZE_FAILURE_s, "printFormat");
        return rc;
    }
    // Set after initialization, which fills the structure, so that members start at level 0.
    format.indent = 0;
    rc = toStringWithFormat(self, buffer, length, &format);
    (void)DDS_PrintFormat_finalize(&format, kind);
    return rc;
}

}  // namespace

extern "C" {

// The order of members is fixed here. A refusal midway returns without closing the top-level
// element, so on failure the contents of dst are incomplete and should be dropped.
DDS_ReturnCode_t DDS_SampleInfoFormatter_print_w_params(const DDS_SampleInfo *self, ZUVXMLSaveContext *dst,
                                                        const DDS_PrintFormat *format) {
    if (refuseNull(self, "self") || refuseNull(dst, "dst")) return DDS_RETCODE_BAD_PARAMETER;
    // The callbacks below are called without further checks, so the format must pass this test
    // before anything is written.
    if (!DDS_PrintFormat_is_valid(format)) {
        DDSLog_exception(SUBMODULE, METHOD_PRINT, DDS_LOG_BAD_PARAMETER_s, "print_format");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    const DDS_Long level = format->indent;
    if (format->printTopLevelElement)
        format->printTopLevelBeginning(format, dst, TOP_LEVEL_NAME, format->topLevelIndent);
    printTimestamp(self, dst, format, level);
    separate(format, dst);
    format->printPrimitiveTypeBeginning(format, dst, "valid_data", level);
    // Exactly 1 counts as true; another nonzero value prints false.
    ZUVXMLSaveContext_freeform(dst, "%s", self->valid_data == 1 ? "true" : "false");
    format->printPrimitiveTypeEnding(format, dst, "valid_data", level);
    separate(format, dst);
    printHandle(self, dst, format, level);
    separate(format, dst);
    if (!printState(dst, format, level, "instance_state", instanceStateName(self->instance_state),
                    "self->instance_state")) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    separate(format, dst);
    if (!printState(dst, format, level, "sample_state", sampleStateName(self->sample_state), "self->sample_state")) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    separate(format, dst);
    if (!printState(dst, format, level, "view_state", viewStateName(self->view_state), "self->view_state")) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Uses the same condition, name and indent as the opening, so the two stay paired.
    if (format->printTopLevelElement) format->printTopLevelEnding(format, dst, TOP_LEVEL_NAME, format->topLevelIndent);
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_SampleInfoFormatter_to_xml(const DDS_SampleInfo *self, char *buffer, DDS_UnsignedLong *length) {
    return toStringWithKind(self, buffer, length, DDS_PRINT_FORMAT_KIND_XML);
}

DDS_ReturnCode_t DDS_SampleInfoFormatter_to_json(const DDS_SampleInfo *self, char *buffer, DDS_UnsignedLong *length) {
    return toStringWithKind(self, buffer, length, DDS_PRINT_FORMAT_KIND_JSON);
}

}  // extern "C"
