// The bitset element: an alias of the unsigned type that holds its bits;
// its flags stay in the object and serve only to write it back.
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "dds_c/dds_c_string.h"
#include "qolvcore/osapi.h"
#include "runtime/log_private.h"
#include "xml/xml_helper.h"
#include "xml/xml_type_elements.h"

// Turns a bitset element into an alias typecode over an unsigned type wide enough for its bit
// bound. DDS_XMLBitset_new reads the attributes and creates the typecode, then each flag start tag
// appends a name and a value at the same index of two sequences, and DDS_XMLBitset_save writes
// both back. Flags never touch the typecode, which is complete before the first one arrives.
// Failures are logged and reported through the context's error flag, and a failed creation also
// returns null.
#define SUBMODULE DDS_SUBMODULE_MASK_XML

namespace {

// The cast is the reverse of returning &self->base.base from DDS_XMLBitset_new, so that base
// object has to stay at the very start of DDS_XMLBitset.
DDS_XMLBitset *bitsetOf(DDS_XMLObject *self) { return reinterpret_cast<DDS_XMLBitset *>(self); }

// Picks the narrowest holder: a bound of 12 gives the 16-bit type and 33 the 64-bit one. Zero,
// negative bounds and those above 64 give null, which initialize reports as an invalid bitBound.
const DDS_TypeCode *holderOf(DDS_Long bitBound) {
    if (bitBound >= 1 && bitBound <= 8) return &DDS_g_tc_octet;
    if (bitBound >= 9 && bitBound <= 16) return &DDS_g_tc_ushort;
    if (bitBound >= 17 && bitBound <= 32) return &DDS_g_tc_ulong;
    if (bitBound >= 33 && bitBound <= 64) return &DDS_g_tc_ulonglong;
    return nullptr;
}

void finalizeSequences(DDS_XMLBitset *self) {
    DDS_StringSeq_finalize(&self->flagNames);
    DDS_LongSeq_finalize(&self->flagValues);
}

bool initialize(DDS_XMLBitset *self, DDS_XMLExtensionClass *cls, DDS_XMLObject *parent, const char *name,
                DDS_Long bitBound) {
    static const char *const METHOD = "DDS_XMLBitset_initialize";
    std::memset(self, 0, sizeof *self);
    DDS_StringSeq_initialize(&self->flagNames);
    DDS_LongSeq_initialize(&self->flagValues);
    // If the base fails to initialize, only the sequences are released here; the later failure
    // path finalizes the base as well.
    if (!DDS_XMLTypeCode_initialize(&self->base, cls, parent, name)) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_INIT_FAILURE_s, "XML bitset object");
        finalizeSequences(self);
        return false;
    }
    const char *tcName = DDS_XMLTypeCode_get_dds_typecode_name(&self->base.base);
    const DDS_TypeCode *holder = holderOf(bitBound);
    // Numbering of flags without a value starts at 1.
    self->nextFlagValue = 1;
    self->bitBound = bitBound;
    if (tcName == nullptr || holder == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_INIT_FAILURE_s,
                         holder == nullptr ? "invalid bitBound" : "XML bitset object");
    } else {
        DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
        self->base.typeCode =
            DDS_TypeCodeFactory_create_alias_tc(self->base.typeCodeFactory, tcName, holder, DDS_BOOLEAN_FALSE, &ex);
        if (self->base.typeCode == nullptr) {
            DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_CREATION_FAILURE_s, "bitset typecode");
        }
    }
    // Both failure branches above only log; this test of the typecode decides the outcome for all
    // of them. On failure everything but the record's own memory is released, and that memory is
    // left to the caller.
    if (self->base.typeCode != nullptr) return true;
    DDS_XMLTypeCode_finalize(&self->base);
    finalizeSequences(self);
    return false;
}

void onFlag(DDS_XMLBitset *self, const char **attr, ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLBitset_on_start_tag";
    const char *name = DDS_XMLHelper_get_attribute_value(attr, "name");
    if (name == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, ZUVXML_LOG_PARSER_REQUIRED_ATTRIBUTE_FAILURE_ds,
                         DDS_XMLContext_get_current_line_number(context), "name");
        context->error = 1;
        return;
    }
    // The length before growing is the new flag's index in both sequences. Taking it from the
    // names alone keeps each value beside its name.
    DDS_Long length = DDS_StringSeq_get_length(&self->flagNames);
    if (!DDS_StringSeq_ensure_length(&self->flagNames, length + 1, length + 1)) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_FAILED_TO_SET_TEMPLATE,
                                 "Length (%d) in member name sequence", length + 1);
        context->error = 1;
        return;
    }
    char **slot = DDS_StringSeq_get_reference(&self->flagNames, length);
    if ((*slot = DDS_String_dup(name)) == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_ANY_s, "error processing flag");
        context->error = 1;
        return;
    }
    // A flag without a value takes the one after the preceding flag's. Flags A, B with value 8,
    // and C get 1, 8 and 9.
    DDS_Long value = self->nextFlagValue;
    const char *text = DDS_XMLHelper_get_attribute_value(attr, "value");
    if (text != nullptr && !DDS_XMLHelper_parse_int(&value, text, context, METHOD)) {
        context->error = 1;
        return;
    }
    if (!DDS_LongSeq_ensure_length(&self->flagValues, length + 1, length + 1)) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_ANY_s, "error processing flag");
        context->error = 1;
        return;
    }
    *DDS_LongSeq_get_reference(&self->flagValues, length) = value;
    // Reached only once the flag is fully stored, so a flag that fails leaves the numbering as it
    // was.
    self->nextFlagValue = value + 1;
}

}  // namespace

extern "C" {

DDS_XMLObject *DDS_XMLBitset_new(DDS_XMLExtensionClass *extension_class, DDS_XMLObject *parent, const char **attr,
                                 ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLBitset_new";
    const char *name = DDS_XMLHelper_get_attribute_value(attr, "name");
    const char *bound = DDS_XMLHelper_get_attribute_value(attr, "bitBound");
    // A missing bitBound means 32, which selects the 32-bit unsigned holder.
    int32_t bitBound = 32;
    // The bound is read in base 10 only, whereas flag values go through DDS_XMLHelper_parse_int.
    if (bound != nullptr && !ZUVOsapiUtility_strtolWithBase(bound, nullptr, &bitBound, 10)) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_PARSER_NUMERIC_CONVERSION_FAILURE_ss, "bitBound", bound);
        if (context != nullptr) context->error = 1;
        return nullptr;
    }
    DDS_XMLBitset *self = nullptr;
    if (!ZUVOsapiHeap_allocateStructure(&self, struct DDS_XMLBitset)) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_OSAPI_MEMORY_LOG_OUT_OF_HEAP_STRUCT_d,
                         static_cast<int>(sizeof(DDS_XMLBitset)));
        if (context != nullptr) context->error = 1;
        return nullptr;
    }
    if (!initialize(self, extension_class, parent, name, bitBound)) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_INIT_FAILURE_s, "XML bitset object");
        // initialize has already released what the record held, so only its memory is freed;
        // calling DDS_XMLBitset_delete here would finalize the members twice.
        ZUVOsapiHeap_freeStructure(self);
        if (context != nullptr) context->error = 1;
        return nullptr;
    }
    return &self->base.base;
}

void DDS_XMLBitset_delete(DDS_XMLObject *self) {
    if (self == nullptr) return;
    DDS_XMLBitset *b = bitsetOf(self);
    DDS_XMLTypeCode_finalize(&b->base);
    finalizeSequences(b);
    ZUVOsapiHeap_freeStructure(b);
}

void DDS_XMLBitset_on_start_tag(DDS_XMLObject *self, const char *tag_name, const char **attr, ZUVXMLContext *context) {
    // onFlag writes to the context's error flag without testing the pointer, so the null test here
    // is its precondition.
    if (self == nullptr || self->skip != 0 || tag_name == nullptr || context == nullptr) return;
    if (std::strcmp(tag_name, "flag") == 0) onFlag(bitsetOf(self), attr, context);
}

void DDS_XMLBitset_save(DDS_XMLObject *self, ZUVXMLSaveContext *dst) {
    // An error already noted in dst stops further output, and an object marked as included is not
    // written at all.
    if (self == nullptr || dst == nullptr || dst->error != 0 || self->included != 0) return;
    DDS_XMLBitset *b = bitsetOf(self);
    ZUVXMLSaveContext_indent(dst);
    // The bound is written even if the element had none, so a default one comes back as
    // bitBound="32". Flags likewise get their computed value spelled out.
    ZUVXMLSaveContext_freeform(dst, "<%s name=\"%s\" bitBound=\"%d\">\n", "bitset", ZUVXMLObject_getName(self),
                               b->bitBound);
    // The depth drives the indentation of the flag lines and must be lowered again before the end
    // tag, or whatever is saved next would be indented too far.
    ++dst->depth;
    for (DDS_Long i = 0; i < DDS_StringSeq_get_length(&b->flagNames); ++i) {
        ZUVXMLSaveContext_indent(dst);
        ZUVXMLSaveContext_freeform(dst, "<flag name=\"%s\" value=\"%d\"/>\n",
                                   *DDS_StringSeq_get_reference(&b->flagNames, i),
                                   *DDS_LongSeq_get_reference(&b->flagValues, i));
    }
    --dst->depth;
    ZUVXMLSaveContext_indent(dst);
    ZUVXMLSaveContext_freeform(dst, "</%s>\n", "bitset");
}

}  // extern "C"
