// The participant factory's QoS profiles: loading them into its provider,
// applying the documents' defaults to the factory, the default
// participant QoS, the default library and profile, and the provider's
// queries under the factory mutex.
#include "domain/domain_participant_factory_profiles.h"

#include "dds_c/dds_c_logger.h"
#include "dds_c/dds_c_string.h"
#include "factory_plugin/factory_xml_plugin.h"
#include "infrastructure/activity_scope.h"
#include "runtime/log_private.h"
#include "runtime/monitoring_seam.h"
#include "xml/xml_qos.h"

#define SUBMODULE DDS_SUBMODULE_MASK_DOMAIN

namespace {

DDS_ReturnCode_t reportFailure(const char *method, const char *what, DDS_ReturnCode_t result) {
    DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, what);
    return result;
}

DDS_FactoryXmlPlugin *pluginOf(DDS_DomainParticipantFactory *self) {
    return static_cast<DDS_FactoryXmlPlugin *>(DDS_DomainParticipantFactory_get_factory_xml_pluginI(self));
}

bool badSelf(const void *self, const char *method) {
    if (self != nullptr) return false;
    DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, "self");
    return true;
}

// Holds the factory mutex for its scope.
class FactoryLock {
public:
    FactoryLock(DDS_DomainParticipantFactory *factory, const char *method) : factory_(factory), method_(method) {
        locked_ = DDS_DomainParticipantFactory_lockI(factory) == 0;
        if (!locked_) reportFailure(method, "lock factory", DDS_RETCODE_ERROR);
    }
    ~FactoryLock() { release(); }
    FactoryLock(const FactoryLock &) = delete;
    FactoryLock &operator=(const FactoryLock &) = delete;
    bool locked() const { return locked_; }
    // Gives the mutex; false (after a message) when that fails.
    bool release(const char *what = "unlock factory") {
        if (!locked_) return true;
        locked_ = false;
        if (DDS_DomainParticipantFactory_unlockI(factory_) != 0) {
            reportFailure(method_, what, DDS_RETCODE_ERROR);
            return false;
        }
        return true;
    }

private:
    DDS_DomainParticipantFactory *factory_;
    const char *method_;
    bool locked_;
};

// Loads before a query: reload FALSE, apply TRUE.
bool loadForQuery(DDS_DomainParticipantFactory *self, const char *method) {
    if (DDS_DomainParticipantFactory_load_profilesI(self, DDS_BOOLEAN_FALSE, DDS_BOOLEAN_TRUE) == DDS_RETCODE_OK) {
        return true;
    }
    DDSLog_exception(SUBMODULE, method, DDS_LOG_LOAD_PROFILE_FAILURE);
    return false;
}

// Checks self, loads, takes the mutex and runs the provider operation.
template <typename Operation>
DDS_ReturnCode_t providerQuery(DDS_DomainParticipantFactory *self, const char *method, Operation operation) {
    if (badSelf(self, method)) return DDS_RETCODE_BAD_PARAMETER;
    if (!loadForQuery(self, method)) return DDS_RETCODE_ERROR;
    FactoryLock lock(self, method);
    if (!lock.locked()) return DDS_RETCODE_ERROR;
    const DDS_ReturnCode_t result = operation(DDS_DomainParticipantFactory_get_providerI(self));
    lock.release();
    return result;
}

// The three name listings return OK untouched when nothing is loaded.
template <typename Operation>
DDS_ReturnCode_t nameQuery(DDS_DomainParticipantFactory *self, const void *names, const char *names_argument,
                           const char *method, Operation operation) {
    if (badSelf(self, method)) return DDS_RETCODE_BAD_PARAMETER;
    if (names == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, names_argument);
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (!loadForQuery(self, method)) return DDS_RETCODE_ERROR;
    FactoryLock lock(self, method);
    if (!lock.locked()) return DDS_RETCODE_ERROR;
    DDS_QosProvider *provider = DDS_DomainParticipantFactory_get_providerI(self);
    if (!DDS_QosProvider_are_profiles_loaded(provider)) return DDS_RETCODE_OK;
    return operation(provider);
}

// A fresh default participant QoS for the record (initialized first).
DDS_ReturnCode_t freshDefault(DDS_DomainParticipantQos *qos, const char *method) {
    if (DDS_DomainParticipantQos_initialize(qos) != DDS_RETCODE_OK) {
        DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_FAILED_TO_INITIALIZE_TEMPLATE, "%s",
                                 "Default Participant QoS");
        return DDS_RETCODE_ERROR;
    }
    if (DDS_DomainParticipantQos_get_defaultI(qos) != DDS_RETCODE_OK) {
        DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "%s", "Default Participant QoS");
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

}  // namespace

extern "C" {

DDS_QosProvider *DDS_DomainParticipantFactory_get_providerI(DDS_DomainParticipantFactory *self) {
    return static_cast<DDS_QosProvider *>(DDS_DomainParticipantFactory_get_qos_providerI(self));
}

// ---- Loading -------------------------------------------------------------------------

DDS_ReturnCode_t DDS_DomainParticipantFactory_load_profilesI(DDS_DomainParticipantFactory *self, DDS_Boolean reload,
                                                             DDS_Boolean apply_factory_defaults) {
    static const char *const METHOD = "DDS_DomainParticipantFactory_load_profilesI";
    if (DDS_DomainParticipantFactory_lockI(self) != 0) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_MUTEX_TAKE_FAILURE);
        return DDS_RETCODE_ERROR;
    }
    DDS_QosProvider *provider = DDS_DomainParticipantFactory_get_providerI(self);
    DDS_ReturnCode_t result = DDS_RETCODE_OK;
    if (reload || !DDS_QosProvider_are_profiles_loaded(provider)) {
        result = DDS_QosProvider_load_profilesI(provider, reload);
        if (result != DDS_RETCODE_OK) {
            reportFailure(METHOD, "load profiles", result);
        } else {
            const DDS_DomainParticipantQos *documentDefault = DDS_QosProvider_get_default_participant_qos(provider);
            if (documentDefault != nullptr) {
                result = DDS_DomainParticipantFactory_set_default_participant_qosI(self, documentDefault);
                if (result != DDS_RETCODE_OK) reportFailure(METHOD, "set default DomainParticipant Qos", result);
            }
            if (result == DDS_RETCODE_OK && apply_factory_defaults) {
                result = DDS_DomainParticipantFactory_reset_default_qosI(self);
                if (result != DDS_RETCODE_OK) reportFailure(METHOD, "set default DomainParticipantFactory Qos", result);
            }
        }
    }
    if (DDS_DomainParticipantFactory_unlockI(self) != 0) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_MUTEX_GIVE_FAILURE);
        if (result == DDS_RETCODE_OK) result = DDS_RETCODE_ERROR;
    }
    return result;
}

DDS_ReturnCode_t DDS_DomainParticipantFactory_reset_default_qosI(DDS_DomainParticipantFactory *self) {
    static const char *const METHOD = "DDS_DomainParticipantFactory_reset_default_qosI";
    DDS_XMLParticipantFactoryQosSetFlags flags{0, 0, 0};
    const DDS_DomainParticipantFactoryQos *documents =
        DDS_QosProvider_get_default_participant_factory_qos(DDS_DomainParticipantFactory_get_providerI(self), &flags);
    if (documents == nullptr) return DDS_RETCODE_OK;
    if (flags.logging_set) {
        if (!QOLV_Config_Logger_configure_from_qos_policy(QOLV_Config_Logger_get_instance(), &documents->logging)) {
            DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_CONFIG_FAILURE_TEMPLATE, "%s", "Logger instance.");
            return DDS_RETCODE_ERROR;
        }
        if (DDS_LoggingQosPolicy_copy(&self->qos.logging, &documents->logging) == nullptr) {
            DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_FAILED_TO_COPY_TEMPLATE, "%s", "logging.");
            return DDS_RETCODE_ERROR;
        }
    }
    if (flags.entity_factory_set) self->qos.entity_factory = documents->entity_factory;
    if (flags.monitoring_set) {
        // The documents may change while the mutex is given: the policy is
        // copied first.
        DDS_MonitoringQosPolicy monitoring;
        DDS_MonitoringQosPolicy_initialize(&monitoring);
        if (DDS_MonitoringQosPolicy_copy(&monitoring, &documents->monitoring) == nullptr) {
            DDS_MonitoringQosPolicy_finalize(&monitoring);
            DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_FAILED_TO_COPY_TEMPLATE, "%s", "monitoring.");
            return DDS_RETCODE_ERROR;
        }
        DDS_ReturnCode_t result = DDS_RETCODE_OK;
        if (DDS_DomainParticipantFactory_unlockI(self) != 0) {
            DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_FAILED_TO_UNLOCK_TEMPLATE, "%s", "DPF mutex");
            DDS_MonitoringQosPolicy_finalize(&monitoring);
            return DDS_RETCODE_ERROR;
        }
        const bool configured = ZUV_Monitoring_configureFromQosPolicy(self, &monitoring) != 0;
        if (DDS_DomainParticipantFactory_lockI(self) != 0) {
            DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_FAILED_TO_LOCK_TEMPLATE, "%s", "DPF mutex");
            DDS_MonitoringQosPolicy_finalize(&monitoring);
            return DDS_RETCODE_ERROR;
        }
        if (!configured) {
            DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_CONFIG_FAILURE_TEMPLATE, "%s", "monitoring library");
            result = DDS_RETCODE_ERROR;
        } else if (DDS_MonitoringQosPolicy_copy(&self->qos.monitoring, &monitoring) == nullptr) {
            DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_FAILED_TO_COPY_TEMPLATE, "%s", "monitoring.");
            result = DDS_RETCODE_ERROR;
        }
        DDS_MonitoringQosPolicy_finalize(&monitoring);
        return result;
    }
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_DomainParticipantFactory_set_default_participant_qosI(DDS_DomainParticipantFactory *self,
                                                                           const DDS_DomainParticipantQos *qos) {
    static const char *const METHOD = "DDS_DomainParticipantFactory_set_default_participant_qosI";
    DDS_DomainParticipantQos fresh;
    bool usesFresh = false;
    if (qos == &DDS_PARTICIPANT_QOS_DEFAULT) {
        // A computed default, with the system's properties of this run.
        if (freshDefault(&fresh, METHOD) != DDS_RETCODE_OK) {
            DDS_DomainParticipantQos_finalize(&fresh);
            return DDS_RETCODE_ERROR;
        }
        usesFresh = true;
        qos = &fresh;
    }
    DDS_ReturnCode_t result = DDS_DomainParticipantQos_is_consistentI(qos, nullptr, -1);
    if (result != DDS_RETCODE_OK) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_INCONSISTENT_QOS_TEMPLATE, "%s", "Default Participant QoS");
    } else {
        result = DDS_DomainParticipantQos_copy(&self->default_participant_qos, qos);
    }
    if (usesFresh && DDS_DomainParticipantQos_finalize(&fresh) != DDS_RETCODE_OK) {
        DDSLog_warnTemplate(SUBMODULE, METHOD, ZUV_LOG_FAILED_TO_FINALIZE_TEMPLATE, "%s", "Default Participant QoS");
    }
    return result;
}

DDS_ReturnCode_t DDS_DomainParticipantFactory_reset_default_participant_qosI(DDS_DomainParticipantFactory *self) {
    const DDS_DomainParticipantQos *documents =
        DDS_QosProvider_get_default_participant_qos(DDS_DomainParticipantFactory_get_providerI(self));
    if (documents == nullptr) return DDS_RETCODE_OK;
    return DDS_DomainParticipantFactory_set_default_participant_qosI(self, documents);
}

DDS_ReturnCode_t DDS_DomainParticipantFactory_load_profiles(DDS_DomainParticipantFactory *self) {
    if (badSelf(self, "DDS_DomainParticipantFactory_load_profiles")) return DDS_RETCODE_BAD_PARAMETER;
    if (!loadForQuery(self, "DDS_DomainParticipantFactory_load_profiles")) return DDS_RETCODE_ERROR;
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_DomainParticipantFactory_reload_profiles(DDS_DomainParticipantFactory *self) {
    static const char *const METHOD = "DDS_DomainParticipantFactory_reload_profiles";
    if (badSelf(self, METHOD)) return DDS_RETCODE_BAD_PARAMETER;
    if (DDS_DomainParticipantFactory_load_profilesI(self, DDS_BOOLEAN_TRUE, DDS_BOOLEAN_TRUE) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_LOAD_PROFILE_FAILURE);
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_DomainParticipantFactory_unload_profiles(DDS_DomainParticipantFactory *self) {
    static const char *const METHOD = "DDS_DomainParticipantFactory_unload_profiles";
    if (badSelf(self, METHOD)) return DDS_RETCODE_BAD_PARAMETER;
    if (DDS_DomainParticipantFactory_lockI(self) != 0) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_MUTEX_TAKE_FAILURE);
        return DDS_RETCODE_ERROR;
    }
    DDS_ReturnCode_t result = DDS_QosProvider_finalize_profilesI(DDS_DomainParticipantFactory_get_providerI(self));
    if (result != DDS_RETCODE_OK) DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_UNLOAD_PROFILE_FAILURE);
    if (DDS_DomainParticipantFactory_unlockI(self) != 0) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_MUTEX_GIVE_FAILURE);
        return DDS_RETCODE_ERROR;
    }
    return result;
}

// ---- Default participant QoS -----------------------------------------------------------

DDS_ReturnCode_t DDS_DomainParticipantFactory_set_default_participant_qos(DDS_DomainParticipantFactory *self,
                                                                          const DDS_DomainParticipantQos *qos) {
    static const char *const METHOD = "DDS_DomainParticipantFactory_set_default_participant_qos";
    if (self == nullptr || qos == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "qos");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    qolv::ActivityScope activity;
    activity.activity(DDS_ACTIVITY_SET_DEFAULT_QOS_e, "DP");
    FactoryLock lock(self, METHOD);
    if (!lock.locked()) return DDS_RETCODE_ERROR;
    const DDS_ReturnCode_t result = DDS_DomainParticipantFactory_set_default_participant_qosI(self, qos);
    lock.release();
    return result;
}

DDS_ReturnCode_t DDS_DomainParticipantFactory_set_default_participant_qos_with_profile(
    DDS_DomainParticipantFactory *self, const char *library_name, const char *profile_name) {
    static const char *const METHOD = "DDS_DomainParticipantFactory_set_default_participant_qos_with_profile";
    if (badSelf(self, METHOD)) return DDS_RETCODE_BAD_PARAMETER;
    qolv::ActivityScope activity;
    activity.activity(DDS_ACTIVITY_SET_DEFAULT_QOS_e, "DP");
    if (!loadForQuery(self, METHOD)) return DDS_RETCODE_ERROR;
    FactoryLock lock(self, METHOD);
    if (!lock.locked()) return DDS_RETCODE_ERROR;
    DDS_QosProvider *provider = DDS_DomainParticipantFactory_get_providerI(self);
    const char *library = library_name;
    const char *profile = profile_name;
    if (profile == nullptr) {
        profile = DDS_QosProvider_get_default_profile(provider);
        library = DDS_QosProvider_get_default_profile_library(provider);
        if (profile == nullptr) {
            DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_NOT_FOUND_s, "profile");
            return DDS_RETCODE_ERROR;
        }
    }
    if (library == nullptr && (library = DDS_QosProvider_get_default_library(provider)) == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_NOT_FOUND_s, "library");
        return DDS_RETCODE_ERROR;
    }
    DDS_XMLObject *object = DDS_QosProvider_lookup_objectI(provider, library, profile);
    if (object == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_PROFILE_NOT_FOUND_ss, library, profile);
        return DDS_RETCODE_ERROR;
    }
    DDS_Boolean useDefault = DDS_BOOLEAN_FALSE;
    const DDS_DomainParticipantQos *qos = DDS_QosProvider_participant_qos_of_objectI(object, &useDefault);
    DDS_ReturnCode_t result = DDS_RETCODE_OK;
    if (useDefault) {
        // Any other element stands for a fresh default.
        qos = &DDS_PARTICIPANT_QOS_DEFAULT;
    } else if (qos == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_USER_TEMPLATE, "unexpected error");
        return DDS_RETCODE_ERROR;
    }
    result = DDS_DomainParticipantFactory_set_default_participant_qosI(self, qos);
    if (result != DDS_RETCODE_OK) reportFailure(METHOD, "set default participant qos", result);
    lock.release();
    return result;
}

DDS_ReturnCode_t DDS_DomainParticipantFactory_get_default_participant_qos(DDS_DomainParticipantFactory *self,
                                                                          DDS_DomainParticipantQos *qos) {
    static const char *const METHOD = "DDS_DomainParticipantFactory_get_default_participant_qos";
    if (self == nullptr || qos == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "qos");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (!loadForQuery(self, METHOD)) return DDS_RETCODE_ERROR;
    FactoryLock lock(self, METHOD);
    if (!lock.locked()) return DDS_RETCODE_ERROR;
    const DDS_ReturnCode_t result = DDS_DomainParticipantQos_copy(qos, &self->default_participant_qos);
    lock.release();
    return result;
}

// ---- Default library and profile --------------------------------------------------------

const char *DDS_DomainParticipantFactory_get_default_library(DDS_DomainParticipantFactory *self) {
    if (badSelf(self, "DDS_DomainParticipantFactory_get_default_library")) return nullptr;
    return DDS_QosProvider_get_default_library(DDS_DomainParticipantFactory_get_providerI(self));
}

const char *DDS_DomainParticipantFactory_get_default_profile(DDS_DomainParticipantFactory *self) {
    if (badSelf(self, "DDS_DomainParticipantFactory_get_default_profile")) return nullptr;
    return DDS_QosProvider_get_default_profile(DDS_DomainParticipantFactory_get_providerI(self));
}

const char *DDS_DomainParticipantFactory_get_default_profile_library(DDS_DomainParticipantFactory *self) {
    if (badSelf(self, "DDS_DomainParticipantFactory_get_default_profile_library")) return nullptr;
    return DDS_QosProvider_get_default_profile_library(DDS_DomainParticipantFactory_get_providerI(self));
}

DDS_ReturnCode_t DDS_DomainParticipantFactory_set_default_library(DDS_DomainParticipantFactory *self,
                                                                  const char *library_name) {
    static const char *const METHOD = "DDS_DomainParticipantFactory_set_default_library";
    if (badSelf(self, METHOD)) return DDS_RETCODE_BAD_PARAMETER;
    if (!loadForQuery(self, METHOD)) return DDS_RETCODE_ERROR;
    FactoryLock lock(self, METHOD);
    if (!lock.locked()) return DDS_RETCODE_ERROR;
    const DDS_ReturnCode_t result =
        DDS_QosProvider_set_default_library(DDS_DomainParticipantFactory_get_providerI(self), library_name);
    lock.release("unblock factory");
    return result;
}

DDS_ReturnCode_t DDS_DomainParticipantFactory_set_default_profile(DDS_DomainParticipantFactory *self,
                                                                  const char *library_name, const char *profile_name) {
    return providerQuery(self, "DDS_DomainParticipantFactory_set_default_profile", [&](DDS_QosProvider *provider) {
        return DDS_QosProvider_set_default_profile(provider, library_name, profile_name);
    });
}

// ---- Provider queries ----------------------------------------------------------------------

DDS_ReturnCode_t DDS_DomainParticipantFactory_get_participant_qos_from_profile(DDS_DomainParticipantFactory *self,
                                                                               DDS_DomainParticipantQos *qos,
                                                                               const char *library_name,
                                                                               const char *profile_name) {
    return providerQuery(
        self, "DDS_DomainParticipantFactory_get_participant_qos_from_profile", [&](DDS_QosProvider *provider) {
            return DDS_QosProvider_get_participant_qos_from_profile(provider, qos, library_name, profile_name);
        });
}

DDS_ReturnCode_t DDS_DomainParticipantFactory_get_participant_factory_qos_from_profile(
    DDS_DomainParticipantFactory *self, DDS_DomainParticipantFactoryQos *qos, const char *library_name,
    const char *profile_name) {
    return providerQuery(
        self, "DDS_DomainParticipantFactory_get_participant_factory_qos_from_profile", [&](DDS_QosProvider *provider) {
            return DDS_QosProvider_get_participant_factory_qos_from_profile(provider, qos, library_name, profile_name);
        });
}

DDS_ReturnCode_t DDS_DomainParticipantFactory_get_publisher_qos_from_profile(DDS_DomainParticipantFactory *self,
                                                                             DDS_PublisherQos *qos,
                                                                             const char *library_name,
                                                                             const char *profile_name) {
    return providerQuery(
        self, "DDS_DomainParticipantFactory_get_publisher_qos_from_profile", [&](DDS_QosProvider *provider) {
            return DDS_QosProvider_get_publisher_qos_from_profile(provider, qos, library_name, profile_name);
        });
}

DDS_ReturnCode_t DDS_DomainParticipantFactory_get_subscriber_qos_from_profile(DDS_DomainParticipantFactory *self,
                                                                              DDS_SubscriberQos *qos,
                                                                              const char *library_name,
                                                                              const char *profile_name) {
    return providerQuery(
        self, "DDS_DomainParticipantFactory_get_subscriber_qos_from_profile", [&](DDS_QosProvider *provider) {
            return DDS_QosProvider_get_subscriber_qos_from_profile(provider, qos, library_name, profile_name);
        });
}

DDS_ReturnCode_t DDS_DomainParticipantFactory_get_datareader_qos_from_profile_w_topic_name(
    DDS_DomainParticipantFactory *self, DDS_DataReaderQos *qos, const char *library_name, const char *profile_name,
    const char *topic_name) {
    return providerQuery(self, "DDS_DomainParticipantFactory_get_datareader_qos_from_profile_w_topic_name",
                         [&](DDS_QosProvider *provider) {
                             return DDS_QosProvider_get_datareader_qos_from_profile(provider, qos, library_name,
                                                                                    profile_name, topic_name);
                         });
}

DDS_ReturnCode_t DDS_DomainParticipantFactory_get_datareader_qos_from_profile(DDS_DomainParticipantFactory *self,
                                                                              DDS_DataReaderQos *qos,
                                                                              const char *library_name,
                                                                              const char *profile_name) {
    return DDS_DomainParticipantFactory_get_datareader_qos_from_profile_w_topic_name(self, qos, library_name,
                                                                                     profile_name, nullptr);
}

DDS_ReturnCode_t DDS_DomainParticipantFactory_get_datawriter_qos_from_profile_w_topic_name(
    DDS_DomainParticipantFactory *self, DDS_DataWriterQos *qos, const char *library_name, const char *profile_name,
    const char *topic_name) {
    return providerQuery(self, "DDS_DomainParticipantFactory_get_datawriter_qos_from_profile_w_topic_name",
                         [&](DDS_QosProvider *provider) {
                             return DDS_QosProvider_get_datawriter_qos_from_profile(provider, qos, library_name,
                                                                                    profile_name, topic_name);
                         });
}

DDS_ReturnCode_t DDS_DomainParticipantFactory_get_datawriter_qos_from_profile(DDS_DomainParticipantFactory *self,
                                                                              DDS_DataWriterQos *qos,
                                                                              const char *library_name,
                                                                              const char *profile_name) {
    return DDS_DomainParticipantFactory_get_datawriter_qos_from_profile_w_topic_name(self, qos, library_name,
                                                                                     profile_name, nullptr);
}

DDS_ReturnCode_t DDS_DomainParticipantFactory_get_topic_qos_from_profile_w_topic_name(
    DDS_DomainParticipantFactory *self, DDS_TopicQos *qos, const char *library_name, const char *profile_name,
    const char *topic_name) {
    return providerQuery(
        self, "DDS_DomainParticipantFactory_get_topic_qos_from_profile_w_topic_name", [&](DDS_QosProvider *provider) {
            return DDS_QosProvider_get_topic_qos_from_profile(provider, qos, library_name, profile_name, topic_name);
        });
}

DDS_ReturnCode_t DDS_DomainParticipantFactory_get_topic_qos_from_profile(DDS_DomainParticipantFactory *self,
                                                                         DDS_TopicQos *qos, const char *library_name,
                                                                         const char *profile_name) {
    return DDS_DomainParticipantFactory_get_topic_qos_from_profile_w_topic_name(self, qos, library_name, profile_name,
                                                                                nullptr);
}

DDS_ReturnCode_t DDS_DomainParticipantFactory_get_qos_profile_libraries(DDS_DomainParticipantFactory *self,
                                                                        DDS_StringSeq *library_names) {
    return nameQuery(
        self, library_names, "library_names", "DDS_DomainParticipantFactory_get_qos_profile_libraries",
        [&](DDS_QosProvider *provider) { return DDS_QosProvider_get_qos_profile_libraries(provider, library_names); });
}

DDS_ReturnCode_t DDS_DomainParticipantFactory_get_qos_profiles(DDS_DomainParticipantFactory *self,
                                                               DDS_StringSeq *profile_names, const char *library_name) {
    return nameQuery(self, profile_names, "profile_names", "DDS_DomainParticipantFactory_get_qos_profiles",
                     [&](DDS_QosProvider *provider) {
                         return DDS_QosProvider_get_qos_profiles(provider, profile_names, library_name);
                     });
}

DDS_ReturnCode_t DDS_DomainParticipantFactory_get_type_libraries(DDS_DomainParticipantFactory *self,
                                                                 DDS_StringSeq *library_names) {
    return nameQuery(
        self, library_names, "library_names", "DDS_DomainParticipantFactory_get_type_libraries",
        [&](DDS_QosProvider *provider) { return DDS_QosProvider_get_type_libraries(provider, library_names); });
}

DDS_TypeCode *DDS_DomainParticipantFactory_get_typecode_from_type_library(DDS_DomainParticipantFactory *self,
                                                                          const char *library_name,
                                                                          const char *type_name) {
    static const char *const METHOD = "DDS_DomainParticipantFactory_get_typecode_from_type_library";
    if (badSelf(self, METHOD)) return nullptr;
    if (type_name == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_BAD_PARAMETER_s, "type_name");
        return nullptr;
    }
    if (!loadForQuery(self, METHOD)) return nullptr;
    FactoryLock lock(self, METHOD);
    if (!lock.locked()) return nullptr;
    DDS_TypeCode *type = DDS_QosProvider_get_typecode_from_type_library(
        DDS_DomainParticipantFactory_get_providerI(self), library_name, type_name);
    lock.release();
    return type;
}

DDS_TypeCode *DDS_DomainParticipantFactory_get_typecode_from_config(DDS_DomainParticipantFactory *self,
                                                                    const char *type_name) {
    static const char *const METHOD = "DDS_DomainParticipantFactory_get_typecode_from_config";
    if (badSelf(self, METHOD)) return nullptr;
    if (type_name == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_BAD_PARAMETER_s, "type_name");
        return nullptr;
    }
    if (!loadForQuery(self, METHOD)) return nullptr;
    FactoryLock lock(self, METHOD);
    if (!lock.locked()) return nullptr;
    DDS_QosProvider *provider = DDS_DomainParticipantFactory_get_providerI(self);
    DDS_StringSeq libraries = DDS_SEQUENCE_INITIALIZER;
    DDS_TypeCode *type = nullptr;
    if (DDS_QosProvider_get_type_libraries(provider, &libraries) != DDS_RETCODE_OK) {
        reportFailure(METHOD, "get type libraries", DDS_RETCODE_ERROR);
    } else if (DDS_StringSeq_get_length(&libraries) > 0) {
        type = DDS_QosProvider_get_typecode_from_type_library(provider, *DDS_StringSeq_get_reference(&libraries, 0),
                                                              type_name);
    }
    lock.release();
    if (!DDS_StringSeq_finalize(&libraries)) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_FAILED_TO_FINALIZE_TEMPLATE, "%s", "libraries");
    }
    return type;
}

// ---- XML elements --------------------------------------------------------------------------

namespace {

// After the documents changed: their default participant QoS, then their
// factory settings.
DDS_ReturnCode_t applyDocumentDefaults(DDS_DomainParticipantFactory *self, const char *method) {
    DDS_QosProvider *provider = DDS_DomainParticipantFactory_get_providerI(self);
    const DDS_DomainParticipantQos *documentDefault = DDS_QosProvider_get_default_participant_qos(provider);
    if (documentDefault != nullptr &&
        DDS_DomainParticipantFactory_set_default_participant_qosI(self, documentDefault) != DDS_RETCODE_OK) {
        return reportFailure(method, "reset Domain Participant Qos", DDS_RETCODE_ERROR);
    }
    if (DDS_DomainParticipantFactory_reset_default_qosI(self) != DDS_RETCODE_OK) {
        return reportFailure(method, "reset Domain Participant Factory Qos", DDS_RETCODE_ERROR);
    }
    return DDS_RETCODE_OK;
}

}  // namespace

DDS_ReturnCode_t DDS_DomainParticipantFactory_load_xml_element(DDS_DomainParticipantFactory *self,
                                                               char **qualified_name, const char *parent_name,
                                                               const char *xml_element_str) {
    static const char *const METHOD = "DDS_DomainParticipantFactory_load_xml_element";
    if (badSelf(self, METHOD)) return DDS_RETCODE_BAD_PARAMETER;
    FactoryLock lock(self, METHOD);
    if (!lock.locked()) return DDS_RETCODE_ERROR;
    DDS_ReturnCode_t result = DDS_QosProvider_load_xml_element(DDS_DomainParticipantFactory_get_providerI(self),
                                                               qualified_name, parent_name, xml_element_str);
    if (result != DDS_RETCODE_OK) return reportFailure(METHOD, "load xml element", result);
    result = applyDocumentDefaults(self, METHOD);
    lock.release();
    return result;
}

DDS_ReturnCode_t DDS_DomainParticipantFactory_unload_xml_element(DDS_DomainParticipantFactory *self,
                                                                 const char *qualified_name) {
    static const char *const METHOD = "DDS_DomainParticipantFactory_unload_xml_element";
    if (badSelf(self, METHOD)) return DDS_RETCODE_BAD_PARAMETER;
    FactoryLock lock(self, METHOD);
    if (!lock.locked()) return DDS_RETCODE_ERROR;
    DDS_ReturnCode_t result =
        DDS_QosProvider_unload_xml_element(DDS_DomainParticipantFactory_get_providerI(self), qualified_name);
    if (result != DDS_RETCODE_OK) return reportFailure(METHOD, "unload xml element", result);
    result = applyDocumentDefaults(self, METHOD);
    lock.release();
    return result;
}

DDS_ReturnCode_t DDS_DomainParticipantFactory_save_xml_element(DDS_DomainParticipantFactory *self,
                                                               ZUVXMLSaveContext *context, const char *name) {
    static const char *const METHOD = "DDS_DomainParticipantFactory_save_xml_element";
    if (badSelf(self, METHOD)) return DDS_RETCODE_BAD_PARAMETER;
    FactoryLock lock(self, METHOD);
    if (!lock.locked()) return DDS_RETCODE_ERROR;
    return DDS_QosProvider_save_xml_element(DDS_DomainParticipantFactory_get_providerI(self), context, name);
}

DDS_ReturnCode_t DDS_DomainParticipantFactory_save_xml_element_children(DDS_DomainParticipantFactory *self,
                                                                        ZUVXMLSaveContext *context, const char *name) {
    static const char *const METHOD = "DDS_DomainParticipantFactory_save_xml_element_children";
    if (badSelf(self, METHOD)) return DDS_RETCODE_BAD_PARAMETER;
    FactoryLock lock(self, METHOD);
    if (!lock.locked()) return DDS_RETCODE_ERROR;
    return DDS_QosProvider_save_xml_element_children(DDS_DomainParticipantFactory_get_providerI(self), context, name);
}

// ---- The provider seen through the factory ---------------------------------------------------

DDS_XMLObject *DDS_DomainParticipantFactory_get_xml_rootI(DDS_DomainParticipantFactory *self) {
    if (badSelf(self, "DDS_DomainParticipantFactory_get_xml_rootI")) return nullptr;
    return DDS_QosProvider_get_xml_root(DDS_DomainParticipantFactory_get_providerI(self));
}

DDS_XMLObject *DDS_DomainParticipantFactory_get_default_qos_profileI(DDS_DomainParticipantFactory *self) {
    return DDS_QosProvider_get_default_qos_profileI(DDS_DomainParticipantFactory_get_providerI(self));
}

DDS_XMLObject *DDS_DomainParticipantFactory_lookup_libraryI(DDS_DomainParticipantFactory *self, const char *name) {
    return DDS_QosProvider_lookup_libraryI(DDS_DomainParticipantFactory_get_providerI(self), name);
}

DDS_XMLObject *DDS_DomainParticipantFactory_lookup_objectI(DDS_DomainParticipantFactory *self, const char *library_name,
                                                           const char *profile_name) {
    return DDS_QosProvider_lookup_objectI(DDS_DomainParticipantFactory_get_providerI(self), library_name, profile_name);
}

DDS_Boolean DDS_DomainParticipantFactory_are_profiles_loadedI(DDS_DomainParticipantFactory *self) {
    return DDS_QosProvider_are_profiles_loaded(DDS_DomainParticipantFactory_get_providerI(self));
}

// ---- Factory XML plug-in support ---------------------------------------------------------------

DDS_ReturnCode_t DDS_DomainParticipantFactory_set_factory_plugin_support_w_paramsI(
    DDS_DomainParticipantFactory *self, DDS_FactoryPluginSupport *support, DDS_Boolean allow_default_user_proxy,
    DDS_Boolean allow_default_dynamic_data_proxy) {
    static const char *const METHOD = "DDS_DomainParticipantFactory_set_factory_plugin_support_w_paramsI";
    if (self == nullptr || support == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "factoryPluginSupport");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (!DDS_FactoryXmlPlugin_setFactoryPluginSupportI(pluginOf(self), support, allow_default_user_proxy,
                                                       allow_default_dynamic_data_proxy)) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_SET_FAILURE_s, "factoryPluginSupport");
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_DomainParticipantFactory_set_factory_plugin_supportI(DDS_DomainParticipantFactory *self,
                                                                          DDS_FactoryPluginSupport *support) {
    return DDS_DomainParticipantFactory_set_factory_plugin_support_w_paramsI(self, support, DDS_BOOLEAN_FALSE,
                                                                             DDS_BOOLEAN_FALSE);
}

DDS_ReturnCode_t DDS_DomainParticipantFactory_set_factory_plugin_service_qosI(DDS_DomainParticipantFactory *self,
                                                                              DDS_Long service_qos_kind) {
    if (badSelf(self, "DDS_DomainParticipantFactory_set_factory_plugin_service_qosI")) return DDS_RETCODE_BAD_PARAMETER;
    return DDS_FactoryXmlPlugin_setServiceQos(pluginOf(self), service_qos_kind);
}

}  // extern "C"
