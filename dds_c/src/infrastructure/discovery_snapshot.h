// The discovery snapshot of a data writer or reader: a header naming the
// endpoint (GUID, topic, type, whether the type is keyed, its name and
// its group's partitions), then the core's lines on the remote endpoints
// of its topic, matched and not matched.  Measured first, then rendered;
// taking it retries when the text grew in between, and appends it to a
// file or prints it through the log output.
#ifndef DDS_C_INFRASTRUCTURE_DISCOVERY_SNAPSHOT_H
#define DDS_C_INFRASTRUCTURE_DISCOVERY_SNAPSHOT_H

#include <functional>
#include <string>
#include <vector>

#include "dds_c/dds_c_infrastructure.h"
#include "qolvcore/base_types.h"

struct REDAWorker;

namespace qolv {

struct SnapshotSubject {
    const char *kind;              // "Writer" or "Reader"
    const char *peers;             // "Readers" or "Writers"
    const char *partitionsKey;     // "publisher_partitions=" or "subscriber_partitions="
    const char *compatibleName;    // what a failing core call for the matched ones is logged as
    const char *incompatibleName;  // and for the others
    PRESGuid guid;
    std::string topic;
    std::string type;
    bool hasName;
    std::string name;
    std::vector<std::string> partitions;
    void *coreEndpoint;
    REDAWorker *worker;
    DDS_UnsignedLong submodule;
    const char *method;
};

// Whether the entity-kind octet of a GUID says its type is keyed.
bool isKeyedEntityKind(uint32_t objectId);

// buffer null: adds the text's size (terminator included) to *length;
// else renders into buffer within *length characters (terminator
// included): DDS_RETCODE_OUT_OF_RESOURCES when it does not fit.
DDS_ReturnCode_t snapshotAsString(const SnapshotSubject &subject, char *buffer, DDS_UnsignedLong *length);

// Measures and renders through asString (up to three times while the
// text grows), then appends it to the file or, without one, prints it.
DDS_ReturnCode_t takeSnapshot(const std::function<DDS_ReturnCode_t(char *, DDS_UnsignedLong *)> &asString,
                              const char *fileName, const char *entityKind, DDS_UnsignedLong submodule,
                              const char *method);

}  // namespace qolv

#endif
