// A publisher's writer by its entity name (the name of its publication_name
// policy).
#include "dds_c/dds_c_datawriter.h"
#include "infrastructure/activity_scope.h"
#include "infrastructure/named_child_lookup.h"
#include "publication/publisher_impl.h"

namespace {

struct Writers {
    using Parent = DDS_Publisher;
    using Child = DDS_DataWriter;
    using Seq = DDS_DataWriterSeq;
    using Qos = DDS_DataWriterQos;
    static DDS_ReturnCode_t list(Parent *p, Seq *s) { return DDS_Publisher_get_all_datawriters(p, s); }
    static DDS_ReturnCode_t getQos(Child *c, Qos *q) { return DDS_DataWriter_get_qos(c, q); }
    static void initializeQos(Qos *q) { DDS_DataWriterQos_initialize(q); }
    static void finalizeQos(Qos *q) { DDS_DataWriterQos_finalize(q); }
    static const DDS_EntityNameQosPolicy &name(const Qos &q) { return q.publication_name; }
    static DDS_Long length(const Seq *s) { return DDS_DataWriterSeq_get_length(s); }
    static Child *at(const Seq *s, DDS_Long i) { return DDS_DataWriterSeq_get(s, i); }
    static void finalizeSeq(Seq *s) { DDS_DataWriterSeq_finalize(s); }
    static constexpr const char *kListWord = "DataWriters";
    static constexpr const char *kQosWord = "DataWriterQos";
};

}  // namespace

extern "C" {

DDS_DataWriter *DDS_Publisher_lookup_datawriter_by_name(DDS_Publisher *self, const char *datawriter_name) {
    static const char *const METHOD_NAME = "DDS_Publisher_lookup_datawriter_by_name";
    if (self == nullptr || datawriter_name == nullptr) {
        DDSLog_exception(DDS_SUBMODULE_MASK_PUBLICATION, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s,
                         self == nullptr ? "self" : "datawriter_name");
        return nullptr;
    }
    qolv::ActivityScope scope;
    scope.entity(self, "Pu", nullptr);
    scope.activity(DDS_ACTIVITY_LOOKUP_DATAWRITER_s, datawriter_name);
    return qolv::firstChildNamed<Writers>(self, &self->as_entity, datawriter_name, DDS_SUBMODULE_MASK_PUBLICATION,
                                          METHOD_NAME);
}

}  // extern "C"
