// The content-filter property of a subscription and its conversions from
// and to the core's form.  Every conversion checks the room of each
// destination before it writes: the texts come from remote participants.
#include <cstring>

#include "dds_c/dds_c_infrastructure_records.h"
#include "dds_c/dds_c_string.h"
#include "infrastructure/lent_string.h"
#include "qolvcore/pres_types.h"
#include "runtime/log_private.h"

// Moves a content-filter property between the API record, with four texts and a sequence of
// parameter texts, and the core's form, with bounded buffers and parameters packed as consecutive
// zero-terminated texts. The small helpers give both forms the same index order and measure texts
// within their limits, and the conversions are built on them. Three conversions read the core's
// form and differ in who holds the memory: texts lent by the caller plus a separate parameter
// storage, strings allocated for the record, or one block that holds everything. The record must
// be initialized before any function that frees or replaces its texts.
#define SUBMODULE DDS_SUBMODULE_MASK_INFRASTRUCTURE

namespace {

// Indexed like propertyTexts and coreText: the loops pair the three by the same i, so a change of
// order in one must be made in all of them.
constexpr const char *kMissingText[4] = {"NULL content filter topic name", "NULL related topic name",
                                         "NULL filter class name", "NULL filter expression"};

// Returns the address of the member, not its value, so that callers can free, replace or redirect
// the text through it. The index must lie in 0..3; nothing checks it.
char **propertyTexts(DDS_ContentFilterProperty_t *p, int i) {
    char **texts[4] = {&p->content_filter_topic_name, &p->related_topic_name, &p->filter_class_name,
                       &p->filter_expression};
    return texts[i];
}

const char *propertyText(const DDS_ContentFilterProperty_t *p, int i) {
    return *propertyTexts(const_cast<DDS_ContentFilterProperty_t *>(p), i);
}

struct CoreText {
    char *buffer;
    uint32_t capacity;  // 0: not given
};

// Any index other than 0, 1 or 2 selects the filter expression. The capacity counts the
// terminator: the writing direction compares it with the text length plus one.
CoreText coreText(const PRESContentFilterProperty *c, int i) {
    switch (i) {
        case 0: return {c->contentFilterTopicName, c->contentFilterTopicNameMax};
        case 1: return {c->relatedTopicName, c->relatedTopicNameMax};
        case 2: return {c->filterClassName, c->filterClassNameMax};
        default: return {c->filterExpression, c->filterExpressionMax};
    }
}

// Length of a core text; false when no terminator lies within its
// capacity.
bool coreTextLength(const char *text, uint32_t capacity, size_t *length) {
    // Without a capacity the terminator alone ends the search. With one, strnlen returns the
    // capacity itself when it finds no terminator: "abc" in 4 octets gives 3 and passes, while in
    // 3 octets it gives 3, which is not below 3, and fails.
    if (capacity == 0) {
        *length = std::strlen(text);
        return true;
    }
    *length = strnlen(text, capacity);
    return *length < capacity;
}

// Walks the zero-terminated parameter texts at the start of a buffer of
// size octets; false when one of the count texts is not terminated inside
// it.  fn(i, text, length) receives each.
template <class Fn>
bool forEachParameter(const char *buffer, size_t size, DDS_Long count, Fn fn) {
    // For the octets "10\0ab\0" with size 6 and count 2, the texts start at 0 and 3 and pos ends
    // at 6; a count of 3 fails because pos has reached size. A count of zero or less succeeds
    // without calling fn.
    size_t pos = 0;
    for (DDS_Long i = 0; i < count; ++i) {
        if (pos >= size) {
            return false;
        }
        size_t length = strnlen(buffer + pos, size - pos);
        if (length == size - pos) {
            return false;
        }
        // A callback can stop the walk too, and the result is then the same false as for an
        // unterminated text; a caller that must tell them apart keeps its own flag.
        if (!fn(i, buffer + pos, length)) {
            return false;
        }
        // The length is below size - pos here, so pos never passes size and the subtraction above
        // cannot wrap.
        pos += length + 1;
    }
    return true;
}

// A maximum of 0 means that no size was given; SIZE_MAX then leaves the count and the terminators
// to end the walk.
size_t coreParameterSize(const PRESContentFilterProperty *core) {
    return core->expressionParametersMax != 0 ? core->expressionParametersMax : SIZE_MAX;
}

DDS_ReturnCode_t outOfRoom(const char *method) {
    DDSLog_exception(SUBMODULE, method, DDS_LOG_OUT_OF_RESOURCES_s, "content filter property");
    return DDS_RETCODE_OUT_OF_RESOURCES;
}

}  // namespace

extern "C" {

// Overwrites the four pointers without freeing them, so it is meant for a raw record; on a filled
// one the old texts would be lost. Finalize and copy free whatever the pointers hold and therefore
// need this to have run first.
DDS_Boolean DDS_ContentFilterProperty_t_initialize(DDS_ContentFilterProperty_t *self) {
    for (int i = 0; i < 4; ++i) {
        *propertyTexts(self, i) = nullptr;
    }
    return DDS_StringSeq_initialize(&self->expression_parameters);
}

DDS_Boolean DDS_ContentFilterProperty_t_finalize(DDS_ContentFilterProperty_t *self) {
    // Each pointer is cleared once freed, so a repeated finalize does not free the same text
    // twice.
    for (int i = 0; i < 4; ++i) {
        DDS_String_free(*propertyTexts(self, i));
        *propertyTexts(self, i) = nullptr;
    }
    return DDS_StringSeq_finalize(&self->expression_parameters);
}

DDS_ContentFilterProperty_t *DDS_ContentFilterProperty_t_copy(DDS_ContentFilterProperty_t *self,
                                                              const DDS_ContentFilterProperty_t *src) {
    static const char *const METHOD_NAME = "DDS_ContentFilterProperty_t_copy";
    // Copying onto itself must stop here: the loop frees each destination text before it
    // duplicates the source, which would then be the freed text.
    if (self == src) {
        return self;
    }
    bool ok = true;
    for (int i = 0; i < 4; ++i) {
        char **to = propertyTexts(self, i);
        const char *from = propertyText(src, i);
        DDS_String_free(*to);
        *to = from != nullptr ? DDS_String_dup(from) : nullptr;
        // A null source text is a valid value and stays null; only a failed duplication of a real
        // text counts as an error. The loop still goes through the remaining texts, so none of the
        // old ones survive, but the parameters are then not copied.
        ok = ok && (from == nullptr || *to != nullptr);
    }
    ok = ok && DDS_StringSeq_copy(&self->expression_parameters, &src->expression_parameters) != nullptr;
    if (!ok) {
        // Reported rather than hidden: the copy is incomplete.
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_COPY_FAILURE_s, "content filter property");
        return nullptr;
    }
    return self;
}

DDS_Boolean DDS_ContentFilterProperty_equals(const DDS_ContentFilterProperty_t *left,
                                             const DDS_ContentFilterProperty_t *right) {
    if (left == nullptr || right == nullptr) {
        return left == right ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    }
    for (int i = 0; i < 4; ++i) {
        const char *a = propertyText(left, i);
        const char *b = propertyText(right, i);
        // Identical pointers, two nulls included, count as equal without a comparison. A null text
        // and an empty one differ.
        if (a != b && (a == nullptr || b == nullptr || std::strcmp(a, b) != 0)) {
            return DDS_BOOLEAN_FALSE;
        }
    }
    return DDS_StringSeq_equals(&left->expression_parameters, &right->expression_parameters);
}

DDS_ReturnCode_t DDS_ContentFilterProperty_to_presentation_qos_policy(const DDS_ContentFilterProperty_t *self,
                                                                      PRESContentFilterProperty *core) {
    static const char *const METHOD_NAME = "DDS_ContentFilterProperty_to_presentation_qos_policy";
    // Everything is checked before anything is written.
    for (int i = 0; i < 4; ++i) {
        CoreText to = coreText(core, i);
        if (to.buffer == nullptr) {
            DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, kMissingText[i]);
            return DDS_RETCODE_ERROR;
        }
        const char *text = propertyText(self, i);
        // A null text is measured as an empty one and still needs one octet for its terminator. A
        // capacity of 0 therefore always fails here, unlike in the reading direction, where it
        // means that the limit is unknown.
        if ((text != nullptr ? std::strlen(text) : 0) + 1 > to.capacity) {
            return outOfRoom(METHOD_NAME);
        }
    }
    DDS_Long count = DDS_StringSeq_get_length(&self->expression_parameters);
    // The parameter area starts with room for one pointer per parameter, followed by the texts.
    // With 8-octet pointers, the parameters "1" and "20" need 16 + 2 + 3 = 21 octets.
    size_t needed = sizeof(void *) * static_cast<size_t>(count);
    for (DDS_Long i = 0; i < count; ++i) {
        const char *parameter = DDS_StringSeq_get(&self->expression_parameters, i);
        if (parameter == nullptr) {
            DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "NULL expression parameter");
            return DDS_RETCODE_BAD_PARAMETER;
        }
        needed += std::strlen(parameter) + 1;
    }
    // Without parameters the core's parameter buffer may be null, since nothing below touches it.
    if (count > 0) {
        if (core->expressionParameters == nullptr) {
            DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "NULL expression parameters");
            return DDS_RETCODE_ERROR;
        }
        if (needed > core->expressionParametersMax) {
            return outOfRoom(METHOD_NAME);
        }
    }
    for (int i = 0; i < 4; ++i) {
        const char *text = propertyText(self, i);
        // The core's form no longer tells a null text from an empty one after this.
        text = text != nullptr ? text : "";
        std::memcpy(coreText(core, i).buffer, text, std::strlen(text) + 1);
    }
    core->expressionParameterCount = count;
    // The texts go behind the pointer room, which is left unwritten here. In the example with "1"
    // and "20" they land at offsets 16 and 18.
    size_t pos = sizeof(void *) * static_cast<size_t>(count);
    for (DDS_Long i = 0; i < count; ++i) {
        const char *parameter = DDS_StringSeq_get(&self->expression_parameters, i);
        size_t length = std::strlen(parameter) + 1;
        std::memcpy(core->expressionParameters + pos, parameter, length);
        pos += length;
    }
    return DDS_RETCODE_OK;
}

// Fills memory that the caller provides: the four texts of self must already point at lent
// strings, whose capacities are looked up, and the parameters go to storage, size octets long. The
// parameter sequence ends up pointing into storage, which must therefore outlive its use.
DDS_ReturnCode_t DDS_ContentFilterProperty_from_presentation_qos_policy(DDS_ContentFilterProperty_t *self,
                                                                        const PRESContentFilterProperty *core,
                                                                        char *storage, DDS_UnsignedLong size) {
    static const char *const METHOD_NAME = "DDS_ContentFilterProperty_from_presentation_qos_policy";
    size_t lengths[4];
    for (int i = 0; i < 4; ++i) {
        CoreText from = coreText(core, i);
        char *to = *propertyTexts(self, i);
        if (from.buffer == nullptr || to == nullptr) {
            DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, kMissingText[i]);
            return DDS_RETCODE_ERROR;
        }
        if (!coreTextLength(from.buffer, from.capacity, &lengths[i]) || lengths[i] + 1 > qolv::lentStringCapacity(to)) {
            return outOfRoom(METHOD_NAME);
        }
    }
    DDS_Long count = core->expressionParameterCount;
    size_t copied = 0;
    // A size of 0 asks for the four texts alone; the parameter sequence is then left as it was.
    if (count > 0 && size != 0) {
        if (core->expressionParameters == nullptr || storage == nullptr) {
            DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "NULL expression parameters");
            return DDS_RETCODE_ERROR;
        }
        // The smaller of the two limits applies: a size of 256 with a core maximum of 64 copies 64
        // octets, and a size of 16 copies 16, provided that all the texts end within them.
        copied = size < coreParameterSize(core) ? size : coreParameterSize(core);
        // A dry run whose callback does nothing: it proves that every parameter text ends within
        // the copied octets before the record is changed. The walk at the end covers the same
        // octets, so its result needs no check.
        if (!forEachParameter(core->expressionParameters, copied, count,
                              [](DDS_Long, const char *, size_t) { return true; })) {
            return outOfRoom(METHOD_NAME);
        }
    }
    for (int i = 0; i < 4; ++i) {
        std::memcpy(*propertyTexts(self, i), coreText(core, i).buffer, lengths[i]);
        (*propertyTexts(self, i))[lengths[i]] = '\0';
    }
    if (copied == 0) {
        return DDS_RETCODE_OK;
    }
    std::memcpy(storage, core->expressionParameters, copied);
    // The slots must exist before references to them are taken below.
    if (!DDS_StringSeq_set_length(&self->expression_parameters, count)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "ERROR setting expresion parameters length");
        return DDS_RETCODE_ERROR;
    }
    forEachParameter(storage, copied, count, [self](DDS_Long i, const char *text, size_t) {
        *DDS_StringSeq_get_reference(&self->expression_parameters, i) = const_cast<char *>(text);
        return true;
    });
    return DDS_RETCODE_OK;
}

// Gives the record its own allocated strings in place of whatever it held. A failure part of the
// way leaves the texts replaced so far in the record, for finalize to free.
DDS_ReturnCode_t DDS_ContentFilterProperty_from_presentation_qos_policy_w_alloc(DDS_ContentFilterProperty_t *self,
                                                                                const PRESContentFilterProperty *core) {
    static const char *const METHOD_NAME = "DDS_ContentFilterProperty_from_presentation_qos_policy_w_alloc";
    for (int i = 0; i < 4; ++i) {
        CoreText from = coreText(core, i);
        char **to = propertyTexts(self, i);
        // Cleared at once, so that neither the skip for a null core text nor an early return
        // leaves a freed pointer behind.
        DDS_String_free(*to);
        *to = nullptr;
        size_t length = 0;
        if (from.buffer == nullptr) {
            continue;
        }
        if (!coreTextLength(from.buffer, from.capacity, &length)) {
            return outOfRoom(METHOD_NAME);
        }
        if (DDS_String_replaceI(to, from.buffer, length) == nullptr) {
            DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_OUT_OF_RESOURCES_s, "content filter property");
            return DDS_RETCODE_OUT_OF_RESOURCES;
        }
    }
    // A negative count is treated as zero, and the sequence is still resized then, so that old
    // parameters do not remain.
    DDS_Long count = core->expressionParameterCount > 0 ? core->expressionParameterCount : 0;
    if (!DDS_StringSeq_ensure_length(&self->expression_parameters, count, count)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "ERROR setting expresion parameters length");
        return DDS_RETCODE_ERROR;
    }
    if (count == 0) {
        return DDS_RETCODE_OK;
    }
    if (core->expressionParameters == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "NULL expression parameters");
        return DDS_RETCODE_ERROR;
    }
    // Separates the two reasons for a false walk: an allocation that failed, noted here by the
    // callback, and a parameter text without a terminator inside the buffer.
    bool copiedAll = true;
    bool complete = forEachParameter(core->expressionParameters, coreParameterSize(core), count,
                                     [self, &copiedAll](DDS_Long i, const char *text, size_t length) {
                                         copiedAll = DDS_String_replaceI(
                                                         DDS_StringSeq_get_reference(&self->expression_parameters, i),
                                                         text, length) != nullptr;
                                         return copiedAll;
                                     });
    if (!copiedAll) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_OUT_OF_RESOURCES_s, "expression parameter");
        return DDS_RETCODE_OUT_OF_RESOURCES;
    }
    return complete ? DDS_RETCODE_OK : outOfRoom(METHOD_NAME);
}

// Packs the four texts and then the parameters into one block, the one that
// content_filter_topic_name points at on entry. size must be the true length of that block, which
// cannot be checked here. The first text lands at offset 0, so that member keeps pointing at the
// block's start, while the others point inside it and are not separate allocations.
DDS_ReturnCode_t DDS_ContentFilterProperty_from_presentation_qos_policy_w_loansI(DDS_ContentFilterProperty_t *self,
                                                                                 const PRESContentFilterProperty *core,
                                                                                 DDS_UnsignedLong size) {
    static const char *const METHOD_NAME = "DDS_ContentFilterProperty_from_presentation_qos_policy_w_loansI";
    char *storage = self->content_filter_topic_name;
    if (storage == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, kMissingText[0]);
        return DDS_RETCODE_ERROR;
    }
    // Measure everything first; write only what fits.
    size_t lengths[4];
    // For the texts "T", null, "f" and "x>1" this adds 2 + 1 + 2 + 4 = 9 octets; the parameters
    // "10" and "20" add 6, so the block needs 15. A null text takes one octet and becomes an empty
    // one.
    size_t needed = 0;
    for (int i = 0; i < 4; ++i) {
        CoreText from = coreText(core, i);
        lengths[i] = 0;
        if (from.buffer != nullptr && !coreTextLength(from.buffer, from.capacity, &lengths[i])) {
            return outOfRoom(METHOD_NAME);
        }
        needed += lengths[i] + 1;
    }
    DDS_Long count = core->expressionParameterCount > 0 ? core->expressionParameterCount : 0;
    size_t parameterOctets = 0;
    if (count > 0) {
        if (core->expressionParameters == nullptr) {
            DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "NULL expression parameters");
            return DDS_RETCODE_ERROR;
        }
        if (!forEachParameter(core->expressionParameters, coreParameterSize(core), count,
                              [&parameterOctets](DDS_Long, const char *, size_t length) {
                                  parameterOctets += length + 1;
                                  return true;
                              })) {
            return outOfRoom(METHOD_NAME);
        }
    }
    if (needed + parameterOctets > size) {
        return outOfRoom(METHOD_NAME);
    }
    if (count > 0 && !DDS_StringSeq_set_length(&self->expression_parameters, count)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "ERROR setting expresion parameters length");
        return DDS_RETCODE_ERROR;
    }
    size_t pos = 0;
    for (int i = 0; i < 4; ++i) {
        const char *from = coreText(core, i).buffer;
        char *to = storage + pos;
        // Texts may overlap what the storage held: move, not copy.
        if (from != nullptr) {
            std::memmove(to, from, lengths[i]);
        }
        to[lengths[i]] = '\0';
        *propertyTexts(self, i) = to;
        pos += lengths[i] + 1;
    }
    if (count > 0) {
        // By now pos equals needed, 9 in the example, so the parameters follow the last text
        // directly. parameterOctets ends exactly on the last terminator, so the walk over the copy
        // finds every text.
        std::memcpy(storage + pos, core->expressionParameters, parameterOctets);
        forEachParameter(storage + pos, parameterOctets, count, [self](DDS_Long i, const char *text, size_t) {
            *DDS_StringSeq_get_reference(&self->expression_parameters, i) = const_cast<char *>(text);
            return true;
        });
    }
    return DDS_RETCODE_OK;
}

}  // extern "C"
