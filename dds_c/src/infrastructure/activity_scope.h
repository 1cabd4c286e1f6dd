// What an operation puts on the calling thread's activity context for its
// duration: the entity it works on, the activity it runs, and log-category
// bits.
#ifndef DDS_C_INFRASTRUCTURE_ACTIVITY_SCOPE_H
#define DDS_C_INFRASTRUCTURE_ACTIVITY_SCOPE_H

#include <cstdarg>
#include <cstdint>

#include "qolvcore/log.h"
#include "qolvcore/osapi_activity_entry.h"
#include "qolvcore/osapi_thread.h"

namespace qolv {

// Pops what it pushed when it goes out of scope.
class ActivityScope {
public:
    ActivityScope() = default;
    ~ActivityScope() { ZUVOsapiActivityContext_pop(pushed_); }
    ActivityScope(const ActivityScope &) = delete;
    ActivityScope &operator=(const ActivityScope &) = delete;

    void entity(const void *entity, const char *kind, const char *name) {
        if (ZUVOsapiActivityContext_pushEntity(entity, kind, name)) ++pushed_;
    }
    // An entity and an activity without arguments in one push (the data
    // operations' road).
    void entityActivity(const void *entity, const char *kind, const char *name, const ZUVLogMessageTemplate *activity) {
        pushed_ += ZUVOsapiActivityContext_pushEntityActivity(entity, kind, name, activity);
    }
    // Entries made once by their owner, pushed by reference.
    void entries(const ZUVOsapiActivityEntry *entity, const ZUVOsapiActivityEntry *activity) {
        pushed_ += ZUVOsapiActivityContext_pushEntries(entity, activity);
    }
    void activity(const ZUVLogMessageTemplate *activity, ...) {
        va_list args;
        va_start(args, activity);
        if (ZUVOsapiActivityContext_vpushActivity(activity, args)) ++pushed_;
        va_end(args);
    }

private:
    unsigned int pushed_ = 0;
};

// Sets log-category bits of the calling thread for its scope; on exit each
// bit it set is cleared again unless it was set on entry.
class CategoryScope {
public:
    explicit CategoryScope(uint32_t bits) : entry_(ZUVOsapiActivityContext_getCategoryMask()), bits_(0) { add(bits); }
    ~CategoryScope() { ZUVOsapiActivityContext_setCategoryMask(ZUVOsapiActivityContext_getCategoryMask() & ~bits_); }
    CategoryScope(const CategoryScope &) = delete;
    CategoryScope &operator=(const CategoryScope &) = delete;

    void add(uint32_t bits) {
        bits_ |= bits & ~entry_;
        ZUVOsapiActivityContext_setCategoryMask(ZUVOsapiActivityContext_getCategoryMask() | bits);
    }
    // Clears bits again that were clear on entry.
    void remove(uint32_t bits) {
        const uint32_t own = bits & bits_;
        bits_ &= ~own;
        ZUVOsapiActivityContext_setCategoryMask(ZUVOsapiActivityContext_getCategoryMask() & ~own);
    }

private:
    uint32_t entry_;
    uint32_t bits_;
};

// Category bits of the activity context.
constexpr uint32_t kLogCategoryLifecycle = 0x1u;
constexpr uint32_t kLogCategorySecurity = 0x2u;

}  // namespace qolv

#endif
