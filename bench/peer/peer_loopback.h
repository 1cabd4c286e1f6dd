// The peer's participants in the benchmarks stay on loopback: its own
// configuration, read when its first participant is made, names the
// loopback interface and turns multicast off.
#ifndef QOLV_BENCH_PEER_LOOPBACK_H
#define QOLV_BENCH_PEER_LOOPBACK_H

#include <cstdlib>

namespace qolvbench {

inline void keepPeerOnLoopback() {
    setenv("CYCLONEDDS_URI",
           "<CycloneDDS><Domain><General><Interfaces><NetworkInterface address=\"127.0.0.1\"/></Interfaces>"
           "<AllowMulticast>false</AllowMulticast></General><Discovery><Peers><Peer address=\"127.0.0.1\"/>"
           "</Peers><ParticipantIndex>auto</ParticipantIndex><MaxAutoParticipantIndex>20</MaxAutoParticipantIndex>"
           "</Discovery></Domain></CycloneDDS>",
           1);
}

}  // namespace qolvbench

#endif  // QOLV_BENCH_PEER_LOOPBACK_H
