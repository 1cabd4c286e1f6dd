// Data representation resolution against a type's allowed mask, native
// encapsulation identifiers and the compression settings.
#include <string>

#include "dds_c/dds_c_policy_extension.h"
#include "qos/policy_convention.h"

// The log submodule that the level checks in these functions pass to DDSLog_isEnabled.
#define SUBMODULE DDS_SUBMODULE_MASK_INFRASTRUCTURE

using namespace qolv::qos;

namespace {

// The identifiers as stored (16-bit unsigned), so that comparisons and
// case labels match what a list holds.
constexpr DDS_DataRepresentationId_t kAuto = static_cast<DDS_DataRepresentationId_t>(DDS_AUTO_DATA_REPRESENTATION);
constexpr DDS_DataRepresentationId_t kXcdr = static_cast<DDS_DataRepresentationId_t>(DDS_XCDR_DATA_REPRESENTATION);
constexpr DDS_DataRepresentationId_t kXml = static_cast<DDS_DataRepresentationId_t>(DDS_XML_DATA_REPRESENTATION);
constexpr DDS_DataRepresentationId_t kXcdr2 = static_cast<DDS_DataRepresentationId_t>(DDS_XCDR2_DATA_REPRESENTATION);

// Used for the upper bound in the threshold error text. It is the largest 32-bit signed value, so
// a DDS_Long cannot exceed it and the check tests the lower bound alone.
constexpr DDS_Long kMaxThreshold = 0x7fffffff;

// The reason a type refuses an identifier, or null when it allows it.
const char *refusalReason(DDS_DataRepresentationId_t id, DDS_DataRepresentationMask mask) {
    // Auto is accepted whatever the mask holds, because it stands for a choice still to be made
    // from that mask. An unknown identifier gets the default reason even if every mask bit is set.
    // The results are string literals, so callers do not free them.
    switch (id) {
        case kAuto: return nullptr;
        case kXcdr:
            return (mask & DDS_XCDR_DATA_REPRESENTATION_MASK) ? nullptr
                                                              : "This type does not allow xcdr data representation";
        case kXml:
            return (mask & DDS_XML_DATA_REPRESENTATION_MASK) ? nullptr
                                                             : "This type does not allow xml data representation";
        case kXcdr2:
            return (mask & DDS_XCDR2_DATA_REPRESENTATION_MASK) ? nullptr
                                                               : "This type does not allow xcdr2 data representation";
        default: return "The data representation does not match xcdr, xcdr2, or auto";
    }
}

void printReason(unsigned int level, const char *method, const char *reason, const char *topic, const char *type) {
    // Leaves before any formatting when the level is switched off for this submodule.
    if (!DDSLog_isEnabled(level, SUBMODULE)) {
        return;
    }
    // Both names are needed for the long form; if either is null the message leaves both out, so a
    // null never reaches a %s.
    if (topic != nullptr && type != nullptr) {
        ZUVLogParamString_printWithParams(-1, level, 0xF0000, __FILE__, __LINE__, method,
                                          "%s: %s (topic: '%s', type: '%s')\n", method, reason, topic, type);
    } else {
        ZUVLogParamString_printWithParams(-1, level, 0xF0000, __FILE__, __LINE__, method, "%s: %s\n", method, reason);
    }
}

// Tells a single method from a combination: a mask of binary 101 gives 2, and an empty mask gives
// 0. Callers test for more than 1.
int bitCount(DDS_CompressionIdMask m) { return __builtin_popcount(m); }

// Expects a mask with a single bit set. Everything other than ZLIB or BZIP2 alone, including a
// combination, is reported as LZ4, so the mask has to be reduced to one method before the call.
const char *compressionIdName(DDS_CompressionIdMask id) {
    switch (id) {
        case DDS_COMPRESSION_ID_ZLIB: return "DDS_COMPRESSION_ID_ZLIB";
        case DDS_COMPRESSION_ID_BZIP2: return "DDS_COMPRESSION_ID_BZIP2";
        default: return "DDS_COMPRESSION_ID_LZ4";
    }
}

bool compressionEq(const DDS_CompressionSettings &a, const DDS_CompressionSettings &b) {
    return a.compression_ids == b.compression_ids && a.writer_compression_level == b.writer_compression_level &&
           a.writer_compression_threshold == b.writer_compression_threshold;
}

// "ZLIB | BZIP2 | LZ4" for the set bits, "MASK_NONE" when none is set.
std::string compressionMaskText(DDS_CompressionIdMask mask) {
    // The order of this table fixes the order of the names in the text, whatever the numeric
    // values of the bits are.
    static const std::pair<DDS_CompressionIdMask, const char *> kNames[] = {
        {DDS_COMPRESSION_ID_ZLIB, "ZLIB"}, {DDS_COMPRESSION_ID_BZIP2, "BZIP2"}, {DDS_COMPRESSION_ID_LZ4, "LZ4"}};
    std::string text;
    for (const auto &[bit, name] : kNames) {
        if ((mask & bit) != 0) {
            // The separator is added from the second name on, so ZLIB with LZ4 gives "ZLIB | LZ4"
            // with nothing leading or trailing.
            text += text.empty() ? "" : " | ";
            text += name;
        }
    }
    return text.empty() ? "MASK_NONE" : text;
}

}  // namespace

extern "C" {

// ---- Data representation identifiers -----------------------------------------

DDS_DataRepresentationId_t DDS_DataRepresentationQosPolicy_resolve_auto(DDS_DataRepresentationMask type_mask) {
    // The test is for equality, not for a set bit: XCDR2 is chosen when it is the sole
    // representation the type allows. A type allowing both XCDR and XCDR2 resolves to XCDR, and so
    // does an empty mask.
    return type_mask == DDS_XCDR2_DATA_REPRESENTATION_MASK ? kXcdr2 : kXcdr;
}

// Keeps an identifier that the type allows and turns the rest into auto. Auto passed in also comes
// back as auto, since this function does not call resolve_auto. For example, XCDR2 against a mask
// holding just XCDR yields auto, not XCDR, so a caller cannot tell a refused identifier from one
// that was auto already.
DDS_DataRepresentationId_t DDS_DataRepresentationQosPolicy_resolve_data_representation_id(
    DDS_DataRepresentationId_t id, DDS_DataRepresentationMask type_mask) {
    if (id == kXcdr2 && (type_mask & DDS_XCDR2_DATA_REPRESENTATION_MASK)) {
        return id;
    }
    if (id == kXml && (type_mask & DDS_XML_DATA_REPRESENTATION_MASK)) {
        return id;
    }
    if (id == kXcdr && (type_mask & DDS_XCDR_DATA_REPRESENTATION_MASK)) {
        return id;
    }
    return kAuto;
}

DDS_Boolean DDS_DataRepresentationQosPolicy_is_representation_allowed(DDS_DataRepresentationId_t id,
                                                                      DDS_DataRepresentationMask type_mask,
                                                                      const char *topic_name, const char *type_name,
                                                                      DDS_UnsignedLong log_level) {
    // The answer depends on the identifier and the mask alone; the topic and type names are used
    // for the message.
    const char *reason = refusalReason(id, type_mask);
    if (reason == nullptr) {
        return DDS_BOOLEAN_TRUE;
    }
    // A level of 0 makes this a silent query.
    if (log_level != 0) {
        printReason(log_level, __func__, reason, topic_name, type_name);
    }
    return DDS_BOOLEAN_FALSE;
}

// Works without a type mask, so auto is taken as XCDR here. The variant below that receives the
// mask can answer CDR2 for the same auto identifier.
DDS_UnsignedShort DDS_DataRepresentationQosPolicy_getNativeEncapsulation(DDS_DataRepresentationId_t id) {
    switch (id) {
        case kAuto:
        case kXcdr: return DDS_ENCAPSULATION_ID_CDR_NATIVE;
        case kXcdr2: return DDS_ENCAPSULATION_ID_CDR2_NATIVE;
        default:
            // With a mask of 0, refusalReason returns null for auto alone, and auto was handled
            // above, so the reason printed here is never null.
            printReason(DDS_LOG_LEVEL_EXCEPTION, __func__, refusalReason(id, 0), nullptr, nullptr);
            return DDS_ENCAPSULATION_ID_INVALID;
    }
}

DDS_UnsignedShort DDS_DataRepresentationQosPolicy_getNativeEncapsulationWithRepresentationMask(
    DDS_DataRepresentationId_t id, DDS_DataRepresentationMask type_mask) {
    // Auto is settled before the refusal check, which would accept it without saying which
    // encapsulation to use. A type that allows XCDR2 alone gets the CDR2 identifier; other masks
    // get CDR.
    if (id == kAuto) {
        return DDS_DataRepresentationQosPolicy_resolve_auto(type_mask) == kXcdr2 ? DDS_ENCAPSULATION_ID_CDR2_NATIVE
                                                                                 : DDS_ENCAPSULATION_ID_CDR_NATIVE;
    }
    const char *reason = refusalReason(id, type_mask);
    if (reason == nullptr) {
        if (id == kXcdr) return DDS_ENCAPSULATION_ID_CDR_NATIVE;
        if (id == kXcdr2) return DDS_ENCAPSULATION_ID_CDR2_NATIVE;
        // Reached when the identifier is XML and the type allows it: unknown identifiers already
        // have a refusal reason, and XML has no native CDR encapsulation to return.
        QosLog_exception(DDS_LOG_BAD_PARAMETER_s, "representation_id: unsupported value. Must be AUTO, XCDR, or XCDR2");
        return DDS_ENCAPSULATION_ID_INVALID;
    }
    printReason(DDS_LOG_LEVEL_EXCEPTION, __func__, reason, nullptr, nullptr);
    return DDS_ENCAPSULATION_ID_INVALID;
}

// ---- Compression settings -------------------------------------------------------

DDS_Boolean DDS_CompressionSettings_set_reader_default(DDS_CompressionSettings *self) {
    // A reader starts with every method enabled, while writers and topics start with none. These
    // three setters change the mask alone, so level and threshold keep what the record already
    // held and must have been initialized beforehand.
    self->compression_ids = DDS_COMPRESSION_ID_MASK_ALL;
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean DDS_CompressionSettings_set_writer_default(DDS_CompressionSettings *self) {
    self->compression_ids = DDS_COMPRESSION_ID_MASK_NONE;
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean DDS_CompressionSettings_set_topic_default(DDS_CompressionSettings *self) {
    self->compression_ids = DDS_COMPRESSION_ID_MASK_NONE;
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean DDS_CompressionSettings_equals(const DDS_CompressionSettings *left, const DDS_CompressionSettings *right) {
    return nullSafeEquals(left, right, compressionEq);
}

// Passing false for from_topic keeps a mask with several methods intact; the reduction to one
// applies when a writer inherits from a topic.
DDS_CompressionSettings *DDS_CompressionSettings_copy(DDS_CompressionSettings *self,
                                                      const DDS_CompressionSettings *src) {
    return DDS_CompressionSettings_copy_from_topic_qos(self, src, DDS_BOOLEAN_FALSE);
}

DDS_CompressionSettings *DDS_CompressionSettings_copy_from_topic_qos(DDS_CompressionSettings *self,
                                                                     const DDS_CompressionSettings *src,
                                                                     DDS_Boolean from_topic) {
    // Checked before anything is written, so a failed call leaves the destination as it was. When
    // both pointers are null, the log names self.
    if (self == nullptr || src == nullptr) {
        QosLog_exception(DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "src");
        return nullptr;
    }
    *self = *src;
    if (from_topic && bitCount(self->compression_ids) > 1) {
        // A writer uses one method: the lowest of those the topic offers.
        self->compression_ids &= ~self->compression_ids + 1;
        // The mask has been reduced by now: binary 110 and its two's complement share the lowest
        // set bit, which leaves 010. That single bit is what compressionIdName needs to print the
        // method really kept.
        if (DDSLog_isEnabled(DDS_LOG_LEVEL_LOCAL, SUBMODULE)) {
            ZUVLogParamString_printWithParams(
                -1, DDS_LOG_LEVEL_LOCAL, 0xF0000, __FILE__, __LINE__, __func__,
                "The inherited compression_ids from the TopicQoS contain more than one id but DataWriters only "
                "support one compression id, \"%s\" will be used\n.",
                compressionIdName(self->compression_ids));
        }
    }
    return self;
}

// Checks run from value ranges to rules that depend on the use, and the first failure is logged
// and ends the call. The caller must pass a valid pointer.
DDS_Boolean DDS_CompressionSettings_is_consistentI(const DDS_CompressionSettings *self, DDS_Boolean is_writer,
                                                   DDS_Boolean batching) {
    // A numeric comparison, so a mask above the value of all methods combined is refused before
    // its bits are examined below.
    if (self->compression_ids > DDS_COMPRESSION_ID_MASK_ALL) {
        QosLog_exception(ZUV_LOG_ANY_s, "The compression settings does not match zlib, bzip2 or lz4.");
        return DDS_BOOLEAN_FALSE;
    }
    // Both ends of the range are usable: 10 passes and 11 is refused.
    if (self->writer_compression_level > 10) {
        if (DDSLog_isEnabled(DDS_LOG_LEVEL_EXCEPTION, SUBMODULE)) {
            ZUVLogParamString_printWithParams(-1, DDS_LOG_LEVEL_EXCEPTION, 0xF0000, __FILE__, __LINE__, __func__,
                                              "The writer compression level (%d) is out of bounds. Min: 0 - Max: 10\n",
                                              static_cast<int>(self->writer_compression_level));
        }
        return DDS_BOOLEAN_FALSE;
    }
    // The value -1 is accepted as the lowest threshold, so -2 is the first one refused.
    if (self->writer_compression_threshold < -1) {
        if (DDSLog_isEnabled(DDS_LOG_LEVEL_EXCEPTION, SUBMODULE)) {
            ZUVLogParamString_printWithParams(
                -1, DDS_LOG_LEVEL_EXCEPTION, 0xF0000, __FILE__, __LINE__, __func__,
                "The provided writer compression threshold (%d) is not within bounds [%d, %d].\n",
                self->writer_compression_threshold, -1, kMaxThreshold);
        }
        return DDS_BOOLEAN_FALSE;
    }
    // Applies to writers alone, since the reader default enables several methods at once. A writer
    // mask inherited through copy_from_topic_qos with from_topic set has already been cut to one
    // bit and passes.
    if (is_writer && bitCount(self->compression_ids) > 1) {
        QosLog_exception(ZUV_LOG_ANY_s, "DataWriters only support one compression method.");
        return DDS_BOOLEAN_FALSE;
    }
    // An empty mask passes because there is nothing to compress. With batching, LZ4 alone is
    // refused and ZLIB alone is accepted. ZLIB together with LZ4 passes this test, but for a
    // writer the previous check has already refused it.
    if (batching && self->compression_ids != 0 && (self->compression_ids & DDS_COMPRESSION_ID_ZLIB) == 0) {
        QosLog_exception(ZUV_LOG_ANY_s,
                         "DataWriters only support compression using the ZLIB compression algorithm when combined "
                         "with batching.");
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

void DDS_CompressionSettings_save(const DDS_CompressionSettings *self, const DDS_CompressionSettings *base,
                                  ZUVXMLSaveContext *context) {
    // The comparison dereferences both records, in contrast to DDS_CompressionSettings_equals,
    // which goes through nullSafeEquals.
    SaveElement elem(
        "compression_settings", self, base, context,
        [](const DDS_CompressionSettings *a, const DDS_CompressionSettings *b) { return compressionEq(*a, *b); });
    if (!elem) {
        return;
    }
    // The mask is written only when it differs: an empty element would
    // reload as MASK_NONE.
    if (base == nullptr || base->compression_ids != self->compression_ids) {
        // The temporary string lives until the end of this statement, so the pointer from c_str
        // stays valid for the whole call but must not be kept after it.
        DDS_XMLHelper_save_string("compression_ids", compressionMaskText(self->compression_ids).c_str(), nullptr,
                                  DDS_BOOLEAN_FALSE, context);
    }
    DDS_XMLHelper_save_unsigned_long("writer_compression_level", self->writer_compression_level,
                                     baseOf(base, &DDS_CompressionSettings::writer_compression_level), context);
    DDS_XMLHelper_save_long("writer_compression_threshold", self->writer_compression_threshold,
                            baseOf(base, &DDS_CompressionSettings::writer_compression_threshold), DDS_BOOLEAN_FALSE,
                            context);
}

}  // extern "C"

// ---- Compression to and from the core; the data representation policy -------------

#include "qolvcore/pres_qos_extension.h"

namespace {

using RepSeq = DDS_DataRepresentationIdSeq;

// Takes both the identifier list and the compression settings into account, so a change in either
// one makes two policies differ.
bool representationEq(const DDS_DataRepresentationQosPolicy &a, const DDS_DataRepresentationQosPolicy &b) {
    return DDS_DataRepresentationIdSeq_equals(&a.value, &b.value) &&
           compressionEq(a.compression_settings, b.compression_settings);
}

// An identifier as written and read back: the signed 16-bit value.
int idText(DDS_DataRepresentationId_t id) { return static_cast<DDS_Short>(id); }

// Stores auto as the single identifier, then applies the given compression setter. If the list
// cannot be set, the setter is not run. Level and threshold are left untouched, so the policy
// should have been through initialize first, which gives them their defaults.
bool setDefault(DDS_DataRepresentationQosPolicy *self, DDS_Boolean (*compression)(DDS_CompressionSettings *)) {
    return DDS_DataRepresentationQosPolicy_setOneElement(self, kAuto) && compression(&self->compression_settings);
}

bool checkIdentifier(DDS_DataRepresentationId_t id, const char *topic, const char *type,
                     DDS_DataRepresentationMask mask, bool flatData) {
    // Auto is replaced first so that the later checks see a concrete identifier. The result is
    // XCDR or XCDR2, which means auto never ends in the XML refusal below.
    if (id == kAuto) {
        id = DDS_DataRepresentationQosPolicy_resolve_auto(mask);
    }
    // XML is refused even when the type mask allows it, and this comes first so that no warning
    // about the mask is logged as well.
    if (id == kXml) {
        QosLog_exception(ZUV_LOG_ANY_s, "The XML data representation is currently not supported.");
        return false;
    }
    // A representation the type does not allow is only warned about,
    // except for flat-data types, which have one fixed layout.
    if (!DDS_DataRepresentationQosPolicy_is_representation_allowed(id, mask, topic, type, DDS_LOG_LEVEL_WARN) &&
        flatData) {
        // For a flat-data type that allows XCDR2 alone, auto resolves to XCDR2 and passes, while
        // an explicit XCDR ends here. The same XCDR on an ordinary type gives a warning and is
        // accepted.
        QosLog_exceptionTemplate(ZUV_LOG_INCONSISTENT_QOS_TEMPLATE,
                                 "Data Representation '%d' not allowed for flat data", idText(id));
        return false;
    }
    return true;
}

}  // namespace

extern "C" {

DDS_ReturnCode_t DDS_CompressionSettings_to_presentation_qos(const DDS_CompressionSettings *self,
                                                             PRESCompressionSettings *dst) {
    // The fields are handed over without checks, so the range rules have to be applied earlier
    // through is_consistentI. The return code is OK in all cases.
    dst->compressionIds = self->compression_ids;
    dst->writerCompressionLevel = self->writer_compression_level;
    dst->writerCompressionThreshold = self->writer_compression_threshold;
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_CompressionSettings_from_presentation_qos(DDS_CompressionSettings *self,
                                                               const PRESCompressionSettings *src) {
    self->compression_ids = src->compressionIds;
    self->writer_compression_level = src->writerCompressionLevel;
    self->writer_compression_threshold = src->writerCompressionThreshold;
    return DDS_RETCODE_OK;
}

// Puts raw memory into a usable state: an initialized sequence and default compression settings.
// The default setters need this beforehand, since they go through the sequence and change just the
// compression mask.
void DDS_DataRepresentationQosPolicy_initialize(DDS_DataRepresentationQosPolicy *self) {
    if (self == nullptr) {
        QosLog_exception(DDS_LOG_BAD_PARAMETER_s, "self");
        return;
    }
    if (!DDS_DataRepresentationIdSeq_initialize(&self->value)) {
        QosLog_exception(ZUV_LOG_INIT_FAILURE_s, "data representation");
    }
    self->compression_settings = DDS_COMPRESSION_SETTINGS_DEFAULT;
}

void DDS_DataRepresentationQosPolicy_finalize(DDS_DataRepresentationQosPolicy *self) {
    if (self == nullptr) {
        QosLog_exception(DDS_LOG_BAD_PARAMETER_s, "self");
        return;
    }
    // The marker is tested first so that ownership is asked of a sequence known to be initialized.
    // An owned sequence is finalized; one that is uninitialized or does not own its buffer is
    // reset instead, so memory belonging to someone else is not released here.
    if (self->value.initialized_marker == DDS_SEQUENCE_INIT_MARKER &&
        DDS_DataRepresentationIdSeq_has_ownership(&self->value)) {
        DDS_DataRepresentationIdSeq_finalize(&self->value);
    } else {
        DDS_DataRepresentationIdSeq_initialize(&self->value);
    }
}

DDS_DataRepresentationQosPolicy *DDS_DataRepresentationQosPolicy_copy_from_topic_qos(
    DDS_DataRepresentationQosPolicy *self, const DDS_DataRepresentationQosPolicy *from, DDS_Boolean from_topic) {
    if (self == nullptr || from == nullptr) {
        QosLog_exception(DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "from");
        return nullptr;
    }
    // The identifier list is copied whole whatever from_topic says; the flag affects the
    // compression mask alone. The compression copy is given addresses of members of non-null
    // records, so its own null check does not fail, and a failure here comes from copying the
    // sequence.
    if (DDS_DataRepresentationIdSeq_copy(&self->value, &from->value) == nullptr ||
        DDS_CompressionSettings_copy_from_topic_qos(&self->compression_settings, &from->compression_settings,
                                                    from_topic) == nullptr) {
        QosLog_exception(DDS_LOG_COPY_FAILURE_s, "value");
        return nullptr;
    }
    return self;
}

DDS_DataRepresentationQosPolicy *DDS_DataRepresentationQosPolicy_copy(DDS_DataRepresentationQosPolicy *self,
                                                                      const DDS_DataRepresentationQosPolicy *from) {
    return DDS_DataRepresentationQosPolicy_copy_from_topic_qos(self, from, DDS_BOOLEAN_FALSE);
}

DDS_Boolean DDS_DataRepresentationQosPolicy_equals(const DDS_DataRepresentationQosPolicy *left,
                                                   const DDS_DataRepresentationQosPolicy *right) {
    return nullSafeEquals(left, right, representationEq);
}

// Compares stored identifiers literally, without resolving auto. A list holding just auto does not
// contain XCDR, and an empty list contains nothing, even though the consistency check treats an
// empty list as XCDR.
DDS_Boolean DDS_DataRepresentationQosPolicy_contains(const DDS_DataRepresentationQosPolicy *self,
                                                     DDS_DataRepresentationId_t id) {
    if (self == nullptr) {
        QosLog_exception(DDS_LOG_BAD_PARAMETER_s, "self");
        return DDS_BOOLEAN_FALSE;
    }
    const DDS_Long n = DDS_DataRepresentationIdSeq_get_length(&self->value);
    for (DDS_Long i = 0; i < n; ++i) {
        if (DDS_DataRepresentationIdSeq_get(&self->value, i) == id) {
            return DDS_BOOLEAN_TRUE;
        }
    }
    return DDS_BOOLEAN_FALSE;
}

DDS_Boolean DDS_DataRepresentationQosPolicy_setOneElement(DDS_DataRepresentationQosPolicy *self,
                                                          DDS_DataRepresentationId_t id) {
    // Sets the length to one before the reference is taken, since element 0 has to exist to be
    // written. Whatever the list held before is replaced by the single identifier.
    if (!DDS_DataRepresentationIdSeq_ensure_length(&self->value, 1, 1)) {
        QosLog_exception(DDS_LOG_SEQUENCE_ENSURE_LENGTH_uu, 1u, 1u);
        return DDS_BOOLEAN_FALSE;
    }
    DDS_DataRepresentationId_t *slot = DDS_DataRepresentationIdSeq_get_reference(&self->value, 0);
    if (slot == nullptr) {
        QosLog_exception(DDS_LOG_SEQUENCE_GET_REFERENCE_FAILED_d, 0);
        return DDS_BOOLEAN_FALSE;
    }
    *slot = id;
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean DDS_DataRepresentationQosPolicy_setXcdr(DDS_DataRepresentationQosPolicy *self) {
    return DDS_DataRepresentationQosPolicy_setOneElement(self, DDS_XCDR_DATA_REPRESENTATION);
}

// The three role defaults share the auto identifier and differ in compression: a reader enables
// all methods, while a writer and a topic enable none.
DDS_Boolean DDS_DataRepresentationQosPolicy_get_reader_default(DDS_DataRepresentationQosPolicy *self) {
    return toBoolean(setDefault(self, DDS_CompressionSettings_set_reader_default));
}

DDS_Boolean DDS_DataRepresentationQosPolicy_get_writer_default(DDS_DataRepresentationQosPolicy *self) {
    return toBoolean(setDefault(self, DDS_CompressionSettings_set_writer_default));
}

DDS_Boolean DDS_DataRepresentationQosPolicy_get_topic_default(DDS_DataRepresentationQosPolicy *self) {
    return toBoolean(setDefault(self, DDS_CompressionSettings_set_topic_default));
}

DDS_Boolean DDS_DataRepresentationQosPolicy_is_consistentI(const DDS_DataRepresentationQosPolicy *self,
                                                           const char *topic_name, const char *type_name,
                                                           DDS_DataRepresentationMask type_mask, DDS_Boolean is_writer,
                                                           DDS_Boolean batching, DDS_Boolean flat_data) {
    const DDS_Long n = DDS_DataRepresentationIdSeq_get_length(&self->value);
    // An empty list stands for XCDR, so that identifier is checked in its place. For a flat-data
    // type that does not allow XCDR, an empty list is therefore inconsistent, whereas a list
    // holding auto may still resolve to XCDR2.
    if (n == 0) {
        if (!checkIdentifier(kXcdr, topic_name, type_name, type_mask, flat_data != 0)) {
            return DDS_BOOLEAN_FALSE;
        }
    }
    // Every listed identifier has to pass, not just the first; the loop ends at the first one
    // refused.
    for (DDS_Long i = 0; i < n; ++i) {
        if (!checkIdentifier(DDS_DataRepresentationIdSeq_get(&self->value, i), topic_name, type_name, type_mask,
                             flat_data != 0)) {
            return DDS_BOOLEAN_FALSE;
        }
    }
    // The nested check logs the specific cause, and the message here adds which part of the policy
    // it belongs to.
    if (!DDS_CompressionSettings_is_consistentI(&self->compression_settings, is_writer, batching)) {
        QosLog_exception(ZUV_LOG_ANY_s, "inconsistent compression_settings");
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

DDS_ReturnCode_t DDS_DataRepresentationQosPolicy_to_presentation_qos(const DDS_DataRepresentationQosPolicy *self,
                                                                     PRESDataRepresentationQosPolicy *dst,
                                                                     DDS_DataRepresentationMask type_mask) {
    const DDS_Long n = DDS_DataRepresentationIdSeq_get_length(&self->value);
    // The destination array has a fixed size, so the length is checked before the first write and
    // an oversized list leaves the destination unchanged.
    if (n > PRES_DATA_REPRESENTATION_MAX) {
        QosLog_exception(DDS_LOG_SET_FAILURE_s, "Maximum number of data representations currently supported are 4");
        return DDS_RETCODE_ERROR;
    }
    for (DDS_Long i = 0; i < n; ++i) {
        // Identifiers the type does not allow are stored as auto, not dropped, so positions and
        // length are kept. For a type allowing XCDR alone, the list XCDR2, XCDR becomes auto, XCDR
        // with length 2.
        dst->value[i] = static_cast<int16_t>(DDS_DataRepresentationQosPolicy_resolve_data_representation_id(
            DDS_DataRepresentationIdSeq_get(&self->value, i), type_mask));
    }
    dst->maximum = DDS_DataRepresentationIdSeq_get_maximum(&self->value);
    dst->length = n;
    return DDS_CompressionSettings_to_presentation_qos(&self->compression_settings, &dst->compression);
}

DDS_ReturnCode_t DDS_DataRepresentationQosPolicy_from_presentation_qos(DDS_DataRepresentationQosPolicy *self,
                                                                       const PRESDataRepresentationQosPolicy *src) {
    DDS_Long n = src->length;
    if (n < 0 || n > PRES_DATA_REPRESENTATION_MAX) {
        // A negative length such as -3 becomes 0 and gives an empty list, while a length that is
        // too large keeps the leading entries.
        n = n < 0 ? 0 : PRES_DATA_REPRESENTATION_MAX;  // never read past the core's array
    }
    // The requested maximum is at least 1, so an empty source asks for length 0 with room for one
    // element. The length has to be set before the loop takes references to the elements.
    if (!DDS_DataRepresentationIdSeq_ensure_length(&self->value, n, n > 0 ? n : 1)) {
        QosLog_exception(DDS_LOG_SET_FAILURE_s, "could not allocate members for the sequence");
        return DDS_RETCODE_ERROR;
    }
    for (DDS_Long i = 0; i < n; ++i) {
        *DDS_DataRepresentationIdSeq_get_reference(&self->value, i) =
            static_cast<DDS_DataRepresentationId_t>(src->value[i]);
    }
    return DDS_CompressionSettings_from_presentation_qos(&self->compression_settings, &src->compression);
}

void DDS_DataRepresentationQosPolicy_save(const DDS_DataRepresentationQosPolicy *self,
                                          const DDS_DataRepresentationQosPolicy *base, ZUVXMLSaveContext *context) {
    SaveElement elem("representation", self, base, context,
                     [](const DDS_DataRepresentationQosPolicy *a, const DDS_DataRepresentationQosPolicy *b) {
                         return representationEq(*a, *b);
                     });
    if (!elem) {
        return;
    }
    // The list is saved as a whole: if one identifier differs from the base, all of them are
    // written. An empty list that differs still produces the opening and closing tags, which keeps
    // the difference visible.
    if (base == nullptr || !DDS_DataRepresentationIdSeq_equals(&self->value, &base->value)) {
        DDS_XMLHelper_save_tag("value", DDS_XML_TAG_CONTAINER_OPEN, context);
        const DDS_Long n = DDS_DataRepresentationIdSeq_get_length(&self->value);
        for (DDS_Long i = 0; i < n; ++i) {
            // Elements are written as signed 16-bit numbers, so a stored 65535 appears as -1.
            DDS_XMLHelper_save_long("element", idText(DDS_DataRepresentationIdSeq_get(&self->value, i)), nullptr,
                                    DDS_BOOLEAN_FALSE, context);
        }
        DDS_XMLHelper_save_tag("value", DDS_XML_TAG_CONTAINER_CLOSE, context);
    }
    // The base is tested before the address of its member is taken, so a missing base is passed on
    // as null and the nested save writes its mask unconditionally once its element is opened.
    DDS_CompressionSettings_save(&self->compression_settings, base != nullptr ? &base->compression_settings : nullptr,
                                 context);
}

}  // extern "C"
