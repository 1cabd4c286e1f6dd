// Runs a number of keyed octets 16 B pingpong rounds (one write through the
// typed C writer, one take through the typed reader) and nothing else, for
// counting instructions per write+take under callgrind: run it with two
// round counts and divide the difference of the totals by the difference
// of the counts, e.g.
//   valgrind --tool=callgrind --callgrind-out-file=a write_take_instructions 2000
//   valgrind --tool=callgrind --callgrind-out-file=b write_take_instructions 4000
// A second argument sets the payload size in octets (16 by default), a
// third the number of readers each write reaches (1 by default; every
// reader takes each round's samples), a fourth the samples written (of
// distinct keys) before the readers take them (1 by default).  The
// participant joins a domain chosen from the process id, so that other
// programs running the same case on this machine do not match it and add
// their traffic to the count.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "data_flow_case.h"

int main(int argc, char **argv) {
    const long rounds = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 1000;
    const long size = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 16;
    const int readers = argc > 3 ? int(std::strtol(argv[3], nullptr, 10)) : 1;
    const int samples = argc > 4 ? int(std::strtol(argv[4], nullptr, 10)) : 1;
    const auto domain = DDS_DomainId_t(1 + getpid() % 200);
    qolvbench::FlowCase c(DDS_Long(size), samples, readers, domain);
    if (!c.ready()) {
        std::fprintf(stderr, "could not set up the writer and reader\n");
        return 1;
    }
    for (long i = 0; i < rounds; ++i) {
        if (!c.round()) {
            std::fprintf(stderr, "write or take failed at round %ld\n", i);
            return 1;
        }
    }
    return 0;
}
