// Shared by secure_pub.cpp and secure_sub.cpp: a hand-written type and a secure participant.
//
// Type (IDL):   struct SecureMsg { unsigned long index; string message; };   // @final, keyless
// Type name:    "SecureMsg"        Topic name: "SecureTopic" (change with --topic)
// Payload:      CDR_LE (00 01 00 00) + uint32 index + uint32 len + chars + NUL
// With --string the type is the built-in string type of the participants under test ("DDS::String"):
// the payload is the message alone (no index), so that they read and write it as strings.
#pragma once

#include <fastdds/dds/domain/DomainParticipant.hpp>
#include <fastdds/dds/domain/DomainParticipantFactory.hpp>
#include <fastdds/dds/domain/qos/DomainParticipantQos.hpp>
#include <fastdds/dds/topic/TopicDataType.hpp>
#include <fastdds/dds/topic/TypeSupport.hpp>
#include <fastdds/dds/log/Log.hpp>
#include <fastdds/rtps/transport/UDPv4TransportDescriptor.h>
#include <fastcdr/Cdr.h>
#include <fastcdr/FastBuffer.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

struct SecureMsg
{
    uint32_t index = 0;
    std::string message;
};

class SecureMsgType : public eprosima::fastdds::dds::TopicDataType
{
public:
    explicit SecureMsgType(bool text_only = false)
        : text_only_(text_only)
    {
        setName(text_only ? "DDS::String" : "SecureMsg");
        m_typeSize = 4 + 4 + 4 + 256 + 1 + 3;   // encapsulation + index + length + text
        m_isGetKeyDefined = false;
    }

    bool serialize(void* data, eprosima::fastrtps::rtps::SerializedPayload_t* payload) override
    {
        auto* m = static_cast<SecureMsg*>(data);
        eprosima::fastcdr::FastBuffer fb(reinterpret_cast<char*>(payload->data), payload->max_size);
        eprosima::fastcdr::Cdr ser(fb, eprosima::fastcdr::Cdr::DEFAULT_ENDIAN,
                eprosima::fastcdr::Cdr::DDS_CDR);
        payload->encapsulation = ser.endianness() == eprosima::fastcdr::Cdr::BIG_ENDIANNESS ?
                CDR_BE : CDR_LE;
        try
        {
            ser.serialize_encapsulation();
            if (!text_only_)
            {
                ser << m->index;
            }
            ser << m->message;
        }
        catch (...)
        {
            return false;
        }
        payload->length = static_cast<uint32_t>(ser.getSerializedDataLength());
        return true;
    }

    bool deserialize(eprosima::fastrtps::rtps::SerializedPayload_t* payload, void* data) override
    {
        auto* m = static_cast<SecureMsg*>(data);
        eprosima::fastcdr::FastBuffer fb(reinterpret_cast<char*>(payload->data), payload->length);
        eprosima::fastcdr::Cdr deser(fb, eprosima::fastcdr::Cdr::DEFAULT_ENDIAN,
                eprosima::fastcdr::Cdr::DDS_CDR);
        try
        {
            deser.read_encapsulation();
            payload->encapsulation = deser.endianness() == eprosima::fastcdr::Cdr::BIG_ENDIANNESS ?
                    CDR_BE : CDR_LE;
            if (!text_only_)
            {
                deser >> m->index;
            }
            deser >> m->message;
        }
        catch (...)
        {
            return false;
        }
        return true;
    }

    std::function<uint32_t()> getSerializedSizeProvider(void* data) override
    {
        return [data]() -> uint32_t
               {
                   auto* m = static_cast<SecureMsg*>(data);
                   return static_cast<uint32_t>(4 + 4 + 4 + m->message.size() + 1);
               };
    }

    void* createData() override
    {
        return new SecureMsg();
    }

    void deleteData(void* data) override
    {
        delete static_cast<SecureMsg*>(data);
    }

    bool getKey(void*, eprosima::fastrtps::rtps::InstanceHandle_t*, bool) override
    {
        return false;
    }

private:
    bool text_only_;
};

struct Options
{
    std::string kit;                  // folder made by make-kit.sh
    int domain = 42;
    std::string topic = "SecureTopic";
    int count = 10;                   // pub: samples to send; sub: samples to wait for
    int period_ms = 500;              // pub: pause between samples
    int timeout_s = 60;               // give up after this long (exit status 1)
    std::string peer = "127.0.0.1";   // initial peer (unicast discovery); "" = Fast DDS default
    bool shm = false;                 // keep shared memory transport (off: everything on UDP)
    std::string seclog;               // file for the security logging plug-in (DEBUG level)
    bool verbose = false;             // Fast DDS log at Info level
    bool best_effort = false;
    std::string text = "secure hello";   // pub: sample text is "<text> <index>"
    bool string_type = false;         // the built-in string type instead of SecureMsg
};

inline void usage(const char* argv0, bool pub)
{
    std::fprintf(stderr,
            "usage: %s KITDIR [--domain N] [--topic NAME] [--count N] [--timeout S]%s\n"
            "       [--peer ADDR|--no-peer] [--shm] [--string] [--best-effort] [--seclog FILE] [--verbose]\n"
            "KITDIR holds ca.pem, %s.pem, %s.key, governance.smime, permissions.smime\n",
            argv0, pub ? " [--period MS] [--text STR]" : "", pub ? "pub" : "sub", pub ? "pub" : "sub");
    std::exit(2);
}

inline Options parse_args(int argc, char** argv, bool pub)
{
    Options o;
    int i = 1;
    if (argc < 2 || argv[1][0] == '-')
    {
        usage(argv[0], pub);
    }
    o.kit = argv[i++];
    for (; i < argc; ++i)
    {
        std::string a = argv[i];
        auto next = [&]() -> const char* {
                        if (i + 1 >= argc)
                        {
                            usage(argv[0], pub);
                        }
                        return argv[++i];
                    };
        if (a == "--domain") { o.domain = std::atoi(next()); }
        else if (a == "--topic") { o.topic = next(); }
        else if (a == "--count") { o.count = std::atoi(next()); }
        else if (a == "--period" && pub) { o.period_ms = std::atoi(next()); }
        else if (a == "--text" && pub) { o.text = next(); }
        else if (a == "--timeout") { o.timeout_s = std::atoi(next()); }
        else if (a == "--peer") { o.peer = next(); }
        else if (a == "--no-peer") { o.peer.clear(); }
        else if (a == "--shm") { o.shm = true; }
        else if (a == "--string") { o.string_type = true; }
        else if (a == "--best-effort") { o.best_effort = true; }
        else if (a == "--seclog") { o.seclog = next(); }
        else if (a == "--verbose") { o.verbose = true; }
        else { usage(argv[0], pub); }
    }
    return o;
}

// Participant QoS with the three built-in security plug-ins; `who` is "pub" or "sub".
inline eprosima::fastdds::dds::DomainParticipantQos secure_qos(const Options& o, const char* who)
{
    using namespace eprosima::fastdds::dds;
    using namespace eprosima::fastdds::rtps;
    DomainParticipantQos q;
    q.name(std::string("secure_") + who);
    const std::string f = "file://" + o.kit + "/";
    auto& p = q.properties().properties();
    p.emplace_back("dds.sec.auth.plugin", "builtin.PKI-DH");
    p.emplace_back("dds.sec.auth.builtin.PKI-DH.identity_ca", f + "ca.pem");
    p.emplace_back("dds.sec.auth.builtin.PKI-DH.identity_certificate", f + who + ".pem");
    p.emplace_back("dds.sec.auth.builtin.PKI-DH.private_key", f + who + ".key");
    p.emplace_back("dds.sec.access.plugin", "builtin.Access-Permissions");
    p.emplace_back("dds.sec.access.builtin.Access-Permissions.permissions_ca", f + "ca.pem");
    p.emplace_back("dds.sec.access.builtin.Access-Permissions.governance", f + "governance.smime");
    p.emplace_back("dds.sec.access.builtin.Access-Permissions.permissions", f + "permissions.smime");
    p.emplace_back("dds.sec.crypto.plugin", "builtin.AES-GCM-GMAC");
    if (!o.seclog.empty())
    {
        p.emplace_back("dds.sec.log.plugin", "builtin.DDS_LogTopic");
        p.emplace_back("dds.sec.log.builtin.DDS_LogTopic.logging_level", "DEBUG_LEVEL");
        p.emplace_back("dds.sec.log.builtin.DDS_LogTopic.log_file", o.seclog);
    }

    if (!o.shm)
    {
        // UDPv4 only, so that every byte between two Fast DDS processes is on the wire
        q.transport().use_builtin_transports = false;
        auto udp = std::make_shared<UDPv4TransportDescriptor>();
        // A loopback peer keeps the participant on loopback: it listens and
        // announces there only.
        if (o.peer.compare(0, 4, "127.") == 0) udp->interfaceWhiteList.emplace_back(o.peer);
        q.transport().user_transports.push_back(udp);
    }
    if (!o.peer.empty())
    {
        eprosima::fastrtps::rtps::Locator_t peer;
        peer.kind = LOCATOR_KIND_UDPv4;
        eprosima::fastrtps::rtps::IPLocator::setIPv4(peer, o.peer);
        q.wire_protocol().builtin.initialPeersList.push_back(peer);   // port 0: all participant ids
    }
    q.wire_protocol().builtin.discovery_config.leaseDuration_announcementperiod = {1, 0};
    if (o.verbose)
    {
        Log::SetVerbosity(Log::Kind::Info);
    }
    return q;
}
