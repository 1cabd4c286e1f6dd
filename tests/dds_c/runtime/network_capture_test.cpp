// Network capture of participants speaking RTPS on loopback: the process
// switch, one participant's capture file (pcap header, records of RTPS
// messages with IP and UDP headers, mode 0600, nothing written while
// paused), and capture of all participants with files named from a prefix.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "dds_c/dds_c.h"
#include "dds_c/dds_c_utility.h"
#include "infrastructure/participant_access.h"
#include "qolvcore/netio_capture.h"
#include "qolvcore/pres_participant.h"
#include "loopback_participant.h"
#include "test_support.h"

namespace {

using Clock = std::chrono::steady_clock;

// Callers check the result for null themselves. A test that expects a capture has to enable it
// before calling this, because a participant made earlier is refused.
DDS_DomainParticipant *loopbackParticipant() {
    return qolvtest::loopbackParticipant({57, "qolv-capture-test", "[0-4]@127.0.0.1"});
}

// The helper returns void because a fatal gtest assertion needs that. A failure here leaves just
// the helper, and the calling test runs on.
void deleteParticipant(DDS_DomainParticipant *p) {
    ASSERT_EQ(DDS_DomainParticipantFactory_delete_participant(DDS_DomainParticipantFactory_get_instance(), p),
              DDS_RETCODE_OK);
}

// A file that is missing or can't be opened gives an empty string, so callers can poll for a file
// that has yet to appear.
std::string readFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool fileExists(const std::string &path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// Waits up to three seconds for the file to hold an RTPS message.
std::string waitForRtps(const std::string &path) {
    // The search starts at offset 24, behind the pcap file header. A shorter or empty file gives
    // npos and is read again after 20 ms. At the deadline the bytes read last are returned as they
    // are, so the caller must still check that a message is there.
    const auto deadline = Clock::now() + std::chrono::seconds(3);
    std::string bytes = readFile(path);
    while (bytes.find("RTPS", 24) == std::string::npos && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        bytes = readFile(path);
    }
    return bytes;
}

// Copying with memcpy allows unaligned offsets such as 24 + 8. The value comes out in the byte
// order of the host, and the caller has to make sure that offset + sizeof(T) lies within the
// bytes.
template <typename T>
T at(const std::string &bytes, size_t offset) {
    T value{};
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

// The tests need this number to predict the names of files made from a prefix: with prefix P and
// instance id 7 the file is P_GUID-7.
uint32_t instanceIdOf(DDS_DomainParticipant *p) {
    PRESGuid guid{};
    PRESParticipant_getGuid(DDS_DomainParticipant_get_presentation_participantI(p), &guid);
    return guid.instanceId;
}

// Asks the participant's own capture manager, so a test can see a pause or a stop at once without
// waiting for traffic to change a file.
bool isCapturing(DDS_DomainParticipant *p) {
    COMMENDFacade *facade = PRESParticipant_getFacade(DDS_DomainParticipant_get_presentation_participantI(p));
    return ZUVNetioCapManager_isCapturing(COMMENDFacade_getNetworkCaptureManager(facade)) != 0;
}

// A scratch folder for capture files, removed with what it holds.
class NetworkCapture : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X characters, so the pattern has to be a
        // writable array and not a string literal.
        char pattern[] = "/tmp/qolv-capture-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        // The switch holds for the whole process and a second enable is refused. A test that ended
        // with capture enabled would therefore make the next test's enable fail. The results are
        // dropped because a failed test may have left capture in whatever state.
        if (ZUVNetioCap_isNetworkCaptureEnabled()) {
            (void)QOLV_Utility_stop_network_capture();
            (void)QOLV_Utility_disable_network_capture();
        }
        std::string command = "rm -rf '" + dir_ + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    std::string path(const std::string &name) const { return dir_ + "/" + name; }
    std::string dir_;
};

TEST_F(NetworkCapture, IsEnabledOnceAndOnlyParticipantsMadeAfterwardsCapture) {
    qolvtest::LogCapture log;
    DDS_DomainParticipant *before = loopbackParticipant();
    ASSERT_NE(before, nullptr);
    // Capture has not been enabled yet, so disabling is refused too and logs the reason.
    EXPECT_FALSE(QOLV_Utility_disable_network_capture());
    EXPECT_TRUE(log.contains("network capture must be enabled first"));

    ASSERT_TRUE(QOLV_Utility_enable_network_capture());
    EXPECT_FALSE(QOLV_Utility_enable_network_capture());
    EXPECT_TRUE(log.contains("network capture is already enabled"));
    // This participant was made before the switch was turned on. Enabling later doesn't make it
    // able to capture, and the refusal comes before a file is created.
    EXPECT_FALSE(QOLV_Utility_start_network_capture_for_participant(before, path("before.pcap").c_str()));
    EXPECT_TRUE(log.contains("Network capture must be enabled before creating the DomainParticipant"));
    EXPECT_FALSE(fileExists(path("before.pcap")));
    EXPECT_FALSE(QOLV_Utility_start_network_capture_for_participant(nullptr, "x"));
    EXPECT_FALSE(QOLV_Utility_start_network_capture_for_participant(before, nullptr));
    deleteParticipant(before);
    // The refused starts left nothing running, so the switch can be turned off directly.
    EXPECT_TRUE(QOLV_Utility_disable_network_capture());
}

TEST_F(NetworkCapture, AParticipantsFileHoldsItsRtpsMessagesAsIpFrames) {
    ASSERT_TRUE(QOLV_Utility_enable_network_capture());
    DDS_DomainParticipant *p = loopbackParticipant();
    ASSERT_NE(p, nullptr);
    const std::string file = path("one.pcap");
    ASSERT_TRUE(QOLV_Utility_start_network_capture_for_participant(p, file.c_str()));
    // A participant has one capture at a time: a second start is refused even though it names
    // another file.
    EXPECT_FALSE(QOLV_Utility_start_network_capture_for_participant(p, path("again.pcap").c_str()));

    struct stat st {};
    // The file exists as soon as the start returns, so its mode can be checked before traffic has
    // arrived.
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const std::string bytes = waitForRtps(file);
    // The sum is the 24-byte file header, the 16-byte record header, 28 bytes of IPv4 and UDP
    // headers (20 + 8) and the 20-byte RTPS header, 88 in total. It keeps the fixed offsets below
    // inside the string.
    ASSERT_GE(bytes.size(), 24u + 16u + 28u + 20u);
    // The fields are compared in host byte order, so this match also shows that the file was
    // written in that order. The next two values are the format version, 2.4.
    EXPECT_EQ(at<uint32_t>(bytes, 0), ZUV_NETIO_CAP_PCAP_MAGIC);
    EXPECT_EQ(at<uint16_t>(bytes, 4), 2u);
    EXPECT_EQ(at<uint16_t>(bytes, 6), 4u);
    EXPECT_EQ(at<uint32_t>(bytes, 20), ZUV_NETIO_CAP_PCAP_LINK_TYPE);
    // The first record: its lengths, then an IPv4 header carrying UDP
    // between loopback addresses, then the RTPS message.
    const uint32_t length = at<uint32_t>(bytes, 24 + 8);
    // Offset 8 of the record header holds the captured length and offset 12 the length on the
    // wire. Equal values mean the packet was stored whole.
    EXPECT_EQ(at<uint32_t>(bytes, 24 + 12), length);
    const size_t frame = 24 + 16;
    // 0x45 is IP version 4 with a header of five 32-bit words, 20 bytes. Byte 9 is the protocol,
    // where 17 means UDP; the source address starts at 12 and the destination at 16.
    EXPECT_EQ(uint8_t(bytes[frame]), 0x45);
    EXPECT_EQ(uint8_t(bytes[frame + 9]), 17);
    // The explicit length of 4 is needed because the literal holds zero bytes, at which a plain
    // conversion from a C string would stop.
    EXPECT_EQ(bytes.substr(frame + 12, 4), std::string("\x7f\x00\x00\x01", 4));
    EXPECT_EQ(bytes.substr(frame + 16, 4), std::string("\x7f\x00\x00\x01", 4));
    EXPECT_EQ(bytes.substr(frame + 28, 4), "RTPS");
    // The UDP length sits 4 bytes into the UDP header, at 20 + 4, with the high byte first. Bytes
    // 0x01 0x10 give 272, and adding the IP header makes a record length of 292.
    const uint16_t udpLength = uint16_t(uint8_t(bytes[frame + 24]) << 8 | uint8_t(bytes[frame + 25]));
    EXPECT_EQ(udpLength + 20u, length);

    ASSERT_TRUE(QOLV_Utility_pause_network_capture_for_participant(p));
    // The size is taken after the pause has returned, so records written up to then don't count as
    // growth.
    const size_t paused = readFile(file).size();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(readFile(file).size(), paused);
    ASSERT_TRUE(QOLV_Utility_resume_network_capture_for_participant(p));
    EXPECT_TRUE(QOLV_Utility_stop_network_capture_for_participant(p));
    // Stopping a capture that has already stopped still succeeds, while pausing needs a running
    // one and fails.
    EXPECT_TRUE(QOLV_Utility_stop_network_capture_for_participant(p));
    EXPECT_FALSE(QOLV_Utility_pause_network_capture_for_participant(p));
    deleteParticipant(p);
}

TEST_F(NetworkCapture, TransportsAndTrafficSayWhatIsWritten) {
    ASSERT_TRUE(QOLV_Utility_enable_network_capture());
    DDS_DomainParticipant *p = loopbackParticipant();
    ASSERT_NE(p, nullptr);
    QOLV_Utility_NetworkCaptureParams_t params;
    ASSERT_TRUE(QOLV_Utility_NetworkCaptureParams_t_initialize(&params));
    DDS_StringSeq_addElement(&params.transports, "shmem");
    const std::string file = path("none.pcap");
    ASSERT_TRUE(QOLV_Utility_start_network_capture_w_params_for_participant(p, file.c_str(), &params));
    // Half a second gives the participant time for UDP traffic that would show up in the file if
    // the transport filter let it through.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(readFile(file).size(), 24u);  // the header only: UDP is not listed
    ASSERT_TRUE(QOLV_Utility_stop_network_capture_for_participant(p));

    // Emptying the sequence first makes the UDP transport replace "shmem" rather than join it.
    DDS_StringSeq_set_length(&params.transports, 0);
    DDS_StringSeq_addElement(&params.transports, "builtin.udpv4");
    params.traffic = ZUV_NETIO_CAP_TRAFFIC_OUTBOUND;
    // The same path serves a second capture now that the first has been stopped. Outbound traffic
    // alone is enough, because the participant sends messages without a peer.
    ASSERT_TRUE(QOLV_Utility_start_network_capture_w_params_for_participant(p, file.c_str(), &params));
    EXPECT_NE(waitForRtps(file).find("RTPS", 24), std::string::npos);
    QOLV_Utility_NetworkCaptureParams_t_finalize(&params);
    deleteParticipant(p);
}

TEST_F(NetworkCapture, AllParticipantsCaptureUnderTheFirstPrefixAndLaterOnesJoin) {
    ASSERT_TRUE(QOLV_Utility_enable_network_capture());
    DDS_DomainParticipant *single = loopbackParticipant();
    ASSERT_NE(single, nullptr);
    ASSERT_TRUE(QOLV_Utility_start_network_capture_for_participant(single, path("single.pcap").c_str()));
    // Only single starts ran: stopping all succeeds and stops nothing.
    EXPECT_TRUE(QOLV_Utility_stop_network_capture());
    EXPECT_TRUE(isCapturing(single));
    // The capture started for this one participant has to be stopped on its own. After that the
    // participant is free to take part in the common capture below.
    ASSERT_TRUE(QOLV_Utility_stop_network_capture_for_participant(single));

    const std::string prefix = path("P");
    ASSERT_TRUE(QOLV_Utility_start_network_capture(prefix.c_str()));
    EXPECT_TRUE(QOLV_Utility_NetworkCapture_isGlobal());
    // A second start for all participants reports success but keeps the first prefix: the
    // participant's file is named from P, and none appears under Q.
    ASSERT_TRUE(QOLV_Utility_start_network_capture(path("Q").c_str()));
    EXPECT_TRUE(fileExists(prefix + "_GUID-" + std::to_string(instanceIdOf(single))));
    EXPECT_FALSE(fileExists(path("Q_GUID-") + std::to_string(instanceIdOf(single))));

    // Made while the common capture runs, this participant gets its file under the same prefix
    // without a start of its own.
    DDS_DomainParticipant *later = loopbackParticipant();
    ASSERT_NE(later, nullptr);
    const std::string laterFile = prefix + "_GUID-" + std::to_string(instanceIdOf(later));
    EXPECT_NE(waitForRtps(laterFile).find("RTPS", 24), std::string::npos);
    // Pausing and resuming for all participants also reaches the one that joined later.
    ASSERT_TRUE(QOLV_Utility_pause_network_capture());
    EXPECT_FALSE(isCapturing(later));
    ASSERT_TRUE(QOLV_Utility_resume_network_capture());
    EXPECT_TRUE(isCapturing(later));
    ASSERT_TRUE(QOLV_Utility_stop_network_capture());
    EXPECT_FALSE(QOLV_Utility_NetworkCapture_isGlobal());
    EXPECT_FALSE(isCapturing(later));
    deleteParticipant(later);
    deleteParticipant(single);
}

TEST_F(NetworkCapture, ALongPrefixIsCutTo500Characters) {
    ASSERT_TRUE(QOLV_Utility_enable_network_capture());
    DDS_DomainParticipant *p = loopbackParticipant();
    ASSERT_NE(p, nullptr);
    // "./" steps keep every cut a path into the scratch folder.
    std::string prefix = dir_ + "/";
    while (prefix.size() < 600) prefix += "./";
    // The loop adds two characters at a time to a 25-character start and so ends at 601. The
    // resize brings the prefix to exactly 600.
    prefix.resize(600);
    ASSERT_TRUE(QOLV_Utility_start_network_capture(prefix.c_str()));
    // The kept 500 characters, "_GUID-" and a 32-bit instance id can
    // outgrow the 512 octets a participant's name gets: ask with more.
    char name[1024];
    ASSERT_TRUE(QOLV_Utility_NetworkCapture_getFilename(name, sizeof(name), p));
    // After the 25 characters of the folder, 475 remain: 237 "./" steps and a single dot. With
    // instance id 7 the last part of the path is "._GUID-7", which still lies in the scratch
    // folder.
    EXPECT_EQ(std::string(name), prefix.substr(0, 500) + "_GUID-" + std::to_string(instanceIdOf(p)));
    ASSERT_TRUE(QOLV_Utility_stop_network_capture());
    deleteParticipant(p);
}

TEST_F(NetworkCapture, AllParticipantOperationsNeedCaptureEnabled) {
    qolvtest::LogCapture log;
    EXPECT_FALSE(QOLV_Utility_start_network_capture(path("P").c_str()));
    EXPECT_FALSE(QOLV_Utility_stop_network_capture());
    EXPECT_FALSE(QOLV_Utility_pause_network_capture());
    EXPECT_FALSE(QOLV_Utility_resume_network_capture());
    // The count shows that each of the four refused calls logged the message once. The null prefix
    // comes after it and is reported by the parameter's name instead.
    EXPECT_EQ(log.count("network capture must be enabled first"), 4u);
    EXPECT_FALSE(QOLV_Utility_start_network_capture(nullptr));
    EXPECT_TRUE(log.contains("filename"));
    EXPECT_FALSE(QOLV_Utility_set_default_network_capture_params(nullptr));
}

}  // namespace
