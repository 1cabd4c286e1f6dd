// Type plug-ins behind the data engine's type seam.
#include "pres/plugin_type.h"

#include <cstring>

#include "qolvcore/cdr_stream_inline.h"

namespace zuv::pres {

namespace {

// Wraps received octets in a stream for the decoding calls below. The stream works on the caller's
// memory, so data has to stay in place until decoding has finished.
ZUVCdrStream streamOver(const uint8_t *data, uint32_t size) {
    ZUVCdrStream s;
    // Decoding never writes through the stream.
    zuv::cdr::init(&s, const_cast<char *>(reinterpret_cast<const char *>(data)), size);
    return s;
}

// What the engine cannot work without.
bool usable(const PRESTypePlugin &p) {
    // Only these seven callbacks are required. The optional ones are tested for null where they
    // are used or before an entry that needs them is installed.
    return p.onEndpointAttached != nullptr && p.onEndpointDetached != nullptr && p.serialize != nullptr &&
           p.deserialize != nullptr && p.getSerializedSampleSize != nullptr && p.createSample != nullptr &&
           p.destroySample != nullptr;
}

}  // namespace

// ---- Registration ---------------------------------------------------------------------

TypePluginRegistration::TypePluginRegistration(const PRESTypePlugin &plugin, void *registrationData,
                                               const PRESTypePluginParticipantInfo &info)
    : plugin_(plugin), info_(info) {
    // Every early return here happens before attached_ is set, so the destructor does not detach a
    // plug-in that was refused or that failed to attach.
    if (!usable(plugin_)) return;
    // A keyed type must be able to hash its key: without instanceToKeyHash, hashOf would fail for
    // every sample of the type.
    if (keyed() && plugin_.instanceToKeyHash == nullptr) return;
    if (plugin_.onParticipantAttached != nullptr) {
        // Null from the callback means the attachment failed. A plug-in that has no such callback
        // still gets attached, which is why success is kept in attached_ and not read from
        // participantData_.
        participantData_ = plugin_.onParticipantAttached(registrationData, &info_, ZUV_TRUE, nullptr, plugin_.typeCode);
        if (participantData_ == nullptr) return;
    }
    attached_ = true;
}

TypePluginRegistration::~TypePluginRegistration() {
    if (attached_ && plugin_.onParticipantDetached != nullptr) plugin_.onParticipantDetached(participantData_);
}

// A plug-in without getKeyKind counts as unkeyed. The constructor already relies on this answer,
// so it may use nothing but plugin_.
bool TypePluginRegistration::keyed() const {
    return plugin_.getKeyKind != nullptr && plugin_.getKeyKind() != PRES_TYPEPLUGIN_NO_KEY;
}

// ---- Endpoint -----------------------------------------------------------------------------

TypePluginEndpoint::TypePluginEndpoint(const TypePluginRegistration &registration,
                                       const PRESTypePluginEndpointInfo &info)
    : plugin_(registration.plugin()), info_(info) {
    // With an invalid registration the plug-in is not called and the function table stays
    // unfilled.
    if (!registration.valid()) return;
    // Both fields replace whatever the caller put in its info, and must be set before
    // onEndpointAttached, which is handed this structure.
    info_.typePlugin = &plugin_;
    info_.keyed = registration.keyed();
    endpointData_ = plugin_.onEndpointAttached(registration.participantData(), &info_, ZUV_TRUE, nullptr);
    if (endpointData_ == nullptr) return;
    // The table is filled only once the attachment succeeded, so its functions use endpointData_
    // without a check. They get back to the object through this pointer, so the endpoint must
    // neither move nor go away while the table is in use.
    support_.context = this;
    support_.keyed = info_.keyed != 0;
    support_.encapsulationId = info_.encapsulationId;
    support_.serialize = &TypePluginEndpoint::serialize;
    support_.serializedSize = &TypePluginEndpoint::serializedSize;
    support_.serializeKey = &TypePluginEndpoint::serializeKey;
    support_.serializedKeySize = &TypePluginEndpoint::serializedKeySize;
    // A plug-in whose key hashes keep no state is called without the lock.
    support_.keyHash =
        plugin_.keyHashKeepsNoState ? &TypePluginEndpoint::keyHashUnlocked : &TypePluginEndpoint::keyHash;
    support_.deserialize = &TypePluginEndpoint::deserialize;
    // A plug-in that keeps received samples serialized makes the samples
    // a reader lends itself, from its own pool.
    if (plugin_.keepsCdrFormat != nullptr && plugin_.getSample != nullptr && plugin_.returnSample != nullptr &&
        info_.endpointKind == PRES_TYPEPLUGIN_ENDPOINT_READER) {
        // The two entries are installed as a pair, since a sample made by the first goes back
        // through the second. Both call returnSample unchecked, relying on the test above.
        support_.deserializeKept = &TypePluginEndpoint::deserializeKept;
        support_.returnKept = &TypePluginEndpoint::returnKept;
        support_.keptFormLends = plugin_.keepsCdrFormat == PRES_TYPEPLUGIN_CDR_FORMAT_LENT;
    }
    support_.deserializeKey = &TypePluginEndpoint::deserializeKey;
    support_.createSample = &TypePluginEndpoint::createSample;
    support_.destroySample = &TypePluginEndpoint::destroySample;
    // Installed even when the plug-in has no copySample; the function then answers false.
    support_.copySample = &TypePluginEndpoint::copySample;
}

TypePluginEndpoint::~TypePluginEndpoint() {
    if (endpointData_ != nullptr) plugin_.onEndpointDetached(endpointData_);
}

// Writes the encapsulation header and the sample into buffer. It takes no lock, unlike the key
// functions, so calls may overlap inside the plug-in. On failure *size is left as it was, though
// buffer may already be partly written.
bool TypePluginEndpoint::serialize(void *ctx, const void *sample, uint8_t *buffer, uint32_t capacity, uint32_t *size) {
    auto *self = static_cast<TypePluginEndpoint *>(ctx);
    ZUVCdrStream s;
    zuv::cdr::init(&s, reinterpret_cast<char *>(buffer), capacity);
    if (!self->plugin_.serialize(self->endpointData_, sample, &s, ZUV_TRUE, self->info_.encapsulationId, ZUV_TRUE,
                                 nullptr)) {
        return false;
    }
    *size = cdr::offset(&s);
    return true;
}

uint32_t TypePluginEndpoint::serializedSize(void *ctx, const void *sample) {
    auto *self = static_cast<TypePluginEndpoint *>(ctx);
    return self->plugin_.getSerializedSampleSize(self->endpointData_, ZUV_TRUE, self->info_.encapsulationId, 0, sample);
}

bool TypePluginEndpoint::serializeKey(void *ctx, const void *sample, uint8_t *buffer, uint32_t capacity,
                                      uint32_t *size) {
    auto *self = static_cast<TypePluginEndpoint *>(ctx);
    ZUVCdrStream s;
    zuv::cdr::init(&s, reinterpret_cast<char *>(buffer), capacity);
    // The mutex keeps this endpoint's key and sample-pool calls into the plug-in from running at
    // the same time.
    std::lock_guard<std::mutex> lock(self->mutex_);
    const PRESTypePlugin &p = self->plugin_;
    // A type without key operations has an empty key form: the header.
    const bool ok =
        p.serializeKey != nullptr
            ? p.serializeKey(self->endpointData_, sample, &s, ZUV_TRUE, self->info_.encapsulationId, ZUV_TRUE, nullptr)
            : p.serialize(self->endpointData_, sample, &s, ZUV_TRUE, self->info_.encapsulationId, ZUV_FALSE, nullptr);
    if (!ok) return false;
    *size = ZUVCdrStream_getCurrentPositionOffset(&s);
    return true;
}

// Gives the room to reserve for serializeKey, which may be more than it uses: the length really
// written is the *size that serializeKey sets.
uint32_t TypePluginEndpoint::serializedKeySize(void *ctx, const void *sample) {
    auto *self = static_cast<TypePluginEndpoint *>(ctx);
    const PRESTypePlugin &p = self->plugin_;
    // Agrees with serializeKey, which in this case writes the header and leaves the sample out.
    if (p.serializeKey == nullptr) return ZUV_CDR_ENCAPSULATION_HEADER_SIZE;
    {
        std::lock_guard<std::mutex> lock(self->mutex_);
        if (p.getSerializedKeyMaxSize != nullptr) {
            const uint32_t max =
                p.getSerializedKeyMaxSize(self->endpointData_, ZUV_TRUE, self->info_.encapsulationId, 0);
            // A usable bound is returned without looking at the sample: with a bound of 24, a key
            // that takes 12 octets still gets 24. Zero or the unbounded mark falls through to the
            // size of the whole sample.
            if (max != 0 && max < PRES_TYPEPLUGIN_UNBOUNDED_SERIALIZED_SIZE) return max;
        }
    }
    // The key form is never larger than the whole sample.
    return serializedSize(ctx, sample);
}

// Shared by both key hash entries and takes no lock itself; the caller decides whether one is
// needed. The hash is written only on success.
bool TypePluginEndpoint::hashOf(const void *sample, uint8_t hash[16]) {
    if (plugin_.instanceToKeyHash == nullptr) return false;
    PRESKeyHash kh{};
    if (!plugin_.instanceToKeyHash(endpointData_, &kh, sample, info_.encapsulationId)) return false;
    std::memcpy(hash, kh.value, 16);
    return true;
}

bool TypePluginEndpoint::keyHash(void *ctx, const void *sample, uint8_t hash[16]) {
    auto *self = static_cast<TypePluginEndpoint *>(ctx);
    std::lock_guard<std::mutex> lock(self->mutex_);
    return self->hashOf(sample, hash);
}

bool TypePluginEndpoint::keyHashUnlocked(void *ctx, const void *sample, uint8_t hash[16]) {
    return static_cast<TypePluginEndpoint *>(ctx)->hashOf(sample, hash);
}

// Every copy out of a reader comes here once per sample: the plug-in is
// called straight from the engine's table.
bool TypePluginEndpoint::deserialize(void *ctx, void *sample, const uint8_t *data, uint32_t size) {
    // This must stay free of the mutex: deserializeKey calls it while holding mutex_, which is not
    // recursive.
    auto *self = static_cast<TypePluginEndpoint *>(ctx);
    ZUVCdrStream s = streamOver(data, size);
    // The plug-in gets the address of this pointer and could put another sample there. A changed
    // pointer or a raised drop flag makes the call fail even when the plug-in reported success.
    void *target = sample;
    ZUVBoolean drop = ZUV_FALSE;
    if (!self->plugin_.deserialize(self->endpointData_, &target, &drop, &s, ZUV_TRUE, ZUV_TRUE, nullptr)) return false;
    // The engine's samples are filled in place.
    return target == sample && !drop;
}

// The plug-in is handed the invalid-sample mark: it takes a sample of its
// own and keeps the serialized form in it.
void *TypePluginEndpoint::deserializeKept(void *ctx, const uint8_t *data, uint32_t size) {
    auto *self = static_cast<TypePluginEndpoint *>(ctx);
    ZUVCdrStream s = streamOver(data, size);
    void *target = PRES_TYPEPLUGIN_INVALID_SAMPLE;
    ZUVBoolean drop = ZUV_FALSE;
    std::lock_guard<std::mutex> lock(self->mutex_);
    const bool ok = self->plugin_.deserialize(self->endpointData_, &target, &drop, &s, ZUV_TRUE, ZUV_TRUE, nullptr);
    // Tells whether the plug-in replaced the mark with a real sample. That can be so even when it
    // failed or asked for a drop, and the sample must then go back to the pool.
    const bool made = target != nullptr && target != PRES_TYPEPLUGIN_INVALID_SAMPLE;
    if (ok && made && !drop) return target;
    if (made) {
        uint32_t handle = PRES_TYPEPLUGIN_SAMPLE_HANDLE_READER_POOL;
        // Calls the plug-in directly, because returnKept would lock mutex_ a second time.
        self->plugin_.returnSample(self->endpointData_, target, &handle);
    }
    return nullptr;
}

// Takes back a sample that deserializeKept gave out; the handle names the reader pool as its
// origin.
void TypePluginEndpoint::returnKept(void *ctx, void *sample) {
    auto *self = static_cast<TypePluginEndpoint *>(ctx);
    uint32_t handle = PRES_TYPEPLUGIN_SAMPLE_HANDLE_READER_POOL;
    std::lock_guard<std::mutex> lock(self->mutex_);
    self->plugin_.returnSample(self->endpointData_, sample, &handle);
}

// Fills keyHolder from either of two forms: a serialized key alone (keyOnly), or a whole sample
// from which the key is then taken. The lock is held throughout, so the steps below must not go
// through the locking members.
bool TypePluginEndpoint::deserializeKey(void *ctx, void *keyHolder, const uint8_t *data, uint32_t size, bool keyOnly) {
    auto *self = static_cast<TypePluginEndpoint *>(ctx);
    const PRESTypePlugin &p = self->plugin_;
    std::lock_guard<std::mutex> lock(self->mutex_);
    if (keyOnly) {
        if (p.deserializeKey == nullptr) return true;  // no key members to fill
        ZUVCdrStream s = streamOver(data, size);
        void *target = keyHolder;
        ZUVBoolean drop = ZUV_FALSE;
        return p.deserializeKey(self->endpointData_, &target, &drop, &s, ZUV_TRUE, ZUV_TRUE, nullptr) &&
               target == keyHolder;
    }
    // A whole sample: read it into a sample of the endpoint, then take its
    // key.
    void *whole = p.createSample(self->endpointData_);
    if (whole == nullptr) return false;
    bool ok = deserialize(self, whole, data, size);
    if (ok) {
        // instanceToKey moves over the key. Without it the whole sample is copied, so members
        // outside the key are filled in as well; with neither callback the call fails.
        if (p.instanceToKey != nullptr) {
            ok = p.instanceToKey(self->endpointData_, keyHolder, whole) != 0;
        } else {
            ok = p.copySample != nullptr && p.copySample(self->endpointData_, keyHolder, whole) != 0;
        }
    }
    // Runs whether or not the key was obtained, so the temporary sample is not leaked. It uses the
    // plug-in's own callback because the member destroySample would lock again.
    p.destroySample(self->endpointData_, whole);
    return ok;
}

void *TypePluginEndpoint::createSample(void *ctx) {
    auto *self = static_cast<TypePluginEndpoint *>(ctx);
    std::lock_guard<std::mutex> lock(self->mutex_);
    return self->plugin_.createSample(self->endpointData_);
}

void TypePluginEndpoint::destroySample(void *ctx, void *sample) {
    // Null is accepted and ignored, before the lock is taken or the plug-in called.
    if (sample == nullptr) return;
    auto *self = static_cast<TypePluginEndpoint *>(ctx);
    std::lock_guard<std::mutex> lock(self->mutex_);
    self->plugin_.destroySample(self->endpointData_, sample);
}

bool TypePluginEndpoint::copySample(void *ctx, void *dst, const void *src) {
    auto *self = static_cast<TypePluginEndpoint *>(ctx);
    if (self->plugin_.copySample == nullptr) return false;
    std::lock_guard<std::mutex> lock(self->mutex_);
    return self->plugin_.copySample(self->endpointData_, dst, src) != 0;
}

}  // namespace zuv::pres
