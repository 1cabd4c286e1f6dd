// Type plug-ins as the data engine sees them.  A participant that
// registers a type keeps a TypePluginRegistration (its own copy of the
// plug-in record, attached to the participant); every writer and reader of
// the type keeps a TypePluginEndpoint, whose TypeSupport the engine's
// endpoint is created with: a write serializes once through the plug-in,
// a read or take deserializes through it.
//
// The registration must outlive its endpoints, and an endpoint the engine
// writer or reader made with its support.  The endpoint's table is made
// once, when it attaches; a write or take calls through it directly.
// Serializing, sizing and deserializing a sample read only the endpoint's
// configuration and run without a lock, so writers and readers of one
// endpoint may use them at once.  The key operations and the sample
// factory go through mutex_: they use the endpoint data's scratch state
// (the key-hash stream and its last digest, the temporary sample, the
// sample and key stores); key hashes skip it when the plug-in says they
// keep no such state.
#ifndef QOLVCORE_PRES_PLUGIN_TYPE_H
#define QOLVCORE_PRES_PLUGIN_TYPE_H

#include <mutex>

#include "pres/type_support.h"
#include "qolvcore/pres_type_plugin.h"

namespace zuv::pres {

class TypePluginRegistration {
public:
    // Copies the record and attaches it to the participant described by
    // info (the registration data is the plug-in's and must outlive this).
    TypePluginRegistration(const PRESTypePlugin &plugin, void *registrationData,
                           const PRESTypePluginParticipantInfo &info);
    ~TypePluginRegistration();
    TypePluginRegistration(const TypePluginRegistration &) = delete;
    TypePluginRegistration &operator=(const TypePluginRegistration &) = delete;

    // False when the record lacks what the engine needs or the plug-in
    // refused the participant.
    bool valid() const { return attached_; }
    const PRESTypePlugin &plugin() const { return plugin_; }
    PRESTypePluginParticipantData participantData() const { return participantData_; }
    bool keyed() const;

private:
    PRESTypePlugin plugin_;
    PRESTypePluginParticipantInfo info_;
    PRESTypePluginParticipantData participantData_ = nullptr;
    bool attached_ = false;
};

class TypePluginEndpoint {
public:
    // Attaches the plug-in to one endpoint.  info's typePlugin and keyed
    // fields are filled from the registration.
    TypePluginEndpoint(const TypePluginRegistration &registration, const PRESTypePluginEndpointInfo &info);
    ~TypePluginEndpoint();
    TypePluginEndpoint(const TypePluginEndpoint &) = delete;
    TypePluginEndpoint &operator=(const TypePluginEndpoint &) = delete;

    bool valid() const { return endpointData_ != nullptr; }
    const TypeSupport &support() const { return support_; }
    PRESTypePluginEndpointData endpointData() const { return endpointData_; }
    const PRESTypePlugin &plugin() const { return plugin_; }

private:
    static bool serialize(void *ctx, const void *sample, uint8_t *buffer, uint32_t capacity, uint32_t *size);
    static uint32_t serializedSize(void *ctx, const void *sample);
    static bool serializeKey(void *ctx, const void *sample, uint8_t *buffer, uint32_t capacity, uint32_t *size);
    static uint32_t serializedKeySize(void *ctx, const void *sample);
    static bool keyHash(void *ctx, const void *sample, uint8_t hash[16]);
    static bool keyHashUnlocked(void *ctx, const void *sample, uint8_t hash[16]);
    static bool deserialize(void *ctx, void *sample, const uint8_t *data, uint32_t size);
    static void *deserializeKept(void *ctx, const uint8_t *data, uint32_t size);
    static void returnKept(void *ctx, void *sample);
    static bool deserializeKey(void *ctx, void *keyHolder, const uint8_t *data, uint32_t size, bool keyOnly);
    static void *createSample(void *ctx);
    static void destroySample(void *ctx, void *sample);
    static bool copySample(void *ctx, void *dst, const void *src);

    bool hashOf(const void *sample, uint8_t hash[16]);

    const PRESTypePlugin &plugin_;
    PRESTypePluginEndpointInfo info_;
    PRESTypePluginEndpointData endpointData_ = nullptr;
    std::mutex mutex_;  // the endpoint data's scratch state (see above)
    TypeSupport support_;
};

}  // namespace zuv::pres

#endif
