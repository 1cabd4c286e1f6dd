// A participant's flow controllers: its operations on them, the three
// built-in controllers, and the controllers configured through the
// "dds.flow_controller.token_bucket." properties.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "dds_c/dds_c_policy_extension.h"
#include "publication/flow_controller_impl.h"
#include "qolvcore/osapi_thread.h"
#include "runtime/log_private.h"
#include "xml/xml_helper.h"

// Creates, finds, deletes and configures the flow controllers of a participant. The public
// operations check their arguments and pass on to the flow controller functions. Setup from
// properties groups the list by controller name, starts each controller from its present settings
// or the participant's default, lays the listed values over them and then updates or creates the
// controller. The built-in controllers come from a fixed table and are created directly, but are
// deleted through the public lookup and delete operations. The functions that return int give 0
// or, when they stop early on a failure, 1.
#define SUBMODULE DDS_SUBMODULE_MASK_DOMAIN

namespace {

constexpr const char *kPropertyPrefix = "dds.flow_controller.token_bucket.";
constexpr size_t kPropertyPrefixLength = 33;
// The length is used apart from the literal, both to compare the prefix and to find where the
// controller's own name begins, so the two must agree: "dds." has 4 characters, "flow_controller."
// 16 and "token_bucket." 13, which makes 33.
static_assert(std::char_traits<char>::length("dds.flow_controller.token_bucket.") == kPropertyPrefixLength);
constexpr size_t kMaxNameLength = 2147483519;

// Pops the activity it pushed.
class ActivityScope {
public:
    ActivityScope(const ZUVLogMessageTemplate *activity, const char *argument)
        : pushed_(ZUVOsapiActivityContext_pushActivity(activity, argument) != 0) {}
    ~ActivityScope() {
        if (pushed_) ZUVOsapiActivityContext_pop(1);
    }
    // A copied scope would pop the same activity twice.
    ActivityScope(const ActivityScope &) = delete;
    ActivityScope &operator=(const ActivityScope &) = delete;

private:
    // Remembers whether the push succeeded, so that the destructor leaves the activities of outer
    // scopes alone when it did not.
    bool pushed_;
};

// Returns false in every case; the operations below ignore that and return their own null pointer
// or return code.
bool logBadParameter(const char *method, const char *what) {
    DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, what);
    return false;
}

// ---- Properties of a controller ------------------------------------------------------

struct PolicyName {
    const char *text;
    DDS_FlowControllerSchedulingPolicy policy;
};

// Three spellings for each of three policies. The comparison is exact and case-sensitive, so
// "ROUND_ROBIN" is found and "round_robin" is not.
constexpr PolicyName kPolicyNames[] = {
    {"RR_FLOW_CONTROLLER_SCHED_POLICY", DDS_RR_FLOW_CONTROLLER_SCHED_POLICY},
    {"DDS_RR_FLOW_CONTROLLER_SCHED_POLICY", DDS_RR_FLOW_CONTROLLER_SCHED_POLICY},
    {"ROUND_ROBIN", DDS_RR_FLOW_CONTROLLER_SCHED_POLICY},
    {"EDF_FLOW_CONTROLLER_SCHED_POLICY", DDS_EDF_FLOW_CONTROLLER_SCHED_POLICY},
    {"DDS_EDF_FLOW_CONTROLLER_SCHED_POLICY", DDS_EDF_FLOW_CONTROLLER_SCHED_POLICY},
    {"EARLIEST_DEADLINE_FIRST", DDS_EDF_FLOW_CONTROLLER_SCHED_POLICY},
    {"HPF_FLOW_CONTROLLER_SCHED_POLICY", DDS_HPF_FLOW_CONTROLLER_SCHED_POLICY},
    {"DDS_HPF_FLOW_CONTROLLER_SCHED_POLICY", DDS_HPF_FLOW_CONTROLLER_SCHED_POLICY},
    {"HIGHEST_PRIORITY_FIRST", DDS_HPF_FLOW_CONTROLLER_SCHED_POLICY},
};

// Reads the controller's properties found in the list into property.
class ControllerProperties {
public:
    ControllerProperties(const DDS_PropertyQosPolicy *list, const std::string &name) : list_(list), name_(name) {}

    // Changes only what the list mentions: a property that is absent leaves its member as the
    // caller filled it, so p must hold complete settings beforehand. A value that cannot be read
    // gives a warning, and reading goes on with the next one.
    void read(DDS_FlowControllerProperty_t *p) {
        if (const char *v = value(".scheduling_policy")) {
            bool known = false;
            for (const PolicyName &n : kPolicyNames) {
                if (std::strcmp(v, n.text) == 0) {
                    p->scheduling_policy = n.policy;
                    known = true;
                    break;
                }
            }
            // An unknown text leaves the policy that p already had.
            if (!known) warn("invalid value for scheduling policy");
        }
        DDS_FlowControllerTokenBucketProperty_t &b = p->token_bucket;
        readInt(".token_bucket.max_tokens", &b.max_tokens, "error reading token_bucket.max_tokens");
        readInt(".token_bucket.tokens_added_per_period", &b.tokens_added_per_period,
                "error reading token_bucket.tokens_added_per_period");
        readInt(".token_bucket.tokens_leaked_per_period", &b.tokens_leaked_per_period,
                "error reading token_bucket.tokens_leaked_per_period");
        readInt(".token_bucket.period.sec", &b.period.sec, "error reading token_bucket.period.sec");
        if (const char *v = value(".token_bucket.period.nanosec")) {
            // nanosec is unsigned and therefore needs a different parser from the fields that go
            // through readInt.
            ZUVXMLContext context{};
            if (!DDS_XMLHelper_parse_unsigned_int(&b.period.nanosec, v, &context, kMethod)) {
                warn("error reading token_bucket.period.nanosec");
            }
        }
        // The message is a temporary string that lives until this call has returned, which is long
        // enough because readInt uses it only during the call.
        readInt(".token_bucket.bytes_per_token", &b.bytes_per_token,
                (name_ + ".token_bucket.bytes_per_token: invalid value").c_str());
    }

private:
    static constexpr const char *kMethod = "DDS_DomainParticipant_setup_flow_controllers";

    // Joins the controller's name and the suffix into the full property name, for example
    // "dds.flow_controller.token_bucket.slow" and ".scheduling_policy". A missing property and one
    // with a null value look the same to the callers: not set. The returned text is the property's
    // own, not a copy.
    const char *value(const char *suffix) {
        const DDS_Property_t *p = DDS_PropertyQosPolicyHelper_lookup_property(list_, (name_ + suffix).c_str());
        return p != nullptr ? p->value : nullptr;
    }
    void readInt(const char *suffix, DDS_Long *field, const char *failure) {
        if (const char *v = value(suffix)) {
            ZUVXMLContext context{};
            if (!DDS_XMLHelper_parse_int(field, v, &context, kMethod)) warn(failure);
        }
    }
    static void warn(const char *text) { DDSLog_warn(SUBMODULE, kMethod, ZUV_LOG_ANY_FAILURE_s, text); }

    const DDS_PropertyQosPolicy *list_;
    // A reference, not a copy: the name, like the list, has to outlive this object. The setup
    // function meets this by using the object as a temporary within one statement.
    const std::string &name_;
};

// The name of the controller a property configures: the property name up
// to the first "." after the prefix; empty when there is none.
std::string controllerNameOf(const char *property) {
    // The search starts at offset 33, past the dots of the prefix itself.
    // "dds.flow_controller.token_bucket.slow.token_bucket.max_tokens" has its next dot at offset
    // 37 and gives "dds.flow_controller.token_bucket.slow". The prefix stays in the result, which
    // serves both as the controller's name and as the start of its property names. A null name,
    // another prefix or no further dot gives an empty string.
    if (property == nullptr || std::strncmp(property, kPropertyPrefix, kPropertyPrefixLength) != 0) return {};
    const char *dot = std::strchr(property + kPropertyPrefixLength, '.');
    return dot != nullptr ? std::string(property, size_t(dot - property)) : std::string();
}

// ---- The built-in controllers ----------------------------------------------------------

struct Builtin {
    // The address of the name constant rather than its value, so the text is read when an entry is
    // used and not when the table is initialized.
    const char *const *name;
    DDS_FlowControllerProperty_t property;
};

// The entries share the scheduling policy and differ only in the third bucket number and the
// period: 0 with {60, 0}, -1 with {1, 0}, and -1 with an infinite period.
const Builtin kBuiltins[] = {
    {&DDS_DEFAULT_FLOW_CONTROLLER_NAME,
     {DDS_EDF_FLOW_CONTROLLER_SCHED_POLICY, {-1, -1, 0, {60, 0}, -1}, DDS_BOOLEAN_FALSE}},
    {&DDS_FIXED_RATE_FLOW_CONTROLLER_NAME,
     {DDS_EDF_FLOW_CONTROLLER_SCHED_POLICY, {-1, -1, -1, {1, 0}, -1}, DDS_BOOLEAN_FALSE}},
    {&DDS_ON_DEMAND_FLOW_CONTROLLER_NAME,
     {DDS_EDF_FLOW_CONTROLLER_SCHED_POLICY, {-1, -1, -1, DDS_DURATION_INFINITE_INITIALIZER, -1}, DDS_BOOLEAN_FALSE}},
};

}  // namespace

extern "C" {

DDS_FlowController *DDS_DomainParticipant_create_flowcontrollerI(DDS_DomainParticipant *self, const char *name,
                                                                 DDS_Boolean is_vendor_specific,
                                                                 const DDS_FlowControllerProperty_t *property) {
    // property must not be null here; the public operation checks that. Working on a copy lets the
    // default be filled in without writing to the caller's structure.
    DDS_FlowControllerProperty_t wanted = *property;
    // The default is recognized by its address, not by its contents. Passing the constant itself
    // selects the participant's current default, while a copy of it, such as the settings variable
    // of the setup function, is used as it stands.
    if (property == &DDS_FLOW_CONTROLLER_PROPERTY_DEFAULT &&
        DDS_DomainParticipant_get_default_flowcontroller_property(self, &wanted) != DDS_RETCODE_OK) {
        return nullptr;
    }
    // Comes after the default has been resolved, so that the participant's default and explicit
    // settings go through the same check.
    if (!DDS_FlowControllerProperty_is_consistentI(&wanted, self)) {
        DDSLog_exception(SUBMODULE, "DDS_DomainParticipant_create_flowcontrollerI", DDS_LOG_INCONSISTENT_QOS);
        return nullptr;
    }
    return DDS_FlowController_createI(self, name, is_vendor_specific, &wanted);
}

DDS_FlowController *DDS_DomainParticipant_create_flowcontroller(DDS_DomainParticipant *self, const char *name,
                                                                const DDS_FlowControllerProperty_t *property) {
    static const char *const METHOD_NAME = "DDS_DomainParticipant_create_flowcontroller";
    if (self == nullptr || name == nullptr || property == nullptr) {
        logBadParameter(METHOD_NAME, self == nullptr ? "self" : name == nullptr ? "name" : "property");
        return nullptr;
    }
    ActivityScope scope(DDS_ACTIVITY_CREATE_e, "FlowController");
    // Controllers created by this operation are not vendor specific; the built-in ones pass true
    // instead.
    DDS_FlowController *controller =
        DDS_DomainParticipant_create_flowcontrollerI(self, name, DDS_BOOLEAN_FALSE, property);
    if (controller == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_CREATION_FAILURE_s, "flow controller");
    }
    return controller;
}

DDS_ReturnCode_t DDS_DomainParticipant_delete_flowcontroller(DDS_DomainParticipant *self, DDS_FlowController *fc) {
    static const char *const METHOD_NAME = "DDS_DomainParticipant_delete_flowcontroller";
    if (self == nullptr || fc == nullptr) {
        logBadParameter(METHOD_NAME, self == nullptr ? "self" : "fc");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    ActivityScope scope(DDS_ACTIVITY_DELETE_e, "FlowController");
    return DDS_FlowController_destroyI(fc);
}

DDS_FlowController *DDS_DomainParticipant_lookup_flowcontroller(DDS_DomainParticipant *self, const char *name) {
    static const char *const METHOD_NAME = "DDS_DomainParticipant_lookup_flowcontroller";
    if (self == nullptr || name == nullptr) {
        logBadParameter(METHOD_NAME, self == nullptr ? "self" : "name");
        return nullptr;
    }
    ActivityScope scope(DDS_ACTIVITY_LOOKUP_FLOWCONTROLLER_s, name);
    return DDS_FlowController_lookupI(self, name);
}

DDS_ReturnCode_t DDS_DomainParticipant_get_flowcontrollers(DDS_DomainParticipant *self,
                                                           DDS_FlowControllerSeq *flow_controllers) {
    static const char *const METHOD_NAME = "DDS_DomainParticipant_get_flowcontrollers";
    if (self == nullptr || flow_controllers == nullptr) {
        logBadParameter(METHOD_NAME, self == nullptr ? "self" : "flow_controllers");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    return DDS_FlowController_getAllFlowControllersI(self, flow_controllers);
}

int DDS_DomainParticipant_setup_flow_controllers(DDS_DomainParticipant *self, const DDS_PropertyQosPolicy *properties) {
    static const char *const METHOD_NAME = "DDS_DomainParticipant_setup_flow_controllers";
    const DDS_Long count = DDS_PropertyQosPolicyHelper_get_number_of_properties(properties);
    // Having no properties counts as success, and no controller is touched.
    if (count <= 0) return 0;
    // Names already dealt with. A controller is configured once, at its first property, because
    // its settings are then looked up in the whole list. Five properties for one name lead to one
    // update or creation and four skips.
    std::vector<std::string> handled;
    try {
        // Each property adds at most one name, so count entries are enough for the whole loop. A
        // failure here ends the setup before any controller has been changed.
        handled.reserve(size_t(count));
    } catch (...) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s,
                         "error setting the maximum for flow controller name string sequence");
        return 1;
    }
    for (DDS_Long i = 0; i < count; ++i) {
        const DDS_Property_t *property = DDS_PropertySeq_get_reference(&properties->value, i);
        const std::string name = controllerNameOf(property->name);
        // A property that names no controller costs a warning only; the rest of the list is still
        // handled.
        if (name.empty()) {
            DDSLog_warn(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s,
                        "Unexpected property. Flow controller name missing");
            continue;
        }
        if (name.size() > kMaxNameLength) {
            DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s,
                             "flow controller name length must be between 0 and 2147483519");
            return 1;
        }
        bool seen = false;
        for (const std::string &h : handled) seen = seen || h == name;
        if (seen) continue;
        try {
            handled.push_back(name);
        } catch (...) {
            DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "error adding a new flow controller name");
            return 1;
        }

        DDS_FlowController *existing = DDS_DomainParticipant_lookup_flowcontroller(self, name.c_str());
        DDS_FlowControllerProperty_t settings = DDS_FLOW_CONTROLLER_PROPERTY_DEFAULT;
        // An existing controller keeps whatever the list does not mention, while a new one takes
        // those values from the participant's default. Either call overwrites the initial value of
        // settings.
        const DDS_ReturnCode_t start = existing != nullptr
                                           ? DDS_FlowController_get_property(existing, &settings)
                                           : DDS_DomainParticipant_get_default_flowcontroller_property(self, &settings);
        // Without starting settings the listed values would have nothing to be laid over, so this
        // one controller is left out and the loop goes on.
        if (start != DDS_RETCODE_OK) {
            DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "flow controller property");
            continue;
        }
        ControllerProperties(properties, name).read(&settings);
        if (existing != nullptr) {
            DDS_FlowController_set_property(existing, &settings);  // logs its own refusal
        } else if (DDS_DomainParticipant_create_flowcontrollerI(self, name.c_str(), DDS_BOOLEAN_FALSE, &settings) ==
                   nullptr) {
            DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_CREATION_FAILURE_s, "flow controller");
        }
    }
    // A controller whose settings could not be fetched, updated or created does not change this
    // result: 0 means that the list was gone through to its end, not that every controller was set
    // up.
    return 0;
}

int DDS_DomainParticipant_createBuiltinFlowControllersI(DDS_DomainParticipant *self) {
    for (const Builtin &b : kBuiltins) {
        // Goes straight to DDS_FlowController_createI, without the default lookup and the
        // consistency check of DDS_DomainParticipant_create_flowcontrollerI. The first failure
        // ends the loop and leaves the controllers already created in place for the caller to
        // remove.
        if (DDS_FlowController_createI(self, *b.name, DDS_BOOLEAN_TRUE, &b.property) == nullptr) {
            DDSLog_exception(SUBMODULE, "DDS_DomainParticipant_createBuiltinFlowControllersI",
                             ZUV_LOG_CREATION_FAILURE_s, *b.name);
            return 1;
        }
    }
    return 0;
}

int DDS_DomainParticipant_deleteBuiltinFlowControllersI(DDS_DomainParticipant *self) {
    for (const Builtin &b : kBuiltins) {
        DDS_FlowController *controller = DDS_DomainParticipant_lookup_flowcontroller(self, *b.name);
        // A controller that is not found is passed over, so this also works after a creation that
        // stopped partway. A failed deletion ends the loop and leaves the later entries untouched.
        if (controller != nullptr && DDS_DomainParticipant_delete_flowcontroller(self, controller) != DDS_RETCODE_OK) {
            DDSLog_exception(SUBMODULE, "DDS_DomainParticipant_deleteBuiltinFlowControllersI",
                             ZUV_LOG_DESTRUCTION_FAILURE_s, *b.name);
            return 1;
        }
    }
    return 0;
}

}  // extern "C"
