// Participants made from XML participant configurations through the QoS
// provider come with their C++ object and go with its last reference; the
// creation hooks behind them build, find and delete participants for the
// C library, and the proxy hooks register the configured types.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "dds/dds.hpp"
#include "dds_c/dds_c.h"
#include "dds_c/dds_c_factory_plugin.h"
#include "profile_sandbox.h"
#include "test_support.h"

namespace {

using dds::domain::DomainParticipant;
using zuv::domain::DomainParticipantConfigParams;
using zuv::domain::FactoryPluginSupport;

// Has to equal the domain_id in the XML below and the number in the "Named@57" check. The tests
// look participants up by this domain, so one left over from an earlier test would be found by the
// next.
constexpr int32_t kConfigDomain = 57;

// The type is called Shape but is registered as ShapeType, so a check can tell the two names
// apart. PL::P takes its domain and its topic from DL::D and adds one writer, pub::w, and one
// reader, sub::r.
const std::string kConfiguration =
    "<dds><types><struct name=\"Shape\"><member name=\"color\" type=\"string\" stringMaxLength=\"32\"/>"
    "<member name=\"x\" type=\"long\"/></struct></types>"
    "<domain_library name=\"DL\"><domain name=\"D\" domain_id=\"57\">"
    "<register_type name=\"ShapeType\" type_ref=\"Shape\"/><topic name=\"T\" register_type_ref=\"ShapeType\"/>"
    "</domain></domain_library>"
    "<domain_participant_library name=\"PL\"><domain_participant name=\"P\" domain_ref=\"DL::D\">"
    "<publisher name=\"pub\"><data_writer name=\"w\" topic_ref=\"T\"/></publisher>"
    "<subscriber name=\"sub\"><data_reader name=\"r\" topic_ref=\"T\"/></subscriber>"
    "</domain_participant></domain_participant_library></dds>";

// Looks only at the C library's factory and builds no C++ object, so a null result means that the
// C participant itself is gone.
DDS_DomainParticipant *nativeParticipantInDomain(int32_t domain) {
    return DDS_DomainParticipantFactory_lookup_participant(DDS_DomainParticipantFactory_get_instance(), domain);
}

TEST(ParticipantFromConfig, IsOwnedByItsReferencesHasNoListenerAndRegistersTheConfiguredType) {
    qolvtest::ProfileSandbox sandbox;
    dds::core::QosProvider provider(sandbox.write("config.xml", kConfiguration));
    // Set inside the block and read after it, to see whether the end of the last reference
    // destroys the implementation.
    std::weak_ptr<zuv::domain::DomainParticipantImpl> watched;
    {
        DomainParticipant participant =
            provider->create_participant_from_config("PL::P", DomainParticipantConfigParams());
        // The creation itself installed the hook table, since nothing before it in this test did.
        EXPECT_TRUE(FactoryPluginSupport::is_set);
        EXPECT_EQ(participant.domain_id(), kConfigDomain);
        EXPECT_EQ(participant.listener(), nullptr);
        EXPECT_EQ(participant.get_listener(), nullptr);
        // Although the C library carries out the configuration, the participant comes from the C++
        // creation hook. It therefore counts as owned by C++ and is deleted with its last
        // reference, which a participant made by C code would not be.
        EXPECT_FALSE(participant->created_from_native());
        // No retain is left over from the creation. One that stayed would keep the participant
        // alive past the block and fail the two checks after it.
        EXPECT_EQ(participant->retain_count(), 0);
        // The DynamicData proxy registered the configured type, and the
        // configured endpoints were created in the participant.
        EXPECT_TRUE(participant->is_type_registered("ShapeType"));
        // The name joins the publisher and the writer as the configuration nests them, pub and
        // then w.
        EXPECT_NE(DDS_DomainParticipant_lookup_datawriter_by_name(participant->native_participant(), "pub::w"),
                  nullptr);
        // A lookup by domain leads to the same implementation and does not wrap the C participant
        // a second time.
        EXPECT_TRUE(dds::domain::find(kConfigDomain) == participant);
        watched = participant.delegate();
    }
    EXPECT_TRUE(watched.expired());
    // The C participant must go together with the C++ object, with the configured endpoints still
    // inside it.
    EXPECT_EQ(nativeParticipantInDomain(kConfigDomain), nullptr);
}

TEST(ParticipantFromConfig, TheHooksAreInstalledOncePerFactory) {
    qolvtest::ProfileSandbox sandbox;
    dds::core::QosProvider provider(sandbox.write("config.xml", kConfiguration));
    // The returned participant is dropped at the end of this statement. The table belongs to the
    // factory and not to a participant, so is_set stays true afterwards.
    provider->create_participant_from_config("PL::P", DomainParticipantConfigParams());
    ASSERT_TRUE(FactoryPluginSupport::is_set);
    // A second creation finds the table installed and still builds C++
    // participants through it.
    DomainParticipant second = provider->create_participant_from_config("PL::P", DomainParticipantConfigParams());
    EXPECT_FALSE(second->created_from_native());
    // A finalization refused while a participant lives keeps the table.
    {
        qolvtest::LogCapture log;
        // The factory cannot be finalized while the participant in second exists. The call must
        // fail before it touches the table, or later creations would run without the hooks.
        EXPECT_THROW(DomainParticipant::finalize_participant_factory(), dds::core::PreconditionNotMetError);
    }
    EXPECT_TRUE(FactoryPluginSupport::is_set);
    // Drops the only reference and so deletes the participant, without which the finalization on
    // the next line would be refused again.
    second = dds::core::null;
    DomainParticipant::finalize_participant_factory();
    // The flag has to fall with the factory. If it stayed true, the next creation would take the
    // hooks for installed and leave the new factory without them.
    EXPECT_FALSE(FactoryPluginSupport::is_set);
    // The new factory gets the table again.
    DomainParticipant again = provider->create_participant_from_config("PL::P", DomainParticipantConfigParams());
    EXPECT_TRUE(FactoryPluginSupport::is_set);
    // Goes beyond the flag: the type gets registered only if the new factory really calls the
    // proxy hook.
    EXPECT_TRUE(again->is_type_registered("ShapeType"));
}

TEST(ParticipantFromConfig, AnUnknownConfigurationCreatesNothing) {
    qolvtest::ProfileSandbox sandbox;
    dds::core::QosProvider provider(sandbox.write("config.xml", kConfiguration));
    qolvtest::LogCapture log;
    // The provider loads the file without trouble and only the name PL::Missing is unknown, so the
    // error belongs to the creation. No half-built participant may stay behind in the domain.
    EXPECT_THROW(provider->create_participant_from_config("PL::Missing", DomainParticipantConfigParams()),
                 dds::core::Error);
    EXPECT_EQ(nativeParticipantInDomain(kConfigDomain), nullptr);
}

TEST(FactoryPluginHooks, TheTableHoldsTheTwelveHooksInSlotOrder) {
    // The braces set the slots to null, so a hook that is not filled in shows up as a mismatch
    // instead of as stray memory.
    DDS_FactoryPluginSupport table{};
    FactoryPluginSupport::create_factory_plugin_support(&table);
    // Each slot is compared with its own function, because two hooks of the same signature could
    // change places and still compile.
    EXPECT_EQ(table.createParticipant, &FactoryPluginSupport::create_participant);
    EXPECT_EQ(table.deleteParticipant, &FactoryPluginSupport::delete_participant);
    EXPECT_EQ(table.createPublisher, &FactoryPluginSupport::create_publisher);
    EXPECT_EQ(table.getImplicitPublisher, &FactoryPluginSupport::get_implicit_publisher);
    EXPECT_EQ(table.createSubscriber, &FactoryPluginSupport::create_subscriber);
    EXPECT_EQ(table.getImplicitSubscriber, &FactoryPluginSupport::get_implicit_subscriber);
    EXPECT_EQ(table.createTopic, &FactoryPluginSupport::create_topic);
    EXPECT_EQ(table.createContentFilteredTopic, &FactoryPluginSupport::create_content_filtered_topic);
    EXPECT_EQ(table.createDatawriter, &FactoryPluginSupport::create_datawriter);
    EXPECT_EQ(table.createDatareader, &FactoryPluginSupport::create_datareader);
    EXPECT_EQ(table.createDynamicDataProxyTypeSupport, &FactoryPluginSupport::create_dynamic_data_proxy_type_support);
    EXPECT_EQ(table.createUserProxyTypeSupport, &FactoryPluginSupport::create_user_proxy_type_support);
}

TEST(FactoryPluginHooks, TheParticipantHooksCreateFindAndDeleteParticipants) {
    // Deleting a null participant counts as success, so a caller needs no check of its own.
    EXPECT_EQ(FactoryPluginSupport::delete_participant(nullptr), DDS_RETCODE_OK);

    // Here the test takes the part of the C library and calls the hook directly, leaving out the
    // optional arguments. What comes back is the C participant, whose C++ object is then reached
    // through find().
    DDS_DomainParticipant *created = FactoryPluginSupport::create_participant(kConfigDomain, nullptr, nullptr, 0);
    ASSERT_NE(created, nullptr);
    DomainParticipant found = dds::domain::find(kConfigDomain);
    ASSERT_FALSE(found.is_nil());
    EXPECT_EQ(found->native_participant(), created);
    // The lookup must find the object the hook made. An object newly built around the C
    // participant would say true here.
    EXPECT_FALSE(found->created_from_native());
    EXPECT_EQ(FactoryPluginSupport::delete_participant(created), DDS_RETCODE_OK);
    // The reference in found still exists, so this shows that the hook closes the object outright
    // and does not wait for the last reference to go.
    EXPECT_TRUE(found->closed());
    EXPECT_EQ(nativeParticipantInDomain(kConfigDomain), nullptr);
}

TEST(FactoryPluginHooks, DeletingAParticipantOfCCodeDeletesItWithWhatItContains) {
    DDS_DomainParticipantFactory *factory = DDS_DomainParticipantFactory_get_instance();
    DDS_DomainParticipant *native = DDS_DomainParticipantFactory_create_participant(
        factory, kConfigDomain, &DDS_PARTICIPANT_QOS_DEFAULT, nullptr, 0);
    ASSERT_NE(native, nullptr);
    // The publisher makes the case hard: the C library refuses to delete a participant that still
    // contains entities, so the hook has to delete the contents first.
    ASSERT_NE(DDS_DomainParticipant_create_publisher(native, &DDS_PUBLISHER_QOS_DEFAULT, nullptr, 0), nullptr);
    // Its C++ object is built on lookup: closing that alone would leave the
    // C participant in place.
    DomainParticipant found = dds::domain::find(kConfigDomain);
    // Confirms the starting point: the object only wraps a participant of C code, so the hook has
    // to delete the C participant as well as close the wrapper.
    ASSERT_TRUE(found->created_from_native());
    EXPECT_EQ(FactoryPluginSupport::delete_participant(native), DDS_RETCODE_OK);
    EXPECT_EQ(nativeParticipantInDomain(kConfigDomain), nullptr);
    EXPECT_TRUE(found->closed());
}

TEST(FactoryPluginHooks, AUserProxyCallsItsFunctionAndReportsFailuresAsReturnCodes) {
    DomainParticipant participant(kConfigDomain);
    // One row per way a registration function can end, with the return code the C library should
    // see for it.
    struct Case {
        const char *name;
        zuv::core::UserRegistrationFunction function;
        DDS_ReturnCode_t expected;
    };
    // Written only by the first row. It is declared before the rows because their function
    // captures it by reference.
    std::string seen;
    const Case cases[] = {
        {"registers",
         [&seen](DomainParticipant &in, const std::string &type_name) {
             seen = type_name + "@" + std::to_string(in.domain_id());
         },
         DDS_RETCODE_OK},
        {"throws", [](DomainParticipant &, const std::string &) { throw std::runtime_error("refused"); },
         DDS_RETCODE_ERROR},
        {"throws anything", [](DomainParticipant &, const std::string &) { throw 7; }, DDS_RETCODE_ERROR},
        {"is empty", zuv::core::UserRegistrationFunction(), DDS_RETCODE_ERROR},
    };
    for (const Case &c : cases) {
        // The rows are const while the hook takes a pointer to a modifiable function, hence the
        // cast. The proxy works on a copy, so the row itself is left alone.
        DDS_ProxyTypeSupport *proxy = FactoryPluginSupport::create_user_proxy_type_support(
            const_cast<zuv::core::UserRegistrationFunction *>(&c.function));
        ASSERT_NE(proxy, nullptr) << c.name;
        // Called the way the C library does it, with the record's own userData. The caller is C
        // code and no exception may pass through it, so a std::exception, a thrown int and an
        // empty function all have to come back as DDS_RETCODE_ERROR.
        EXPECT_EQ(proxy->registerType(participant->native_participant(), "Named", proxy->userData), c.expected)
            << c.name;
        // Without userData there is no function to call. This is told apart from a failing
        // function by its own return code, and it holds for every row, the working one included.
        EXPECT_EQ(proxy->registerType(participant->native_participant(), "Named", nullptr),
                  DDS_RETCODE_PRECONDITION_NOT_MET)
            << c.name;
        DDS_ProxyTypeSupport_delete(proxy);
    }
    // Shows that the function got the type name passed to registerType and a C++ participant in
    // domain 57 that stands for the C one.
    EXPECT_EQ(seen, "Named@57");
}

TEST(FactoryPluginHooks, AProxyLivesUntilTheCPluginDeletesItsRecord) {
    // The token counts the owners of the function: each copy of the lambda holds one reference, so
    // the weak pointer tells when the last copy is gone.
    auto token = std::make_shared<int>(1);
    std::weak_ptr<int> watched = token;
    zuv::core::UserRegistrationFunction function = [token](DomainParticipant &, const std::string &) {};
    // From here the lambda inside function is the only owner of the token.
    token.reset();
    DDS_ProxyTypeSupport *proxy = FactoryPluginSupport::create_user_proxy_type_support(&function);
    ASSERT_NE(proxy, nullptr);
    // Clears the caller's function. If the proxy had kept just a pointer to it, the token would
    // expire now and registering later would call an empty function.
    function = nullptr;
    // The proxy holds its own copy of the function.
    EXPECT_FALSE(watched.expired());
    // Deleting the C record has to release the C++ state behind it as well, otherwise the copied
    // function would leak.
    DDS_ProxyTypeSupport_delete(proxy);
    EXPECT_TRUE(watched.expired());
}

TEST(FactoryPluginHooks, ADynamicDataProxyRegistersItsTypeWithTheDefaultProperty) {
    const dds::core::xtypes::StructType shape(
        "Shape", {dds::core::xtypes::Member("x", zuv::core::xtypes::primitive_type<int32_t>())});
    // Another property than the default: the proxy ignores it.
    DDS_DynamicDataTypeProperty_t property = DDS_DYNAMIC_DATA_TYPE_PROPERTY_DEFAULT;
    // Changes one field, so that the property handed to the hook is no longer equal to the
    // default.
    property.serialization.max_size_serialized = 16;
    DDS_ProxyTypeSupport *proxy =
        FactoryPluginSupport::create_dynamic_data_proxy_type_support(&shape.native(), &property);
    ASSERT_NE(proxy, nullptr);
    {
        DomainParticipant participant(kConfigDomain);
        // The type name comes from the caller at registration time and not from the type, so one
        // proxy could register its type under other names too.
        EXPECT_EQ(proxy->registerType(participant->native_participant(), "ShapeType", proxy->userData), DDS_RETCODE_OK);
        EXPECT_TRUE(participant->is_type_registered("ShapeType"));
        // The type is found under its registered name, yet keeps its own name, Shape, from the
        // definition.
        EXPECT_EQ(zuv::domain::find_type(participant, "ShapeType").name(), "Shape");
    }
    // The participant has already gone with the block above, so the proxy is deleted after the
    // last participant that used it.
    DDS_ProxyTypeSupport_delete(proxy);
}

// Creating from a configuration and finalizing the factory take the
// default QoS provider's lock and the plug-in lock: never in opposite
// orders, and a finalization never pulls the table from under a creation.
// What C code's registration function was called for.
std::vector<std::string> g_c_registrations;

// A plain C function pointer cannot carry captured state, so the calls are noted in a global. The
// function then registers the built-in string type under whatever name it was given.
DDS_ReturnCode_t registerStringsAs(DDS_DomainParticipant *participant, const char *type_name) {
    g_c_registrations.emplace_back(type_name);
    return DDS_StringTypeSupport_register_type(participant, type_name);
}

TEST(ParticipantFromConfig, CCodeRegistersItsTypeSupportOnceTheCppHooksAreInstalled) {
    qolvtest::ProfileSandbox sandbox;
    dds::core::QosProvider provider(sandbox.write("config.xml", kConfiguration));
    // Installs this library's hooks in the factory.
    (void)provider->create_participant_from_config("PL::P", DomainParticipantConfigParams());
    ASSERT_TRUE(FactoryPluginSupport::is_set);
    // The list is global and keeps its entries between runs in one process, so it is emptied
    // before the calls are counted.
    g_c_registrations.clear();
    DDS_DomainParticipantFactory *factory = DDS_DomainParticipantFactory_get_instance();
    // "Notes" is the link between the two sides: the profile below registers a type of that name
    // without a type_ref, which leaves this function to supply it.
    ASSERT_EQ(DDS_DomainParticipantFactory_register_type_support(factory, registerStringsAs, "Notes"), DDS_RETCODE_OK);

    // The factory's own profiles hold the topic of that type.
    DDS_DomainParticipantFactoryQos kept, qos;
    // The C structures need initializing before get_qos copies into them, and finalizing at the
    // end to free the strings they own.
    DDS_DomainParticipantFactoryQos_initialize(&kept);
    DDS_DomainParticipantFactoryQos_initialize(&qos);
    // Read twice on purpose: kept stays as it was for restoring the factory at the end, while qos
    // gets the extra profile.
    ASSERT_EQ(DDS_DomainParticipantFactory_get_qos(factory, &kept), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DomainParticipantFactory_get_qos(factory, &qos), DDS_RETCODE_OK);
    // Appends to the string profile, so whatever the factory already held there stays in place.
    DDS_StringSeq_addElement(&qos.profile.string_profile,
                             "<dds><domain_participant_library name=\"NL\"><domain_participant name=\"P\">"
                             "<register_type name=\"Notes\"/><topic name=\"Memo\" register_type_ref=\"Notes\"/>"
                             "</domain_participant></domain_participant_library></dds>");
    ASSERT_EQ(DDS_DomainParticipantFactory_set_qos(factory, &qos), DDS_RETCODE_OK);
    DomainParticipant participant(kConfigDomain);
    // The path names the library, the participant and the topic. The participant itself was
    // created without the configuration, so creating the topic is what triggers the registration
    // of its type.
    DDS_Topic *topic = DDS_DomainParticipant_create_topic_from_config(participant->native_participant(), "NL::P::Memo");
    ASSERT_NE(topic, nullptr);
    // Exactly one entry: the function ran once, and under the name from the profile.
    EXPECT_EQ(g_c_registrations, (std::vector<std::string>{"Notes"}));
    EXPECT_TRUE(participant->is_type_registered("Notes"));
    participant.close();
    // The factory is shared by the whole process. Without this the NL library would stay in its
    // QoS for the tests that follow.
    EXPECT_EQ(DDS_DomainParticipantFactory_set_qos(factory, &kept), DDS_RETCODE_OK);
    DDS_DomainParticipantFactoryQos_finalize(&kept);
    DDS_DomainParticipantFactoryQos_finalize(&qos);
}

TEST(ParticipantFromConfigConcurrency, CreationsFinalizationsAndDefaultQosReadsRunSideBySide) {
    qolvtest::ProfileSandbox sandbox;
    dds::core::QosProvider provider(sandbox.write("config.xml", kConfiguration));
    qolvtest::LogCapture log;
    // Set by the creator alone and polled by the two other threads, so it has to be atomic, and
    // those threads end only after the last creation.
    std::atomic<bool> done{false};
    std::atomic<int> created{0};
    std::thread creator([&] {
        // The participant goes at the end of each round, which leaves short gaps without one.
        // Those gaps are where a finalization can succeed, so later rounds may have to install the
        // table again.
        for (int i = 0; i < 15; ++i) {
            DomainParticipant participant =
                provider->create_participant_from_config("PL::P", DomainParticipantConfigParams());
            // Counts only participants with their type registered. If the table went away in the
            // middle of a creation, the proxy hook would not run and the count would fall short of
            // 15.
            if (participant->is_type_registered("ShapeType")) ++created;
        }
        done = true;
    });
    // Being refused is normal while a participant lives, so only that error is caught. Anything
    // else would leave the thread function and end the process.
    std::thread finalizer([&] {
        while (!done) {
            try {
                DomainParticipant::finalize_participant_factory();
            } catch (const dds::core::PreconditionNotMetError &) {
                // A participant was alive.
            }
        }
    });
    // Default-constructing the QoS reads the defaults again and again, which brings the default
    // provider's lock into play from a third thread.
    std::thread reader([&] {
        while (!done) (void)dds::domain::qos::DomainParticipantQos();
    });
    // The creator is joined first because it sets done. The two loops can only finish after that,
    // and a deadlock would show as a test that hangs here.
    creator.join();
    finalizer.join();
    reader.join();
    EXPECT_EQ(created.load(), 15);
}

}  // namespace
