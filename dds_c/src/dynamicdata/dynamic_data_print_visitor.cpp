// Printing a sample: the visitor's print callbacks write each member
// through a print format, which owns every delimiter, escape and
// indentation; the callbacks only decide what is written and in which
// order (separators, union discriminators, unset optional members).
#include <cmath>
#include <cstdio>

#include "dynamicdata/dynamic_data_visitor.h"
#include "qolvcore/xml_save.h"

namespace {

const char *const METHOD_PRINT_I = "DDS_DynamicData2_printI";
const char *const METHOD_PRINT = "DDS_DynamicData2_print";

using Ctx = DDS_DynamicData2VisitorPrintContext;
using Member = DDS_DynamicData2VisitorMember;

// The callbacks are handed only the visitor. The cast is valid only while the visitor is the first
// member of the print context and was set up as part of one.
Ctx *contextOf(DDS_DynamicData2Visitor *v) { return reinterpret_cast<Ctx *>(v); }

// The text is passed as an argument and not as the format string, so a percent sign in a delimiter
// is written as it stands.
void out(Ctx *c, const char *text) { ZUVXMLSaveContext_freeform(c->output, "%s", text); }

bool inCollection(const Member *m) { return m->containerKind == DDS_TK_SEQUENCE || m->containerKind == DDS_TK_ARRAY; }
bool isCollection(DDS_TCKind k) { return k == DDS_TK_SEQUENCE || k == DDS_TK_ARRAY; }

// Whether the union's discriminator is printed: by the format's mode, or
// when the member it selects is not named by it alone.
bool printsDiscriminator(const DDS_PrintFormat *f, const Member *m) {
    if (f->unionDiscriminatorMode == 1) return true;
    if (f->unionDiscriminatorMode == 2) return false;
    // With no member selected, nothing else in the output would tell the discriminator's value.
    // The return also keeps a negative index out of the unsigned cast below.
    if (m->index < 0) return true;
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    DDS_UnsignedLong labels = DDS_TypeCode_member_label_count(m->containerType, DDS_UnsignedLong(m->index), &ex);
    DDS_Long defaultIndex = DDS_TypeCode_default_index(m->containerType, &ex);
    // A member with the single label 5 implies the discriminator, so it is left out. With labels 1
    // and 2 the name leaves the value open, and the default member can stand for values that no
    // label lists, so both cases print it.
    return labels != 1 || m->index == defaultIndex;
}

// Sets needSeparator for the coming member. In a union the discriminator has to be visited before
// the selected member, because its branch records discriminatorPrinted and the member's branch
// reads it. A structure member with an index above 0 matches no branch and keeps the flag left by
// the members before it.
void decideSeparator(Ctx *c, const Member *m) {
    if (m->containerKind == DDS_TK_UNION) {
        if (m->discriminator) {
            c->discriminatorPrinted = printsDiscriminator(c->format, m) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
            c->needSeparator = DDS_BOOLEAN_FALSE;
        } else {
            // When the discriminator was hidden, the selected member is the first thing written in
            // the union and must not start with a separator.
            c->needSeparator = c->discriminatorPrinted;
        }
    } else if (m->index == 0) {
        // Index 0 is first only within its own type; members inherited from a base come before it
        // and then call for a separator.
        c->needSeparator = m->hasBaseMembers;
    } else if (inCollection(m)) {
        c->needSeparator = DDS_BOOLEAN_TRUE;
    }
}

void printReal(Ctx *c, double value, int precision) {
    // Both special values are caught before the printf conversion, whose own spelling would bypass
    // the texts chosen by the format.
    if (std::isnan(value)) {
        out(c, c->format->nanText);
    } else if (std::isinf(value)) {
        out(c, c->format->infinityText);
    } else {
        ZUVXMLSaveContext_freeform(c->output, "%.*g", precision, value);
    }
}

// The name is found in two steps, from value to member index and from index to name. If either
// step yields nothing, control drops to the plain number at the end, which carries no enumeration
// delimiters.
void printEnum(Ctx *c, const Member *m, DDS_Long value) {
    const DDS_PrintFormat *f = c->format;
    if (f->enumeratorsByName) {
        DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
        DDS_Long index = DDS_TypeCode_find_member_by_label(m->memberType, value, &ex);
        const char *name = index >= 0 && ex == DDS_EXCEPTION_CODE_OK
                               ? DDS_TypeCode_member_name(m->memberType, DDS_UnsignedLong(index), &ex)
                               : nullptr;
        if (name != nullptr) {
            ZUVXMLSaveContext_freeform(c->output, "%s%s%s", f->enumBeginning, name, f->enumEnding);
            return;
        }
    }
    ZUVXMLSaveContext_freeform(c->output, "%d", int(value));
}

// A null address prints just the two delimiters, the same as an empty string. Otherwise the
// address is that of the characters themselves; wide text is passed with its length, narrow text
// without one.
void printText(Ctx *c, const Member *m) {
    const DDS_PrintFormat *f = c->format;
    out(c, f->stringBeginning);
    if (m->address != nullptr && m->memberKind == DDS_TK_STRING) {
        f->printEscapedString(f, c->output, static_cast<const char *>(m->address));
    } else if (m->address != nullptr) {
        const auto *text = static_cast<const DDS_Wchar *>(m->address);
        f->printEscapedWString(f, c->output, text, DDS_Wstring_length(text));
    }
    out(c, f->stringEnding);
}

void printLongDouble(Ctx *c, const unsigned char *bytes) {
    out(c, c->format->longDoubleBeginning);
    // The bytes appear in storage order, not as a number, with two hex digits each: a byte of 10
    // is written as 0a. Reading them as unsigned keeps values from 0x80 up from being
    // sign-extended to eight digits.
    for (int i = 0; i < 16; ++i) ZUVXMLSaveContext_freeform(c->output, "%.2x", unsigned(bytes[i]));
    out(c, c->format->longDoubleEnding);
}

void printChar(Ctx *c, char value) {
    const DDS_PrintFormat *f = c->format;
    out(c, f->charBeginning);
    // A zero character leaves nothing between the delimiters. The wide version below has no such
    // test and hands zero on to the format.
    if (value != '\0') f->printEscapedChar(f, c->output, value);
    out(c, f->charEnding);
}

void printWChar(Ctx *c, DDS_Wchar value) {
    const DDS_PrintFormat *f = c->format;
    out(c, f->charBeginning);
    f->printEscapedWChar(f, c->output, value);
    out(c, f->charEnding);
}

// Returns false for a kind without a case, and has then written nothing. Apart from strings, which
// may be null, the address must point to a value of the member's kind.
bool printValue(Ctx *c, const Member *m) {
    const void *p = m->address;
    ZUVXMLSaveContext *o = c->output;
    switch (m->memberKind) {
        case DDS_TK_SHORT: ZUVXMLSaveContext_freeform(o, "%d", int(ddd::load<int16_t>(p))); return true;
        case DDS_TK_LONG: ZUVXMLSaveContext_freeform(o, "%d", int(ddd::load<int32_t>(p))); return true;
        case DDS_TK_USHORT: ZUVXMLSaveContext_freeform(o, "%u", unsigned(ddd::load<uint16_t>(p))); return true;
        case DDS_TK_ULONG: ZUVXMLSaveContext_freeform(o, "%u", unsigned(ddd::load<uint32_t>(p))); return true;
        // An octet is printed as a number from 0 to 255, unlike a char, which goes through the
        // character delimiters and escapes.
        case DDS_TK_OCTET: ZUVXMLSaveContext_freeform(o, "%d", int(ddd::load<uint8_t>(p))); return true;
        case DDS_TK_LONGLONG: ZUVXMLSaveContext_freeform(o, "%lld", (long long)ddd::load<int64_t>(p)); return true;
        case DDS_TK_ULONGLONG:
            ZUVXMLSaveContext_freeform(o, "%llu", (unsigned long long)ddd::load<uint64_t>(p));
            return true;
        // Nine significant digits are enough to read a float back exactly, and seventeen do the
        // same for a double. The float nearest 0.1 therefore prints as 0.100000001.
        case DDS_TK_FLOAT: printReal(c, double(ddd::load<float>(p)), 9); return true;
        case DDS_TK_DOUBLE: printReal(c, ddd::load<double>(p), 17); return true;
        case DDS_TK_BOOLEAN: out(c, ddd::load<uint8_t>(p) != 0 ? "true" : "false"); return true;
        case DDS_TK_CHAR: printChar(c, ddd::load<char>(p)); return true;
        case DDS_TK_WCHAR: printWChar(c, ddd::load<DDS_Wchar>(p)); return true;
        case DDS_TK_ENUM: printEnum(c, m, ddd::load<DDS_Long>(p)); return true;
        case DDS_TK_STRING:
        case DDS_TK_WSTRING: printText(c, m); return true;
        case DDS_TK_LONGDOUBLE: printLongDouble(c, static_cast<const unsigned char *>(p)); return true;
        default: return false;
    }
}

// Collection items are identified by index, a discriminator by neither index nor name, and other
// members by name. printEnding repeats the same tests in the same order; a change to one needs the
// same change in the other, or the opening and closing delimiters no longer match.
void printBeginning(Ctx *c, const Member *m) {
    const DDS_PrintFormat *f = c->format;
    if (inCollection(m)) {
        f->printPrimitiveItemBeginning(f, c->output, DDS_UnsignedLong(m->index), c->level);
    } else if (m->discriminator) {
        f->printUnionDiscriminatorBeginning(f, c->output, c->level);
    } else {
        f->printPrimitiveTypeBeginning(f, c->output, m->memberName, c->level);
    }
}

void printEnding(Ctx *c, const Member *m) {
    const DDS_PrintFormat *f = c->format;
    if (inCollection(m)) {
        f->printPrimitiveItemEnding(f, c->output, DDS_UnsignedLong(m->index), c->level);
    } else if (m->discriminator) {
        f->printUnionDiscriminatorEnding(f, c->output, c->level);
    } else {
        f->printPrimitiveTypeEnding(f, c->output, m->memberName, c->level);
    }
}

// The order of steps matters: the separator is decided first, then written, then the flag is
// raised for the next member, and only after that may a member be skipped. An error from
// printValue comes after the beginning has been written, so the output then holds an unfinished
// member.
DDS_ReturnCode_t printVisit(DDS_DynamicData2Visitor *v, const Member *m) {
    Ctx *c = contextOf(v);
    const DDS_PrintFormat *f = c->format;
    decideSeparator(c, m);
    // An unset optional member leaves before the separator is written and before needSeparator is
    // raised, so the flag goes on to the next member unchanged.
    if (m->optional && m->address == nullptr) {
        f->printUnsetOptionalMemberBeginning(f, c->output, m->memberName, c->level);
        ZUVXMLSaveContext_freeform(c->output, "%s", f->unsetOptionalMemberText);
        f->printUnsetOptionalMemberEnding(f, c->output, m->memberName, c->level);
        return DDS_RETCODE_OK;
    }
    if (c->needSeparator) out(c, f->memberSeparator);
    c->needSeparator = DDS_BOOLEAN_TRUE;
    // A hidden discriminator has had its separator suppressed by decideSeparator. The flag raised
    // just above does no harm, since the selected member overwrites it with discriminatorPrinted.
    if (m->discriminator && !c->discriminatorPrinted) return DDS_RETCODE_OK;
    // Structures, unions and collections get only their separator here; their delimiters come from
    // printPush and printPop.
    if (!ddd::isValueKind(m->memberKind)) return DDS_RETCODE_OK;
    printBeginning(c, m);
    if (!printValue(c, m)) {
        DDDLog_exception("DDS_DynamicData2PrintVisitor_visit", ZUV_LOG_ANY_FAILURE_s, "print member");
        return DDS_RETCODE_ERROR;
    }
    printEnding(c, m);
    return DDS_RETCODE_OK;
}

void *printBindToSequence(DDS_DynamicData2Visitor *v, const DDS_DynamicData2SequenceMember *sequence) {
    return DDS_DynamicData2SequenceMember_getBuffer(sequence, v->memory);
}

void printLocateMember(DDS_DynamicData2Visitor *v, Member *m) {
    // The address is worked out from the current base, which printPush moves into each nested
    // container. A null result on an optional member is what printVisit takes as unset.
    m->address = ddd::memberAddress(v->memory, v->base, *m);
}

// Opens a nested container and saves in the frame what printPop needs to return to the outer one.
// The beginning is written at the outer level, before the increment: a member at level 2 opens at
// 2, its own members print at 3, and it closes at 2 again.
void printPush(DDS_DynamicData2Visitor *v, const Member *m, DDS_DynamicData2VisitorFrame *frame) {
    Ctx *c = contextOf(v);
    const DDS_PrintFormat *f = c->format;
    *frame = DDS_DynamicData2VisitorFrame{v->base, nullptr, c->level, c->needSeparator};
    // Only the item callbacks use the index; for a named member the converted value is ignored.
    auto index = DDS_UnsignedLong(m->index);
    if (isCollection(m->memberKind)) {
        if (inCollection(m)) {
            f->printArrayItemBeginning(f, c->output, index, c->level);
        } else {
            f->printArrayBeginning(f, c->output, m->memberName, c->level);
        }
    } else if (inCollection(m)) {
        f->printComplexItemBeginning(f, c->output, index, c->level);
    } else {
        f->printComplexTypeBeginning(f, c->output, m->memberName, c->level);
    }
    // From here on members are located relative to this container, so the old base must already be
    // in the frame.
    v->base = m->address;
    ++c->level;
}

void printPop(DDS_DynamicData2Visitor *v, const Member *m, const DDS_DynamicData2VisitorFrame *frame) {
    Ctx *c = contextOf(v);
    const DDS_PrintFormat *f = c->format;
    // The outer state comes back before the ending is written, so the closing delimiter gets the
    // same level as the opening one. Restoring needSeparator also keeps the flag of the inner
    // members from reaching the outer container.
    v->base = frame->base;
    c->level = frame->level;
    c->needSeparator = frame->needSeparator;
    auto index = DDS_UnsignedLong(m->index);
    if (isCollection(m->memberKind)) {
        if (inCollection(m)) {
            f->printArrayItemEnding(f, c->output, index, c->level);
        } else {
            f->printArrayEnding(f, c->output, m->memberName, c->level);
        }
    } else if (inCollection(m)) {
        f->printComplexItemEnding(f, c->output, index, c->level);
    } else {
        f->printComplexTypeEnding(f, c->output, m->memberName, c->level);
    }
}

bool hasTopLevelName(DDS_TCKind k) { return k == DDS_TK_STRUCT || k == DDS_TK_UNION || k == DDS_TK_VALUE; }

// Must be called in pairs, with beginning true and then false, around the visit. Named types are
// wrapped only if the format asks for it, collections are always wrapped but with a null name, and
// other kinds get nothing. The parameter out hides the helper function of the same name in here.
void printTopLevel(const DDS_PrintFormat *f, ZUVXMLSaveContext *out, const DDS_TypeCode *type, bool beginning) {
    DDS_TCKind kind = ddd::maskedKind(type);
    const char *name = ddd::typeNameOrEmpty(type, "");
    if (hasTopLevelName(kind) && f->printTopLevelElement) {
        (beginning ? f->printTopLevelBeginning : f->printTopLevelEnding)(f, out, name, f->topLevelIndent);
    } else if (isCollection(kind)) {
        (beginning ? f->printArrayBeginning : f->printArrayEnding)(f, out, nullptr, f->topLevelIndent);
    }
}

// Returns true when the sample must not be printed, having logged the missing type or storage
// itself. After a false result the type and the sample pointer are both non-null, which printI
// relies on.
bool refusesSample(DDS_DynamicData2 *self, const char *method) {
    if (ddd::refuseCdr(self, method)) return true;
    if (ddd::optimizedType(self) == nullptr || self->_sample == nullptr) {
        DDDLog_exception(method, DDS_LOG_DYNAMICDATA2_NO_ASSOCIATED_TYPE);
        return true;
    }
    return false;
}

bool negativeIndent(const char *method, DDS_Long indent) {
    if (indent >= 0) return false;
    DDDLog_exceptionTemplate(method, ZUV_LOG_ANY_s, "%s: indent cannot be negative (%d)\n", method, int(indent));
    return true;
}

}  // namespace

extern "C" {

void DDS_DynamicData2VisitorPrintContext_initialize(DDS_DynamicData2VisitorPrintContext *self, REDAInlineMemory *memory,
                                                    void *sample, ZUVXMLSaveContext *output,
                                                    const DDS_PrintFormat *format) {
    *self = DDS_DynamicData2VisitorPrintContext{};
    // The initializer is positional, so the callbacks must stay in the order in which the visitor
    // declares them. Memory, sample, output and format are kept as pointers and have to outlive
    // the context.
    self->visitor = DDS_DynamicData2Visitor{
        memory, sample, DDS_BOOLEAN_TRUE, printVisit, printBindToSequence, printLocateMember, printPush, printPop, 0};
    // Members start at the format's indent, while the top-level element uses topLevelIndent. Both
    // separator flags start out false from the value-initialization above.
    self->level = format->indent;
    self->output = output;
    self->format = format;
}

DDS_ReturnCode_t DDS_DynamicData2_printI(DDS_DynamicData2 *self, ZUVXMLSaveContext *saveContext,
                                         const DDS_PrintFormat *printFormat) {
    if (self == nullptr || saveContext == nullptr || printFormat == nullptr) {
        DDDLog_exception(METHOD_PRINT_I, DDS_LOG_BAD_PARAMETER_s,
                         self == nullptr ? "self" : (saveContext == nullptr ? "saveContext" : "printFormat"));
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Both checks come before the first write, so a refused call leaves the save context as it
    // was.
    if (refusesSample(self, METHOD_PRINT_I) || negativeIndent(METHOD_PRINT_I, printFormat->indent)) {
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    DDS_DynamicData2VisitorPrintContext context;
    DDS_DynamicData2VisitorPrintContext_initialize(&context, self->_memoryManager, self->_sample, saveContext,
                                                   printFormat);
    const DDS_TypeCode *type = ddd::optimizedType(self);
    printTopLevel(printFormat, saveContext, type, true);
    DDS_ReturnCode_t rc = DDS_DynamicData2Visitor_visitContainer(&context.visitor, type, nullptr, nullptr);
    // On failure the top-level ending is not written, and the save context still holds the
    // beginning and whatever members were printed. The caller has to discard that text, as
    // DDS_DynamicData2_print does.
    if (rc != DDS_RETCODE_OK) {
        DDDLog_exception(METHOD_PRINT_I, ZUV_LOG_ANY_FAILURE_s, "visit container");
        return rc;
    }
    printTopLevel(printFormat, saveContext, type, false);
    return DDS_RETCODE_OK;
}

// Prints with the default format into a memory buffer and copies it to the file only after
// everything has succeeded, so a failed visit leaves no partial sample in fp. A missing type or
// sample is not checked here but in printI, which logs it under its own name.
DDS_ReturnCode_t DDS_DynamicData2_print(DDS_DynamicData2 *self, FILE *fp, int indent) {
    if (self == nullptr || fp == nullptr) {
        DDDLog_exception(METHOD_PRINT, DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "fp");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (ddd::refuseCdr(self, METHOD_PRINT) || negativeIndent(METHOD_PRINT, indent)) {
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    DDS_PrintFormat format;
    DDS_ReturnCode_t rc = DDS_PrintFormat_initialize(&format, DDS_PRINT_FORMAT_KIND_DEFAULT);
    if (rc != DDS_RETCODE_OK) {
        DDDLog_exception(METHOD_PRINT, DDS_LOG_INITIALIZE_FAILURE_s, "printFormat");
        return rc;
    }
    // Set after the initialization, which fills in the format's defaults. Only the indent of the
    // members changes; topLevelIndent stays as initialized.
    format.indent = indent;
    ZUVXMLSaveContext output = ZUV_XML_SAVE_CONTEXT_INITIALIZER;
    ZUVXMLSaveContext_initializeOwned(&output);
    rc = DDS_DynamicData2_printI(self, &output, &format);
    // The print helpers do not check their individual writes, so a failed one shows up only in the
    // context's error field. Without this test such output would be reported as complete.
    if (rc == DDS_RETCODE_OK && output.error != 0) rc = DDS_RETCODE_ERROR;
    if (rc == DDS_RETCODE_OK) std::fputs(ZUVXMLSaveContext_getOutput(&output), fp);
    // No return lies between setting up the output and this point, so success and failure both
    // release the buffer and the format. It has to follow fputs, which reads the text held by the
    // context.
    ZUVXMLSaveContext_finalize(&output);
    (void)DDS_PrintFormat_finalize(&format, DDS_PRINT_FORMAT_KIND_DEFAULT);
    return rc;
}

}  // extern "C"
