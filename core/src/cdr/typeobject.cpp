// Type objects and their factory.  A type object owns one closed stream
// block (the canonical form of its type code); serializing it writes that
// block, reading one validates a block taken from outside first.
#include <atomic>
#include <cstring>
#include <new>
#include <vector>

#include "qolvcore/cdr_typecode_print.h"
#include "qolvcore/cdr_typeobject.h"
#include "qolvcore/osapi.h"
#include "typeobject_private.h"

// Makes, copies, reads, compares and releases type objects, each holding a private stream block.
// Blocks made from a type code or from outside bytes are validated before wrap turns them into an
// object, while copies start from a block already held by one. wrap and release keep the factory's
// live count in step: wrap enforces max_count with it, and a factory refuses deletion until it is
// back to 0. The factory must therefore outlive its objects, because release still reaches into
// it.
struct ZUVCdrTypeObjectFactory {
    ZUVCdrTypeObjectFactoryProperty property;
    std::atomic<int32_t> live{0};
};

struct ZUVCdrTypeObject {
    // Null for an object made without a factory; such an object is neither counted nor limited.
    ZUVCdrTypeObjectFactory *factory;
    ZUVCdrTypeCode *stream;
};

namespace {

// Takes ownership of stream in every case: it ends up in the returned object or is deleted here,
// so callers must not touch it after a null result. A null stream is passed through as failure,
// which lets callers hand in a failed copy directly.
ZUVCdrTypeObject *wrap(ZUVCdrTypeObjectFactory *factory, ZUVCdrTypeCode *stream) {
    if (stream == nullptr) return nullptr;
    if (factory != nullptr) {
        int32_t max = factory->property.max_count;
        // Counting first and checking afterwards keeps concurrent calls from both taking the last
        // place. With a limit of 2 and 2 objects alive, now is 3, so the count is taken back and
        // the call fails. A negative limit means none.
        int32_t now = factory->live.fetch_add(1) + 1;
        if (max >= 0 && now > max) {
            factory->live.fetch_sub(1);
            ZUVCdrTypeCodeStream_delete(stream);
            return nullptr;
        }
    }
    auto *object = new (std::nothrow) ZUVCdrTypeObject{factory, stream};
    if (object == nullptr) {
        if (factory != nullptr) factory->live.fetch_sub(1);
        ZUVCdrTypeCodeStream_delete(stream);
    }
    return object;
}

// Counterpart of wrap. The caller has already checked object for null.
void release(ZUVCdrTypeObject *object) {
    if (object->factory != nullptr) object->factory->live.fetch_sub(1);
    ZUVCdrTypeCodeStream_delete(object->stream);
    delete object;
}

int32_t streamLength(const ZUVCdrTypeCode *stream) { return ZUVCdrTypeCode_get_stream_length(stream); }

// A closed copy of a stream block.
ZUVCdrTypeCode *copyStream(const ZUVCdrTypeCode *src) {
    // The block's own length drives both the allocation and the copy, so src must be a complete
    // stream block, not any other form of type code.
    int32_t length = streamLength(src);
    ZUVCdrTypeCode *copy = ZUVCdrTypeCodeStream_new(length);
    if (copy == nullptr) return nullptr;
    std::memcpy(copy, src, static_cast<size_t>(length));
    return copy;
}

// Whether a valid block is exactly what the writer makes of it: anything
// else (a name or modifiers on a kind that has none, a default index
// outside a union, octets after a name's terminator, stray flags) would be
// normalized by a copy, so the object would not equal its own copy.
bool canonical(const ZUVCdrTypeCode *stream, uint32_t length) {
    ZUVCdrTypeCode *again = ZUVCdrTypeCodeStream_new(static_cast<int32_t>(length));
    if (again == nullptr) return false;
    uint32_t written = 0;
    // The length test comes before memcmp, so only a full rewrite of the same size is compared. A
    // failed allocation or serialization counts as not canonical, and the input is then refused.
    bool same = ZUVCdrTypeCode_serialize(stream, again, length, &written) && written == length &&
                std::memcmp(again, stream, length) == 0;
    ZUVCdrTypeCodeStream_delete(again);
    return same;
}

}  // namespace

extern "C" {

ZUVCdrTypeObjectFactory *ZUVCdrTypeObjectFactory_new(const ZUVCdrTypeObjectFactoryProperty *property) {
    auto *factory = new (std::nothrow) ZUVCdrTypeObjectFactory();
    if (factory == nullptr) return nullptr;
    // Defaults go in first, and a given property then replaces them as a whole; single fields are
    // not merged.
    factory->property = ZUVCdrTypeObjectFactoryProperty ZUV_CDR_TYPE_OBJECT_FACTORY_PROPERTY_DEFAULT;
    if (property != nullptr) factory->property = *property;
    return factory;
}

ZUVBoolean ZUVCdrTypeObjectFactory_delete(ZUVCdrTypeObjectFactory *self) {
    // Objects still alive hold a pointer to this factory and would use it when they are released.
    if (self == nullptr || self->live.load() != 0) return ZUV_FALSE;
    delete self;
    return ZUV_TRUE;
}

ZUVCdrTypeObject *ZUVCdrTypeObjectFactory_copyTypeObject(ZUVCdrTypeObjectFactory *self, const ZUVCdrTypeObject *src) {
    if (self == nullptr || src == nullptr) return nullptr;
    // The copy belongs to and counts against self, whichever factory src came from.
    return wrap(self, copyStream(src->stream));
}

ZUVCdrTypeObject *ZUVCdrTypeObjectFactory_deserializeTypeObject(ZUVCdrTypeObjectFactory *self, const void *buffer,
                                                                uint32_t length) {
    if (self == nullptr || buffer == nullptr) return nullptr;
    // Checked before the bytes are examined. Here 0 means no size limit, whereas a max_depth of 0
    // below selects the default depth.
    if (self->property.max_serialized_size != 0 && length > self->property.max_serialized_size) return nullptr;
    uint32_t maxDepth =
        self->property.max_depth != 0 ? self->property.max_depth : ZUV_CDR_TYPE_OBJECT_MAX_DEPTH_DEFAULT;
    uint32_t blockLength = 0;
    if (!zuvcdr::validateTypeObjectStream(static_cast<const uint8_t *>(buffer), length, maxDepth, &blockLength,
                                          nullptr)) {
        return nullptr;
    }
    // Copy into an aligned block of its own before anything reads it.
    ZUVCdrTypeCode *stream = ZUVCdrTypeCodeStream_new(static_cast<int32_t>(blockLength));
    if (stream == nullptr) return nullptr;
    std::memcpy(stream, buffer, blockLength);
    // Runs on the private copy, and only after validation has passed, since it serializes the
    // block as a type code.
    if (!canonical(stream, blockLength)) {
        ZUVCdrTypeCodeStream_delete(stream);
        return nullptr;
    }
    return wrap(self, stream);
}

ZUVBoolean ZUVCdrTypeObjectFactory_deleteTypeObject(ZUVCdrTypeObjectFactory *self, ZUVCdrTypeObject *object) {
    // An object must go back to the factory that counted it, so one from another factory, or from
    // none, is refused and stays alive.
    if (self == nullptr || object == nullptr || object->factory != self) return ZUV_FALSE;
    release(object);
    return ZUV_TRUE;
}

// A null factory is allowed here, unlike in the copying and deserializing calls.
ZUVCdrTypeObject *ZUVCdrTypeObject_createFromTypeCode(ZUVCdrTypeObjectFactory *factory, const ZUVCdrTypeCode *tc) {
    if (tc == nullptr) return nullptr;
    uint32_t size = ZUVCdrTypeCode_get_serialized_size(tc, 0);
    // The upper limit keeps the cast to int32_t below from turning negative.
    if (size < ZUV_CDR_TYPECODE_STREAM_MIN_LENGTH || size > 0x7FFFFFFFu) return nullptr;
    ZUVCdrTypeCode *stream = ZUVCdrTypeCodeStream_new(static_cast<int32_t>(size));
    if (stream == nullptr) return nullptr;
    uint32_t written = 0;
    // What peers would refuse is not made here either (a member without a
    // type, a cycle through aliases only, ...).
    uint32_t checked = 0;
    // Validation uses the largest possible depth, so a factory's max_depth is not applied to types
    // made locally.
    if (!ZUVCdrTypeCode_serialize(tc, stream, size, &written) || written != size ||
        !zuvcdr::validateTypeObjectStream(reinterpret_cast<const uint8_t *>(stream), size, UINT32_MAX, &checked,
                                          nullptr)) {
        ZUVCdrTypeCodeStream_delete(stream);
        return nullptr;
    }
    return wrap(factory, stream);
}

// The result is a separate copy that the caller owns, so changes to it do not reach the object.
ZUVCdrTypeCode *ZUVCdrTypeObject_convertToTypeCode(const ZUVCdrTypeObject *self,
                                                   const ZUVCdrTypeObjectConversionProperty *property) {
    if (self == nullptr) return nullptr;
    ZUVCdrTypeCode *copy = copyStream(self->stream);
    // A failed copy leaves here as null too, so the code below can rely on a real block.
    if (copy == nullptr || property == nullptr || property->foreign_vendor == 0) return copy;
    std::vector<uint32_t> blocks;
    uint32_t length = 0;
    auto *bytes = reinterpret_cast<uint8_t *>(copy);
    // The block is walked again to collect the offsets of the type code blocks inside it, whose
    // first words hold the flags to clear.
    if (!zuvcdr::validateTypeObjectStream(bytes, static_cast<uint32_t>(streamLength(copy)), UINT32_MAX, &length,
                                          &blocks)) {
        ZUVCdrTypeCodeStream_delete(copy);
        return nullptr;
    }
    for (uint32_t at : blocks) {
        uint32_t word = 0;
        // Nested blocks are only 4-aligned, so the word is read and written back by copy. Other
        // bits in it are kept.
        std::memcpy(&word, bytes + at, 4);
        word &= ~(ZUV_CDR_TYPECODE_FLAG_FLAT_DATA | ZUV_CDR_TYPECODE_FLAG_SHMEM_REF);
        std::memcpy(bytes + at, &word, 4);
    }
    return copy;
}

// Lends the object's own block: it must not be deleted by the caller and is gone once the object
// is deleted.
const ZUVCdrTypeCode *ZUVCdrTypeObject_getTypeCode(const ZUVCdrTypeObject *self) {
    return self == nullptr ? nullptr : self->stream;
}

// Works with or without a factory; release still lowers the count when there is one.
ZUVBoolean ZUVCdrTypeObject_delete(ZUVCdrTypeObject *self) {
    if (self == nullptr) return ZUV_FALSE;
    release(self);
    return ZUV_TRUE;
}

ZUVBoolean ZUVCdrTypeObject_equals(const ZUVCdrTypeObject *self, const ZUVCdrTypeObject *other) {
    if (self == nullptr || other == nullptr) return ZUV_FALSE;
    ZUVBoolean equal = ZUV_FALSE;
    // A comparison that fails is reported as not equal, so false does not tell the two apart.
    return ZUVCdrTypeCode_equal(self->stream, other->stream, &equal) && equal ? ZUV_TRUE : ZUV_FALSE;
}

// The order of the arguments matters: target is the reading side, source the writing side. A null
// property selects the defaults.
ZUVBoolean ZUVCdrTypeObject_is_assignable(const ZUVCdrTypeObject *target, const ZUVCdrTypeObject *source,
                                          const ZUVCdrTypeObjectAssignabilityProperty *property) {
    if (target == nullptr || source == nullptr) return ZUV_FALSE;
    ZUVCdrTypeObjectAssignabilityProperty p = ZUV_CDR_TYPE_OBJECT_ASSIGNABILITY_PROPERTY_DEFAULT;
    if (property != nullptr) p = *property;
    return zuvcdr::isAssignable(target->stream, source->stream, p) ? ZUV_TRUE : ZUV_FALSE;
}

uint32_t ZUVCdrTypeObject_getSerializedSize(const ZUVCdrTypeObject *self) {
    return self == nullptr ? 0 : static_cast<uint32_t>(streamLength(self->stream));
}

// On failure neither buffer nor *length is written; the needed capacity comes from
// ZUVCdrTypeObject_getSerializedSize. A null length is accepted.
ZUVBoolean ZUVCdrTypeObject_serialize(const ZUVCdrTypeObject *self, void *buffer, uint32_t capacity, uint32_t *length) {
    if (self == nullptr || buffer == nullptr) return ZUV_FALSE;
    uint32_t size = static_cast<uint32_t>(streamLength(self->stream));
    if (capacity < size) return ZUV_FALSE;
    std::memcpy(buffer, self->stream, size);
    if (length != nullptr) *length = size;
    return ZUV_TRUE;
}

}  // extern "C"
