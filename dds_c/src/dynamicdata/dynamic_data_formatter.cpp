// The formatter: a sample printed through a print format into a file, a
// caller's save context or a caller's string (with the size protocol of
// string output), and the handle's text, comparison and copy operations
// that reach it.
#include <cstdio>

#include "dds_c/dds_c_dynamicdata_formatter.h"
#include "dynamicdata/dynamic_data_visitor.h"
#include "qolvcore/xml_save.h"

namespace {

const char *const METHOD_PRINT_W_PARAMS = "DDS_DynamicDataFormatter_print_w_params";
const char *const METHOD_TO_STRING_W_FORMAT = "DDS_DynamicDataFormatter_to_string_w_format";
const char *const METHOD_TO_STRING = "DDS_DynamicData_to_string";

// A null handle and a handle without an implementation both come out as null, so callers pass the
// two cases on alike and leave the decision to the DDS_DynamicData2 function they call.
DDS_DynamicData2 *implOf(const DDS_DynamicData *self) { return self != nullptr ? self->_impl : nullptr; }

// True means the argument was null and has been logged. Callers join several calls with ||, so the
// first null argument stops the chain and is the one reported.
bool refuseNull(const void *argument, const char *method, const char *name) {
    if (argument != nullptr) return false;
    DDDLog_exception(method, DDS_LOG_BAD_PARAMETER_s, name);
    return true;
}

// Prints into a string of capacity size (null: count only); the length
// produced, or the save context's failure.
DDS_ReturnCode_t printInto(const DDS_DynamicData *self, char *str, DDS_UnsignedLong size, const DDS_PrintFormat *format,
                           DDS_UnsignedLong *length, bool *fits) {
    ZUVXMLSaveContext output = ZUV_XML_SAVE_CONTEXT_INITIALIZER;
    // A null str forces the capacity to 0, whatever size holds, so a size query cannot make the
    // context believe it has room.
    ZUVXMLSaveContext_initialize(&output, str, str != nullptr ? size : 0);
    // The return code and the context's error are handed back separately: OK together with fits
    // false is how a string that is too small shows up. Both length and error are read before the
    // context is finalized.
    DDS_ReturnCode_t rc = DDS_DynamicDataFormatter_print_w_params(self, &output, format);
    *length = output.outputStringLength;
    *fits = output.error == 0;
    ZUVXMLSaveContext_finalize(&output);
    return rc;
}

// What did not fit a caller's string is counted again without it.
DDS_ReturnCode_t neededLength(const DDS_DynamicData *self, char *str, DDS_UnsignedLong size,
                              const DDS_PrintFormat *format, DDS_UnsignedLong *length) {
    bool fits = true;
    DDS_ReturnCode_t rc = printInto(self, str, size, format, length, &fits);
    // A failed print and a text that fitted both end here. Otherwise the length of the first pass
    // is not relied on, and the second pass prints the whole sample again with no string, just to
    // count.
    if (rc != DDS_RETCODE_OK || fits) return rc;
    rc = printInto(self, nullptr, 0, format, length, &fits);
    // With no string to overflow, an error in the counting pass cannot mean lack of room, so it is
    // turned into a failure.
    if (rc == DDS_RETCODE_OK && !fits) return DDS_RETCODE_ERROR;
    return rc;
}

// Shared body of the to_string, to_xml and to_json calls. It builds the format of the given kind,
// and once that has succeeded each path finalizes it again.
DDS_ReturnCode_t toStringWithKind(const DDS_DynamicData *self, char *str, DDS_UnsignedLong *size, int indent,
                                  DDS_PrintFormatKind kind) {
    DDS_PrintFormat format;
    DDS_ReturnCode_t rc = DDS_PrintFormat_initialize(&format, kind);
    if (rc != DDS_RETCODE_OK) return rc;
    // Set after the initialization, so that the caller's indent is the value that stands.
    format.indent = indent;
    rc = DDS_DynamicDataFormatter_to_string_w_format(self, str, size, &format);
    (void)DDS_PrintFormat_finalize(&format, kind);
    // The result of the printing is returned; that of finalizing the format is dropped.
    return rc;
}

DDS_ReturnCode_t printWithKind(const DDS_DynamicData *self, FILE *fp, int indent, DDS_PrintFormatKind kind) {
    const char *method = "DDS_DynamicDataFormatter_print_w_format";
    // Checked before the format and the save context exist, so this return has nothing to clean
    // up.
    if (refuseNull(fp, method, "fp")) return DDS_RETCODE_BAD_PARAMETER;
    DDS_PrintFormat format;
    DDS_ReturnCode_t rc = DDS_PrintFormat_initialize(&format, kind);
    if (rc != DDS_RETCODE_OK) return rc;
    format.indent = indent;
    ZUVXMLSaveContext output = ZUV_XML_SAVE_CONTEXT_INITIALIZER;
    // No caller's buffer is given here: the whole text is gathered in the context before a
    // character goes to the file.
    ZUVXMLSaveContext_initializeOwned(&output);
    rc = DDS_DynamicDataFormatter_print_w_params(self, &output, &format);
    // The print can return OK while the context holds an error. Merging the two here keeps
    // incomplete text out of the file.
    if (rc == DDS_RETCODE_OK && output.error != 0) rc = DDS_RETCODE_ERROR;
    // Written after the whole print has succeeded, so a failed print leaves fp untouched. The
    // output has to be fetched before the context is finalized below.
    if (rc == DDS_RETCODE_OK) std::fputs(ZUVXMLSaveContext_getOutput(&output), fp);
    ZUVXMLSaveContext_finalize(&output);
    (void)DDS_PrintFormat_finalize(&format, kind);
    return rc;
}

}  // namespace

extern "C" {

// The string functions and the three formatter print functions all come through here, so its
// checks on the format and on the sample hold for them too. DDS_DynamicData_print takes another
// way.
DDS_ReturnCode_t DDS_DynamicDataFormatter_print_w_params(const DDS_DynamicData *self, ZUVXMLSaveContext *dst,
                                                         const DDS_PrintFormat *print_format) {
    if (refuseNull(self, METHOD_PRINT_W_PARAMS, "self") || refuseNull(dst, METHOD_PRINT_W_PARAMS, "dst")) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (!DDS_PrintFormat_is_valid(print_format)) {
        DDDLog_exception(METHOD_PRINT_W_PARAMS, DDS_LOG_BAD_PARAMETER_s, "print_format");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // refuseCdr is asked about an existing implementation only; a handle without one goes on to
    // printI as null. A refusal is a precondition failure, not a bad parameter.
    if (self->_impl != nullptr && ddd::refuseCdr(self->_impl, METHOD_PRINT_W_PARAMS)) {
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    return DDS_DynamicData2_printI(self->_impl, dst, print_format);
}

// On input *size is the capacity of str; on output it is the room needed, terminator included,
// written when the capacity was too small. For the text "abc" needed is 4: with *size 4 the call
// returns OK and leaves *size alone, with *size 3 it sets 4. A null str with *size 0 asks for the
// count.
DDS_ReturnCode_t DDS_DynamicDataFormatter_to_string_w_format(const DDS_DynamicData *self, char *str,
                                                             DDS_UnsignedLong *size,
                                                             const DDS_PrintFormat *print_format) {
    if (refuseNull(size, METHOD_TO_STRING_W_FORMAT, "size")) return DDS_RETCODE_BAD_PARAMETER;
    DDS_UnsignedLong length = 0;
    DDS_ReturnCode_t rc = neededLength(self, str, *size, print_format, &length);
    // A failed print leaves *size as the caller set it.
    if (rc != DDS_RETCODE_OK) return rc;
    // Adding 1 for the terminator would wrap this length to 0, and the comparison below would then
    // accept whatever capacity the caller gave.
    if (length == 0xFFFFFFFFu) {
        DDDLog_exception(METHOD_TO_STRING_W_FORMAT, ZUV_LOG_ANY_FAILURE_s,
                         "The output string length is greater than UINT_MAX");
        *size = 0xFFFFFFFFu;
        return DDS_RETCODE_OUT_OF_RESOURCES;
    }
    DDS_UnsignedLong needed = length + 1;
    if (*size >= needed) return DDS_RETCODE_OK;
    *size = needed;
    // For a null str the new *size is the answer asked for, hence OK. For a real string it is a
    // failure, but *size now tells the caller how much to provide on a retry.
    return str != nullptr ? DDS_RETCODE_OUT_OF_RESOURCES : DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_DynamicDataFormatter_print(const DDS_DynamicData *self, FILE *fp, int indent) {
    return printWithKind(self, fp, indent, DDS_PRINT_FORMAT_KIND_DEFAULT);
}

DDS_ReturnCode_t DDS_DynamicDataFormatter_print_xml(const DDS_DynamicData *self, FILE *fp, int indent) {
    return printWithKind(self, fp, indent, DDS_PRINT_FORMAT_KIND_XML);
}

DDS_ReturnCode_t DDS_DynamicDataFormatter_print_json(const DDS_DynamicData *self, FILE *fp, int indent) {
    return printWithKind(self, fp, indent, DDS_PRINT_FORMAT_KIND_JSON);
}

// str and size follow the protocol of DDS_DynamicDataFormatter_to_string_w_format, as in the XML
// and JSON variants below.
DDS_ReturnCode_t DDS_DynamicDataFormatter_to_string(const DDS_DynamicData *self, char *str, DDS_UnsignedLong *size,
                                                    int indent) {
    return toStringWithKind(self, str, size, indent, DDS_PRINT_FORMAT_KIND_DEFAULT);
}

DDS_ReturnCode_t DDS_DynamicDataFormatter_to_xml(const DDS_DynamicData *self, char *str, DDS_UnsignedLong *size,
                                                 int indent) {
    return toStringWithKind(self, str, size, indent, DDS_PRINT_FORMAT_KIND_XML);
}

DDS_ReturnCode_t DDS_DynamicDataFormatter_to_json(const DDS_DynamicData *self, char *str, DDS_UnsignedLong *size,
                                                  int indent) {
    return toStringWithKind(self, str, size, indent, DDS_PRINT_FORMAT_KIND_JSON);
}

// Null handles are not refused or logged here; they reach the comparison as null implementations.
DDS_Boolean DDS_DynamicData_equal(const DDS_DynamicData *self, const DDS_DynamicData *other) {
    return DDS_DynamicData2_equal(implOf(self), implOf(other));
}

// Reduces the return code of the copy to a boolean, so the caller learns that it failed but not
// why.
DDS_Boolean DDS_DynamicData_copyEx(DDS_DynamicData *self, const DDS_DynamicData *src) {
    return DDS_DynamicData_copy(self, src) == DDS_RETCODE_OK ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

// Goes straight to the implementation's own print, without the format and save context that
// printWithKind sets up.
DDS_ReturnCode_t DDS_DynamicData_print(const DDS_DynamicData *self, FILE *fp, int indent) {
    return DDS_DynamicData2_print(implOf(self), fp, indent);
}

DDS_ReturnCode_t DDS_DynamicData_to_string(const DDS_DynamicData *self, char *str, DDS_UnsignedLong *str_size,
                                           const DDS_PrintFormatProperty *property) {
    // str is left out of these checks, because a null str is the valid way to ask for the size.
    if (refuseNull(self, METHOD_TO_STRING, "self") || refuseNull(str_size, METHOD_TO_STRING, "str_size") ||
        refuseNull(property, METHOD_TO_STRING, "property")) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Print_w_params would refuse the same sample later; checking here logs the refusal under this
    // method's name and before the property is converted.
    if (self->_impl != nullptr && ddd::refuseCdr(self->_impl, METHOD_TO_STRING)) {
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    DDS_PrintFormat format;
    DDS_ReturnCode_t rc = DDS_PrintFormatProperty_to_print_format(property, &format);
    if (rc != DDS_RETCODE_OK) return rc;
    return DDS_DynamicDataFormatter_to_string_w_format(self, str, str_size, &format);
}

DDS_ReturnCode_t DDS_DynamicData_from_string(DDS_DynamicData *self, const char *str, DDS_PrintFormatKind format_kind) {
    const char *method = "DDS_DynamicData_from_string";
    if (refuseNull(self, method, "self") || refuseNull(str, method, "str")) return DDS_RETCODE_BAD_PARAMETER;
    // The null checks come first, so a null string with an XML kind gives BAD_PARAMETER, while a
    // valid string with that kind gives UNSUPPORTED.
    if (format_kind != DDS_PRINT_FORMAT_KIND_JSON) {
        DDDLog_exceptionTemplate(method, ZUV_LOG_NOT_SUPPORTED_TEMPLATE, "%s",
                                 "unsupported format_kind: from_string only supports JSON");
        return DDS_RETCODE_UNSUPPORTED;
    }
    return DDS_DynamicDataFormatter_from_json(self, str);
}

}  // extern "C"
