// The legacy reader of the SQL filter's sample copies: per-kind routines
// over the plug-in tree that prepare a copy (out-of-line blocks and
// initial values) and fill it from an XCDR1 stream (plain CDR for final
// and appendable types, parameter lists for mutable types and optional
// members).  Every block comes from the type support's arena.
#include <cstring>

#include "qolvcore/cdr_stream.h"
#include "sqlfilter/sql_type_support.h"

namespace {

using Plugin = DDS_SqlTypeSupportDynamicTypePlugin;
using PluginMember = DDS_SqlTypeSupportDynamicTypePluginMember;

constexpr uint32_t kListEnd = 0x3F02;
constexpr uint32_t kIgnore = 0x3F03;

const char kEmptyString[1] = "";
const uint16_t kEmptyWstring[1] = {0};

const Plugin *resolveAlias(const Plugin *p) {
    while (p->kind == DDS_TK_ALIAS) p = p->param.plugin;
    return p;
}

uint32_t remaining(const ZUVCdrStream *s) { return uint32_t((s->buffer + s->bufferLength) - s->currentPosition); }

// The reader of one sample: the arena, and the stream it reads.
class LegacyReader {
public:
    LegacyReader(REDABufferManager *arena, ZUVCdrStream *stream) : arena_(arena), s_(stream) {}

    bool prepare(const Plugin *p, char *sample, uint32_t offset, bool pointer, bool skip);
    bool read(const Plugin *p, char *sample, uint32_t offset, bool pointer, bool skip);

private:
    REDABufferManager *arena_;
    ZUVCdrStream *s_;

    // One parameter of a parameter list: its id, its content and length.
    struct Walk {
        uint32_t id = 0;
        uint32_t length = 0;
        char *content = nullptr;
        bool found = false;
        bool end = false;
    };

    void *block(uint32_t size, uint32_t alignment) {
        void *b = REDABufferManager_getBuffer(arena_, size == 0 ? 1 : size, alignment);
        if (b != nullptr) std::memset(b, 0, size);
        return b;
    }
    // Where a value lives: in place, or behind the pointer stored there.
    static char *valueAt(char *sample, uint32_t offset, bool pointer) {
        return pointer ? *reinterpret_cast<char **>(sample + offset) : sample + offset;
    }
    bool holderFor(char *sample, uint32_t offset, uint32_t size, char **value);

    bool prepareMembers(const Plugin *p, char *base, bool mutableType);
    bool writeDefaultDiscriminator(const Plugin *u, char *at);

    bool readPrimitive(const Plugin *p, char *at);
    bool readString(const Plugin *p, char *sample, uint32_t offset, bool pointer, bool skip);
    bool readWstring(const Plugin *p, char *sample, uint32_t offset, bool pointer, bool skip);
    bool skipPrimitives(uint32_t kind, uint64_t count);
    bool readSequence(const Plugin *p, char *seqAt, bool skip);
    bool readArray(const Plugin *p, char *sample, uint32_t offset, bool skip);
    bool readStruct(const Plugin *p, char *at);
    bool readMembersInOrder(const Plugin *p, char *base);
    bool readOptional(const PluginMember *m, char *base);
    bool readMutable(const Plugin *p, char *base);
    bool readInParameter(const Plugin *p, char *base, uint32_t offset, bool pointer, const Walk &w);
    bool readUnion(const Plugin *p, char *at);

    bool nextMember(Walk *w, bool first);
};

uint32_t wireSize(uint32_t kind) {
    switch (kind) {
        case DDS_TK_BOOLEAN:
        case DDS_TK_CHAR:
        case DDS_TK_OCTET: return 1;
        case DDS_TK_SHORT:
        case DDS_TK_USHORT: return 2;
        case DDS_TK_LONG:
        case DDS_TK_ULONG:
        case DDS_TK_FLOAT:
        case DDS_TK_ENUM:
        case DDS_TK_WCHAR: return 4;
        case DDS_TK_DOUBLE:
        case DDS_TK_LONGLONG:
        case DDS_TK_ULONGLONG: return 8;
        case DDS_TK_LONGDOUBLE: return 16;
        default: return 0;
    }
}

bool isPrimitiveKind(uint32_t kind) { return wireSize(kind) != 0; }

// ---- Preparing a copy: out-of-line blocks and initial values ----------------

bool LegacyReader::holderFor(char *sample, uint32_t offset, uint32_t size, char **value) {
    auto *b = static_cast<char *>(block(size, 8));
    *reinterpret_cast<char **>(sample + offset) = b;
    *value = b;
    return b != nullptr;
}

bool LegacyReader::writeDefaultDiscriminator(const Plugin *u, char *at) {
    const Plugin *disc = resolveAlias(u->param2.plugin);
    int64_t v = u->default_discriminator;
    switch (disc->kind) {
        case DDS_TK_BOOLEAN:
        case DDS_TK_CHAR:
        case DDS_TK_OCTET: *reinterpret_cast<uint8_t *>(at) = uint8_t(v); return true;
        case DDS_TK_SHORT:
        case DDS_TK_USHORT:
        case DDS_TK_WCHAR: *reinterpret_cast<uint16_t *>(at) = uint16_t(v); return true;
        case DDS_TK_LONG:
        case DDS_TK_ULONG:
        case DDS_TK_ENUM: *reinterpret_cast<uint32_t *>(at) = uint32_t(v); return true;
        case DDS_TK_LONGLONG:
        case DDS_TK_ULONGLONG: std::memcpy(at, &v, 8); return true;
        default: return false;
    }
}

bool LegacyReader::prepareMembers(const Plugin *p, char *base, bool mutableType) {
    for (uint32_t i = 0; i < p->param.count; ++i) {
        const PluginMember *m = p->members[i];
        if (m->is_optional || (mutableType && m->skip)) continue;
        if (!prepare(m->plugin, base, m->offset, m->is_pointer != 0, m->skip != 0)) return false;
    }
    return true;
}

bool LegacyReader::prepare(const Plugin *p, char *sample, uint32_t offset, bool pointer, bool skip) {
    char *at = sample + offset;
    if (pointer && p->kind != DDS_TK_ARRAY && !holderFor(sample, offset, p->size, &at)) return false;
    switch (p->kind) {
        case DDS_TK_ENUM: std::memcpy(at, &p->param.ordinal, 4); return true;
        case DDS_TK_STRING:
            if (!skip) *reinterpret_cast<const char **>(at) = kEmptyString;
            return true;
        case DDS_TK_WSTRING:
            if (!skip) *reinterpret_cast<const uint16_t **>(at) = kEmptyWstring;
            return true;
        case DDS_TK_SEQUENCE: std::memset(at, 0, p->size); return true;
        case DDS_TK_ARRAY: {
            const Plugin *e = p->param.plugin;
            if (skip && isPrimitiveKind(e->kind)) return true;
            uint32_t stride = p->is_pointer ? 8 : e->size;
            for (uint32_t i = 0; i < p->param2.count; ++i) {
                if (!prepare(e, at, i * stride, p->is_pointer != 0, false)) return false;
            }
            return true;
        }
        case DDS_TK_ALIAS: return prepare(p->param.plugin, at, 0, p->is_pointer != 0, skip);
        case DDS_TK_STRUCT:
        case DDS_TK_VALUE: {
            char *base = at;
            if (p->parent != nullptr) {
                if (!prepare(p->parent, at, 0, false, false)) return false;
                base += p->parent->size;
            }
            return prepareMembers(p, base, p->extensibility == DDS_EXTENSIBILITY_MUTABLE);
        }
        case DDS_TK_UNION: {
            if (!writeDefaultDiscriminator(p, at)) return false;
            if (p->initial_member_index < 0) return true;
            const PluginMember *m = p->members[p->initial_member_index];
            return prepare(m->plugin, at, m->offset, m->is_pointer != 0, false);
        }
        default: std::memset(at, 0, p->size); return true;
    }
}

// ---- Reading ---------------------------------------------------------------------

bool LegacyReader::readPrimitive(const Plugin *p, char *at) {
    uint32_t n = wireSize(p->kind);
    uint32_t alignment = n > 8 ? 8 : n;
    if (!ZUVCdrStream_align(s_, alignment) || remaining(s_) < n) return false;
    const char *from = s_->currentPosition;
    s_->currentPosition += n;
    if (p->kind == DDS_TK_WCHAR) {
        // A wide character takes four octets in this encoding.
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) reinterpret_cast<char *>(&v)[i] = s_->needByteSwap ? from[3 - i] : from[i];
        uint16_t unit = uint16_t(v);
        std::memcpy(at, &unit, 2);
        return v <= 0xFFFF;
    }
    for (uint32_t i = 0; i < n; ++i) at[i] = s_->needByteSwap ? from[n - 1 - i] : from[i];
    return p->kind != DDS_TK_BOOLEAN || uint8_t(*at) <= 1;
}

// The declared bound of a string is not checked; a length the stream
// cannot hold is refused before anything is taken from the arena (a
// length of 0xFFFFFFFF would otherwise ask for 0 octets).
bool LegacyReader::readString(const Plugin *, char *sample, uint32_t offset, bool pointer, bool skip) {
    uint32_t length = 0;
    if (!ZUVCdrStream_deserializeLong(s_, &length) || length > remaining(s_)) return false;
    if (length != 0 && s_->currentPosition[length - 1] != '\0') return false;
    if (skip) {
        s_->currentPosition += length;
        return true;
    }
    char *slot = sample + offset;
    if (pointer && !holderFor(sample, offset, 8, &slot)) return false;
    auto *text = static_cast<char *>(REDABufferManager_getBuffer(arena_, length + 1, 1));
    if (text == nullptr) return false;
    std::memcpy(text, s_->currentPosition, length);
    text[length] = '\0';
    *reinterpret_cast<char **>(slot) = text;
    s_->currentPosition += length;
    return true;
}

bool LegacyReader::readWstring(const Plugin *, char *sample, uint32_t offset, bool pointer, bool skip) {
    uint32_t units = 0;
    if (!ZUVCdrStream_deserializeLong(s_, &units) || uint64_t(units) * 4 > remaining(s_)) return false;
    if (skip) {
        s_->currentPosition += units * 4;
        return true;
    }
    char *slot = sample + offset;
    if (pointer && !holderFor(sample, offset, 8, &slot)) return false;
    auto *text = static_cast<uint16_t *>(REDABufferManager_getBuffer(arena_, (units + 1) * 2, 2));
    if (text == nullptr) return false;
    for (uint32_t i = 0; i < units; ++i) {
        uint32_t c = 0;
        if (!ZUVCdrStream_deserializeLong(s_, &c) || c > 0xFFFF) return false;
        text[i] = uint16_t(c);
    }
    text[units] = 0;
    *reinterpret_cast<uint16_t **>(slot) = text;
    return true;
}

bool LegacyReader::skipPrimitives(uint32_t kind, uint64_t count) {
    uint32_t n = wireSize(kind);
    if (count == 0) return true;
    if (!ZUVCdrStream_align(s_, n > 8 ? 8 : n) || count * n > remaining(s_)) return false;
    s_->currentPosition += count * n;
    return true;
}

bool LegacyReader::readSequence(const Plugin *p, char *seqAt, bool skip) {
    const Plugin *e = p->param2.plugin;
    uint32_t count = 0;
    if (!ZUVCdrStream_deserializeLong(s_, &count)) return false;
    bool bounded = p->param.bound != 0 && p->param.bound < ZUV_XCDR_UNBOUNDED_SIZE;
    if (bounded && count > p->param.bound) return false;
    if (skip && isPrimitiveKind(e->kind)) return skipPrimitives(e->kind, count);
    uint64_t bytes = uint64_t(count) * e->size;
    // Every element takes at least one octet: a count the stream cannot
    // hold is refused before memory is taken for it.
    if (bytes > 0xFFFFFFFFull || count > remaining(s_)) return false;
    auto *buffer = static_cast<char *>(block(uint32_t(bytes), 8));
    if (count != 0 && buffer == nullptr) return false;
    for (uint32_t i = 0; i < count; ++i) {
        if (!prepare(e, buffer, i * e->size, false, false) || !read(e, buffer, i * e->size, false, false)) return false;
    }
    auto *seq = reinterpret_cast<DDS_StringSeq *>(seqAt);
    seq->contiguous_buffer = reinterpret_cast<char **>(buffer);
    seq->maximum = count;
    seq->length = count;
    seq->owned = DDS_BOOLEAN_FALSE;
    return true;
}

bool LegacyReader::readArray(const Plugin *p, char *sample, uint32_t offset, bool skip) {
    const Plugin *e = p->param.plugin;
    if (skip && isPrimitiveKind(e->kind)) return skipPrimitives(e->kind, p->param2.count);
    uint32_t stride = p->is_pointer ? 8 : e->size;
    for (uint32_t i = 0; i < p->param2.count; ++i) {
        if (!read(e, sample, offset + i * stride, p->is_pointer != 0, false)) return false;
    }
    return true;
}

// ---- Parameter lists -----------------------------------------------------------------

// Moves to the next member parameter, stepping over ignorable ones; end is
// set at the end of the list.
bool LegacyReader::nextMember(Walk *w, bool first) {
    w->found = false;
    if (!first) s_->currentPosition = w->content + w->length;
    if (w->end) return true;
    while (remaining(s_) > 0 && !w->found && !w->end) {
        ZUVBoolean mustUnderstand = 0;
        if (!ZUVCdrStream_deserializeParameterHeader(s_, &w->id, &w->length, &mustUnderstand)) break;
        w->content = s_->currentPosition;
        if (w->id == kIgnore) {
            s_->currentPosition += w->length;
        } else if (w->id == kListEnd) {
            w->end = true;
        } else {
            w->found = true;
        }
    }
    return true;
}

// Reads a member from its parameter's content: reads stay inside it and
// alignment restarts at its first octet.
bool LegacyReader::readInParameter(const Plugin *p, char *base, uint32_t offset, bool pointer, const Walk &w) {
    ZUVCdrStream saved;
    ZUVCdrStream_saveState(s_, &saved);
    s_->bufferLength = uint32_t(w.content + w.length - s_->buffer);
    s_->alignBase = w.content;
    bool ok = read(p, base, offset, pointer, false);
    s_->bufferLength = saved.bufferLength;
    s_->alignBase = saved.alignBase;
    s_->currentPosition = w.content + w.length;
    return ok;
}

const PluginMember *findMember(const Plugin *p, uint32_t id) {
    uint32_t low = 0, high = p->param.count;
    while (low < high) {
        uint32_t mid = (low + high) / 2;
        int32_t midId = p->members[mid]->id;
        if (midId == int32_t(id)) return p->members[mid];
        if (midId < int32_t(id)) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    return nullptr;
}

bool LegacyReader::readMutable(const Plugin *p, char *base) {
    Walk w;
    nextMember(&w, true);
    while (w.found) {
        const PluginMember *m = findMember(p, w.id);
        if (m != nullptr && !m->skip) {
            if (m->is_optional && !prepare(m->plugin, base, m->offset, m->is_pointer != 0, false)) return false;
            if (!readInParameter(m->plugin, base, m->offset, m->is_pointer != 0, w)) return false;
            w.length = 0;
            w.content = s_->currentPosition;
        }
        nextMember(&w, false);
    }
    return true;
}

// An optional member of a final or appendable struct: a parameter of its
// own, absent when its length is 0.
bool LegacyReader::readOptional(const PluginMember *m, char *base) {
    Walk w;
    nextMember(&w, true);
    if (!w.found) return false;
    if (w.length != 0 && !m->skip) {
        if (!prepare(m->plugin, base, m->offset, m->is_pointer != 0, false)) return false;
        return readInParameter(m->plugin, base, m->offset, m->is_pointer != 0, w);
    }
    s_->currentPosition = w.content + w.length;
    return true;
}

bool LegacyReader::readMembersInOrder(const Plugin *p, char *base) {
    bool appendable = p->extensibility == DDS_EXTENSIBILITY_EXTENSIBLE;
    for (uint32_t i = 0; i < p->param.count; ++i) {
        // A writer that knows fewer members ends the sample early: the
        // rest keep their initial values.
        if (remaining(s_) == 0) return true;
        const PluginMember *m = p->members[i];
        bool ok =
            m->is_optional ? readOptional(m, base) : read(m->plugin, base, m->offset, m->is_pointer != 0, m->skip != 0);
        if (!ok) return appendable && remaining(s_) <= 3;
    }
    return true;
}

bool LegacyReader::readStruct(const Plugin *p, char *at) {
    char *base = at;
    bool mutableType = p->extensibility == DDS_EXTENSIBILITY_MUTABLE;
    if (p->parent != nullptr) {
        // In a mutable type the base's members share the parameter list:
        // the own members are looked for from its beginning again.
        char *start = s_->currentPosition;
        if (!read(p->parent, at, 0, false, false)) return false;
        if (mutableType) s_->currentPosition = start;
        base += p->parent->size;
    }
    return mutableType ? readMutable(p, base) : readMembersInOrder(p, base);
}

int64_t storedDiscriminator(const Plugin *disc, const char *at) {
    switch (resolveAlias(disc)->kind) {
        case DDS_TK_BOOLEAN:
        case DDS_TK_OCTET: return *reinterpret_cast<const uint8_t *>(at);
        case DDS_TK_CHAR: return *reinterpret_cast<const int8_t *>(at);
        case DDS_TK_SHORT: return *reinterpret_cast<const int16_t *>(at);
        case DDS_TK_USHORT:
        case DDS_TK_WCHAR: return *reinterpret_cast<const uint16_t *>(at);
        case DDS_TK_LONG:
        case DDS_TK_ULONG:
        case DDS_TK_ENUM: return *reinterpret_cast<const int32_t *>(at);
        default: return 0;
    }
}

bool carries(const PluginMember *m, int64_t value) {
    if (m->labels == nullptr) return m->label != ZUV_CDR_UNION_DEFAULT_LABEL && m->label == value;
    for (int32_t i = 0; i < m->label; ++i) {
        if (m->labels[i] == value) return true;
    }
    return false;
}

bool LegacyReader::readUnion(const Plugin *p, char *at) {
    const Plugin *disc = p->param2.plugin;
    const PluginMember *selected = nullptr;
    int32_t index = -1;
    bool mutableType = p->extensibility == DDS_EXTENSIBILITY_MUTABLE;
    Walk w;
    if (mutableType) {
        nextMember(&w, true);
        if (!w.found) return false;
        if (!readInParameter(disc, at, 0, false, w)) return false;
        w.length = 0;
        w.content = s_->currentPosition;
        nextMember(&w, false);
        if (!w.found) return true;
        selected = findMember(p, w.id);
        for (uint32_t i = 0; selected != nullptr && i < p->param.count; ++i) {
            if (p->members[i] == selected) index = int32_t(i);
        }
    } else {
        if (!read(disc, at, 0, false, false)) return false;
        int64_t value = storedDiscriminator(disc, at);
        for (uint32_t i = 0; i < p->param.count && index < 0; ++i) {
            if (carries(p->members[i], value)) index = int32_t(i);
        }
        if (index < 0) index = p->default_index;
        if (index < 0) return true;
        selected = p->members[index];
    }
    if (selected != nullptr) {
        if (index != p->initial_member_index &&
            !prepare(selected->plugin, at, selected->offset, selected->is_pointer != 0, false)) {
            return false;
        }
        bool ok = mutableType
                      ? readInParameter(selected->plugin, at, selected->offset, selected->is_pointer != 0, w)
                      : read(selected->plugin, at, selected->offset, selected->is_pointer != 0, selected->skip != 0);
        if (!ok || !mutableType) return ok;
        w.length = 0;
        w.content = s_->currentPosition;
    }
    // Only the end of the list may follow the selected member.
    nextMember(&w, false);
    return w.end && !w.found;
}

bool LegacyReader::read(const Plugin *p, char *sample, uint32_t offset, bool pointer, bool skip) {
    switch (p->kind) {
        case DDS_TK_STRING: return readString(p, sample, offset, pointer, skip);
        case DDS_TK_WSTRING: return readWstring(p, sample, offset, pointer, skip);
        case DDS_TK_ARRAY: return readArray(p, sample, offset, skip);
        default: break;
    }
    char *at = valueAt(sample, offset, pointer && p->kind != DDS_TK_ARRAY);
    if (at == nullptr) return false;
    switch (p->kind) {
        case DDS_TK_SEQUENCE: return readSequence(p, at, skip);
        case DDS_TK_ALIAS: return read(p->param.plugin, at, 0, p->is_pointer != 0, skip);
        case DDS_TK_STRUCT:
        case DDS_TK_VALUE: return readStruct(p, at);
        case DDS_TK_UNION: return readUnion(p, at);
        default: return isPrimitiveKind(p->kind) && readPrimitive(p, at);
    }
}

const Plugin *rootOf(const DDS_SqlTypeSupport *self) {
    if (self->plugin == nullptr || self->plugin->param.count == 0) return nullptr;
    return self->plugin->members[0]->plugin;
}

}  // namespace

extern "C" {

DDS_Boolean DDS_SqlTypeSupport_initialize_legacy_sample(DDS_SqlTypeSupport *self) {
    const Plugin *root = rootOf(self);
    if (root == nullptr || self->sample == nullptr) return DDS_BOOLEAN_FALSE;
    LegacyReader reader(&self->buffer_manager.manager, nullptr);
    return reader.prepare(root, static_cast<char *>(self->sample), 0, false, false) ? DDS_BOOLEAN_TRUE
                                                                                    : DDS_BOOLEAN_FALSE;
}

DDS_Boolean DDS_SqlTypeSupport_deserialize_legacy(DDS_SqlTypeSupport *self, ZUVCdrStream *stream, void *sample) {
    const Plugin *root = rootOf(self);
    if (root == nullptr || !ZUVCdrStream_deserializeCdrEncapsulation(stream)) return DDS_BOOLEAN_FALSE;
    // The legacy reader knows the first encoding only.
    if (stream->xcdrVersion != 1) return DDS_BOOLEAN_FALSE;
    LegacyReader reader(&self->buffer_manager.manager, stream);
    return reader.read(root, static_cast<char *>(sample), 0, false, false) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

}  // extern "C"
