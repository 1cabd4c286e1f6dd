// Octet data in element text: 16-octet arrays (GUIDs) and octet
// sequences (user, topic and group data), written as comma-separated
// numbers or as pairs of hexadecimal digits.
#include <cctype>
#include <cstring>

#include "qolvcore/reda_string.h"
#include "xml/xml_helper.h"
#include "xml/xml_qos_convention.h"
#include "xml/xml_qos_handlers.h"
#include "xml/xml_qos_private.h"

#define SUBMODULE DDS_SUBMODULE_MASK_XML

using namespace qolv::xml;

namespace {

// Bounds the text, terminator included, and also the octets decoded from one sequence. Accepted
// text has at most 2047 characters.
constexpr size_t kBufferSize = 2048;

// One piece of a value list as an octet: the signed convention, then a
// range check, so that a number that is no octet is refused instead of
// losing its high bits.
bool pieceToOctet(const char *piece, DDS_Octet &octet, ZUVXMLContext *context, const char *method) {
    // Both signed and unsigned spellings of an octet are accepted: -1 and 255 both give 255, and
    // -128 gives 128, because the mask keeps the low eight bits. 256 is refused.
    DDS_Long value = 0;
    if (!DDS_XMLHelper_parse_int(&value, piece, context, method)) return false;
    if (value < -128 || value > 255) {
        parseFailure(context, method, "octet value out of range [-128,255]");
        return false;
    }
    octet = static_cast<DDS_Octet>(value & 0xff);
    return true;
}

// The octets of a value list, at most max of them, into out; count
// receives how many were read.  Stops at the first bad piece.
bool readValueList(const char *text, DDS_Octet *out, size_t max, size_t &count, ZUVXMLContext *context,
                   const char *method) {
    // The splitter takes a writable string, so it works on a local copy and the caller's text
    // stays unchanged.
    char buffer[kBufferSize];
    std::strcpy(buffer, text);  // the callers checked the length
    count = 0;
    // Each round cuts one piece off and goes on with the rest, until the rest is null or out is
    // full. Testing count before the write keeps out[count] within max.
    for (char *piece = buffer; piece != nullptr && count < max;) {
        char *rest = DDS_XMLHelper_separateFirstElementFromCommaSeparatedList(piece);
        if (!pieceToOctet(piece, out[count], context, method)) return false;
        ++count;
        piece = rest;
    }
    return true;
}

// Returns 0 to 15, or -1 for any other character, which the caller must test before combining
// digits.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Pairs of hexadecimal digits; every character must be one.
bool readHexPairs(const char *text, size_t length, DDS_Octet *out, size_t &count, ZUVXMLContext *context,
                  const char *method) {
    count = 0;
    // Reads only whole pairs, so at most length / 2 octets are written. An odd last character
    // would be skipped here, but formOf has already turned odd lengths away.
    for (size_t i = 0; i + 1 < length; i += 2) {
        const int high = hexDigit(text[i]);
        const int low = hexDigit(text[i + 1]);
        if (high < 0 || low < 0) {
            DDS_XMLHelper_log_no_valid_digit(context, method);
            return false;
        }
        // The first digit is the high half: "1f" gives 1 * 16 + 15 = 31.
        out[count++] = static_cast<DDS_Octet>(high * 16 + low);
    }
    return true;
}

enum class Form { ValueList, HexPairs, MissingInstruction, NotHexBinary };

// Chooses the reading from the text's shape. A comma or an x, as in "0x1F", marks a value list.
// Two or three characters without either are ambiguous, since "10" could be ten or sixteen, so the
// document's base format decides, and without one the text is refused. From four characters on the
// base format plays no part: "1000" is the two octets 16 and 0.
Form formOf(const char *text, size_t length, int baseFormat) {
    if (std::strpbrk(text, ",xX") != nullptr) return Form::ValueList;
    // Empty text counts as zero pairs, which makes the sequence empty rather than an error.
    if (length == 0) return Form::HexPairs;
    if (length == 2 || length == 3) {
        if (baseFormat == ZUV_XML_BASE_FORMAT_DEC) return Form::ValueList;
        if (baseFormat == ZUV_XML_BASE_FORMAT_HEX) return length == 2 ? Form::HexPairs : Form::NotHexBinary;
        return Form::MissingInstruction;
    }
    return length % 2 != 0 ? Form::NotHexBinary : Form::HexPairs;
}

}  // namespace

extern "C" {

// Fills a fixed array that the caller owns. The text is read only as a value list, without asking
// formOf. Octets go straight into the array, so those ahead of a bad piece are already stored when
// it returns.
void DDS_XMLQos_onEndOctetArrayElement(void *, DDS_Long length, DDS_Octet *array, const char *, const char *text,
                                       ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLQos_onEndOctetArrayElement";
    if (context == nullptr || text == nullptr || (array == nullptr && length > 0)) return;
    if (std::strlen(text) >= kBufferSize) {
        parseFailure(context, METHOD, "octet array too long");
        return;
    }
    // Empty text is a failure only when octets were expected; an array of no length has nothing to
    // fill.
    if (text[0] == '\0' || length <= 0) {
        if (text[0] == '\0' && length > 0) internalFailure(context, METHOD, "unexpected array size");
        return;
    }
    size_t count = 0;
    if (!readValueList(text, array, static_cast<size_t>(length), count, context, METHOD)) return;
    // The array must be filled completely: 15 numbers for 16 octets is a failure.
    if (count < static_cast<size_t>(length)) internalFailure(context, METHOD, "unexpected array size");
}

// Classifies the text, decodes it into a local array and only then changes the sequence, so text
// that fails to decode leaves the sequence as it was.
void DDS_XMLQos_onEndOctetSequenceElement(void *, DDS_OctetSeq *seq, void *, const char *text, ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLQos_onEndOctetSequenceElement";
    if (context == nullptr || text == nullptr || seq == nullptr) return;
    const size_t length = std::strlen(text);
    const Form form = formOf(text, length, context->base_format);
    if (form == Form::MissingInstruction) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_XML_PARSER_UNDEFINED_PI_BYTEDATA_ds, lineOf(context),
                         "zuv-baseformat");
        context->error = 1;
        return;
    }
    if (form == Form::NotHexBinary) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_XML_PARSER_INVALID_BYTEDATA_ds, lineOf(context), text);
        context->error = 1;
        return;
    }
    // readValueList copies the text into a buffer of this size without a check of its own, so this
    // test has to come before the call.
    if (length >= kBufferSize) {
        parseFailure(context, METHOD, "octet sequence too long");
        return;
    }
    DDS_Octet octets[kBufferSize];
    size_t count = 0;
    const bool ok = form == Form::ValueList ? readValueList(text, octets, kBufferSize, count, context, METHOD)
                                            : readHexPairs(text, length, octets, count, context, METHOD);
    if (!ok) return;
    const auto n = static_cast<DDS_Long>(count);
    // The maximum is set first because a sequence's length may not exceed it. With n at 0 both
    // become 0 and there is nothing to copy.
    if (!DDS_OctetSeq_set_maximum(seq, n)) {
        internalFailure(context, METHOD, "failed to set sequence maximum");
    } else if (!DDS_OctetSeq_set_length(seq, n)) {
        internalFailure(context, METHOD, "failed to set sequence length");
    } else if (n > 0 && !DDS_OctetSeq_from_array(seq, octets, n)) {
        internalFailure(context, METHOD, "failed to copy sequence from array");
    }
}

// Only the closing "value" element carries octets. The entry is recorded after parsing whatever
// its outcome, and covers the whole sequence by offset and size.
void DDS_XMLQos_onEndUserDataElement(DDS_XMLQos *self, const char *tag, const char *text, ZUVXMLContext *context) {
    if (REDAString_iCompare(tag, "value") != 0) return;
    auto *policy = policyField<DDS_UserDataQosPolicy>(self, 0);
    DDS_XMLQos_onEndOctetSequenceElement(nullptr, &policy->value, nullptr, text, context);
    recordEntry(self, offsetof(DDS_UserDataQosPolicy, value), sizeof policy->value, DDS_XML_QOS_COPY_OCTET_SEQ);
}

}  // extern "C"
