// Two enabled participants of one domain with a publish-subscribe service
// each, the generated keyed test type registered in both, and helpers
// that make topics, groups, writers and readers through the core's C
// families the way the libraries do.
#ifndef QOLV_TESTS_CORE_PS_FIXTURE_H
#define QOLV_TESTS_CORE_PS_FIXTURE_H

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "core_sample_road.h"
#include "dds_c/dds_c_string.h"
#include "keyed_test_type.h"
#include "qolvcore/disc_property.h"
#include "qolvcore/pres_group.h"
#include "qolvcore/pres_participant.h"
#include "qolvcore/pres_ps_reader.h"
#include "qolvcore/pres_ps_writer.h"
#include "qolvcore/pres_topic.h"

namespace pstest {

// Builds what a test needs to exchange samples: property sets with permissive defaults, a Side
// that owns a participant and its service, and helpers to write and read. A test makes a Side,
// then a topic, a group and an endpoint from it; each is enabled at once when the core asks for it
// through enableNow. Samples go in through write and come back through copyAccess or copyInOneCall
// as Taken values, which own their data. Finalize hooks report to a Finalized that the test
// supplies, and it must outlive the Side.
constexpr ZUVNtpTime kInfinite{0xffffffffLL, 0xffffffffu};

// Counts the finalize hooks' calls per hook, and the user objects seen.
struct Finalized {
    // Atomic because hooks may run on different threads. The index is the hook number, 0 to 8.
    std::atomic<int> calls[9]{};
    // Guarded by mutex, unlike the counters.
    std::vector<void *> objects;
    std::mutex mutex;
};

// The hook's arguments do not say which kind of object is ending, so the number is baked into a
// separate function for each kind. The data argument is the Finalized stored beside the function
// in its listener pair.
template <int Index>
void onFinalized(void *data, void *userObject, REDAWorker *) {
    auto *f = static_cast<Finalized *>(data);
    ++f->calls[Index];
    std::lock_guard<std::mutex> lock(f->mutex);
    f->objects.push_back(userObject);
}

// A flow controller's hook has no worker; a topic query's names its reader.
inline void onControllerFinalized(void *data, void *userObject) { onFinalized<8>(data, userObject, nullptr); }
// Adapts the longer signature and drops the reader, so topic queries are counted in slot 5 like
// the rest.
inline void onTopicQueryFinalized(void *data, void *userObject, PRESPsReader *, REDAWorker *worker) {
    onFinalized<5>(data, userObject, worker);
}

// Service hooks 0-5 (reader, writer, subscriber, publisher, read
// condition, topic query); participant hooks 6-8 (topic, filtered topic,
// flow controller).
inline void serviceHooks(Finalized *f, PRESListenerPair out[6]) {
    // The cast to void * erases the signature, so the compiler cannot catch a hook put in the
    // wrong slot. Slot 5 in particular needs the function with the extra reader argument.
    out[0] = {reinterpret_cast<void *>(&onFinalized<0>), f};
    out[1] = {reinterpret_cast<void *>(&onFinalized<1>), f};
    out[2] = {reinterpret_cast<void *>(&onFinalized<2>), f};
    out[3] = {reinterpret_cast<void *>(&onFinalized<3>), f};
    out[4] = {reinterpret_cast<void *>(&onFinalized<4>), f};
    out[5] = {reinterpret_cast<void *>(&onTopicQueryFinalized), f};
}

// Starts from all zeros and then lifts the limits: -1 means unlimited, and an infinite deadline or
// lifespan never runs out. Left at zero, these would be real limits.
inline PRESTopicProperty topicProperty() {
    PRESTopicProperty p{};
    p.lifespan = kInfinite;
    p.deadline = kInfinite;
    p.resourceLimits.maxSamples = -1;
    p.resourceLimits.maxInstances = -1;
    p.resourceLimits.maxSamplesPerInstance = -1;
    return p;
}

// A test changes single fields of the returned copy, for example a short deadline, and passes it
// to Side::writer.
inline PRESPsWriterProperty writerProperty(int32_t historyKind = 1, int32_t depth = 1) {
    PRESPsWriterProperty p{};
    p.reliability.kind = PRES_RELIABLE_RELIABILITY_QOS;
    // The fraction is in units of 2^-32 s: 429496730 / 4294967296 is about 0.1.
    p.reliability.maxBlockingTime = ZUVNtpTime{0, 429496730u};  // 100 ms
    p.deadline = kInfinite;
    p.liveliness.leaseDuration = kInfinite;
    p.history.kind = historyKind;
    p.history.depth = depth;
    p.resourceLimits.maxSamples = -1;
    p.resourceLimits.maxInstances = -1;
    p.resourceLimits.maxSamplesPerInstance = -1;
    p.lifespan = kInfinite;
    // Unregistering also disposes by default here; a test that wants to see instances without
    // writers has to turn it off.
    p.writerDataLifecycle.autodisposeUnregisteredInstances = 1;
    p.writerResourceLimits.writerLoanedSampleAllocation = {1, 2, 1};
    return p;
}

// Reliable like the writer's defaults, and with an infinite deadline and lease, so a default
// reader and a default writer match.
inline PRESPsReaderProperty readerProperty(int32_t historyKind = 1, int32_t depth = 1) {
    PRESPsReaderProperty p{};
    p.reliability.kind = PRES_RELIABLE_RELIABILITY_QOS;
    p.deadline = kInfinite;
    p.liveliness.leaseDuration = kInfinite;
    p.destinationOrder.sourceTimestampTolerance = kInfinite;
    p.history.kind = historyKind;
    p.history.depth = depth;
    p.resourceLimits.maxSamples = -1;
    p.resourceLimits.maxInstances = -1;
    p.resourceLimits.maxSamplesPerInstance = -1;
    p.readerDataLifecycle = {kInfinite, kInfinite, kInfinite, kInfinite};
    return p;
}

// One participant with its service, enabled, with the keyed type
// registered as "Keyed".
class Side {
public:
    // database: the participant's event thread (null: none; periodic
    // work then runs only when a test asks for it).
    Side(uint32_t host, int32_t domain, Finalized *finalized, int32_t autoenable = 1,
         ZUVEventActiveDatabase *database = nullptr) {
        PRESParticipantProperty property{};
        property.autoenable = autoenable;
        property.topicUserObjectSize = 48;
        property.topicUserObjectAlignment = 8;
        // Only the host part varies, so two sides in one process need different host values to
        // have distinct prefixes.
        const PRESGuid prefix{host, 0x21c, 0x1, 0};
        PRESListenerPair presentationHooks[3] = {
            {reinterpret_cast<void *>(&onFinalized<6>), finalized},
            {reinterpret_cast<void *>(&onFinalized<7>), finalized},
            {reinterpret_cast<void *>(&onControllerFinalized), finalized},
        };
        int reason = ZUV_RESULT_OK;
        participant = PRESParticipant_new(&reason, &prefix, domain, nullptr, nullptr, database, nullptr, nullptr,
                                          nullptr, nullptr, nullptr, nullptr, presentationHooks, &property, nullptr, 0,
                                          nullptr, nullptr, nullptr, nullptr, nullptr);
        // EXPECT is used because fatal assertions cannot appear in a constructor. After a failure
        // the constructor goes on, so later errors may only be a result of this one.
        EXPECT_NE(participant, nullptr);
        PRESServiceProperty serviceProperty{};
        PRESServiceProperty_getDefault(&serviceProperty);
        serviceProperty.writerGroupUserObjectSize = serviceProperty.readerGroupUserObjectSize = 40;
        serviceProperty.writerUserObjectSize = serviceProperty.readerUserObjectSize = 56;
        serviceProperty.writerGroupUserObjectAlignment = serviceProperty.readerGroupUserObjectAlignment = 8;
        serviceProperty.writerUserObjectAlignment = serviceProperty.readerUserObjectAlignment = 16;
        serviceProperty.readConditionUserObjectSize = 32;
        serviceProperty.readConditionUserObjectAlignment = 8;
        PRESListenerPair hooks[6];
        serviceHooks(finalized, hooks);
        PRESPsServiceConfiguration configuration{};
        // The service's hooks and the participant's hooks share one Finalized, so a test finds all
        // counts in one place.
        configuration.entityFinalizeListener = hooks;
        service = PRESPsService_new(&reason, participant, &serviceProperty, &configuration, nullptr);
        EXPECT_NE(service, nullptr);
        // With autoenable at 0 nothing is enabled here, and the test has to call enable itself.
        if (autoenable) enable();
        PRESTypePlugin *record = QolvTestKeyedPlugin_new();
        EXPECT_TRUE(PRESParticipant_registerType(participant, &reason, "Keyed", record, nullptr, nullptr));
        // Registration does not take over the record, so it is deleted here after the call.
        QolvTestKeyedPlugin_delete(record);
    }
    // Takes things down from the inside out: entities first, then the service they belong to, then
    // the participant that holds the service. Finalize hooks can still run during this.
    ~Side() {
        int reason = ZUV_RESULT_OK;
        (void)PRESParticipant_destroyAllEntities(participant, &reason, nullptr);
        (void)PRESPsService_delete(service, &reason, nullptr);
        (void)PRESParticipant_delete(participant, &reason, nullptr);
    }
    // Copying is ruled out because both copies would delete the same participant and service.
    Side(const Side &) = delete;
    Side &operator=(const Side &) = delete;

    // The participant comes first, as the service is enabled within it.
    void enable() {
        int reason = ZUV_RESULT_OK;
        EXPECT_TRUE(PRESParticipant_enable(participant, &reason, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
        EXPECT_TRUE(PRESPsService_enable(service, &reason, nullptr));
    }

    // Creation is not asserted, so a test can try a bad name or type and look at the null result
    // and the reason.
    PRESTopic *topic(const char *name, const char *type = "Keyed", int *reasonOut = nullptr) {
        int reason = ZUV_RESULT_OK;
        int enableNow = 0;
        const PRESTopicProperty p = topicProperty();
        PRESTopic *t = PRESParticipant_createTopic(participant, &reason, &enableNow, name, type, PRES_ENTITY_KIND_TOPIC,
                                                   &p, nullptr, 0, nullptr);
        // Copied before the topic is enabled, so the caller gets the reason of the creation alone.
        if (reasonOut != nullptr) *reasonOut = reason;
        if (t != nullptr && enableNow) {
            EXPECT_TRUE(PRESTopic_enable(t, &reason, nullptr));
        }
        return t;
    }

    PRESGroup *group(bool writers, const char *partition = "", const PRESPresentationQosPolicy &presentation = {}) {
        // A local copy, since the partition property takes a pointer to writable characters and
        // the parameter is const.
        std::string text = partition;
        int reason = ZUV_RESULT_OK;
        int enableNow = 0;
        PRESGroup *g = nullptr;
        if (writers) {
            PRESPsWriterGroupProperty p{};
            // The first number counts the terminating null and the second does not: "AB" gives 3
            // and 2, and the empty default gives 1 and 0.
            p.partition = {text.data(), uint32_t(text.size() + 1), uint32_t(text.size())};
            p.presentation = presentation;
            // Endpoints made in this group are to be enabled on creation, which writer and reader
            // carry out when enableNow comes back set.
            p.autoenableCreatedEntities = 1;
            g = PRESParticipant_createGroup(participant, &reason, &enableNow, PRES_ENTITY_KIND_WRITER_GROUP, &p,
                                            nullptr, 0, nullptr, nullptr);
        } else {
            PRESPsReaderGroupProperty p{};
            p.partition = {text.data(), uint32_t(text.size() + 1), uint32_t(text.size())};
            p.presentation = presentation;
            p.autoenableCreatedEntities = 1;
            // Writer and reader groups go through the same call; the kind must agree with the
            // property type, which the call cannot check because it takes either one.
            g = PRESParticipant_createGroup(participant, &reason, &enableNow, PRES_ENTITY_KIND_READER_GROUP, &p,
                                            nullptr, 0, nullptr, nullptr);
        }
        EXPECT_NE(g, nullptr);
        if (g != nullptr && enableNow) {
            EXPECT_TRUE(PRESGroup_enable(g, &reason, nullptr));
        }
        return g;
    }

    PRESPsWriter *writer(PRESGroup *g, PRESTopic *t, const PRESPsWriterProperty &p = writerProperty()) {
        int reason = ZUV_RESULT_OK;
        int enableNow = 0;
        auto *w = static_cast<PRESPsWriter *>(PRESParticipant_createLocalEndpoint(participant, &reason, &enableNow, g,
                                                                                  t, 0x02, &p, nullptr, 0, 0, nullptr));
        // The reason is printed in hex to make a failed creation easier to look up.
        EXPECT_NE(w, nullptr) << std::hex << reason;
        // A null endpoint skips the enabling and is returned, so the test sees the failure above
        // and not a crash in this function.
        if (w != nullptr && enableNow) {
            EXPECT_TRUE(PRESPsWriter_enable(w, &reason, nullptr));
        }
        return w;
    }

    PRESPsReader *reader(PRESGroup *g, PRESTopic *t, const PRESPsReaderProperty &p = readerProperty()) {
        int reason = ZUV_RESULT_OK;
        int enableNow = 0;
        auto *r = static_cast<PRESPsReader *>(PRESParticipant_createLocalEndpoint(participant, &reason, &enableNow, g,
                                                                                  t, 0x07, &p, nullptr, 0, 0, nullptr));
        // As for writers, a failure is reported here and the null result goes back to the caller.
        EXPECT_NE(r, nullptr) << std::hex << reason;
        if (r != nullptr && enableNow) {
            EXPECT_TRUE(PRESPsReader_enable(r, &reason, nullptr));
        }
        return r;
    }

    PRESParticipant *participant = nullptr;
    PRESPsService *service = nullptr;
};

// A keyed sample that owns its members.
struct Sample {
    Sample() { QolvTestKeyed_initialize(&value); }
    // Delegates to the default constructor, so the value is initialized before single members are
    // replaced.
    Sample(int32_t id, int32_t v, const char *text = "") : Sample() {
        value.id = id;
        value.value = v;
        // Initialization may have given text a string of its own, which would leak if the pointer
        // were just overwritten.
        DDS_String_free(value.text);
        value.text = DDS_String_dup(text);
    }
    ~Sample() { QolvTestKeyed_finalize(&value); }
    // A plain copy would share the text pointer, and both destructors would then free it.
    Sample(const Sample &) = delete;
    Sample &operator=(const Sample &) = delete;
    QolvTestKeyed value;
};

inline int write(PRESPsWriter *w, int32_t id, int32_t value, const char *text = "") {
    Sample s(id, value, text);
    int reason = ZUV_RESULT_OK;
    // The reason is returned only on failure, so callers can compare the result with ZUV_RESULT_OK
    // directly. The sample is freed on return.
    return qolvtest::coreWrite(w, &reason, &s.value) ? ZUV_RESULT_OK : reason;
}

// Holds copies of the text and the information, so it stays usable after the access is finished
// and the buffers are finalized.
struct Taken {
    int32_t id;
    int32_t value;
    std::string text;
    PRESSampleInfo info;
};

// A copying read or take through the C family, as the libraries' copy
// road does it: read, copy into a contiguous array, finish.
inline std::vector<Taken> copyAccess(PRESPsReader *r, bool take, int32_t max = -1,
                                     uint32_t sampleStates = PRES_ANY_STATE_MASK) {
    std::vector<Taken> out;
    void **samples = nullptr;
    PRESSampleInfo **infos = nullptr;
    int32_t count = -1;
    int reason = ZUV_RESULT_OK;
    const qolvtest::Select select{.take = take, .lend = false, .max = max, .sampleStates = sampleStates};
    const int ok = qolvtest::coreAccess(r, select, &samples, &count, &infos, &reason);
    EXPECT_TRUE(ok) << std::hex << reason;
    // With no samples there is nothing to copy or finish, so an empty vector means either no data
    // or a failure already reported above.
    if (!ok || count == 0) return out;
    std::vector<QolvTestKeyed> buffer(static_cast<size_t>(count));
    // Each element must be initialized before the copy writes into it, because the type holds a
    // string pointer.
    for (auto &b : buffer) QolvTestKeyed_initialize(&b);
    // The element size is passed because the function sees the buffer as untyped memory and has to
    // step from one sample to the next.
    EXPECT_TRUE(PRESPsReader_copyToSampleArray(r, buffer.data(), samples, infos, int32_t(sizeof(QolvTestKeyed)), count,
                                               nullptr));
    for (int32_t i = 0; i < count; ++i) {
        const QolvTestKeyed &b = buffer[size_t(i)];
        // A null text becomes an empty string, as std::string cannot be built from null. The
        // information is copied now because infos is handed back by finish.
        out.push_back({b.id, b.value, b.text != nullptr ? b.text : "", *infos[i]});
    }
    // Gives the samples and information arrays back to the reader; neither may be used after this
    // line.
    EXPECT_TRUE(PRESPsReader_finish(r, samples, infos, count, 1, nullptr));
    for (auto &b : buffer) QolvTestKeyed_finalize(&b);
    return out;
}

// A copying read or take as one call: the core copies into the buffer
// and the information array and completes the access itself.
inline std::vector<Taken> copyInOneCall(PRESPsReader *r, bool take, int32_t max,
                                        uint32_t sampleStates = PRES_ANY_STATE_MASK) {
    std::vector<Taken> out;
    // Here max must be a real, non-negative count, since it sizes both arrays. The -1 that
    // copyAccess accepts would turn into a huge size.
    std::vector<QolvTestKeyed> buffer(static_cast<size_t>(max));
    for (auto &b : buffer) QolvTestKeyed_initialize(&b);
    std::vector<PRESSampleInfo> infos(static_cast<size_t>(max));
    PRESReadRequest request =
        qolvtest::requestOf({.take = take, .lend = false, .max = max, .sampleStates = sampleStates});
    // Setting these fields is what makes the core copy within the call, so no separate copy or
    // finish follows.
    request.copyBuffer = buffer.data();
    request.copySize = int32_t(sizeof(QolvTestKeyed));
    request.infoBuffer = infos.data();
    int reason = ZUV_RESULT_OK;
    EXPECT_TRUE(PRESPsReader_readOrTake(r, &reason, &request)) << std::hex << reason;
    EXPECT_EQ(request.copyFailed, 0);
    // A null access shows that nothing is left open, which is why this function has no finish.
    EXPECT_EQ(request.access, nullptr) << "completed in the call";
    // Goes by the count the core filled in, which may be less than max; the remaining elements are
    // only initialized and finalized.
    for (int32_t i = 0; i < request.count; ++i) {
        const QolvTestKeyed &b = buffer[size_t(i)];
        out.push_back({b.id, b.value, b.text != nullptr ? b.text : "", infos[size_t(i)]});
    }
    for (auto &b : buffer) QolvTestKeyed_finalize(&b);
    return out;
}

// The values of the samples that carry data, in the order taken.
inline std::vector<int32_t> valuesOf(const std::vector<Taken> &taken) {
    std::vector<int32_t> out;
    for (const Taken &t : taken) {
        // Samples without data report just a state change and their value means nothing, so they
        // are left out: 10, a dispose, then 11 gives 10 and 11.
        if (t.info.validData) out.push_back(t.value);
    }
    return out;
}

}  // namespace pstest

#endif
