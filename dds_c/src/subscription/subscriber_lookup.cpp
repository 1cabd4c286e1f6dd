// A subscriber's reader by its entity name (the name of its
// subscription_name policy).
#include "dds_c/dds_c_datareader.h"
#include "infrastructure/activity_scope.h"
#include "infrastructure/named_child_lookup.h"
#include "subscription/subscriber_impl.h"

namespace {

struct Readers {
    using Parent = DDS_Subscriber;
    using Child = DDS_DataReader;
    using Seq = DDS_DataReaderSeq;
    using Qos = DDS_DataReaderQos;
    static DDS_ReturnCode_t list(Parent *p, Seq *s) { return DDS_Subscriber_get_all_datareaders(p, s); }
    static DDS_ReturnCode_t getQos(Child *c, Qos *q) { return DDS_DataReader_get_qos(c, q); }
    static void initializeQos(Qos *q) { DDS_DataReaderQos_initialize(q); }
    static void finalizeQos(Qos *q) { DDS_DataReaderQos_finalize(q); }
    static const DDS_EntityNameQosPolicy &name(const Qos &q) { return q.subscription_name; }
    static DDS_Long length(const Seq *s) { return DDS_DataReaderSeq_get_length(s); }
    static Child *at(const Seq *s, DDS_Long i) { return DDS_DataReaderSeq_get(s, i); }
    static void finalizeSeq(Seq *s) { DDS_DataReaderSeq_finalize(s); }
    static constexpr const char *kListWord = "DataReaders";
    static constexpr const char *kQosWord = "DataReaderQos";
};

}  // namespace

extern "C" {

DDS_DataReader *DDS_Subscriber_lookup_datareader_by_name(DDS_Subscriber *self, const char *datareader_name) {
    static const char *const METHOD_NAME = "DDS_Subscriber_lookup_datareader_by_name";
    if (self == nullptr || datareader_name == nullptr) {
        DDSLog_exception(DDS_SUBMODULE_MASK_SUBSCRIPTION, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s,
                         self == nullptr ? "self" : "datareader_name");
        return nullptr;
    }
    qolv::ActivityScope scope;
    scope.entity(self, "Su", nullptr);
    scope.activity(DDS_ACTIVITY_LOOKUP_DATAREADER_s, datareader_name);
    return qolv::firstChildNamed<Readers>(self, &self->as_entity, datareader_name, DDS_SUBMODULE_MASK_SUBSCRIPTION,
                                          METHOD_NAME);
}

}  // extern "C"
