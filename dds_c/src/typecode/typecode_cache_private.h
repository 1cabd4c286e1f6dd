// The containers behind the factory's two caches (tcList and
// tcProgramsList), created on first use under the factory mutex.
#ifndef DDS_C_TYPECODE_CACHE_PRIVATE_H
#define DDS_C_TYPECODE_CACHE_PRIVATE_H

#include <set>
#include <unordered_set>

#include "dds_c/dds_c_typecode_cache.h"
#include "qolvcore/osapi_thread.h"
#include "typecode/typecode_private.h"

namespace ddstc {

struct ProgramsLess {
    bool operator()(const DDS_TypeCodeFactoryTypeCodeProgramsData *a,
                    const DDS_TypeCodeFactoryTypeCodeProgramsData *b) const {
        return DDS_TypeCodeFactoryTypeCodeProgramsData_compare(a, b) < 0;
    }
};
struct ProgramsList {
    std::set<DDS_TypeCodeFactoryTypeCodeProgramsData *, ProgramsLess> entries;
    // Entries alive, by address: a removal through a pointer the cache no
    // longer holds (its group went first) is recognized without reading it.
    std::unordered_set<const void *> live;
};

struct TcLess {
    bool operator()(const DDS_TypeCodeFactoryTypeCodeData *a, const DDS_TypeCodeFactoryTypeCodeData *b) const {
        return DDS_TypeCodeFactoryTypeCodeData_compare(a, b) < 0;
    }
};
struct TcList {
    std::set<DDS_TypeCodeFactoryTypeCodeData *, TcLess> entries;
    std::unordered_set<const void *> live;
};

// Both need the factory mutex held.
ProgramsList *programsList(DDS_TypeCodeFactory *factory, bool create);
TcList *tcList(DDS_TypeCodeFactory *factory, bool create);

// Takes the factory mutex unless the caller holds it.
class FactoryLock {
public:
    FactoryLock(DDS_TypeCodeFactory *f, bool alreadyLocked) : f_(alreadyLocked ? nullptr : f) {
        if (f_ != nullptr) (void)ZUVOsapiSemaphore_take(f_->mutex, nullptr);
    }
    ~FactoryLock() {
        if (f_ != nullptr) (void)ZUVOsapiSemaphore_give(f_->mutex);
    }
    FactoryLock(const FactoryLock &) = delete;
    FactoryLock &operator=(const FactoryLock &) = delete;

private:
    DDS_TypeCodeFactory *f_;
};

}  // namespace ddstc

#endif
