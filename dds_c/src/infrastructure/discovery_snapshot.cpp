// The discovery snapshot text of a data writer or reader.
#include "infrastructure/discovery_snapshot.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "dds_c/dds_c_string.h"
#include "qolvcore/osapi_file.h"
#include "qolvcore/pres_discovered.h"
#include "qolvcore/result.h"
#include "runtime/log_private.h"

namespace qolv {

namespace {

// Works in two passes over the same pieces: with a null buffer snapshotAsString adds up their
// sizes in measure, with a real one render writes them in order. The fixed pieces come from header
// and middle, the endpoint lines from the core through coreLines. takeSnapshot drives a callable
// with the same null-or-buffer contract through renderedText, which allocates the text, then
// writes it to the file or the log and frees it. A piece added to render has to be counted in
// measure too, or the last attempt, sized exactly, may not fit it.
const char *const kRule = "----------------------------------------------------------------------------";

// The key brings its own equals sign, and the closing space parts this attribute from the next:
// the key topic= with the value Square gives topic="Square" and a space.
std::string attribute(const char *key, const std::string &value) { return std::string(key) + "\"" + value + "\" "; }

std::string guidText(const PRESGuid &g) {
    char text[48];
    // Four words of ten characters, three separators and the terminator make 44, so the 48
    // characters of the buffer are enough for any GUID.
    std::snprintf(text, sizeof text, "0x%08X,0x%08X,0x%08X:0x%08X", g.hostId, g.appId, g.instanceId, g.objectId);
    return text;
}

std::string joined(const std::vector<std::string> &names) {
    std::string out;
    for (const std::string &n : names) {
        if (!out.empty()) out += ',';
        out += n;
    }
    return out;
}

// The pieces before the matched endpoints.
std::string header(const SnapshotSubject &s) {
    std::string text = std::string("\n") + kRule + "\n" + s.kind + " ";
    text += attribute("guid=", guidText(s.guid));
    text += attribute("topic=", s.topic);
    text += attribute("type=", s.type);
    text += attribute("keyed_type=", isKeyedEntityKind(s.guid.objectId) ? "true" : "false");
    if (s.hasName) text += attribute("name=", s.name);
    if (!s.partitions.empty()) text += attribute(s.partitionsKey, joined(s.partitions));
    text += std::string("\n") + kRule + "\nMatched " + s.peers + ":\n" + kRule + "\n";
    return text;
}

std::string middle(const SnapshotSubject &s) {
    return std::string("Not Matched ") + s.peers + " (on the Same Topic):\n" + kRule + "\n";
}

// Appends piece within the capacity.
bool append(char *buffer, DDS_UnsignedLong capacity, const std::string &piece) {
    const size_t used = strnlen(buffer, capacity);
    // strnlen stops at the capacity, so a buffer without a terminator counts as full. One
    // character is kept for the terminator: with capacity 10 and 4 used, a piece of 5 just fits,
    // while one of 6 is refused and leaves the buffer as it was.
    if (used + piece.size() + 1 > capacity) return false;
    std::memcpy(buffer + used, piece.c_str(), piece.size() + 1);
    return true;
}

DDS_ReturnCode_t coreLines(const SnapshotSubject &s, char *buffer, DDS_UnsignedLong *length, bool matched) {
    // The core works on a copy, so *length changes only when the call succeeds.
    uint32_t room = *length;
    const int reason = PRESPsReaderWriter_getRemoteEntityDiscoverySnapshotAsString(buffer, &room, s.coreEndpoint,
                                                                                   matched ? 1 : 0, s.worker);
    if (reason == ZUV_RESULT_OK) {
        *length = room;
        return DDS_RETCODE_OK;
    }
    // Returned without a log entry because renderedText takes this code as the sign to measure
    // again; other failures are logged under the name of the half that failed.
    if (reason == ZUV_RESULT_TOO_SMALL) return DDS_RETCODE_OUT_OF_RESOURCES;
    DDSLog_exception(s.submodule, s.method, DDS_LOG_TO_STRING_ERROR_s, matched ? s.compatibleName : s.incompatibleName);
    return buffer == nullptr ? DDS_RETCODE_ERROR : DDS_ReturnCode_from_presentation_return_codeI(reason);
}

DDS_ReturnCode_t measure(const SnapshotSubject &s, DDS_UnsignedLong *length) {
    *length += DDS_UnsignedLong(header(s).size() + middle(s).size() + 2);
    DDS_ReturnCode_t rc = coreLines(s, nullptr, length, true);
    if (rc == DDS_RETCODE_OK) rc = coreLines(s, nullptr, length, false);
    return rc;
}

DDS_ReturnCode_t render(const SnapshotSubject &s, char *buffer, DDS_UnsignedLong *length) {
    // Kept apart because coreLines overwrites *length, while append needs the full size of the
    // buffer.
    const DDS_UnsignedLong capacity = *length;
    if (capacity == 0) return DDS_RETCODE_OUT_OF_RESOURCES;
    // append looks for the end of the text already there, so the buffer must start as an empty
    // string; that takes one character, hence the refusal of a zero capacity.
    buffer[0] = '\0';
    if (!append(buffer, capacity, header(s))) return DDS_RETCODE_OUT_OF_RESOURCES;
    DDS_ReturnCode_t rc = coreLines(s, buffer, length, true);
    if (rc != DDS_RETCODE_OK) return rc;
    if (!append(buffer, capacity, middle(s))) return DDS_RETCODE_OUT_OF_RESOURCES;
    rc = coreLines(s, buffer, length, false);
    if (rc != DDS_RETCODE_OK) return rc;
    return append(buffer, capacity, "\n") ? DDS_RETCODE_OK : DDS_RETCODE_OUT_OF_RESOURCES;
}

DDS_ReturnCode_t writeToFile(const char *text, const char *fileName, DDS_UnsignedLong submodule, const char *method) {
    // Append mode keeps the snapshots already in the file.
    FILE *file = std::fopen(fileName, "a");
    if (file == nullptr) {
        ZUVOsapiUtility_reportFileErrnoI(ZUV_LOG_FAILED_TO_OPEN_FILE_TEMPLATE, fileName);
        return DDS_RETCODE_ERROR;
    }
    DDS_ReturnCode_t rc = DDS_RETCODE_OK;
    // The text goes in as an argument, not as the format, so a percent sign in a topic or entity
    // name is printed as it is.
    if (std::fprintf(file, "%s", text) < 0) {
        DDSLog_exception(submodule, method, ZUV_LOG_ANY_FAILURE_s, "Couldn't print string to the file");
        rc = DDS_RETCODE_ERROR;
    }
    // Closing flushes what fprintf left buffered, so a full disk may show only here; the result
    // therefore turns into an error even after a print that succeeded.
    if (std::fclose(file) != 0) {
        ZUVOsapiUtility_reportFileErrnoI(ZUV_LOG_FAILED_TO_CLOSE_FILE_TEMPLATE, fileName);
        rc = DDS_RETCODE_ERROR;
    }
    return rc;
}

DDS_ReturnCode_t print(const char *text, DDS_UnsignedLong submodule, const char *method) {
    const size_t length = std::strlen(text);
    // The length is checked before it is narrowed to 32 bits, and a text that is too long never
    // reaches the log call.
    if (length > size_t(INT32_MAX) ||
        !ZUVLogString_printWithParams(-1, DDS_LOG_LEVEL_EXCEPTION, ZUV_LOG_MODULE_DDS, __FILE__, __LINE__, method, text,
                                      uint32_t(length))) {
        DDSLog_exception(submodule, method, ZUV_LOG_ANY_FAILURE_s, "Couldn't print string to stdout");
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

// The text, measured and rendered into a string of twice the measure (so
// that a little growth in between still fits), the last attempt of the
// measure alone; null with the code on failure.
char *renderedText(const std::function<DDS_ReturnCode_t(char *, DDS_UnsignedLong *)> &asString, const char *entityKind,
                   DDS_UnsignedLong submodule, const char *method, DDS_ReturnCode_t *rc) {
    constexpr int kAttempts = 3;
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        // Back to zero on each attempt, since measuring adds to the value it is given.
        DDS_UnsignedLong size = 0;
        if ((*rc = asString(nullptr, &size)) != DDS_RETCODE_OK) {
            DDSLog_exception(submodule, method, DDS_LOG_GET_FAILURE_s, "discovery snapshot string size");
            return nullptr;
        }
        // Doubled in 64 bits so that it cannot wrap: a measure of 1000 gives 2000, 2000 and then
        // 1000, and 0x50000000 doubles to 0xA0000000, which the next line cuts to 0x7fffffff.
        const uint64_t wanted = attempt < kAttempts ? uint64_t(size) * 2 : uint64_t(size);
        DDS_UnsignedLong capacity = DDS_UnsignedLong(wanted > 0x7fffffffu ? 0x7fffffffu : wanted);
        char *text = DDS_String_alloc(capacity);
        if (text == nullptr) {
            DDSLog_exception(submodule, method, DDS_LOG_OUT_OF_RESOURCES_s, "string");
            *rc = DDS_RETCODE_OUT_OF_RESOURCES;
            return nullptr;
        }
        *rc = asString(text, &capacity);
        if (*rc == DDS_RETCODE_OK) return text;
        DDS_String_free(text);
        // Only a text that did not fit is worth another round. After the third one *rc still holds
        // DDS_RETCODE_OUT_OF_RESOURCES for the caller.
        if (*rc != DDS_RETCODE_OUT_OF_RESOURCES) {
            DDSLog_exception(submodule, method, DDS_LOG_TO_STRING_ERROR_s, "discovery snapshot");
            return nullptr;
        }
    }
    DDSLog_exception(submodule, method, DDS_LOG_TAKE_DISCOVERY_SNAPSHOT_FAILURE_s, entityKind);
    return nullptr;
}

}  // namespace

bool isKeyedEntityKind(uint32_t objectId) {
    // Only the lowest octet counts: 0x80000002 is keyed, 0x80000003 is not. The values with 0xc0
    // set are the built-in counterparts of the two user kinds.
    const uint32_t kind = objectId & 0xffu;
    return kind == 0x02 || kind == 0x07 || kind == 0xc2 || kind == 0xc7;
}

DDS_ReturnCode_t snapshotAsString(const SnapshotSubject &subject, char *buffer, DDS_UnsignedLong *length) {
    try {
        // Both passes build std::string pieces, so a failed allocation is turned into a return
        // code here instead of leaving as an exception.
        return buffer == nullptr ? measure(subject, length) : render(subject, buffer, length);
    } catch (const std::bad_alloc &) {
        return DDS_RETCODE_OUT_OF_RESOURCES;
    }
}

DDS_ReturnCode_t takeSnapshot(const std::function<DDS_ReturnCode_t(char *, DDS_UnsignedLong *)> &asString,
                              const char *fileName, const char *entityKind, DDS_UnsignedLong submodule,
                              const char *method) {
    DDS_ReturnCode_t rc = DDS_RETCODE_OK;
    char *text = renderedText(asString, entityKind, submodule, method, &rc);
    if (text == nullptr) return rc;
    rc = fileName != nullptr ? writeToFile(text, fileName, submodule, method) : print(text, submodule, method);
    // The text belongs to this function once renderedText returns it, and is released whether or
    // not the output succeeded.
    DDS_String_free(text);
    return rc;
}

}  // namespace qolv
