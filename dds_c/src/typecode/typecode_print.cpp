// Type codes as IDL text: the buffer protocol, the complete mode (every
// type a type depends on, once, before its first user) and printing to
// the log output.
#include "dds_c/dds_c_string.h"
#include "dds_c/dds_c_typecode_print.h"
#include "typecode/typecode_private.h"

// Turns a type code into IDL text in a caller's buffer, or only measures it when the buffer is
// null, and can send that text to the log. In complete mode a depth-first walk prints what a type
// refers to before the type itself, while one list of types already met keeps shared and recursive
// types from being printed again. The cursor, the space left and that list travel together through
// the mutually recursive helpers. Sizes count the terminator; a caller asks for the size first and
// then passes a buffer at least that large.
#define SUBMODULE DDS_SUBMODULE_MASK_TYPECODE

using ddstc::setEx;

namespace {

const char *const METHOD_TO_STRING = "DDS_TypeCode_to_string_w_format";
const char *const METHOD_COMPLETE = "DDS_TypeCode_to_string_w_format_complete";
const char *const METHOD_ASSERT_TC_IN_LIST = "DDS_TypeCode_assert_tc_in_list";

}  // namespace

struct DDS_TypeCodeListNode {
    // Borrowed: the list neither copies nor frees the type code, so it must outlive the list.
    const DDS_TypeCode *tc;
    DDS_TypeCodeListNode *next;
};

struct DDS_TypeCodeList {
    DDS_TypeCodeListNode *head;
    DDS_TypeCodeListNode *tail;
};

namespace {

// Types that compare equal but carry different names count as different, so both get printed. Two
// types without a name match each other, while a named and an unnamed one do not.
bool sameNames(const DDS_TypeCode *a, const DDS_TypeCode *b) {
    const char *na = nullptr, *nb = nullptr;
    (void)ZUVCdrTypeCode_get_name(a, &na);
    (void)ZUVCdrTypeCode_get_name(b, &nb);
    if (na == nullptr || nb == nullptr) return na == nb;
    return std::strcmp(na, nb) == 0;
}

bool isPrintedFirst(DDS_UnsignedLong k) {
    return k == DDS_TK_STRUCT || k == DDS_TK_UNION || k == DDS_TK_ENUM || k == DDS_TK_ALIAS || k == DDS_TK_VALUE;
}

// One complete print: a cursor into the caller's buffer (null when
// sizing) and the space left (or, when sizing, the size so far).
struct CompletePrint {
    DDS_TypeCodeList *seen;
    char *cursor;
    // When writing, cursor + remaining stays at the end of the caller's buffer, so both must move
    // by the same length.
    DDS_UnsignedLong remaining;
    const DDS_TypeCodePrintFormatProperty *format;
    // Set when the last byte written is a line feed in place of a terminator; stays false while
    // sizing.
    bool lastEndsWithLineFeed = false;
};

bool printComplete(const DDS_TypeCode *tc, CompletePrint &p, DDS_ExceptionCode_t *ex);

// Prints `tc` completely first when it is a named type not yet seen.
bool printDependency(const DDS_TypeCode *tc, CompletePrint &p, DDS_ExceptionCode_t *ex) {
    DDS_UnsignedLong k = 0;
    if (tc == nullptr) return true;
    if (!ddstc::readKind(tc, k)) {
        setEx(ex, DDS_EXCEPTION_CODE_BAD_TYPECODE);
        return false;
    }
    if (!isPrintedFirst(k)) return true;
    DDS_ExceptionCode_t local = DDS_EXCEPTION_CODE_OK;
    // The type is listed before its own text is printed, which ends recursion: for a struct Node
    // with a member sequence<Node>, the walk reaches Node again, finds it listed and returns.
    bool seen = DDS_TypeCode_assert_tc_in_list(tc, p.seen, &local) != 0;
    // The list call returns false both for a newly added type and for an error, so the code in
    // local has to tell them apart.
    if (local != DDS_EXCEPTION_CODE_OK) {
        setEx(ex, local);
        return false;
    }
    return seen || printComplete(tc, p, ex);
}

// Unwraps sequences and arrays down to their element type.
bool unwrap(const DDS_TypeCode *&tc, DDS_ExceptionCode_t *ex) {
    // Each round strips one level: a sequence of arrays of Foo becomes an array of Foo, then Foo.
    // An alias ends the loop, since it is printed under its own name. A null type ends it as
    // success, which printMemberTypes() relies on for members that need no unwrapping.
    for (;;) {
        DDS_UnsignedLong k = 0;
        if (tc == nullptr) return true;
        if (!ddstc::readKind(tc, k)) {
            setEx(ex, DDS_EXCEPTION_CODE_BAD_TYPECODE);
            return false;
        }
        if (k != DDS_TK_SEQUENCE && k != DDS_TK_ARRAY) return true;
        DDS_TypeCode *element = nullptr;
        if (!ZUVCdrTypeCode_get_content_type(tc, &element)) {
            setEx(ex, DDS_EXCEPTION_CODE_BAD_TYPECODE);
            return false;
        }
        tc = element;
    }
}

// Visits the members in order and prints the named types they use. Enums, aliases and other kinds
// without typed members succeed at once, so printComplete() can call this for whatever kind it
// has.
bool printMemberTypes(const DDS_TypeCode *tc, DDS_UnsignedLong kind, CompletePrint &p, DDS_ExceptionCode_t *ex) {
    if (kind == DDS_TK_ENUM || !ddstc::isAggregated(kind)) return true;
    bool ok = true;
    DDS_UnsignedLong count = ddstc::memberCountOf(tc, ok);
    if (!ok) {
        setEx(ex, DDS_EXCEPTION_CODE_BAD_TYPECODE);
        return false;
    }
    for (DDS_UnsignedLong i = 0; i < count; ++i) {
        DDS_TypeCode *member = nullptr;
        DDS_UnsignedLong mk = 0;
        if (!ZUVCdrTypeCode_get_member_typeFunc(tc, i, &member) || member == nullptr || !ddstc::readKind(member, mk)) {
            setEx(ex, DDS_EXCEPTION_CODE_BAD_TYPECODE);
            return false;
        }
        const DDS_TypeCode *next = nullptr;
        if (isPrintedFirst(mk)) {
            if (!printDependency(member, p, ex)) return false;
            if (mk == DDS_TK_ALIAS && !ZUVCdrTypeCode_get_content_type(member, const_cast<DDS_TypeCode **>(&next))) {
                setEx(ex, DDS_EXCEPTION_CODE_BAD_TYPECODE);
                return false;
            }
        } else if (mk == DDS_TK_SEQUENCE || mk == DDS_TK_ARRAY) {
            next = member;
        }
        if (!unwrap(next, ex) || !printDependency(next, p, ex)) return false;
    }
    return true;
}

// Writes the text of `tc` itself at the cursor.
bool printOne(const DDS_TypeCode *tc, CompletePrint &p, DDS_ExceptionCode_t *ex) {
    uint32_t length = 0;
    if (!ZUVCdrTypeCodePrint_to_string_w_format(tc, nullptr, &length, p.format)) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_COMPLETE, ZUV_LOG_FAILED_TO_CONVERT_TYPE_TEMPLATE,
                                 "TypeCode to string");
        setEx(ex, DDS_EXCEPTION_CODE_SYSTEM);
        return false;
    }
    // While sizing, the lengths add up with no correction: types of 20 and 30 bytes, terminators
    // included, need 50, because each terminator but the last becomes a line feed of the same
    // width.
    if (p.cursor == nullptr) {
        p.remaining += length;
        return true;
    }
    // Checked before writing, so a type that does not fit adds nothing to the buffer, though types
    // printed earlier remain in it.
    if (p.remaining < length) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_COMPLETE, ZUV_LOG_OUT_OF_RESOURCES_TEMPLATE,
                                 "str_size is not large enough");
        setEx(ex, DDS_EXCEPTION_CODE_BAD_PARAM);
        return false;
    }
    uint32_t size = p.remaining;
    if (!ZUVCdrTypeCodePrint_to_string_w_format(tc, p.cursor, &size, p.format)) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_COMPLETE, ZUV_LOG_FAILED_TO_CONVERT_TYPE_TEMPLATE,
                                 "TypeCode to string");
        setEx(ex, DDS_EXCEPTION_CODE_SYSTEM);
        return false;
    }
    p.cursor += length;
    p.remaining -= length;
    // Types are separated by line feeds; the caller puts the terminator
    // back after the last one.
    p.lastEndsWithLineFeed = p.remaining != 0;
    // The cursor is just past the text, so [-1] is its terminator. With 50 bytes for texts of 20
    // and 30, the first leaves 30 and ends in a line feed; the second leaves 0 and keeps its
    // terminator. With 60 bytes, 10 are left over and the last text ends in a line feed too, which
    // the caller undoes.
    if (p.lastEndsWithLineFeed) p.cursor[-1] = '\n';
    return true;
}

// Works in post-order: member types, then the base, discriminator or alias target, then tc itself,
// so that a declaration precedes its use. Expects tc to be on the seen list already, or a
// recursive type would be printed again.
bool printComplete(const DDS_TypeCode *tc, CompletePrint &p, DDS_ExceptionCode_t *ex) {
    DDS_UnsignedLong kind = 0;
    if (!ddstc::readKind(tc, kind)) {
        setEx(ex, DDS_EXCEPTION_CODE_BAD_TYPECODE);
        return false;
    }
    if (!printMemberTypes(tc, kind, p, ex)) return false;
    DDS_TypeCode *content = nullptr;
    if ((kind == DDS_TK_STRUCT || kind == DDS_TK_VALUE || kind == DDS_TK_UNION || kind == DDS_TK_ALIAS) &&
        !ZUVCdrTypeCode_get_content_type(tc, &content)) {
        setEx(ex, DDS_EXCEPTION_CODE_BAD_TYPECODE);
        return false;
    }
    if (kind == DDS_TK_STRUCT || kind == DDS_TK_VALUE) {
        if (!printDependency(content, p, ex)) return false;  // the base (the null type is skipped)
    } else if (kind == DDS_TK_UNION) {
        DDS_UnsignedLong dk = 0;
        if (content != nullptr && ddstc::readKind(content, dk) && (dk == DDS_TK_ENUM || dk == DDS_TK_ALIAS) &&
            !printDependency(content, p, ex)) {
            return false;
        }
    } else if (kind == DDS_TK_ALIAS) {
        // A typedef of a sequence or array depends on the element type, so the target is unwrapped
        // first.
        const DDS_TypeCode *target = content;
        if (!unwrap(target, ex) || !printDependency(target, p, ex)) return false;
    }
    return printOne(tc, p, ex);
}

}  // namespace

extern "C" {

DDS_TypeCodeList *DDS_TypeCodeList_new(void) {
    DDS_TypeCodeList *list = nullptr;
    if (!ZUVOsapiHeap_allocateStructure(&list, DDS_TypeCodeList)) return nullptr;
    list->head = nullptr;
    list->tail = nullptr;
    return list;
}

void DDS_TypeCodeList_delete(DDS_TypeCodeList *list) {
    if (list == nullptr) return;
    for (DDS_TypeCodeListNode *n = list->head; n != nullptr;) {
        DDS_TypeCodeListNode *next = n->next;
        ZUVOsapiHeap_freeStructure(n);
        n = next;
    }
    ZUVOsapiHeap_freeStructure(list);
}

// Looks tc up and appends it when absent. TRUE means it was there already; FALSE means it was just
// added or an error occurred, which only ex distinguishes, so a caller that passes a null ex
// cannot tell the two apart.
DDS_Boolean DDS_TypeCode_assert_tc_in_list(const DDS_TypeCode *tc, DDS_TypeCodeList *list, DDS_ExceptionCode_t *ex) {
    setEx(ex, DDS_EXCEPTION_CODE_OK);
    if (tc == nullptr || list == nullptr) {
        setEx(ex, DDS_EXCEPTION_CODE_BAD_PARAM);
        return DDS_BOOLEAN_FALSE;
    }
    for (const DDS_TypeCodeListNode *n = list->head; n != nullptr; n = n->next) {
        ZUVBoolean equal = ZUV_FALSE;
        // A comparison that fails counts as no match, so the type is then added as a new entry.
        if (ZUVCdrTypeCode_equal(n->tc, tc, &equal) && equal && sameNames(n->tc, tc)) return DDS_BOOLEAN_TRUE;
    }
    DDS_TypeCodeListNode *node = nullptr;
    if (!ZUVOsapiHeap_allocateStructure(&node, DDS_TypeCodeListNode)) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_ASSERT_TC_IN_LIST, ZUV_LOG_OUT_OF_RESOURCES_TEMPLATE,
                                 "Allocate Inline List Node");
        setEx(ex, DDS_EXCEPTION_CODE_NO_MEMORY);
        return DDS_BOOLEAN_FALSE;
    }
    node->tc = tc;
    node->next = nullptr;
    if (list->tail != nullptr)
        list->tail->next = node;
    else
        list->head = node;
    list->tail = node;
    return DDS_BOOLEAN_FALSE;
}

void DDS_TypeCode_to_string_w_format(const DDS_TypeCode *tc, char *str, DDS_UnsignedLong *str_size,
                                     const DDS_TypeCodePrintFormatProperty *format, DDS_ExceptionCode_t *ex) {
    setEx(ex, DDS_EXCEPTION_CODE_OK);
    const char *bad = tc == nullptr         ? "self"
                      : str_size == nullptr ? "str_size"
                      : format == nullptr   ? "format"
                                            : nullptr;
    if (bad != nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_TO_STRING, DDS_LOG_BAD_PARAMETER_s, bad);
        setEx(ex, DDS_EXCEPTION_CODE_BAD_PARAM);
        return;
    }
    const DDS_UnsignedLong callerSize = *str_size;
    if (format->print_complete_type != 1) {
        uint32_t size = *str_size;
        if (!ZUVCdrTypeCodePrint_to_string_w_format(tc, str, &size, format)) {
            // With a buffer, a size changed by the failed call is taken as the sign that the
            // buffer was too small; otherwise it is a conversion failure. *str_size keeps the
            // caller's value in both cases.
            if (str != nullptr && size != callerSize) {
                DDSLog_exceptionTemplate(SUBMODULE, METHOD_TO_STRING, ZUV_LOG_OUT_OF_RESOURCES_TEMPLATE,
                                         "str_size is not large enough");
                setEx(ex, DDS_EXCEPTION_CODE_BAD_PARAM);
            } else {
                DDSLog_exceptionTemplate(SUBMODULE, METHOD_TO_STRING, ZUV_LOG_FAILED_TO_CONVERT_TYPE_TEMPLATE,
                                         "TypeCode to string");
                setEx(ex, DDS_EXCEPTION_CODE_SYSTEM);
            }
            return;
        }
        *str_size = size;
        return;
    }
    DDS_TypeCodeList *seen = DDS_TypeCodeList_new();
    if (seen == nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_TO_STRING, ZUV_LOG_OUT_OF_RESOURCES_TEMPLATE,
                                 "seenTypes (require %zu bytes)", sizeof(DDS_TypeCodeList));
        setEx(ex, DDS_EXCEPTION_CODE_NO_MEMORY);
        return;
    }
    DDS_ExceptionCode_t local = DDS_EXCEPTION_CODE_OK;
    // The main type goes on the list first, so a member that refers back to it does not print it a
    // second time.
    DDS_TypeCode_assert_tc_in_list(tc, seen, &local);
    if (local != DDS_EXCEPTION_CODE_OK) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_TO_STRING, ZUV_LOG_OUT_OF_RESOURCES_TEMPLATE,
                                 "mainType (require %zu bytes)", sizeof(DDS_TypeCodeListNode));
        setEx(ex, DDS_EXCEPTION_CODE_NO_MEMORY);
        DDS_TypeCodeList_delete(seen);
        return;
    }
    CompletePrint p{seen, str, *str_size, format};
    local = DDS_EXCEPTION_CODE_OK;
    if (printComplete(tc, p, &local)) {
        // When writing, the result is the bytes used, terminator included: with 60 bytes offered
        // and 10 left, it is 50. On failure *str_size keeps the caller's value.
        if (str == nullptr) {
            *str_size = p.remaining;
        } else {
            // The text always ends with its terminator, whatever room is left.
            if (p.lastEndsWithLineFeed) p.cursor[-1] = '\0';
            *str_size = callerSize - p.remaining;
        }
    } else {
        setEx(ex, local);
    }
    DDS_TypeCodeList_delete(seen);
}

void DDS_TypeCode_to_string(const DDS_TypeCode *tc, char *str, DDS_UnsignedLong *str_size, DDS_ExceptionCode_t *ex) {
    setEx(ex, DDS_EXCEPTION_CODE_OK);
    if (tc == nullptr || str_size == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_TypeCode_to_string", DDS_LOG_BAD_PARAMETER_s,
                         tc == nullptr ? "self" : "str_size");
        setEx(ex, DDS_EXCEPTION_CODE_BAD_PARAM);
        return;
    }
    const DDS_TypeCodePrintFormatProperty format = DDS_TYPECODE_PRINT_FORMAT_PROPERTY_DEFAULT;
    DDS_TypeCode_to_string_w_format(tc, str, str_size, &format, ex);
}

}  // extern "C"

namespace {

// Sizes, writes and logs the text; `idl` selects the messages of
// DDS_TypeCode_print_IDL.
void printToLog(const DDS_TypeCode *tc, const DDS_TypeCodePrintFormatProperty *format, bool idl, const char *method,
                DDS_ExceptionCode_t *ex) {
    // Must start at 0, since sizing in complete mode adds the text lengths to the value passed in.
    DDS_UnsignedLong size = 0;
    DDS_ExceptionCode_t local = DDS_EXCEPTION_CODE_OK;
    DDS_TypeCode_to_string_w_format(tc, nullptr, &size, format, &local);
    if (local != DDS_EXCEPTION_CODE_OK) {
        setEx(ex, local);
        return;
    }
    // size counts the terminator, hence the - 1. A size of 0 is kept away from the subtraction,
    // which would wrap to a huge unsigned value, and ends as NO_MEMORY like a failed allocation.
    char *text = size == 0 ? nullptr : DDS_String_alloc(size - 1);
    if (text == nullptr) {
        if (idl) {
            DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_OUT_OF_RESOURCES_TEMPLATE,
                                     "string for TypeCode (require %u bytes)", static_cast<unsigned>(size));
        } else {
            DDSLog_exception(SUBMODULE, method, ZUV_LOG_INSUFFICIENT_SPACE_FAILURE_uu, static_cast<unsigned>(size), 0u);
        }
        setEx(ex, DDS_EXCEPTION_CODE_NO_MEMORY);
        return;
    }
    DDS_TypeCode_to_string_w_format(tc, text, &size, format, &local);
    if (local != DDS_EXCEPTION_CODE_OK) {
        setEx(ex, local);
    } else {
        ZUVLogParamString_printWithParams(-1, 0, ZUV_LOG_MODULE_DDS, __FILE__, __LINE__, method, "%s\n", text);
    }
    // Reached after a failed conversion as well, so text is released on both paths.
    DDS_String_free(text);
}

}  // namespace

extern "C" {

void DDS_TypeCode_print_IDL(const DDS_TypeCode *tc, DDS_UnsignedLong indent, DDS_ExceptionCode_t *ex) {
    const char *const method = "DDS_TypeCode_print_IDL";
    setEx(ex, DDS_EXCEPTION_CODE_OK);
    if (tc == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, "self");
        setEx(ex, DDS_EXCEPTION_CODE_BAD_PARAM);
        return;
    }
    DDS_TypeCodePrintFormatProperty format = DDS_TYPECODE_PRINT_FORMAT_PROPERTY_DEFAULT;
    format.indent = static_cast<int32_t>(indent);
    printToLog(tc, &format, true, method, ex);
}

void DDS_TypeCode_print(const DDS_TypeCode *tc, const DDS_TypeCodePrintFormatProperty *format,
                        DDS_ExceptionCode_t *ex) {
    const char *const method = "DDS_TypeCode_print";
    setEx(ex, DDS_EXCEPTION_CODE_OK);
    if (tc == nullptr || format == nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_BAD_PARAMETER_FAILURE_TEMPLATE, "%s",
                                 tc == nullptr ? "self" : "format");
        setEx(ex, DDS_EXCEPTION_CODE_BAD_PARAM);
        return;
    }
    printToLog(tc, format, false, method, ex);
}

}  // extern "C"
