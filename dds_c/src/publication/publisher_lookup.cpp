// A publisher's writer by its entity name (the name of its publication_name
// policy).
#include "dds_c/dds_c_datawriter.h"
#include "infrastructure/activity_scope.h"
#include "infrastructure/named_child_lookup.h"
#include "publication/publisher_impl.h"

namespace {

// Binds the publisher's writer list and the writer QoS functions into one table, which the lookup
// passes to a shared search along with the publisher and the wanted name. Null arguments are
// turned away before the search starts, so the search can take the publisher and the name as
// given.
const qolv::ChildKind<DDS_Publisher, DDS_DataWriter, DDS_DataWriterSeq, DDS_DataWriterQos> kWriters = {
    DDS_Publisher_get_all_datawriters,
    DDS_DataWriter_get_qos,
    DDS_DataWriterQos_initialize,
    DDS_DataWriterQos_finalize,
    &DDS_DataWriterQos::publication_name,
    DDS_DataWriterSeq_get_length,
    DDS_DataWriterSeq_get,
    DDS_DataWriterSeq_finalize,
    "DataWriters",
    "DataWriterQos"};

}  // namespace

extern "C" {

DDS_DataWriter *DDS_Publisher_lookup_datawriter_by_name(DDS_Publisher *self, const char *datawriter_name) {
    static const char *const METHOD_NAME = "DDS_Publisher_lookup_datawriter_by_name";
    // Tests self first, so when both arguments are null the log names self alone.
    if (self == nullptr || datawriter_name == nullptr) {
        DDSLog_exception(DDS_SUBMODULE_MASK_PUBLICATION, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s,
                         self == nullptr ? "self" : "datawriter_name");
        return nullptr;
    }
    // Opened after the null checks because it takes both the publisher and the name.
    qolv::ActivityScope scope;
    scope.entity(self, "Pu", nullptr);
    scope.activity(DDS_ACTIVITY_LOOKUP_DATAWRITER_s, datawriter_name);
    return qolv::firstChildNamed(kWriters, self, &self->as_entity, datawriter_name, DDS_SUBMODULE_MASK_PUBLICATION,
                                 METHOD_NAME);
}

}  // extern "C"
