// A writer of this process held while its description is copied is let
// go whichever copy runs out of memory: its deletion waits for every
// call under way, so one left held would never end.  This program's
// operator new fails on demand, on the test's own thread only (the
// participants' threads keep allocating as usual).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "../ps_endpoints/ps_fixture.h"
#include "pres/ps_entities.h"
#include "qolvcore/disc_builtin.h"
#include "qolvcore/pres_discovered.h"

namespace {

// Allocations of this thread still allowed before one fails (-1: none fails).
thread_local int allowedAllocations = -1;

bool failsNow() {
    if (allowedAllocations < 0) return false;
    if (allowedAllocations == 0) return true;
    --allowedAllocations;
    return false;
}

}  // namespace

void *operator new(std::size_t n) {
    if (failsNow()) throw std::bad_alloc();
    if (void *p = std::malloc(n == 0 ? 1 : n)) return p;
    throw std::bad_alloc();
}
void *operator new[](std::size_t n) { return ::operator new(n); }
void *operator new(std::size_t n, const std::nothrow_t &) noexcept {
    if (failsNow()) return nullptr;
    return std::malloc(n == 0 ? 1 : n);
}
void *operator new[](std::size_t n, const std::nothrow_t &tag) noexcept { return ::operator new(n, tag); }
void operator delete(void *p) noexcept { std::free(p); }
void operator delete[](void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }
void operator delete[](void *p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace pstest;

constexpr const char *kName = "a writer whose name needs the heap";

TEST(PsDescribe, AWriterHeldForItsDescriptionIsLetGoWhicheverAllocationFails) {
    Finalized finalized;
    Side pub(0x6101, 45, &finalized);
    Side sub(0x6102, 45, &finalized);
    PRESPsWriterProperty property = writerProperty();
    uint8_t octets[] = {1, 2, 3, 4};
    property.userData = PRESSequenceOctet{4, 4, octets};
    char name[64];
    std::strcpy(name, kName);
    property.entityName.name = name;
    PRESPsWriter *w = pub.writer(pub.group(true), pub.topic("Described"), property);
    PRESPsReader *r = sub.reader(sub.group(false), sub.topic("Described"));
    ASSERT_TRUE(w != nullptr && r != nullptr);
    const PRESGuid guid = w->head.guid;
    int failures = 0;
    bool described = false;
    for (int allowed = 0; allowed < 200 && !described; ++allowed) {
        DISCPublicationDiscoveryData data{};
        int reason = ZUV_RESULT_OK;
        allowedAllocations = allowed;
        const int ok = PRESPsService_getRemoteWriterProperty(sub.service, &reason, &data, r, &guid, nullptr);
        allowedAllocations = -1;
        EXPECT_EQ(w->calls.load(), 0) << "with " << allowed << " allocations allowed";
        w->calls.store(0);  // so that a faulty run still deletes its writer
        if (ok == 0) {
            EXPECT_EQ(reason, ZUV_RESULT_OUT_OF_RESOURCES) << "with " << allowed << " allocations allowed";
            ++failures;
            continue;
        }
        described = true;
        ASSERT_NE(data.parameters, nullptr);
        EXPECT_STREQ(data.parameters->name, kName);
        EXPECT_EQ(data.parameters->userDataLength, 4);
        PRESPsService_returnRemoteWriterProperty(sub.service, &data, nullptr);
    }
    EXPECT_TRUE(described);
    EXPECT_GE(failures, 3);  // the record, the name and the user data each failed once
}

}  // namespace
