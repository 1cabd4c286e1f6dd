// A subscriber's reader by its entity name (the name of its
// subscription_name policy).
#include "dds_c/dds_c_datareader.h"
#include "infrastructure/activity_scope.h"
#include "infrastructure/named_child_lookup.h"
#include "subscription/subscriber_impl.h"

namespace {

// Looks a reader up by handing the shared search firstChildNamed a table of what it needs for
// readers: how to list them, how to read and release their QoS, which QoS member holds the name,
// and the words for its log messages. The entries are matched by position, so their order must
// follow ChildKind.
const qolv::ChildKind<DDS_Subscriber, DDS_DataReader, DDS_DataReaderSeq, DDS_DataReaderQos> kReaders = {
    DDS_Subscriber_get_all_datareaders,
    DDS_DataReader_get_qos,
    DDS_DataReaderQos_initialize,
    DDS_DataReaderQos_finalize,
    &DDS_DataReaderQos::subscription_name,
    DDS_DataReaderSeq_get_length,
    DDS_DataReaderSeq_get,
    DDS_DataReaderSeq_finalize,
    "DataReaders",
    "DataReaderQos"};

}  // namespace

extern "C" {

DDS_DataReader *DDS_Subscriber_lookup_datareader_by_name(DDS_Subscriber *self, const char *datareader_name) {
    static const char *const METHOD_NAME = "DDS_Subscriber_lookup_datareader_by_name";
    // Both arguments are checked before the activity scope uses them; when both are null, the
    // message names self.
    if (self == nullptr || datareader_name == nullptr) {
        DDSLog_exception(DDS_SUBMODULE_MASK_SUBSCRIPTION, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s,
                         self == nullptr ? "self" : "datareader_name");
        return nullptr;
    }
    qolv::ActivityScope scope;
    scope.entity(self, "Su", nullptr);
    scope.activity(DDS_ACTIVITY_LOOKUP_DATAREADER_s, datareader_name);
    return qolv::firstChildNamed(kReaders, self, &self->as_entity, datareader_name, DDS_SUBMODULE_MASK_SUBSCRIPTION,
                                 METHOD_NAME);
}

}  // extern "C"
