// The value conventions of the element handlers.
#include "xml/xml_qos_convention.h"

#include <cstring>

#include "dds_c/dds_c_string.h"
#include "qolvcore/reda_string.h"
#include "xml/xml_helper.h"
#include "xml/xml_qos_handlers.h"
#include "xml/xml_qos_private.h"

// Gives the element handlers one way to parse a text, store it in the open policy and record the
// change. A place is a byte offset inside that policy: policyField turns it into a pointer, and
// recordEntry notes the same bytes as a modification entry. The signed, unsigned and boolean
// helpers parse before they write, so a refused text changes neither field nor entries. A duration
// arrives as two separate elements, and last_entry ties its halves together, which makes the order
// of recording matter.
#define SUBMODULE DDS_SUBMODULE_MASK_XML

namespace qolv::xml {

namespace {

// Each half is recorded as a field of its own. Passing the negated isSec gives the place of the
// partner half.
size_t halfPlace(size_t durationPlace, bool isSec) {
    return durationPlace + (isSec ? offsetof(DDS_Duration_t, sec) : offsetof(DDS_Duration_t, nanosec));
}

// The last entry recorded is the CopyField entry of the field at place.
bool lastEntryIs(const DDS_XMLQos *self, size_t place) {
    // An entry's offset includes policy_offset, whereas recordEntry is given the place alone, so
    // the sum is formed here before comparing. It is narrowed to the same 16 bits as the stored
    // offset.
    const DDS_XMLQosModificationEntry *e = self->last_entry;
    return e != nullptr && e->offset == static_cast<DDS_UnsignedShort>(self->policy_offset + place) && e->size == 4 &&
           e->copy_kind == DDS_XML_QOS_COPY_FIELD;
}

}  // namespace

// Place and size are narrowed to 16 bits, so neither may exceed 65535. False means that no entry
// was made; a value the caller has already stored stays in the field.
bool recordEntry(DDS_XMLQos *self, size_t place, size_t size, DDS_XMLQosCopyKind kind) {
    return DDS_XMLQos_createModificationEntry(self, static_cast<DDS_UnsignedShort>(place),
                                              static_cast<DDS_UnsignedShort>(size), kind) != nullptr;
}

bool storeSigned(DDS_XMLQos *self, size_t place, const char *text, ZUVXMLContext *context, const char *method) {
    DDS_Long value = 0;
    if (!DDS_XMLHelper_parse_int(&value, text, context, method)) return false;
    *policyField<DDS_Long>(self, place) = value;
    return recordEntry(self, place, sizeof(DDS_Long), DDS_XML_QOS_COPY_FIELD);
}

bool storeUnsigned(DDS_XMLQos *self, size_t place, const char *text, ZUVXMLContext *context, const char *method) {
    DDS_UnsignedLong value = 0;
    if (!DDS_XMLHelper_parse_unsigned_int(&value, text, context, method)) return false;
    *policyField<DDS_UnsignedLong>(self, place) = value;
    return recordEntry(self, place, sizeof(DDS_UnsignedLong), DDS_XML_QOS_COPY_FIELD);
}

bool storeBoolean(DDS_XMLQos *self, size_t place, const char *text, ZUVXMLContext *context, const char *method) {
    DDS_Boolean value = DDS_BOOLEAN_FALSE;
    if (!DDS_XMLHelper_parse_boolean(&value, text, context, method)) return false;
    *policyField<DDS_Boolean>(self, place) = value;
    return recordEntry(self, place, sizeof(DDS_Boolean), DDS_XML_QOS_COPY_FIELD);
}

// Ignores case and takes the first match. When nothing matches, or the text is null, value is left
// untouched.
bool findEnum(const EnumName *names, size_t count, const char *text, DDS_Long &value) {
    if (text == nullptr) return false;
    // True only if the prefix stands at the very start. The name is then also compared with the
    // text after its first four characters, so a table may list names without DDS_; short forms
    // are compared with the whole text only.
    const bool prefixed = REDAString_iFindSubString(text, "DDS_") == text;
    for (size_t i = 0; i < count; ++i) {
        const char *name = names[i].name;
        const char *shortForm = names[i].shortForm;
        if ((name != nullptr &&
             (REDAString_iCompare(text, name) == 0 || (prefixed && REDAString_iCompare(text + 4, name) == 0))) ||
            (shortForm != nullptr && REDAString_iCompare(text, shortForm) == 0)) {
            value = names[i].value;
            return true;
        }
    }
    return false;
}

bool storeEnum(DDS_XMLQos *self, size_t place, const EnumName *names, size_t count, const char *element,
               const char *text, ZUVXMLContext *context, const char *method) {
    DDS_Long value = 0;
    const bool matched = findEnum(names, count, text, value);
    if (matched) {
        *policyField<DDS_Long>(self, place) = value;
    } else {
        DDSLog_exception(SUBMODULE, method, ZUVXML_LOG_PARSER_ILLEGAL_VALUE_ds, lineOf(context), element);
        context->error = 1;
    }
    // The call stands left of the && so that the entry is recorded for an unmatched text too, in
    // which case the field keeps its earlier value.
    return recordEntry(self, place, sizeof(DDS_Long), DDS_XML_QOS_COPY_FIELD) && matched;
}

bool storeDurationHalf(DDS_XMLQos *self, size_t durationPlace, bool isSec, const char *text, ZUVXMLContext *context,
                       const char *method) {
    const size_t own = halfPlace(durationPlace, isSec);
    const size_t other = halfPlace(durationPlace, !isSec);
    if (isSec) {
        DDS_Long value = 0;
        if (!DDS_XMLHelper_parse_int(&value, text, context, method)) return false;
        *policyField<DDS_Long>(self, own) = value;
        self->sec_set = 1;
    } else {
        DDS_UnsignedLong value = 0;
        if (!DDS_XMLHelper_parse_unsigned_int(&value, text, context, method)) return false;
        *policyField<DDS_UnsignedLong>(self, own) = value;
        self->nanosec_set = 1;
    }
    // Unless the partner half was recorded just before, it is set to zero and recorded. A sec of 5
    // alone gives 5 s and 0 ns; when a nanosec of 100 follows, the last entry is that of sec, so
    // the 5 is kept.
    if (!lastEntryIs(self, other)) {
        std::memset(policyField<char>(self, other), 0, 4);
        if (!recordEntry(self, other, 4, DDS_XML_QOS_COPY_FIELD)) return false;
    }
    // The own half has to be recorded last, because the next call recognises its partner by the
    // last entry.
    return recordEntry(self, own, 4, DDS_XML_QOS_COPY_FIELD);
}

void endDuration(DDS_XMLQos *self, const char *element, ZUVXMLContext *context, const char *method) {
    // Silent when both halves were given or neither was; with just one, the warning names the half
    // that is absent.
    if ((self->sec_set != 0) == (self->nanosec_set != 0)) return;
    DDSLog_warn(SUBMODULE, method, DDS_LOG_XML_PARSER_UNSET_DURATION_SUBTAG_ssd, self->sec_set != 0 ? "nanosec" : "sec",
                element, lineOf(context));
}

// True means that the tag belonged to the duration, not that its value was accepted; a failed
// parse is not passed on through the result.
bool handleDuration(DDS_XMLQos *self, const char *tag, const char *text, size_t durationPlace,
                    const char *durationElement, ZUVXMLContext *context, const char *method) {
    if (REDAString_iCompare(tag, "sec") == 0) {
        storeDurationHalf(self, durationPlace, true, text, context, method);
    } else if (REDAString_iCompare(tag, "nanosec") == 0) {
        storeDurationHalf(self, durationPlace, false, text, context, method);
    } else if (REDAString_iCompare(tag, durationElement) == 0) {
        endDuration(self, tag, context, method);
    } else {
        return false;
    }
    return true;
}

bool storeString(DDS_XMLQos *self, size_t place, const char *text, unsigned nilBit, const char *failureText,
                 ZUVXMLContext *context, const char *method) {
    char **field = policyField<char *>(self, place);
    // The old string goes first, so a failed copy leaves the field null and not dangling. The text
    // must therefore not be the field's own string.
    DDS_String_free(*field);
    *field = nullptr;
    // With the nil bit set the field stays null but is still recorded, which keeps null apart from
    // an element without text, stored as an empty string.
    if ((self->nil_flags & nilBit) == 0) {
        if ((*field = DDS_String_dup(text != nullptr ? text : "")) == nullptr) {
            internalFailure(context, method, failureText);
            return false;
        }
    }
    return recordEntry(self, place, sizeof(char *), DDS_XML_QOS_COPY_STRING);
}

// For a sec or nanosec whose enclosing element is no known duration. A malformed number ends at
// the parse; a well-formed one sets its flag and is then reported as a field that does not exist.
void misplacedDurationHalf(DDS_XMLQos *self, bool isSec, const char *text, ZUVXMLContext *context, const char *method) {
    if (isSec) {
        DDS_Long value = 0;
        if (!DDS_XMLHelper_parse_int(&value, text, context, method)) return;
        self->sec_set = 1;
    } else {
        DDS_UnsignedLong value = 0;
        if (!DDS_XMLHelper_parse_unsigned_int(&value, text, context, method)) return;
        self->nanosec_set = 1;
    }
    missingField(context, method);
}

const LeafPlace *findLeaf(const LeafPlace *leaves, size_t count, const char *tag) {
    for (size_t i = 0; i < count; ++i) {
        if (tagIs(tag, leaves[i].name)) return &leaves[i];
    }
    return nullptr;
}

void storeNestedDurationHalf(DDS_XMLQos *self, bool isSec, const char *text, const DurationPlace *durations,
                             size_t count, ZUVXMLContext *context, const char *method) {
    // The tag alone does not tell which duration is meant, so the code of the enclosing element
    // selects the place.
    const DDS_Long code = enclosingCode(self);
    for (size_t i = 0; i < count; ++i) {
        if (durations[i].code == code) {
            storeDurationHalf(self, durations[i].place, isSec, text, context, method);
            return;
        }
    }
    misplacedDurationHalf(self, isSec, text, context, method);
}

bool endNestedDuration(DDS_XMLQos *self, const char *tag, const DurationPlace *durations, size_t count,
                       ZUVXMLContext *context, const char *method) {
    for (size_t i = 0; i < count; ++i) {
        if (tagIs(tag, durations[i].name)) {
            // Durations without warns are still claimed by returning true, so the caller does not
            // treat the tag as unknown.
            if (durations[i].warns) endDuration(self, tag, context, method);
            return true;
        }
    }
    return false;
}

void storeGuid(DDS_XMLQos *self, size_t place, const char *text, ZUVXMLContext *context) {
    auto *guid = policyField<DDS_GUID_t>(self, place);
    if (tagIs(text, "DDS_GUID_AUTO") || tagIs(text, "GUID_AUTO")) {
        DDS_GUID_copy(guid, &DDS_GUID_AUTO);
    } else {
        // Octets are read into a local, so a text that fails halfway cannot leave a partly written
        // GUID in the policy.
        DDS_GUID_t read = DDS_GUID_AUTO;
        const DDS_Long failedBefore = context->error;
        // Cleared so that the test below sees only a failure of this read. An earlier error is put
        // back afterwards; a new one stays set by itself.
        context->error = 0;
        DDS_XMLQos_onEndOctetArrayElement(nullptr, sizeof read.value, read.value, nullptr, text, context);
        if (context->error == 0) DDS_GUID_copy(guid, &read);
        if (failedBefore != 0) context->error = failedBefore;
    }
    // Reached after a failed read as well, with the GUID in the policy unchanged.
    recordEntry(self, place, sizeof(DDS_GUID_t), DDS_XML_QOS_COPY_FIELD);
}

bool atPolicyOffset(DDS_XMLQos *self, const void *record, ZUVXMLContext *context, const char *method) {
    // Places count from the start of the open policy, so a record at another address would not
    // match the bytes that the entries describe.
    if (record != nullptr && record == policyField<char>(self, 0)) return true;
    internalFailure(context, method, "record is not the open policy");
    return false;
}

void internalFailure(ZUVXMLContext *context, const char *method, const char *text) {
    DDSLog_exception(SUBMODULE, method, ZUVXML_LOG_PARSER_INTERNAL_FAILURE_ds, lineOf(context), text);
    context->error = 1;
}

void missingField(ZUVXMLContext *context, const char *method) {
    DDSLog_exception(SUBMODULE, method, ZUVXML_LOG_PARSER_PARSE_FAILURE_ds, lineOf(context),
                     "field does not exist in qos policy");
    context->error = 1;
}

bool appendString(DDS_StringSeq *seq, const char *text, ZUVXMLContext *context, const char *method) {
    const DDS_Long length = DDS_StringSeq_get_length(seq);
    if (!DDS_StringSeq_ensure_length(seq, length + 1, length + 1)) {
        internalFailure(context, method, "failed to ensure sequence length");
        return false;
    }
    // The old length is the index of the new last slot: a sequence of 2 grows to 3 and slot 2 is
    // filled.
    char **slot = DDS_StringSeq_get_reference(seq, length);
    if (slot == nullptr || DDS_String_replace(slot, text != nullptr ? text : "") == nullptr) {
        // A name that cannot be copied would leave an empty slot behind.
        internalFailure(context, method, "failed to copy string");
        return false;
    }
    return true;
}

}  // namespace qolv::xml
