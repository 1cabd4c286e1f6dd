// DynamicData readers and writers: the typed wrappers over
// DDS_DynamicDataSeq, whose elements are handles prepared without a
// type, and the creation of samples of an endpoint's registered type.
#include "dds_c/dds_c_datareader.h"
#include "dds_c/dds_c_datawriter.h"
#include "dds_c/dds_c_publisher.h"
#include "dds_c/dds_c_subscriber.h"
#include "dds_c/dds_c_topic.h"
#include "dynamicdata/dynamic_data_type_plugin.h"
#include "infrastructure/sequence_impl.h"
#include "infrastructure/typed_endpoint_pattern.h"

namespace {

// Adapts DynamicData to the typed endpoint macros and creates or deletes samples on behalf of a
// reader or writer. The four functions here become the element operations of DDS_DynamicDataSeq
// through DynamicDataTraits, and that sequence in turn serves the typed reader. Creation runs
// alike on both sides: the endpoint yields the registered type name through its topic and the
// participant through its subscriber or publisher, then newSampleOf looks up the typecode and
// builds the sample. A link that is missing on the way is logged and ends the chain with null. The
// caller gives the sample back through delete_data.
DDS_Boolean prepareEmpty(DDS_DynamicData *sample) { return DDS_DynamicData_initialize_emptyI(sample); }
DDS_Boolean release(DDS_DynamicData *sample) { return DDS_DynamicData_finalize(sample); }
DDS_Boolean copy(DDS_DynamicData *dst, const DDS_DynamicData *src) { return DDS_DynamicData_copyEx(dst, src); }
DDS_Boolean equals(const DDS_DynamicData *a, const DDS_DynamicData *b) { return DDS_DynamicData_equal(a, b); }

// The order of the template arguments matters: prepareEmpty and release have the same signature,
// so exchanging them would still compile but finalize elements that were meant to be prepared.
struct DynamicDataTraits : qolv::seq::StructTraits<DDS_DynamicData, prepareEmpty, release, copy, equals> {
    static constexpr const char *typeName = "DDS_DynamicData";
};

// The type registered under the endpoint's type name, as a new sample.
DDS_DynamicData *newSampleOf(DDS_DomainParticipant *participant, const char *typeName,
                             const DDS_DynamicDataProperty_t *property, const char *method) {
    if (participant == nullptr) {
        DDDLog_exception(method, DDS_LOG_GET_FAILURE_s, "participant");
        return nullptr;
    }
    // The null check below is needed because DDS_DynamicData_new tests only the property: a null
    // type passed on would ask the engine for a sample without a type instead of reporting the
    // failed lookup.
    const DDS_TypeCode *type = DDS_DomainParticipant_get_typecode(participant, typeName);
    if (type == nullptr) {
        DDDLog_exception(method, DDS_LOG_GET_FAILURE_s, "typecode");
        return nullptr;
    }
    DDS_DynamicData *sample = DDS_DynamicData_new(type, property);
    if (sample == nullptr) DDDLog_exception(method, DDS_LOG_CREATE_FAILURE_s, "data");
    return sample;
}

const char *typeNameOf(DDS_TopicDescription *description, const char *what, const char *method) {
    // The text in what serves only the log; the reader passes "topicDescription" and the writer
    // "topic" for the same missing link.
    if (description == nullptr) {
        DDDLog_exception(method, DDS_LOG_GET_FAILURE_s, what);
        return nullptr;
    }
    const char *name = DDS_TopicDescription_get_type_name(description);
    if (name == nullptr) DDDLog_exception(method, DDS_LOG_GET_FAILURE_s, "typename");
    return name;
}

bool refuseDelete(const void *endpoint, const void *sample, const char *nullEndpoint, const char *method) {
    if (endpoint != nullptr && sample != nullptr) return false;
    // One message is logged even if both pointers are null, and the endpoint wins: a null reader
    // with a null sample logs "null reader".
    DDDLog_exception(method, DDS_LOG_BAD_PARAMETER_s, endpoint == nullptr ? nullEndpoint : "null data");
    return true;
}

}  // namespace

DDS_SEQUENCE_DEFINE(DDS_DynamicDataSeq, DynamicDataTraits)

QOLV_TYPED_SEQUENCE_ACCESS(DynamicDataSeqAccess, DDS_DynamicDataSeq, DDS_DynamicData);
QOLV_TYPED_DATAREADER_DEFINE(DDS_DynamicDataReader, DDS_DynamicData, DDS_DynamicDataSeq, DynamicDataSeqAccess,
                             DDS_DYNAMIC_DATA_PLUGIN_TYPE_NAME)
QOLV_TYPED_DATAWRITER_DEFINE_ROAD(DDS_DynamicDataWriter, DDS_DynamicData, QOLV_TYPED_NO_LOCAL, QOLV_TYPED_AS_RECORD,
                                  DDS_DYNAMIC_DATA_PLUGIN_TYPE_NAME)

extern "C" {

DDS_DynamicData *DDS_DynamicDataReader_create_data_w_property(DDS_DynamicDataReader *reader,
                                                              const DDS_DynamicDataProperty_t *property) {
    const char *method = "DDS_DynamicDataReader_create_data_w_property";
    if (reader == nullptr || property == nullptr) {
        DDDLog_exception(method, DDS_LOG_BAD_PARAMETER_s, reader == nullptr ? "null reader" : "null property");
        return nullptr;
    }
    DDS_DataReader *untyped = DDS_DynamicDataReader_as_datareader(reader);
    const char *typeName = typeNameOf(DDS_DataReader_get_topicdescription(untyped), "topicDescription", method);
    // typeNameOf has already logged the reason, so nothing is added here.
    if (typeName == nullptr) return nullptr;
    DDS_Subscriber *subscriber = DDS_DataReader_get_subscriber(untyped);
    if (subscriber == nullptr) {
        DDDLog_exception(method, DDS_LOG_GET_FAILURE_s, "subscriber");
        return nullptr;
    }
    // The participant is passed on untested because newSampleOf checks it and logs under this
    // method's name.
    return newSampleOf(DDS_Subscriber_get_participant(subscriber), typeName, property, method);
}

DDS_Boolean DDS_DynamicDataReader_delete_data(DDS_DynamicDataReader *reader, DDS_DynamicData *sample) {
    if (refuseDelete(reader, sample, "null reader", "DDS_DynamicDataReader_delete_data")) return DDS_BOOLEAN_FALSE;
    // The reader takes no part in the deletion itself. Handle and engine sample are freed
    // together, so the pointer must not be used afterwards.
    DDS_DynamicData_delete(sample);
    return DDS_BOOLEAN_TRUE;
}

DDS_DynamicData *DDS_DynamicDataWriter_create_data_w_property(DDS_DynamicDataWriter *writer,
                                                              const DDS_DynamicDataProperty_t *property) {
    const char *method = "DDS_DynamicDataWriter_create_data_w_property";
    if (writer == nullptr || property == nullptr) {
        DDDLog_exception(method, DDS_LOG_BAD_PARAMETER_s, writer == nullptr ? "null writer" : "null property");
        return nullptr;
    }
    DDS_DataWriter *untyped = DDS_DynamicDataWriter_as_datawriter(writer);
    DDS_Topic *topic = DDS_DataWriter_get_topic(untyped);
    // The conversion is made only for a topic that exists; a null topic reaches typeNameOf as a
    // null description and is logged there.
    const char *typeName =
        typeNameOf(topic != nullptr ? DDS_Topic_as_topicdescription(topic) : nullptr, "topic", method);
    if (typeName == nullptr) return nullptr;
    DDS_Publisher *publisher = DDS_DataWriter_get_publisher(untyped);
    if (publisher == nullptr) {
        DDDLog_exception(method, DDS_LOG_GET_FAILURE_s, "publisher");
        return nullptr;
    }
    return newSampleOf(DDS_Publisher_get_participant(publisher), typeName, property, method);
}

DDS_Boolean DDS_DynamicDataWriter_delete_data(DDS_DynamicDataWriter *writer, DDS_DynamicData *sample) {
    if (refuseDelete(writer, sample, "null writer", "DDS_DynamicDataWriter_delete_data")) return DDS_BOOLEAN_FALSE;
    DDS_DynamicData_delete(sample);
    return DDS_BOOLEAN_TRUE;
}

}  // extern "C"
