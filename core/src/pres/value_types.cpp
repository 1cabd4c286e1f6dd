// Value records of the presentation layer.
#include <cstring>

#include "qolvcore/pres_types.h"

extern "C" int PRESOctetGuid_compare(const PRESOctetGuid *left, const PRESOctetGuid *right) {
    // Two big-endian 64-bit words compare exactly as the octets do.
    int c = std::memcmp(left->value, right->value, sizeof left->value);
    // memcmp promises only the sign of its result, so it is brought to exactly -1, 0 or 1.
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Lays an empty sequence over the caller's memory: maximum elements first, then stringSize octets
// for strings. The buffer must hold sizeof(PRESProperty) * maximum + stringSize octets, be aligned
// for PRESProperty and outlive the sequence. Nothing is checked, and the elements are not
// initialized.
extern "C" void PRESSequenceProperty_initializeFromBuffer(PRESSequenceProperty *self, uint32_t maximum,
                                                          size_t stringSize, void *buffer) {
    self->maximum = maximum;
    self->length = 0;
    self->element = static_cast<PRESProperty *>(buffer);
    self->stringStorage = stringSize == 0 ? nullptr : static_cast<char *>(buffer) + sizeof(PRESProperty) * maximum;
    self->stringStorageSize = stringSize;
}

extern "C" int PRESProductVersion_compare(const PRESProductVersion *left, const PRESProductVersion *right) {
    const int8_t *l[] = {&left->major, &left->minor, &left->release, &left->revision};
    const int8_t *r[] = {&right->major, &right->minor, &right->release, &right->revision};
    for (int i = 0; i < 4; ++i) {
        // The parts are stored signed but mean 0 to 255. Without the cast 200, stored as -56,
        // would sort below 5.
        int a = static_cast<uint8_t>(*l[i]);
        int b = static_cast<uint8_t>(*r[i]);
        if (a != b) {
            return a < b ? -1 : 1;
        }
    }
    return 0;
}

// Reads one to four decimal parts separated by dots; parts not given are 0, so "5.2" becomes 5, 2,
// 0, 0. Returns 1 on success and 0 otherwise, with version written only on success.
extern "C" int PRESProductVersion_fromString(PRESProductVersion *version, const char *text) {
    if (version == nullptr || text == nullptr || *text == '\0') {
        return 0;
    }
    int parts[4] = {0, 0, 0, 0};
    int count = 0;
    const char *p = text;
    while (count < 4) {
        // Each part needs a digit first, which refuses "5.", ".5" and "5..2".
        if (*p < '0' || *p > '9') {
            return 0;
        }
        int value = 0;
        while (*p >= '0' && *p <= '9') {
            value = value * 10 + (*p - '0');
            // Checked after each digit, so value never grows past 2559 and cannot overflow,
            // however long the text.
            if (value > 255) {
                return 0;
            }
            ++p;
        }
        parts[count++] = value;
        if (*p == '\0') {
            break;
        }
        // After the fourth part only the end of the text is accepted: "1.2.3.4.5" fails here.
        if (*p != '.' || count == 4) {
            return 0;
        }
        ++p;
    }
    version->major = static_cast<int8_t>(parts[0]);
    version->minor = static_cast<int8_t>(parts[1]);
    version->release = static_cast<int8_t>(parts[2]);
    version->revision = static_cast<int8_t>(parts[3]);
    return 1;
}

// The values follow the member order of PRESWriteParams, so a member inserted there needs its
// value at the same place here.
extern "C" const PRESWriteParams PRES_WRITE_PARAMS_DEFAULT = {
    {{0, 0, 0, 0}, {-1, 0xffffffffu}},
    {{0, 0, 0, 0}, {-1, 0xffffffffu}},
    0,
    nullptr,
    nullptr,
    nullptr,
    0,
    0,
    0,
    {0, 0, 0, 0},
    {0, 0, 0, 0},
    {0, 0, 0, 0},
    {0, 0, 0, 0},
    0,
    0,
};

// Compares member by member, so padding octets in the records cannot make equal ones differ.
extern "C" int PRESCoherentSetInfo_equal(const PRESCoherentSetInfo *left, const PRESCoherentSetInfo *right) {
    return std::memcmp(left->guid.value, right->guid.value, sizeof left->guid.value) == 0 &&
           left->sequenceNumber1.high == right->sequenceNumber1.high &&
           left->sequenceNumber1.low == right->sequenceNumber1.low &&
           left->sequenceNumber2.high == right->sequenceNumber2.high &&
           left->sequenceNumber2.low == right->sequenceNumber2.low && left->value == right->value;
}
