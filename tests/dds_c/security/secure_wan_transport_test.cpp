// A secure participant hands its UDPv4 WAN transport the security
// transport table (and itself) when whole messages are to be protected
// with a pre-shared key: a passphrase was configured or the plug-ins offer
// the pre-shared transformation.  Otherwise, or without the WAN
// transport, the transport gets no table.  The participants stay on the
// loopback interface and discover no one.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "dds_c/dds_c.h"
#include "domain/domain_participant_impl.h"
#include "fake_trust_suite.h"
#include "qolvcore/netio.h"
#include "security/trust_plugins_crypto_forwarders.h"

namespace {

using sectest::FakeTrustSuite;

// The stubs only have to be non-null entries in the plug-in table. The test checks how the
// transport was configured and looks at no transformed message.
DDS_Boolean presharedStub(DDS_TrustInterceptorPlugin *, REDABuffer *, const REDABuffer *, DDS_Long, DDS_TrustHandle,
                          void *, DDS_Boolean, REDAWorker *, DDS_TrustPluginException *) {
    return DDS_BOOLEAN_FALSE;
}

DDS_Boolean presharedOpenStub(DDS_TrustInterceptorPlugin *, REDABuffer *, const REDABuffer *, DDS_TrustHandle,
                              DDS_TrustHandle, REDAWorker *, DDS_TrustPluginException *) {
    return DDS_BOOLEAN_FALSE;
}

// Accompanies the two transformations in the offered case, as a suite that offers them is expected
// to have a size operation too.
DDS_UnsignedLong presharedSizeStub(DDS_TrustInterceptorPlugin *, DDS_Long,
                                   DDS_ParticipantTrustInterceptorAlgorithmInfo *) {
    return 64;
}

// Keeps the participant's transports to the loopback interface, with no
// peers and no multicast, and only the built-in transports of the mask.
std::function<void(DDS_DomainParticipantQos &)> loopbackOnly(DDS_TransportBuiltinKindMask mask) {
    // The mask is captured by value because the returned function runs after this parameter has
    // gone out of scope.
    return [mask](DDS_DomainParticipantQos &qos) {
        qos.transport_builtin.mask = mask;
        DDS_StringSeq_set_length(&qos.discovery.initial_peers, 0);
        DDS_StringSeq_set_length(&qos.discovery.multicast_receive_addresses, 0);
    };
}

class SecureWanTransport : public ::testing::Test {
protected:
    void SetUp() override { FakeTrustSuite::reset(); }
    void TearDown() override {
        // Finalizing the factory is expected to succeed because each round of the test has already
        // deleted its own participant.
        EXPECT_EQ(DDS_DomainParticipantFactory_finalize_instance(), DDS_RETCODE_OK);
        FakeTrustSuite::reset();
    }
};

TEST_F(SecureWanTransport, ThePresharedKeyGivesTheWanTransportTheSecurityTable) {
    // Either trigger is enough, so the first two rows set one each. The last row keeps the
    // passphrase but selects only plain UDPv4, which shows that the passphrase alone attaches no
    // table.
    const struct {
        const char *what;
        bool passphrase;
        bool offered;
        DDS_TransportBuiltinKindMask mask;
        bool table;
    } cases[] = {
        {"a passphrase", true, false, DDS_TRANSPORTBUILTIN_UDPv4_WAN, true},
        {"the plug-ins' pre-shared transformation", false, true, DDS_TRANSPORTBUILTIN_UDPv4_WAN, true},
        {"no pre-shared key", false, false, DDS_TRANSPORTBUILTIN_UDPv4_WAN, false},
        {"no WAN transport", true, false, DDS_TRANSPORTBUILTIN_UDPv4, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Has to be set before the participant is created, since it edits the suite that
        // participant loads. It is set again in each round, so a row without the offer does not
        // inherit the stubs of the row before.
        FakeTrustSuite::edit = [offered = c.offered](DDS_TrustPluginSuite &s) {
            if (!offered) return;
            s.interceptor.transform_outgoing_rtps_message_with_preshared_secret = presharedStub;
            s.interceptor.transform_incoming_rtps_message_with_preshared_secret = presharedOpenStub;
            s.interceptor.get_transformed_rtps_message_with_preshared_secret_max_serialized_size = presharedSizeStub;
        };
        // Both transports are restricted in each round, whichever one the mask then selects.
        std::map<std::string, std::string> properties = {
            {"dds.transport.UDPv4_WAN.builtin.parent.allow_interfaces", "127.0.0.1"},
            {"dds.transport.UDPv4.builtin.parent.allow_interfaces", "127.0.0.1"},
            {"dds.transport.UDPv4.builtin.multicast_enabled", "0"},
        };
        if (c.passphrase) properties["dds.sec.crypto.rtps_psk_secret_passphrase"] = "made up for this test";
        DDS_DomainParticipant *p = sectest::createSecureParticipant(7, properties, loopbackOnly(c.mask));
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(DDS_Entity_enable(DDS_DomainParticipant_as_entity(p)), DDS_RETCODE_OK);
        const DDS_DomainParticipantConfigurator &configurator = p->configurator;
        // Looks the WAN plug-in up by its class id. The result has to follow the mask: found in
        // the first three rows, null in the last.
        const bool wanInstalled =
            ZUVNetioConfigurator_getTransportPluginByClass(configurator.netio_configurator, 0x1000001) != nullptr;
        EXPECT_EQ(wanInstalled, (c.mask & DDS_TRANSPORTBUILTIN_UDPv4_WAN) != 0);
        if (c.table) {
            // Compared by address: the transport refers to the one global table and holds no copy
            // of it.
            EXPECT_EQ(configurator.udpv4_wan_security_forwarder,
                      &DDS_TRANSPORT_DOMAIN_PARTICIPANT_TRUST_PLUGINS_FORWARDER);
            EXPECT_EQ(configurator.udpv4_wan_participant, p);
        } else {
            // Table and participant go together. Without a pre-shared key both stay null, even in
            // the third row, where the WAN transport itself is installed.
            EXPECT_EQ(configurator.udpv4_wan_security_forwarder, nullptr);
            EXPECT_EQ(configurator.udpv4_wan_participant, nullptr);
        }
        // Deleted inside the loop, so that the next round creates its participant from a freshly
        // edited suite.
        EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(DDS_DomainParticipantFactory_get_instance(), p),
                  DDS_RETCODE_OK);
    }
}

}  // namespace
