// Reading and writing parameter lists with their length checks.
#include "mig/parameter_list.h"

#include <cstring>

namespace zuv::mig {

// ---- Reading values -------------------------------------------------------------------

bool ValueReader::u8(uint8_t *v) {
    if (remaining() < 1) return false;
    *v = data_[at_++];
    return true;
}

bool ValueReader::u16(uint16_t *v) {
    // Alignment counts from the start of the reader's own data, not from its address in memory. A
    // read that fails here may already have moved the cursor over padding.
    if (!align(2) || remaining() < 2) return false;
    const uint8_t *p = data_ + at_;
    *v = little_ ? uint16_t(p[0] | p[1] << 8) : uint16_t(p[0] << 8 | p[1]);
    at_ += 2;
    return true;
}

bool ValueReader::u32(uint32_t *v) {
    if (!align(4) || remaining() < 4) return false;
    const uint8_t *p = data_ + at_;
    *v = little_ ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24
                 : uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
    at_ += 4;
    return true;
}

bool ValueReader::octets(uint8_t *out, size_t n) {
    if (remaining() < n) return false;
    std::memcpy(out, data_ + at_, n);
    at_ += n;
    return true;
}

bool ValueReader::string(std::string *out) {
    uint32_t length = 0;
    // The length counts the terminating NUL, so even an empty string declares 1 and a zero is
    // refused. Checking it against what remains has to come before text[length - 1] is touched.
    if (!u32(&length) || length == 0 || length > remaining()) return false;
    const char *text = reinterpret_cast<const char *>(data_ + at_);
    // The only NUL must be the last octet: "ab" comes as length 3, and two characters are kept.
    if (text[length - 1] != '\0' || std::memchr(text, '\0', length - 1) != nullptr) return false;
    out->assign(text, length - 1);
    at_ += length;
    return true;
}

bool ValueReader::align(size_t n) {
    // Rounds up to a multiple of n: with n = 4, position 5 becomes 8 and 8 stays 8.
    const size_t aligned = (at_ + n - 1) / n * n;
    if (aligned > size_) return false;
    at_ = aligned;
    return true;
}

// ---- Walking a list -------------------------------------------------------------------

bool ParameterListReader::next(Parameter *parameter) {
    // Loops only to pass over pad parameters. Both end states stick, so further calls keep
    // returning false.
    while (!done_ && !malformed_) {
        if (size_ - at_ < 4) {
            malformed_ = true;  // no sentinel
            return false;
        }
        // The header gets a reader of its own, so alignment starts at zero; the four octets
        // checked above mean neither read can fail.
        ValueReader header(data_ + at_, 4, little_);
        uint16_t id = 0;
        uint16_t length = 0;
        header.u16(&id);
        header.u16(&length);
        at_ += 4;
        // Tested before the length, so whatever length a sentinel carries is ignored.
        if (id == kPidSentinel) {
            done_ = true;
            return false;
        }
        if (length % 4 != 0 || length > size_ - at_) {
            malformed_ = true;
            return false;
        }
        const uint8_t *value = data_ + at_;
        // Moved on before the pad test, so that continue lands on the next header.
        at_ += length;
        if (id == kPidPad) continue;
        *parameter = Parameter{id, value, length};
        return true;
    }
    return false;
}

// ---- Writing a list ---------------------------------------------------------------------

void ParameterListWriter::open(uint16_t id) {
    // An offset, not a pointer, because appending may move the buffer. The size must be a multiple
    // of 4 here, or padding from u16 would shift the header away from open_; close() leaves it so
    // for the next parameter.
    open_ = out_->size();
    u16(id);
    u16(0);
}

void ParameterListWriter::close() {
    align(4);
    // The length includes the padding but not the 4-octet header: "ab" opened at 0 takes 4 + 4 + 3
    // = 11 octets, padded to 12, giving 8.
    const size_t length = out_->size() - open_ - 4;
    (*out_)[open_ + 2] = uint8_t(length);
    (*out_)[open_ + 3] = uint8_t(length >> 8);
}

// Values are written low octet first, whatever the host's order, and aligned against the whole
// buffer.
void ParameterListWriter::u16(uint16_t v) {
    align(2);
    out_->push_back(uint8_t(v));
    out_->push_back(uint8_t(v >> 8));
}

void ParameterListWriter::u32(uint32_t v) {
    align(4);
    for (int i = 0; i < 4; ++i) out_->push_back(uint8_t(v >> (8 * i)));
}

void ParameterListWriter::string(const std::string &text) {
    u32(uint32_t(text.size() + 1));
    octets(reinterpret_cast<const uint8_t *>(text.c_str()), text.size() + 1);
}

void ParameterListWriter::align(size_t n) {
    while (out_->size() % n != 0) out_->push_back(0);
}

void ParameterListWriter::sentinel() {
    u16(kPidSentinel);
    u16(0);
}

void ParameterListWriter::guid(uint16_t id, const PRESGuid &g) {
    open(id);
    const uint32_t words[4] = {g.hostId, g.appId, g.instanceId, g.objectId};
    for (uint32_t w : words) {
        // High octet first, unlike the other numbers, which is why readGuid needs no byte order.
        for (int b = 0; b < 4; ++b) u8(uint8_t(w >> (24 - 8 * b)));
    }
    close();
}

void ParameterListWriter::word(uint16_t id, uint32_t value) {
    open(id);
    u32(value);
    close();
}

void ParameterListWriter::duration(uint16_t id, int32_t seconds, uint32_t fraction) {
    open(id);
    i32(seconds);
    u32(fraction);
    close();
}

void ParameterListWriter::stringParameter(uint16_t id, const std::string &text) {
    open(id);
    string(text);
    close();
}

void ParameterListWriter::locator(uint16_t id, const PRESLocator &l) {
    open(id);
    i32(l.kind);
    u32(l.port);
    octets(l.address, 16);
    close();
}

// ---- Whole values -----------------------------------------------------------------------

bool readLocator(const Parameter &p, bool littleEndian, PRESLocator *out) {
    // Kind, port and address take 4 + 4 + 16 octets, so the reads below need no checks.
    if (p.length < 24) return false;
    ValueReader r(p.value, p.length, littleEndian);
    // Filled locally, so a refused locator leaves *out untouched.
    PRESLocator l{};
    uint32_t kind = 0;
    r.u32(&kind);
    r.u32(&l.port);
    r.octets(l.address, 16);
    l.kind = int32_t(kind);
    if (l.port == 0 || l.port > 0xffff) return false;
    if (l.kind == 1) {
        // UDPv4: the first twelve octets are zero.
        for (int i = 0; i < 12; ++i) {
            if (l.address[i] != 0) return false;
        }
    } else if (l.kind != 2 && l.kind != kLocatorKindShmem) {
        return false;
    }
    *out = l;
    return true;
}

bool readGuid(const Parameter &p, PRESGuid *out) {
    // A longer value is accepted and its extra octets ignored.
    if (p.length < 16) return false;
    uint32_t w[4];
    for (int i = 0; i < 4; ++i) {
        const uint8_t *b = p.value + 4 * i;
        w[i] = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | uint32_t(b[3]);
    }
    *out = PRESGuid{w[0], w[1], w[2], w[3]};
    return true;
}

}  // namespace zuv::mig
