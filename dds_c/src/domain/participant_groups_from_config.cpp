// A participant's publishers, subscribers, writers and readers from
// configuration elements named by their qualified names; the writers and
// readers go to the implicit publisher and subscriber.
#include "dds_c/dds_c_domain_endpoints.h"
#include "dds_c/dds_c_publisher.h"
#include "dds_c/dds_c_subscriber.h"
#include "factory_plugin/configuration_element.h"
#include "infrastructure/activity_scope.h"
#include "infrastructure/participant_access.h"
#include "runtime/log_private.h"
#include "xml/xml_application.h"

// Creates a participant's entities from named XML configuration elements. For publishers and
// subscribers, findElement resolves the name to an element and its plug-in, and the plug-in then
// fills the caller's sequence using default-initialized parameters. Writers and readers take
// another path: the call is handed to the implicit publisher or subscriber together with the
// unchanged name. Failures are logged under the name of the public operation, which is why METHOD
// is passed down to the helpers.
#define SUBMODULE DDS_SUBMODULE_MASK_DOMAIN

namespace {

// These two predicates go into the ElementKind given to the search, which ties the kind of element
// looked for to the narrow call made on the result.
DDS_Boolean isPublisher(const DDS_XMLObject *o) { return DDS_XMLPublisher_isXmlPublisherObject(o); }
DDS_Boolean isSubscriber(const DDS_XMLObject *o) { return DDS_XMLSubscriber_isXmlSubscriberObject(o); }

// The element and the plug-in for one of the participant's creations;
// DDS_RETCODE_BAD_PARAMETER or DDS_RETCODE_ERROR after a message.
DDS_ReturnCode_t findElement(DDS_DomainParticipant *self, const char *name,
                             const qolv::factory_plugin::ElementKind &kind, const char *method, DDS_XMLObject **element,
                             DDS_FactoryXmlPlugin **plugin) {
    // The factory is reached through self, so both arguments are checked before anything is looked
    // up. If both are null, the message names self.
    if (self == nullptr || name == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "configuration_name");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    DDS_DomainParticipantFactory *factory =
        DDS_DomainParticipant_get_participant_factoryI(DDS_DomainParticipant_as_entity(self));
    *element = qolv::factory_plugin::findConfigurationElement(factory, name, kind, SUBMODULE, method, plugin);
    // Whatever the reason for a null element, the caller sees DDS_RETCODE_ERROR; element and
    // plugin are meant to be used only after DDS_RETCODE_OK.
    return *element != nullptr ? DDS_RETCODE_OK : DDS_RETCODE_ERROR;
}

// Logs a failed creation with the operation and the configuration name.
DDS_ReturnCode_t reportFailure(DDS_ReturnCode_t rc, const char *method, const char *format, const char *name) {
    // The format must take two strings, first the method and then the name. For the name "Lib::P"
    // the publisher text ends in: create Publisher from configuration "Lib::P". The code is
    // returned unchanged, so the call can end a function on success as well.
    if (rc != DDS_RETCODE_OK) DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_ANY_s, format, method, name);
    return rc;
}

}  // namespace

extern "C" {

DDS_ReturnCode_t DDS_DomainParticipant_create_publishers_from_config(DDS_DomainParticipant *self,
                                                                     DDS_PublisherSeq *publishers,
                                                                     const char *configuration_name) {
    static const char *const METHOD = "DDS_DomainParticipant_create_publishers_from_config";
    // A local object, so its lifetime covers the lookup and the creation, including the early
    // return.
    qolv::ActivityScope activity;
    activity.activity(DDS_ACTIVITY_CREATE_e, "Pub");
    DDS_XMLObject *element = nullptr;
    DDS_FactoryXmlPlugin *plugin = nullptr;
    DDS_ReturnCode_t rc = findElement(self, configuration_name, {isPublisher, "publisher"}, METHOD, &element, &plugin);
    // No further message is needed, as findElement logs its own failures; params does not exist
    // yet, so there is nothing to finalize.
    if (rc != DDS_RETCODE_OK) return rc;
    DDS_DomainParticipantConfigParams_t params;
    DDS_DomainParticipantConfigParams_t_initialize(&params);
    rc = DDS_FactoryXmlPlugin_createPublishers(plugin, publishers, self, DDS_XMLPublisher_narrow(element), &params,
                                               DDS_BOOLEAN_TRUE);
    // Runs before rc is examined, so the parameters are finalized after success and failure alike.
    DDS_DomainParticipantConfigParams_t_finalize(&params);
    return reportFailure(rc, METHOD, "%s:!create Publisher from configuration \"%s\"", configuration_name);
}

DDS_ReturnCode_t DDS_DomainParticipant_create_subscribers_from_config(DDS_DomainParticipant *self,
                                                                      DDS_SubscriberSeq *subscribers,
                                                                      const char *configuration_name) {
    static const char *const METHOD = "DDS_DomainParticipant_create_subscribers_from_config";
    qolv::ActivityScope activity;
    activity.activity(DDS_ACTIVITY_CREATE_e, "Sub");
    DDS_XMLObject *element = nullptr;
    DDS_FactoryXmlPlugin *plugin = nullptr;
    DDS_ReturnCode_t rc =
        findElement(self, configuration_name, {isSubscriber, "subscriber"}, METHOD, &element, &plugin);
    if (rc != DDS_RETCODE_OK) return rc;
    // Initialized only once the element is known, which keeps the early return above free of
    // cleanup.
    DDS_DomainParticipantConfigParams_t params;
    DDS_DomainParticipantConfigParams_t_initialize(&params);
    rc = DDS_FactoryXmlPlugin_createSubscribers(plugin, subscribers, self, DDS_XMLSubscriber_narrow(element), &params,
                                                DDS_BOOLEAN_TRUE);
    DDS_DomainParticipantConfigParams_t_finalize(&params);
    return reportFailure(rc, METHOD, "%s:!create Subscriber from configuration \"%s\"", configuration_name);
}

DDS_ReturnCode_t DDS_DomainParticipant_create_datawriters_from_config(DDS_DomainParticipant *self,
                                                                      DDS_DataWriterSeq *writers,
                                                                      const char *configuration_name) {
    static const char *const METHOD = "DDS_DomainParticipant_create_datawriters_from_config";
    // Only self is checked here, because the implicit publisher is obtained from it;
    // configuration_name goes on to the publisher as given.
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_BAD_PARAMETER_s, "self");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    DDS_Publisher *publisher = DDS_DomainParticipant_get_implicit_publisher(self);
    if (publisher == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_GET_FAILURE_s, "implicit publisher");
        return DDS_RETCODE_ERROR;
    }
    // Opened after the publisher has been obtained, so messages about a null self or a missing
    // publisher are logged outside this activity.
    qolv::ActivityScope activity;
    activity.activity(DDS_ACTIVITY_CREATE_e, "DW");
    return DDS_Publisher_create_datawriters_from_config(publisher, writers, configuration_name);
}

DDS_ReturnCode_t DDS_DomainParticipant_create_datareaders_from_config(DDS_DomainParticipant *self,
                                                                      DDS_DataReaderSeq *readers,
                                                                      const char *configuration_name) {
    static const char *const METHOD = "DDS_DomainParticipant_create_datareaders_from_config";
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_BAD_PARAMETER_s, "self");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Mirrors the writer case: without an implicit subscriber there is nothing to create readers
    // in, and the call ends before any activity is recorded.
    DDS_Subscriber *subscriber = DDS_DomainParticipant_get_implicit_subscriber(self);
    if (subscriber == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_GET_FAILURE_s, "implicit subscriber");
        return DDS_RETCODE_ERROR;
    }
    qolv::ActivityScope activity;
    activity.activity(DDS_ACTIVITY_CREATE_e, "DR");
    return DDS_Subscriber_create_datareaders_from_config(subscriber, readers, configuration_name);
}

}  // extern "C"
