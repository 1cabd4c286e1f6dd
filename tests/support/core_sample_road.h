// The core's write and read roads as the tests drive them: a write named
// by its kind and data, a read or take named by its selection, each made
// into the one request record the core takes.
#ifndef QOLV_TEST_CORE_SAMPLE_ROAD_H
#define QOLV_TEST_CORE_SAMPLE_ROAD_H

#include <cstdint>

#include "qolvcore/pres_ps_reader.h"
#include "qolvcore/pres_ps_writer.h"
#include "qolvcore/pres_sample_info.h"
#include "qolvcore/result.h"

namespace qolvtest {

// What one read or take selects; by default every sample, lent.
struct Select {
    bool take = false;
    bool lend = true;
    int32_t max = -1;
    uint32_t sampleStates = PRES_ANY_STATE_MASK;
    uint32_t viewStates = PRES_ANY_STATE_MASK;
    uint32_t instanceStates = PRES_ANY_STATE_MASK;
    int32_t scope = PRES_READ_SCOPE_ALL;
    const PRESInstanceHandle *instance = nullptr;
    PRESCondition *condition = nullptr;
};

inline PRESReadRequest requestOf(const Select &s) {
    PRESReadRequest r{};
    r.take = s.take ? 1 : 0;
    r.lend = s.lend ? 1 : 0;
    r.scope = s.scope;
    r.maxSamples = s.max;
    r.sampleStates = s.sampleStates;
    r.viewStates = s.viewStates;
    r.instanceStates = s.instanceStates;
    r.instance = s.instance;
    r.condition = s.condition;
    return r;
}

// The core's access of the selection; the arrays and their length go to
// the outputs (nothing selected: a count of 0).  Non-zero on success, the
// reason in *reason otherwise.
inline int coreAccess(PRESPsReader *reader, const Select &select, void ***samples, int32_t *count,
                      PRESSampleInfo ***infos, int *reason) {
    PRESReadRequest request = requestOf(select);
    const int ok = PRESPsReader_readOrTake(reader, reason, &request);
    *samples = request.samples;
    *infos = request.infos;
    *count = request.count;
    return ok;
}

// A write (or, by kind, a dispose or unregister) through the core writer:
// non-zero on success, the reason in *reason otherwise.
inline int coreWrite(PRESPsWriter *writer, int *reason, const void *data, PRESWriteParams *params = nullptr,
                     int32_t kind = PRES_WRITE_KIND_DATA, const PRESSampleIdentity *identity = nullptr) {
    const PRESWriteRequest request{kind, data, identity, params};
    return PRESPsWriter_writeInternal(writer, reason, &request);
}

}  // namespace qolvtest

#endif
