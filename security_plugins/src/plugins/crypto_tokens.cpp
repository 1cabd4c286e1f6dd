// Cryptography's endpoints and key revisions: a local writer or reader
// gets fresh key material of the kind its topic asks; its crypto tokens
// carry that material to each matched remote endpoint, whose tokens are
// taken in after their length and fields are checked.  A key revision
// gives the participant new random material; once activated its
// endpoints encode under keys derived from it, which only peers that were
// sent the revision's tokens can derive in turn.  The participant's
// volatile-secure writer and reader are keyed per peer by the key-exchange
// key of the pair's handshake instead.
#include <openssl/crypto.h>

#include <cstdint>
#include <cstring>

#include "participant_keys.h"

namespace qolvsecurity {

namespace {

// Revisions a participant keeps; older ones are forgotten.
constexpr size_t kRevisionsKept = 32;
// Revisions a peer's tokens may hold at once.
constexpr DDS_Long kRevisionTokensMax = 32;

unsigned char kindOf(bool protectedPart, bool encrypted) {
    if (!protectedPart) return kNoTransformation;
    return encrypted ? kAes256Gcm : kAes256Gmac;
}

// The participant's volatile-secure writer and reader name themselves by
// this property when they register; their traffic is protected by the
// key-exchange keys.
constexpr char kBuiltinEndpointNameProperty[] = "dds.sec.builtin_endpoint_name";

bool isKeyExchangeEndpoint(bool writer, const DDS_PropertySeq *properties) {
    const char *name =
        writer ? "BuiltinParticipantVolatileMessageSecureWriter" : "BuiltinParticipantVolatileMessageSecureReader";
    auto *seq = const_cast<DDS_PropertySeq *>(properties);
    const DDS_Long count = seq != nullptr ? DDS_PropertySeq_get_length(seq) : 0;
    for (DDS_Long i = 0; i < count; ++i) {
        const DDS_Property_t *p = DDS_PropertySeq_get_reference(seq, i);
        if (p->name != nullptr && p->value != nullptr && std::strcmp(p->name, kBuiltinEndpointNameProperty) == 0 &&
            std::strcmp(p->value, name) == 0) {
            return true;
        }
    }
    return false;
}

LocalEndpointKeys *newLocalEndpoint(bool writer, DDS_TrustHandle participantHandle,
                                    const DDS_EndpointTrustAttributes *a, const DDS_PropertySeq *properties,
                                    DDS_TrustPluginException *ex) {
    LocalKeys *participant = recordOf<LocalKeys>(participantHandle);
    if (participant == nullptr) return refuse(ex, "not a local participant's crypto handle"), nullptr;
    auto *e = new LocalEndpointKeys;
    e->writer = writer;
    e->keyExchange = isKeyExchangeEndpoint(writer, properties);
    e->book = participant->book;
    e->blockLimit = participant->blockLimit;
    if (a != nullptr) {
        // Access control's own word says what is encrypted rather than
        // signed; a protected key also means an encrypted payload, for a
        // caller that gives the protection bits alone.
        const bool payloadEncrypted =
            (a->plugin_endpoint_attributes & kPayloadEncrypted) != 0 || a->is_key_protected != 0;
        e->payloadKind = kindOf(a->is_payload_protected, payloadEncrypted);
        e->submessageKind =
            kindOf(a->is_submessage_protected, (a->plugin_endpoint_attributes & kSubmessageEncrypted) != 0);
        e->originAuthenticated = e->submessageKind != kNoTransformation && !e->keyExchange &&
                                 (a->plugin_endpoint_attributes & kSubmessageOriginAuthenticated) != 0;
    }
    // One material announces the stronger of the two kinds; where both
    // are protected and differ, the submessages' and the payloads' each
    // have their own.
    e->separatePayloadKeys =
        isProtecting(e->payloadKind) && isProtecting(e->submessageKind) && e->payloadKind != e->submessageKind;
    const unsigned char kind = e->separatePayloadKeys               ? e->submessageKind
                               : e->payloadKind > e->submessageKind ? e->payloadKind
                                                                    : e->submessageKind;
    bool ok = freshKeyMaterial(kind != kNoTransformation ? kind : kAes256Gmac, &e->keys) && e->sealer.ready();
    while (ok && e->separatePayloadKeys) {
        ok = freshKeyMaterial(e->payloadKind, &e->payloadKeys) && e->payloadSealer.ready();
        if (!ok || std::memcmp(e->payloadKeys.senderKeyId, e->keys.senderKeyId, 4) != 0) break;
    }
    if (ok) {
        std::lock_guard<UnitLock> guard(e->sealer.lock);
        ok = e->followRevision(0);
    }
    if (ok) return e;
    delete e;
    return refuse(ex, "no random key material for the endpoint"), nullptr;
}

DDS_TrustHandle registerLocalWriter(DDS_TrustInterceptorPlugin *, DDS_EndpointTrustAlgorithmInfo *,
                                    DDS_TrustHandle participant, const DDS_PropertySeq *properties,
                                    const DDS_EndpointTrustAttributes *attributes, const DDS_GUID_t *,
                                    DDS_TrustPluginException *ex) {
    return handleOf(newLocalEndpoint(true, participant, attributes, properties, ex));
}

DDS_TrustHandle registerLocalReader(DDS_TrustInterceptorPlugin *, DDS_EndpointTrustAlgorithmInfo *,
                                    DDS_TrustHandle participant, const DDS_PropertySeq *properties,
                                    const DDS_EndpointTrustAttributes *attributes, const DDS_GUID_t *,
                                    DDS_TrustPluginException *ex) {
    return handleOf(newLocalEndpoint(false, participant, attributes, properties, ex));
}

// The peer's volatile-secure counterpart of a local key-exchange
// endpoint: keyed at once with the pair's key-exchange key, which needs
// the secret of a completed handshake.  It is not indexed by key id (every
// pair's is 0): it is opened only by name.
DDS_TrustHandle newKeyExchangeEndpoint(bool writer, const LocalEndpointKeys *local, const RemoteKeys *participant,
                                       DDS_TrustHandle secret, DDS_TrustPluginException *ex) {
    if (secret == nullptr) return refuse(ex, "the key exchange needs the handshake's shared secret"), nullptr;
    auto *e = new RemoteEndpointKeys;
    e->writer = writer;
    e->local = local;
    e->keyExchange = true;
    e->keys.transformationKind[3] = kAes256Gcm;
    std::memcpy(e->keys.masterSalt, participant->kxMasterSalt, sizeof e->keys.masterSalt);
    std::memcpy(e->keys.masterKey, participant->kxMasterKey, sizeof e->keys.masterKey);
    e->hasKeys = true;
    e->opener.rekey(e->keys);
    e->exchangeSealer = std::make_unique<Sealer>();
    if (!e->exchangeSealer->ready()) {
        delete e;
        return refuse(ex, "no cipher for the key exchange"), nullptr;
    }
    e->exchangeSealer->rekey(e->keys, local->blockLimit);
    return handleOf(e);
}

// A remote endpoint of the kind given matched with a local one of the
// other kind.
DDS_TrustHandle newRemoteEndpoint(bool writer, DDS_TrustHandle localHandle, DDS_TrustHandle participantHandle,
                                  DDS_TrustHandle secret, DDS_TrustPluginException *ex) {
    const LocalEndpointKeys *local = recordOf<LocalEndpointKeys>(localHandle);
    RemoteKeys *participant = recordOf<RemoteKeys>(participantHandle);
    if (local == nullptr || local->writer == writer) return refuse(ex, "not a matching local endpoint"), nullptr;
    // An endpoint of the local participant itself (its own writer matched
    // with its own reader) is registered against the local participant's
    // handle: its revisions are the participant's own, and nothing of it
    // comes over the wire, so it is left out of the index of key ids.
    const LocalKeys *self = participant == nullptr ? recordOf<LocalKeys>(participantHandle) : nullptr;
    if (participant == nullptr && (self == nullptr || local->keyExchange)) {
        return refuse(ex, "not a remote participant's crypto handle"), nullptr;
    }
    if (local->keyExchange) return newKeyExchangeEndpoint(writer, local, participant, secret, ex);
    auto *e = new RemoteEndpointKeys;
    e->writer = writer;
    e->local = local;
    if (self != nullptr) {
        e->book = self->book;
        return handleOf(e);
    }
    e->book = participant->book;
    e->index = participant->endpoints;
    e->receiverMacRequired = local->originAuthenticated;
    if (!enterOwnReceiverKey(e, local)) {
        delete e;
        return refuse(ex, "no random receiver-specific key"), nullptr;
    }
    KeyIndex::Found found;
    found.remote = e;
    found.local = local;
    found.localLife = local->life;
    found.writer = writer;
    found.least = local->submessageKind;
    e->index->add(found);
    return handleOf(e);
}

DDS_TrustHandle registerRemoteReader(DDS_TrustInterceptorPlugin *, DDS_TrustHandle localWriter,
                                     DDS_TrustHandle remoteParticipant, DDS_TrustHandle secret,
                                     DDS_TrustPluginException *ex) {
    return newRemoteEndpoint(false, localWriter, remoteParticipant, secret, ex);
}

DDS_TrustHandle registerRemoteWriter(DDS_TrustInterceptorPlugin *, DDS_TrustHandle localReader,
                                     DDS_TrustHandle remoteParticipant, DDS_TrustHandle secret,
                                     DDS_TrustPluginException *ex) {
    return newRemoteEndpoint(true, localReader, remoteParticipant, secret, ex);
}

// Gives back a local or remote endpoint's record of the kind given.
DDS_Boolean unregisterEndpoint(bool writer, DDS_TrustHandle handle, DDS_TrustPluginException *ex) {
    if (handle == nullptr) return DDS_BOOLEAN_TRUE;
    if (LocalEndpointKeys *local = recordOf<LocalEndpointKeys>(handle); local != nullptr && local->writer == writer) {
        delete local;
        return DDS_BOOLEAN_TRUE;
    }
    if (RemoteEndpointKeys *remote = recordOf<RemoteEndpointKeys>(handle);
        remote != nullptr && remote->writer == writer) {
        unindexEndpoint(remote);
        delete remote;
        return DDS_BOOLEAN_TRUE;
    }
    return refuse(ex, writer ? "not a writer's crypto handle" : "not a reader's crypto handle");
}

DDS_Boolean unregisterWriter(DDS_TrustInterceptorPlugin *, DDS_TrustHandle handle, DDS_TrustPluginException *ex) {
    return unregisterEndpoint(true, handle, ex);
}

DDS_Boolean unregisterReader(DDS_TrustInterceptorPlugin *, DDS_TrustHandle handle, DDS_TrustPluginException *ex) {
    return unregisterEndpoint(false, handle, ex);
}

// Tokens of named values, one per entry, each of the crypto class.
bool writeTokens(DDS_DataHolderSeq *tokens, const std::vector<std::vector<Value>> &entries) {
    const auto count = static_cast<DDS_Long>(entries.size());
    if (!DDS_DataHolderSeq_ensure_length(tokens, count, count)) return false;
    for (DDS_Long i = 0; i < count; ++i) {
        if (!writeToken(DDS_DataHolderSeq_get_reference(tokens, i), kCryptoTokenClass, entries[size_t(i)])) {
            wipeTokens(tokens);
            return false;
        }
    }
    return true;
}

// The local endpoint's key material for one matched remote endpoint of
// the other kind.
DDS_Boolean createEndpointTokens(bool writer, DDS_DataHolderSeq *tokens, DDS_TrustHandle localHandle,
                                 DDS_TrustHandle remoteHandle, DDS_TrustPluginException *ex) {
    const LocalEndpointKeys *local = recordOf<LocalEndpointKeys>(localHandle);
    const RemoteEndpointKeys *remote = recordOf<RemoteEndpointKeys>(remoteHandle);
    if (tokens == nullptr) return refuse(ex, "no token sequence");
    if (local == nullptr || local->writer != writer || remote == nullptr || remote->local != local) {
        return refuse(ex, "not a local endpoint and a remote endpoint matched with it");
    }
    // The remote endpoint alone is sent the receiver-specific key made
    // for it.
    KeyMaterial keys = local->keys;
    if (remote->ownReceiverKey) {
        std::memcpy(keys.receiverKeyId, remote->receiverKeyId, 4);
        std::memcpy(keys.masterReceiverKey, remote->masterReceiverKey, 32);
    }
    Bytes material = keyMaterialBytes(keys);
    OPENSSL_cleanse(&keys, sizeof keys);
    Bytes payloadMaterial = local->separatePayloadKeys ? keyMaterialBytes(local->payloadKeys) : Bytes();
    const bool ok =
        local->separatePayloadKeys
            ? writeTokens(tokens, {{{kKeyMaterialProperty, &material}}, {{kKeyMaterialProperty, &payloadMaterial}}})
            : writeTokens(tokens, {{{kKeyMaterialProperty, &material}}});
    OPENSSL_cleanse(material.data(), material.size());
    OPENSSL_cleanse(payloadMaterial.data(), payloadMaterial.size());
    return ok ? DDS_BOOLEAN_TRUE : refuse(ex, "cannot write the endpoint crypto token");
}

DDS_Boolean createWriterTokens(DDS_TrustInterceptorPlugin *, DDS_DataHolderSeq *tokens, DDS_TrustHandle localWriter,
                               DDS_TrustHandle remoteReader, DDS_TrustPluginException *ex) {
    return createEndpointTokens(true, tokens, localWriter, remoteReader, ex);
}

DDS_Boolean createReaderTokens(DDS_TrustInterceptorPlugin *, DDS_DataHolderSeq *tokens, DDS_TrustHandle localReader,
                               DDS_TrustHandle remoteWriter, DDS_TrustPluginException *ex) {
    return createEndpointTokens(false, tokens, localReader, remoteWriter, ex);
}

// A remote endpoint's tokens, sent to the local endpoint it matched.
DDS_Boolean setEndpointTokens(bool remoteWriter, DDS_TrustHandle localHandle, DDS_TrustHandle remoteHandle,
                              const DDS_DataHolderSeq *tokens, DDS_TrustPluginException *ex) {
    const LocalEndpointKeys *local = recordOf<LocalEndpointKeys>(localHandle);
    RemoteEndpointKeys *remote = recordOf<RemoteEndpointKeys>(remoteHandle);
    if (local == nullptr || remote == nullptr || remote->writer != remoteWriter || remote->local != local ||
        tokens == nullptr) {
        return refuse(ex, "not a local endpoint and a remote endpoint matched with it");
    }
    if (remote->keyExchange) return refuse(ex, "the key exchange's keys come from the handshake, not from tokens");
    // One material, or the submessages' then the payloads' (peers of
    // other makes send two where the two are protected differently).
    const DDS_Long count = DDS_DataHolderSeq_get_length(tokens);
    KeyMaterial keys;
    KeyMaterial payloadKeys;
    const bool ok = (count == 1 || count == 2) &&
                    keyMaterialOfToken(DDS_DataHolderSeq_get_reference(tokens, 0), &keys) &&
                    keys.transformationKind[3] != kNoTransformation &&
                    (count == 1 || (keyMaterialOfToken(DDS_DataHolderSeq_get_reference(tokens, 1), &payloadKeys) &&
                                    payloadKeys.transformationKind[3] != kNoTransformation &&
                                    std::memcmp(payloadKeys.senderKeyId, keys.senderKeyId, 4) != 0));
    if (ok) {
        std::lock_guard<UnitLock> guard(remote->opener.lock);
        remote->keys = keys;
        remote->hasPayloadKeys = count == 2;
        remote->payloadKeys = count == 2 ? payloadKeys : KeyMaterial{};
        remote->opener.rekey(keys);
        {
            // A payload under the keys the tokens replace opens no more.
            std::lock_guard<UnitLock> payloadGuard(remote->payloadOpener.lock);
            remote->payloadOpener.forget();
        }
        remote->hasKeys = true;
        // Its submessages are found by the new key id from now on.
        indexEndpointKeys(remote);
    }
    OPENSSL_cleanse(&keys, sizeof keys);
    OPENSSL_cleanse(&payloadKeys, sizeof payloadKeys);
    return ok ? DDS_BOOLEAN_TRUE : refuse(ex, "endpoint crypto token malformed");
}

DDS_Boolean setRemoteWriterTokens(DDS_TrustInterceptorPlugin *, DDS_TrustHandle localReader,
                                  DDS_TrustHandle remoteWriter, const DDS_DataHolderSeq *tokens,
                                  DDS_TrustPluginException *ex) {
    return setEndpointTokens(true, localReader, remoteWriter, tokens, ex);
}

DDS_Boolean setRemoteReaderTokens(DDS_TrustInterceptorPlugin *, DDS_TrustHandle localWriter,
                                  DDS_TrustHandle remoteReader, const DDS_DataHolderSeq *tokens,
                                  DDS_TrustPluginException *ex) {
    return setEndpointTokens(false, localWriter, remoteReader, tokens, ex);
}

DDS_Boolean createKeyRevision(DDS_TrustInterceptorPlugin *, DDS_Long *revision, DDS_TrustHandle handle,
                              DDS_TrustPluginException *ex) {
    LocalKeys *local = recordOf<LocalKeys>(handle);
    if (local == nullptr || revision == nullptr) return refuse(ex, "not a local participant's crypto handle");
    KeyRevision r;
    if (!freshKeyMaterial(local->keys.transformationKind[3], &r.keys)) return refuse(ex, "no random key material");
    RevisionBook &book = *local->book;
    std::lock_guard<std::mutex> guard(book.lock);
    if (book.last == std::uint32_t(INT32_MAX)) return refuse(ex, "no key revision number left");
    r.number = ++book.last;
    // The active revision is never forgotten.
    if (book.revisions.size() >= kRevisionsKept && book.revisions.front().number != book.active.load()) {
        OPENSSL_cleanse(&book.revisions.front(), sizeof(KeyRevision));
        book.revisions.erase(book.revisions.begin());
    }
    book.revisions.push_back(r);
    OPENSSL_cleanse(&r, sizeof r);
    *revision = DDS_Long(book.last);
    return DDS_BOOLEAN_TRUE;
}

Bytes revisionNumberBytes(std::uint32_t n) {
    return {static_cast<unsigned char>(n >> 24), static_cast<unsigned char>(n >> 16),
            static_cast<unsigned char>(n >> 8), static_cast<unsigned char>(n)};
}

// One token per revision given: its number and key material.
bool writeRevisionTokens(DDS_DataHolderSeq *tokens, const std::vector<KeyRevision> &revisions) {
    std::vector<Bytes> numbers;
    std::vector<Bytes> materials;
    for (const KeyRevision &r : revisions) {
        numbers.push_back(revisionNumberBytes(r.number));
        materials.push_back(keyMaterialBytes(r.keys));
    }
    std::vector<std::vector<Value>> entries;
    for (size_t i = 0; i < revisions.size(); ++i) {
        entries.push_back({{kRevisionProperty, &numbers[i]}, {kKeyMaterialProperty, &materials[i]}});
    }
    const bool ok = writeTokens(tokens, entries);
    for (Bytes &m : materials) OPENSSL_cleanse(m.data(), m.size());
    return ok;
}

DDS_Boolean createKeyRevisionTokens(DDS_TrustInterceptorPlugin *, DDS_DataHolderSeq *latest, DDS_DataHolderSeq *all,
                                    DDS_Long count, DDS_TrustHandle handle, DDS_TrustPluginException *ex) {
    LocalKeys *local = recordOf<LocalKeys>(handle);
    if (local == nullptr || latest == nullptr) return refuse(ex, "not a local participant's crypto handle");
    std::vector<KeyRevision> revisions;
    {
        std::lock_guard<std::mutex> guard(local->book->lock);
        revisions = local->book->revisions;
    }
    if (revisions.empty()) return refuse(ex, "no key revision made");
    bool ok = writeRevisionTokens(latest, {revisions.back()});
    if (ok && all != nullptr && count > 0) {
        const size_t keep = std::min(revisions.size(), size_t(count));
        ok = writeRevisionTokens(all, std::vector<KeyRevision>(revisions.end() - long(keep), revisions.end()));
        if (!ok) wipeTokens(latest);
    }
    for (KeyRevision &r : revisions) OPENSSL_cleanse(&r, sizeof r);
    return ok ? DDS_BOOLEAN_TRUE : refuse(ex, "cannot write the key revision tokens");
}

// A revision token's number and key material, checked whole.
bool revisionOfToken(const DDS_DataHolder *token, KeyRevision *r) {
    if (!keyMaterialOfToken(token, &r->keys)) return false;
    auto number = binaryValue(*token, kRevisionProperty, 4, 4);
    if (!number) return false;
    const Bytes &n = *number;
    r->number = std::uint32_t(n[0]) << 24 | std::uint32_t(n[1]) << 16 | std::uint32_t(n[2]) << 8 | n[3];
    return r->number != 0;
}

DDS_Boolean setRemoteKeyRevisionTokens(DDS_TrustInterceptorPlugin *, void *, DDS_TrustHandle handle,
                                       const DDS_DataHolderSeq *tokens, DDS_TrustPluginException *ex) {
    RemoteKeys *remote = recordOf<RemoteKeys>(handle);
    if (remote == nullptr || tokens == nullptr) return refuse(ex, "not a remote participant's crypto handle");
    const DDS_Long count = DDS_DataHolderSeq_get_length(tokens);
    if (count < 1 || count > kRevisionTokensMax) return refuse(ex, "no key revision tokens, or too many");
    std::vector<KeyRevision> received(size_t(count), KeyRevision{});
    bool ok = true;
    for (DDS_Long i = 0; ok && i < count; ++i)
        ok = revisionOfToken(DDS_DataHolderSeq_get_reference(tokens, i), &received[size_t(i)]);
    std::vector<const KeyRevision *> added;
    if (ok) {
        RevisionBook &book = *remote->book;
        std::lock_guard<std::mutex> guard(book.lock);
        for (const KeyRevision &r : received) {
            if (book.find(r.number) != nullptr) continue;
            if (book.revisions.size() >= kRevisionsKept) {
                OPENSSL_cleanse(&book.revisions.front(), sizeof(KeyRevision));
                book.revisions.erase(book.revisions.begin());
            }
            book.revisions.push_back(r);
            added.push_back(&r);
        }
    }
    // The peer's endpoints will send under the new revisions: their key
    // ids under each are found from now on.
    for (const KeyRevision *r : added) remote->endpoints->enterRevision(*r);
    for (KeyRevision &r : received) OPENSSL_cleanse(&r, sizeof r);
    return ok ? DDS_BOOLEAN_TRUE : refuse(ex, "key revision token malformed");
}

DDS_Boolean returnKeyRevisionTokens(DDS_TrustInterceptorPlugin *, DDS_DataHolderSeq *tokens,
                                    DDS_TrustPluginException *) {
    if (tokens != nullptr) wipeTokens(tokens);
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean activateKeyRevision(DDS_TrustInterceptorPlugin *, DDS_TrustHandle handle, DDS_Long revision,
                                DDS_TrustPluginException *ex) {
    LocalKeys *local = recordOf<LocalKeys>(handle);
    if (local == nullptr) return refuse(ex, "not a local participant's crypto handle");
    std::lock_guard<std::mutex> guard(local->book->lock);
    if (revision <= 0 || local->book->find(std::uint32_t(revision)) == nullptr) {
        return refuse(ex, "no such key revision");
    }
    local->book->active = std::uint32_t(revision);
    return DDS_BOOLEAN_TRUE;
}

}  // namespace

bool keyMaterialOfToken(const DDS_DataHolder *token, KeyMaterial *keys) {
    if (token == nullptr || !sameClass(*token, kCryptoTokenClass)) return false;
    auto material = binaryValue(*token, kKeyMaterialProperty, kKeyMaterialLength, kReceiverKeyMaterialLength);
    const bool ok = material && keyMaterialOf(*material, keys);
    if (material) OPENSSL_cleanse(material->data(), material->size());
    return ok;
}

void wipeTokens(DDS_DataHolderSeq *tokens) {
    const DDS_Long count = DDS_DataHolderSeq_get_length(tokens);
    for (DDS_Long i = 0; i < count; ++i) {
        DDS_DataHolder *token = DDS_DataHolderSeq_get_reference(tokens, i);
        const DDS_Long properties = token != nullptr ? DDS_BinaryPropertySeq_get_length(&token->binary_properties) : 0;
        for (DDS_Long j = 0; j < properties; ++j) {
            DDS_OctetSeq *value = &DDS_BinaryPropertySeq_get_reference(&token->binary_properties, j)->value;
            DDS_Octet *octets = DDS_OctetSeq_get_contiguous_buffer(value);
            if (octets != nullptr) OPENSSL_cleanse(octets, static_cast<size_t>(DDS_OctetSeq_get_length(value)));
        }
    }
    DDS_DataHolderSeq_set_length(tokens, 0);
}

void fillEndpointCryptography(DDS_TrustInterceptorPlugin *t) {
    t->register_local_datawriter = registerLocalWriter;
    t->register_local_datareader = registerLocalReader;
    t->register_matched_remote_datareader = registerRemoteReader;
    t->register_matched_remote_datawriter = registerRemoteWriter;
    t->unregister_datawriter = unregisterWriter;
    t->unregister_datareader = unregisterReader;
    // Nothing is held back between the two steps of endpoint removal.
    t->preunregister_datawriter = nullptr;
    t->preunregister_datareader = nullptr;
    t->create_local_datawriter_interceptor_state = createWriterTokens;
    t->create_local_datareader_interceptor_state = createReaderTokens;
    t->set_remote_datawriter_interceptor_state = setRemoteWriterTokens;
    t->set_remote_datareader_interceptor_state = setRemoteReaderTokens;
    t->create_local_key_revision = createKeyRevision;
    t->create_local_key_revision_tokens = createKeyRevisionTokens;
    t->set_remote_key_revision_tokens = setRemoteKeyRevisionTokens;
    t->return_local_key_revision_tokens = returnKeyRevisionTokens;
    t->activate_local_key_revision = activateKeyRevision;
}

}  // namespace qolvsecurity
