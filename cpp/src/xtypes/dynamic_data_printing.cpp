// DynamicData as text: the default text format for streams, and any print
// format for to_string.  The formatter is asked for the length first, then
// prints into a buffer of that size.
#include <ostream>
#include <string>
#include <vector>

#include "dds/core/exception.hpp"
#include "dds_c/dds_c_dynamicdata_formatter.h"
#include "qolvcore/xml_save.h"
#include "zuv/core/detail/exception_helpers.hpp"
#include "zuv/core/xtypes/dynamic_data.hpp"

namespace zuv::core::xtypes {

namespace {

// A length no buffer can hold with its terminator.
const DDS_UnsignedLong kUnprintableLength = 0xffffffffu;

// NO_DATA passes as success here along with OK; any other code is thrown with the text as its
// context.
void checkPrintCode(DDS_ReturnCode_t code, const char *text) {
    if (code != DDS_RETCODE_OK && code != DDS_RETCODE_NO_DATA) zuv::core::detail::throw_return_code_ex(code, text);
}

// The print format of a kind, finalized when the holder goes.
class HeldPrintFormat {
public:
    HeldPrintFormat() = default;
    // A copied holder would finalize the same format a second time.
    HeldPrintFormat(const HeldPrintFormat &) = delete;
    HeldPrintFormat &operator=(const HeldPrintFormat &) = delete;
    ~HeldPrintFormat() {
        // The result is dropped because a destructor has no caller to report it to. Without an
        // earlier hold() nothing is finalized.
        if (held_) (void)DDS_PrintFormat_finalize(&format_, kind_);
    }
    // defaultText calls this after initialization has succeeded, so a failed initialize is not
    // finalized. formattedText calls it before the conversion, so a conversion that fails halfway
    // still gets its format finalized.
    void hold(DDS_PrintFormatKind kind) {
        kind_ = kind;
        held_ = true;
    }
    DDS_PrintFormat &format() { return format_; }

private:
    // Zeroed from the start, because formattedText can have it finalized after a failed
    // conversion.
    DDS_PrintFormat format_{};
    DDS_PrintFormatKind kind_ = DDS_PRINT_FORMAT_KIND_DEFAULT;
    bool held_ = false;
};

std::string defaultText(const DynamicDataImpl &sample) {
    HeldPrintFormat held;
    checkPrintCode(DDS_PrintFormat_initialize(&held.format(), DDS_PRINT_FORMAT_KIND_DEFAULT),
                   "Failed to initialize PrintFormat");
    held.hold(DDS_PRINT_FORMAT_KIND_DEFAULT);
    ZUVXMLSaveContext counting;
    // With no buffer and length 0 this first pass only measures, leaving the text's length in
    // outputStringLength.
    ZUVXMLSaveContext_initialize(&counting, nullptr, 0);
    checkPrintCode(DDS_DynamicDataFormatter_print_w_params(&sample.native(), &counting, &held.format()),
                   "Failed to print DynamicData");
    const DDS_UnsignedLong length = counting.outputStringLength;
    ZUVXMLSaveContext_finalize(&counting);
    // This check has to come before the addition below: 0xffffffff + 1 wraps to 0 in 32 bits,
    // which would give an empty buffer and an invalid buffer.back().
    if (length == kUnprintableLength) throw dds::core::Error("Failed to print DynamicData");
    std::vector<char> buffer(length + 1, '\0');
    ZUVXMLSaveContext printing;
    ZUVXMLSaveContext_initialize(&printing, buffer.data(), length + 1);
    // The code is kept and checked only after the context is finalized, so a failed print still
    // releases it.
    const DDS_ReturnCode_t rc = DDS_DynamicDataFormatter_print_w_params(&sample.native(), &printing, &held.format());
    ZUVXMLSaveContext_finalize(&printing);
    checkPrintCode(rc, "Failed to print DynamicData");
    buffer.back() = '\0';
    return std::string(buffer.data());
}

std::string formattedText(const DynamicDataImpl &sample, const zuv::topic::PrintFormatProperty &property) {
    HeldPrintFormat held;
    held.hold(property.kind());
    checkPrintCode(DDS_PrintFormatProperty_to_print_format(&property.native(), &held.format()),
                   "to_string(ostream, DynamicData) failed to convert print format");
    DDS_UnsignedLong size = 0;
    // The null buffer makes this call compute the size only; the second call below fills the text.
    checkPrintCode(DDS_DynamicDataFormatter_to_string_w_format(&sample.native(), nullptr, &size, &held.format()),
                   "to_string(ostream, DynamicData) failed to calculate string size");
    if (size == kUnprintableLength) {
        throw dds::core::Error("to_string(ostream, DynamicData) failed to calculate string size");
    }
    std::vector<char> buffer(size + 1, '\0');
    DDS_UnsignedLong capacity = size + 1;
    checkPrintCode(
        DDS_DynamicDataFormatter_to_string_w_format(&sample.native(), buffer.data(), &capacity, &held.format()),
        "to_string(ostream, DynamicData) failed to create string");
    buffer.back() = '\0';
    return std::string(buffer.data());
}

}  // namespace

// The whole text is built before anything reaches the stream, so a failed print inserts nothing.
std::ostream &operator<<(std::ostream &out, const DynamicDataImpl &sample) { return out << defaultText(sample); }

std::ostream &to_string(std::ostream &out, const DynamicDataImpl &sample,
                        const zuv::topic::PrintFormatProperty &format) {
    return out << formattedText(sample, format);
}

std::string to_string(const DynamicDataImpl &sample, const zuv::topic::PrintFormatProperty &format) {
    return formattedText(sample, format);
}

}  // namespace zuv::core::xtypes
