// Data representation resolution against a type's allowed mask, native
// encapsulation identifiers and the compression settings.
#include <string>

#include "dds_c/dds_c_policy_extension.h"
#include "qos/policy_convention.h"

using namespace qolv::qos;

namespace {

constexpr DDS_Long kMaxThreshold = 0x7fffffff;

// The reason a type refuses an identifier, or null when it allows it.
const char *refusalReason(DDS_DataRepresentationId_t id, DDS_DataRepresentationMask mask) {
    switch (id) {
    case DDS_AUTO_DATA_REPRESENTATION:
        return nullptr;
    case DDS_XCDR_DATA_REPRESENTATION:
        return (mask & DDS_XCDR_DATA_REPRESENTATION_MASK) ? nullptr
                                                          : "This type does not allow xcdr data representation";
    case DDS_XML_DATA_REPRESENTATION:
        return (mask & DDS_XML_DATA_REPRESENTATION_MASK) ? nullptr
                                                         : "This type does not allow xml data representation";
    case DDS_XCDR2_DATA_REPRESENTATION:
        return (mask & DDS_XCDR2_DATA_REPRESENTATION_MASK) ? nullptr
                                                           : "This type does not allow xcdr2 data representation";
    default:
        return "The data representation does not match xcdr, xcdr2, or auto";
    }
}

void printReason(unsigned int level, const char *method, const char *reason, const char *topic,
                 const char *type) {
    if (!DDSLog_isEnabled(level, QOS_SUBMODULE)) {
        return;
    }
    if (topic != nullptr && type != nullptr) {
        ZUVLogParamString_printWithParams(-1, level, 0xF0000, __FILE__, __LINE__, method,
                                          "%s: %s (topic: '%s', type: '%s')\n", method, reason, topic, type);
    } else {
        ZUVLogParamString_printWithParams(-1, level, 0xF0000, __FILE__, __LINE__, method, "%s: %s\n", method,
                                          reason);
    }
}

int bitCount(DDS_CompressionIdMask m) { return __builtin_popcount(m); }

const char *compressionIdName(DDS_CompressionIdMask id) {
    switch (id) {
    case DDS_COMPRESSION_ID_ZLIB:
        return "DDS_COMPRESSION_ID_ZLIB";
    case DDS_COMPRESSION_ID_BZIP2:
        return "DDS_COMPRESSION_ID_BZIP2";
    default:
        return "DDS_COMPRESSION_ID_LZ4";
    }
}

bool compressionEq(const DDS_CompressionSettings &a, const DDS_CompressionSettings &b) {
    return a.compression_ids == b.compression_ids && a.writer_compression_level == b.writer_compression_level &&
           a.writer_compression_threshold == b.writer_compression_threshold;
}

// "ZLIB | BZIP2 | LZ4" for the set bits, "MASK_NONE" when none is set.
std::string compressionMaskText(DDS_CompressionIdMask mask) {
    static const std::pair<DDS_CompressionIdMask, const char *> kNames[] = {
        {DDS_COMPRESSION_ID_ZLIB, "ZLIB"}, {DDS_COMPRESSION_ID_BZIP2, "BZIP2"}, {DDS_COMPRESSION_ID_LZ4, "LZ4"}};
    std::string text;
    for (const auto &[bit, name] : kNames) {
        if ((mask & bit) != 0) {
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
    return type_mask == DDS_XCDR2_DATA_REPRESENTATION_MASK ? DDS_XCDR2_DATA_REPRESENTATION
                                                           : DDS_XCDR_DATA_REPRESENTATION;
}

DDS_DataRepresentationId_t DDS_DataRepresentationQosPolicy_resolve_data_representation_id(
    DDS_DataRepresentationId_t id, DDS_DataRepresentationMask type_mask) {
    if (id == DDS_XCDR2_DATA_REPRESENTATION && (type_mask & DDS_XCDR2_DATA_REPRESENTATION_MASK)) {
        return id;
    }
    if (id == DDS_XML_DATA_REPRESENTATION && (type_mask & DDS_XML_DATA_REPRESENTATION_MASK)) {
        return id;
    }
    if (id == DDS_XCDR_DATA_REPRESENTATION && (type_mask & DDS_XCDR_DATA_REPRESENTATION_MASK)) {
        return id;
    }
    return DDS_AUTO_DATA_REPRESENTATION;
}

DDS_Boolean DDS_DataRepresentationQosPolicy_is_representation_allowed(DDS_DataRepresentationId_t id,
                                                                      DDS_DataRepresentationMask type_mask,
                                                                      const char *topic_name, const char *type_name,
                                                                      DDS_UnsignedLong log_level) {
    const char *reason = refusalReason(id, type_mask);
    if (reason == nullptr) {
        return DDS_BOOLEAN_TRUE;
    }
    if (log_level != 0) {
        printReason(log_level, __func__, reason, topic_name, type_name);
    }
    return DDS_BOOLEAN_FALSE;
}

DDS_UnsignedShort DDS_DataRepresentationQosPolicy_getNativeEncapsulation(DDS_DataRepresentationId_t id) {
    switch (id) {
    case DDS_AUTO_DATA_REPRESENTATION:
    case DDS_XCDR_DATA_REPRESENTATION:
        return DDS_ENCAPSULATION_ID_CDR_NATIVE;
    case DDS_XCDR2_DATA_REPRESENTATION:
        return DDS_ENCAPSULATION_ID_CDR2_NATIVE;
    default:
        printReason(DDS_LOG_LEVEL_EXCEPTION, __func__, refusalReason(id, 0), nullptr, nullptr);
        return DDS_ENCAPSULATION_ID_INVALID;
    }
}

DDS_UnsignedShort DDS_DataRepresentationQosPolicy_getNativeEncapsulationWithRepresentationMask(
    DDS_DataRepresentationId_t id, DDS_DataRepresentationMask type_mask) {
    if (id == DDS_AUTO_DATA_REPRESENTATION) {
        return DDS_DataRepresentationQosPolicy_resolve_auto(type_mask) == DDS_XCDR2_DATA_REPRESENTATION
                   ? DDS_ENCAPSULATION_ID_CDR2_NATIVE
                   : DDS_ENCAPSULATION_ID_CDR_NATIVE;
    }
    const char *reason = refusalReason(id, type_mask);
    if (reason == nullptr) {
        if (id == DDS_XCDR_DATA_REPRESENTATION) return DDS_ENCAPSULATION_ID_CDR_NATIVE;
        if (id == DDS_XCDR2_DATA_REPRESENTATION) return DDS_ENCAPSULATION_ID_CDR2_NATIVE;
        QosLog_exception(DDS_LOG_BAD_PARAMETER_s, "representation_id: unsupported value. Must be AUTO, XCDR, or XCDR2");
        return DDS_ENCAPSULATION_ID_INVALID;
    }
    printReason(DDS_LOG_LEVEL_EXCEPTION, __func__, reason, nullptr, nullptr);
    return DDS_ENCAPSULATION_ID_INVALID;
}

// ---- Compression settings -------------------------------------------------------

DDS_Boolean DDS_CompressionSettings_set_reader_default(DDS_CompressionSettings *self) {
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

DDS_Boolean DDS_CompressionSettings_equals(const DDS_CompressionSettings *left,
                                           const DDS_CompressionSettings *right) {
    return nullSafeEquals(left, right, compressionEq);
}

DDS_CompressionSettings *DDS_CompressionSettings_copy(DDS_CompressionSettings *self,
                                                      const DDS_CompressionSettings *src) {
    return DDS_CompressionSettings_copy_from_topic_qos(self, src, DDS_BOOLEAN_FALSE);
}

DDS_CompressionSettings *DDS_CompressionSettings_copy_from_topic_qos(DDS_CompressionSettings *self,
                                                                     const DDS_CompressionSettings *src,
                                                                     DDS_Boolean from_topic) {
    if (self == nullptr || src == nullptr) {
        QosLog_exception(DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "src");
        return nullptr;
    }
    *self = *src;
    if (from_topic && bitCount(self->compression_ids) > 1) {
        // A writer uses one method: the lowest of those the topic offers.
        self->compression_ids &= ~self->compression_ids + 1;
        if (DDSLog_isEnabled(DDS_LOG_LEVEL_LOCAL, QOS_SUBMODULE)) {
            ZUVLogParamString_printWithParams(
                -1, DDS_LOG_LEVEL_LOCAL, 0xF0000, __FILE__, __LINE__, __func__,
                "The inherited compression_ids from the TopicQoS contain more than one id but DataWriters only "
                "support one compression id, \"%s\" will be used\n.",
                compressionIdName(self->compression_ids));
        }
    }
    return self;
}

DDS_Boolean DDS_CompressionSettings_is_consistentI(const DDS_CompressionSettings *self, DDS_Boolean is_writer,
                                                   DDS_Boolean batching) {
    if (self->compression_ids > DDS_COMPRESSION_ID_MASK_ALL) {
        QosLog_exception(ZUV_LOG_ANY_s, "The compression settings does not match zlib, bzip2 or lz4.");
        return DDS_BOOLEAN_FALSE;
    }
    if (self->writer_compression_level > 10) {
        if (DDSLog_isEnabled(DDS_LOG_LEVEL_EXCEPTION, QOS_SUBMODULE)) {
            ZUVLogParamString_printWithParams(-1, DDS_LOG_LEVEL_EXCEPTION, 0xF0000, __FILE__, __LINE__, __func__,
                                              "The writer compression level (%d) is out of bounds. Min: 0 - Max: 10\n",
                                              static_cast<int>(self->writer_compression_level));
        }
        return DDS_BOOLEAN_FALSE;
    }
    if (self->writer_compression_threshold < -1) {
        if (DDSLog_isEnabled(DDS_LOG_LEVEL_EXCEPTION, QOS_SUBMODULE)) {
            ZUVLogParamString_printWithParams(
                -1, DDS_LOG_LEVEL_EXCEPTION, 0xF0000, __FILE__, __LINE__, __func__,
                "The provided writer compression threshold (%d) is not within bounds [%d, %d].\n",
                self->writer_compression_threshold, -1, kMaxThreshold);
        }
        return DDS_BOOLEAN_FALSE;
    }
    if (is_writer && bitCount(self->compression_ids) > 1) {
        QosLog_exception(ZUV_LOG_ANY_s, "DataWriters only support one compression method.");
        return DDS_BOOLEAN_FALSE;
    }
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
    SaveElement elem("compression_settings", self, base, context,
                     [](const DDS_CompressionSettings *a, const DDS_CompressionSettings *b) {
                         return compressionEq(*a, *b);
                     });
    if (!elem) {
        return;
    }
    // The mask is written only when it differs: an empty element would
    // reload as MASK_NONE.
    if (base == nullptr || base->compression_ids != self->compression_ids) {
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
