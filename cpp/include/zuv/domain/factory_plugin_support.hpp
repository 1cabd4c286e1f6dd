// This library's table of creation hooks for entities the C library makes
// from XML participant configurations: participants are built as full C++
// participants (owned by their C++ object from the start); publishers,
// subscribers, topics, writers and readers go to the C layer without the
// listener the configuration names; and the two proxy hooks register the
// configured types in each participant.
//
// The table is installed once per C factory, by the QoS provider's
// create_participant_from_config.  Installing holds mutex() only around
// the test-and-install; a creation that uses the table is counted, and the
// participant factory's finalization (which takes the default QoS
// provider's lock first, then mutex()) waits until none is in progress, so
// the two locks are always taken in that one order.
#ifndef ZUV_DOMAIN_FACTORY_PLUGIN_SUPPORT_HPP
#define ZUV_DOMAIN_FACTORY_PLUGIN_SUPPORT_HPP

#include <mutex>

#include "dds_c/dds_c_factory_plugin.h"

namespace zuv {
namespace domain {

class FactoryPluginSupport {
public:
    // The hooks are installed in the current C factory.
    static bool is_set;
    // Created on first use, destroyed at exit.
    static std::mutex &mutex();

    // Writes the twelve hooks into the table, slot by slot, and nothing
    // else.
    static void create_factory_plugin_support(DDS_FactoryPluginSupport *table);

    // Under mutex(): installs the table in the C factory unless it is
    // installed already, and counts a creation in progress (until
    // end_creation()).  Throws the return code's exception with
    // "set_factory_plugin_support" when the factory refuses the table.
    static void begin_creation();
    static void end_creation();
    // Takes mutex() once no creation is in progress, the caller holding
    // the default QoS provider's lock in provider_lock: while one is, both
    // locks are let go and taken again in their order.
    static std::unique_lock<std::mutex> lock_when_idle(std::unique_lock<std::mutex> &provider_lock);

    // The hooks.  None lets an exception reach the C layer.
    static DDS_DomainParticipant *create_participant(DDS_DomainId_t domain_id, const DDS_DomainParticipantQos *qos,
                                                     void *listener, DDS_StatusMask mask);
    // Closes the participant's C++ object; one built on lookup is deleted
    // too (what it contains first), and the deletion's result returned.
    static DDS_ReturnCode_t delete_participant(DDS_DomainParticipant *participant);
    static DDS_Publisher *create_publisher(DDS_DomainParticipant *participant, const DDS_PublisherQos *qos,
                                           void *listener, DDS_StatusMask mask);
    static DDS_Publisher *get_implicit_publisher(DDS_DomainParticipant *participant);
    static DDS_Subscriber *create_subscriber(DDS_DomainParticipant *participant, const DDS_SubscriberQos *qos,
                                             void *listener, DDS_StatusMask mask);
    static DDS_Subscriber *get_implicit_subscriber(DDS_DomainParticipant *participant);
    static DDS_Topic *create_topic(DDS_DomainParticipant *participant, const char *topic_name, const char *type_name,
                                   const DDS_TopicQos *qos, void *listener, DDS_StatusMask mask);
    static DDS_TopicDescription *create_content_filtered_topic(DDS_DomainParticipant *participant, const char *name,
                                                               DDS_Topic *related_topic, const char *filter_expression,
                                                               const struct DDS_StringSeq *expression_parameters,
                                                               const char *filter_name);
    static DDS_DataWriter *create_datawriter(DDS_Publisher *publisher, DDS_Topic *topic, const DDS_DataWriterQos *qos,
                                             void *listener, DDS_StatusMask mask);
    static DDS_DataReader *create_datareader(DDS_Subscriber *subscriber, DDS_TopicDescription *topic,
                                             const DDS_DataReaderQos *qos, void *listener, DDS_StatusMask mask);
    static DDS_ProxyTypeSupport *create_dynamic_data_proxy_type_support(
        const DDS_TypeCode *type, const struct DDS_DynamicDataTypeProperty_t *property);
    // user_data points to a zuv::core::UserRegistrationFunction.
    static DDS_ProxyTypeSupport *create_user_proxy_type_support(void *user_data);

private:
    static int creations_in_progress_;
};

}  // namespace domain
}  // namespace zuv

#endif
