// The other process of the wire benchmark: "echo DOMAIN TAG" writes every
// ping it takes back as a pong; "sink DOMAIN TAG" takes and drops what
// arrives (TAG: the domain tag of the run, optional; a fourth argument
// "shmem": through shared memory rather than UDP loopback).  It
// ends when its standard input closes.
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "wire_bench_common.h"

namespace {

// Set once standard input closes.  Watched by a thread of its own, so
// that the loop that answers samples makes no system call for it.
std::atomic<bool> gStdinClosed{false};

void watchStdin() {
    char c;
    while (read(0, &c, 1) > 0) {}
    gStdinClosed.store(true, std::memory_order_release);
}

// Waits for data (at most a tenth of a second), then takes it all; each
// sample goes to echo when there is one.
void drain(DDS_OctetsDataReader *reader, DDS_WaitSet *waitset, DDS_OctetsDataWriter *echo) {
    DDS_ConditionSeq active = DDS_SEQUENCE_INITIALIZER;
    const DDS_Duration_t tenth{0, 100000000};
    DDS_WaitSet_wait(waitset, &active, &tenth);
    DDS_ConditionSeq_finalize(&active);
    DDS_OctetsSeq samples = DDS_SEQUENCE_INITIALIZER;
    DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
    if (DDS_OctetsDataReader_take(reader, &samples, &infos, DDS_LENGTH_UNLIMITED, DDS_ANY_SAMPLE_STATE,
                                  DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE) == DDS_RETCODE_OK) {
        for (DDS_Long i = 0; echo != nullptr && i < DDS_OctetsSeq_get_length(&samples); ++i) {
            const DDS_Octets *s = DDS_OctetsSeq_get_reference(&samples, i);
            if (DDS_SampleInfoSeq_get_reference(&infos, i)->valid_data) {
                DDS_OctetsDataWriter_write_octets(echo, s->value, s->length, &DDS_HANDLE_NIL);
            }
        }
        DDS_OctetsDataReader_return_loan(reader, &samples, &infos);
    }
    DDS_OctetsSeq_finalize(&samples);
    DDS_SampleInfoSeq_finalize(&infos);
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 3) return 2;
    const bool echo = std::strcmp(argv[1], "echo") == 0;
    const bool sharedMemory = argc > 4 && std::strcmp(argv[4], "shmem") == 0;
    DDS_DomainParticipant *p = argc > 3 ? qolvbench::loopbackParticipant(std::atoi(argv[2]), argv[3], sharedMemory)
                                        : qolvbench::loopbackParticipant(std::atoi(argv[2]));
    if (p == nullptr) return 1;
    DDS_Topic *in = qolvbench::octetsTopic(p, echo ? "BenchPing" : "BenchData");
    DDS_DataReader *r = qolvbench::reliableReader(p, in, echo ? 0 : 1);
    DDS_OctetsDataWriter *w = nullptr;
    if (echo) w = DDS_OctetsDataWriter_narrow(qolvbench::reliableWriter(p, qolvbench::octetsTopic(p, "BenchPong"), 0));
    DDS_StatusCondition *condition = DDS_Entity_get_statuscondition(DDS_DataReader_as_entity(r));
    DDS_StatusCondition_set_enabled_statuses(condition, DDS_DATA_AVAILABLE_STATUS);
    DDS_WaitSet *waitset = DDS_WaitSet_new();
    DDS_WaitSet_attach_condition(waitset, condition);
    DDS_OctetsDataReader *reader = DDS_OctetsDataReader_narrow(r);
    std::thread watcher(watchStdin);
    while (!gStdinClosed.load(std::memory_order_acquire)) drain(reader, waitset, w);
    watcher.join();
    DDS_WaitSet_detach_condition(waitset, condition);
    DDS_WaitSet_delete(waitset);
    qolvbench::leave(p);
    DDS_DomainParticipantFactory_finalize_instance();
    return 0;
}
