// Deferred write: a writer that keeps the cookie of each sample rather than
// its data, and asks its data source for the data whenever it sends the
// sample (at the write and to each late joiner).  What it sends is
// serialized (and, on a payload-protected topic, protected) from the lent
// data right away; the loan ends before delivery.
#include "pres/local_writer.h"

namespace zuv::pres {

SerializedSample *LocalWriter::cookieRecord(const PRESSequenceOctet *cookie, uint32_t cookieLength) {
    SerializedSample *s = pool_->get(cookieLength);
    if (s == nullptr) return nullptr;
    s->size = 0;
    s->cookieOnly = true;
    if (cookieLength > 0) std::memcpy(s->cookie(), cookie->pointer, cookieLength);
    s->cookieLength = cookieLength;
    return s;
}

SerializedSample *LocalWriter::requestSample(const uint8_t *cookie, uint32_t cookieLength) {
    if (source_.request == nullptr) return nullptr;
    PRESSequenceOctet lent{cookieLength, cookieLength, const_cast<uint8_t *>(cookieLength > 0 ? cookie : nullptr)};
    void *data = source_.request(source_.context, &lent);
    if (data == nullptr) return nullptr;
    SerializedSample *s = serializeUnstamped(data, false);
    if (source_.giveBack != nullptr) source_.giveBack(source_.context, data, &lent);
    // A payload-protected writer's samples travel only in their protected
    // form, the lent ones too.
    if (s != nullptr && payloadCrypto() != nullptr) {
        SampleRef plain(s);
        s = protect(plain->data(), plain->size, 0);
    }
    return s;
}

void LocalWriter::replayTo(LocalReader *reader, SerializedSample *kept, const ZUVNtpTime &at) {
    if (!kept->cookieOnly) {
        reader->deliver(kept, self_, at, false, false, kTimeZero);
        return;
    }
    SampleRef sent(requestSample(kept->cookie(), kept->cookieLength));
    if (sent.get() == nullptr) return;
    sent->copyWriteFieldsFrom(*kept);
    reader->deliver(sent.get(), self_, at, false, false, kTimeZero);
}

}  // namespace zuv::pres
