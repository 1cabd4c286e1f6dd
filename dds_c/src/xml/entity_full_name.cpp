// Hierarchical entity names: splitting "a::b::c" into levels and joining
// them back.
#include "xml/entity_full_name.h"

#include <cstring>

#include "qolvcore/log.h"
#include "runtime/log_private.h"

// Stores a hierarchical name as levels packed one after another in a single character area, with a
// pointer to the start of each. Splitting a text and adding one name both append through addPart,
// which enforces the level limit and the space left. Joining walks the pointers and puts the
// separator between levels. A name must be initialized before the first append, since each append
// builds on the level count.
#define SUBMODULE DDS_SUBMODULE_MASK_FACTORY_PLUGIN

namespace {

constexpr char kSeparator[] = "::";
// The terminator is taken off: sizeof gives 3, the length is 2.
constexpr size_t kSeparatorLength = sizeof kSeparator - 1;

// Where the next level goes: right after the last level's terminator.
size_t nextOffset(const DDS_EntityFullName *self) {
    // After "a" and "b" the area holds a, 0, b, 0, so the next level starts at 2 + 1 + 1 = 4.
    if (self->level_count == 0) return 0;
    const char *last = self->names[self->level_count - 1];
    return static_cast<size_t>(last - self->area) + std::strlen(last) + 1;
}

// Appends the first length characters of name as a level.
bool addPart(DDS_EntityFullName *self, const char *name, size_t length, const char *method) {
    if (self->level_count >= DDS_ENTITY_FULL_NAME_MAX_LEVEL) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, "Level equal to maximum");
        return false;
    }
    const size_t offset = nextOffset(self);
    // The offset equals the area size once the last level's terminator sits in the final byte.
    if (offset >= sizeof self->area) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, "Name area full");
        return false;
    }
    // One byte is kept back for the terminator. A longer name is cut to the room left, and the
    // call still succeeds.
    const size_t room = sizeof self->area - offset - 1;
    const size_t kept = length < room ? length : room;
    char *target = self->area + offset;
    std::memcpy(target, name, kept);
    target[kept] = '\0';
    // The pointer leads into this object's own area, so a bytewise copy of the object would still
    // point into the source.
    self->names[self->level_count++] = target;
    return true;
}

}  // namespace

extern "C" {

int DDS_EntityFullName_initialize(DDS_EntityFullName *self) {
    std::memset(self, 0, sizeof *self);
    return 0;
}

// The area's bytes stay, but with a count of 0 the next append starts at offset 0 again.
void DDS_EntityFullName_finalize(DDS_EntityFullName *self) {
    for (DDS_Long i = 0; i < self->level_count; ++i) self->names[i] = nullptr;
    self->level_count = 0;
}

DDS_Long DDS_EntityFullName_getLevel(const DDS_EntityFullName *self) { return self->level_count; }

const char *DDS_EntityFullName_getName(const DDS_EntityFullName *self, DDS_Long index) {
    return index >= 0 && index < self->level_count ? self->names[index] : nullptr;
}

// The name is not split: "a::b" becomes one level here but two in
// DDS_EntityNameHelper_toEntityFullName.
DDS_Boolean DDS_EntityFullName_addName(DDS_EntityFullName *self, const char *name) {
    return addPart(self, name, std::strlen(name), "DDS_EntityFullName_addName") ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

// Appends to the levels already present. Empty parts count, so "a::" gives "a" and "", and an
// empty text gives one empty level. After a failure the levels added so far remain.
DDS_Boolean DDS_EntityNameHelper_toEntityFullName(DDS_EntityFullName *self, const char *text) {
    static const char *const METHOD_NAME = "DDS_EntityNameHelper_toEntityFullName";
    const char *part = text;
    for (;;) {
        const char *separator = std::strstr(part, kSeparator);
        const size_t length = separator != nullptr ? static_cast<size_t>(separator - part) : std::strlen(part);
        if (!addPart(self, part, length, METHOD_NAME)) {
            DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "Add name");
            return DDS_BOOLEAN_FALSE;
        }
        if (separator == nullptr) return DDS_BOOLEAN_TRUE;
        part = separator + kSeparatorLength;
    }
}

void DDS_EntityNameHelper_toFormattedFullEntityName(char *buffer, const DDS_EntityFullName *self) {
    buffer[0] = '\0';
    char *end = buffer;
    for (DDS_Long i = 0; i < self->level_count; ++i) {
        const char *name = self->names[i];
        if (name == nullptr) {
            DDSLog_exception(SUBMODULE, "DDS_EntityNameHelper_toFormattedFullEntityName", ZUV_LOG_GET_FAILURE_s,
                             "Name");
            return;
        }
        if (i > 0) {
            // The extra byte copies the terminator, so the buffer is a complete string after every
            // step, even if a null name ends the loop early.
            std::memcpy(end, kSeparator, kSeparatorLength + 1);
            end += kSeparatorLength;
        }
        const size_t length = std::strlen(name);
        std::memcpy(end, name, length + 1);
        end += length;
    }
}

}  // extern "C"
