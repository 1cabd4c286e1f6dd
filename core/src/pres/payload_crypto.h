// How a writer of a payload-protected topic protects each serialized
// sample before its history takes it, seals a kept sample again under its
// newest key once its participant renewed its keys, and how a reader opens
// what such a writer sent before it deserializes it.  The cryptography
// itself is the security plug-in's; the engine only asks through this
// interface.
#ifndef QOLVCORE_SRC_PRES_PAYLOAD_CRYPTO_H
#define QOLVCORE_SRC_PRES_PAYLOAD_CRYPTO_H

#include <cstdint>
#include <cstring>
#include <vector>

#include "qolvcore/base_types.h"

namespace zuv::pres {

class PayloadCrypto {
public:
    virtual ~PayloadCrypto() = default;
    // Writer: the largest protected form of size octets (0: none).
    virtual uint32_t protectedSize(uint32_t size) = 0;
    // Writer: in protected into out (of room octets); *written its size.
    virtual bool protect(const uint8_t *in, uint32_t size, uint8_t *out, uint32_t room, uint32_t *written) = 0;
    // Writer: a sample it protected before, in, protected again under its
    // newest key into out (of room octets, at least protectedSize of the
    // sample); *written its size.  fromPlugin: the history is a history
    // plug-in's, and last tells that this is the last sample re-sealed in
    // it.
    struct Reseal {
        bool fromPlugin = false;
        bool last = false;
    };
    virtual bool reprotect(const uint8_t *in, uint32_t size, uint8_t *out, uint32_t room, uint32_t *written,
                           const Reseal &how) = 0;
    // Reader: a sample of the writer opened into out (the pair's key
    // material is exchanged here when it could not be as the pair
    // matched).
    virtual bool open(const PRESGuid &writer, const uint8_t *in, uint32_t size, std::vector<uint8_t> &out) = 0;
    // Reader: the same into out, which has room for size octets (the
    // opened form is never larger than the protected one); *written its
    // size.  What a reader that keeps the opened form asks.
    virtual bool openInto(const PRESGuid &writer, const uint8_t *in, uint32_t size, uint8_t *out, uint32_t *written) {
        thread_local std::vector<uint8_t> opened;
        if (!open(writer, in, size, opened) || opened.size() > size) return false;
        if (!opened.empty()) std::memcpy(out, opened.data(), opened.size());
        *written = uint32_t(opened.size());
        return true;
    }
    // Reader: whether samples of the writer may be kept, without cipher
    // work: the pair's key material is in place (exchanged on the first
    // call).  Samples are opened only when they are read or taken.
    virtual bool admits(const PRESGuid &) { return false; }
    // Reader: the cache keeps one more, or one fewer, protected sample of
    // the writer.  What the reader holds for a writer that went is given
    // back with the last of its samples.
    virtual void keep(const PRESGuid &) {}
    virtual void letGo(const PRESGuid &) {}
    // Reader: admits and, when it does, keeps one more sample of the
    // writer in the same step; what a reader that stores the sample at
    // once asks (one look-up of the pair instead of two).
    virtual bool admitAndKeep(const PRESGuid &writer) {
        if (!admits(writer)) return false;
        keep(writer);
        return true;
    }
};

}  // namespace zuv::pres

#endif
