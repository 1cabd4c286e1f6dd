/* A participant of the peer implementation, for the interoperability test:
 * it publishes or subscribes the keyed string over loopback (its
 * configuration comes from CYCLONEDDS_URI) and tells what happens on its
 * standard output, one line per event, in the words of wire_peer.
 *
 *   cyclone_peer publish|subscribe DOMAIN COUNT LARGE_SIZE [NAME]
 *
 * NAME, when given, is the participant's name.  QOLVTEST_LIVELINESS_MS in
 * the environment gives the writer and the reader automatic liveliness
 * with a lease of that many milliseconds; the subscriber then also says
 * "alive N" and "not-alive N" as its writers' liveliness changes.
 * publish: once a reader matched and a line "go" came on standard input,
 * writes "v1".."vCOUNT" under key "k1", then one value of LARGE_SIZE
 * octets, then disposes "k1", waits for acknowledgments and says
 * "wrote N".  subscribe: "matched N", "sample k1 vI" ("sample k1 vI size N
 * intact|damaged" for values of more than 64 octets), "state k1 disposed".
 * Both end when standard input closes. */
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "dds/dds.h"
#include "keyed_string.h"

static void say(const char *line) {
    printf("%s\n", line);
    fflush(stdout);
}

/* 0: nothing, 1: a "go", -1: standard input closed. */
static int input(void) {
    struct pollfd in = {0, POLLIN, 0};
    if (poll(&in, 1, 0) <= 0) return 0;
    char c = 0;
    if (read(0, &c, 1) <= 0) return -1;
    return c == 'g' ? 1 : 0;
}

/* The same pattern as wire_peer's large values. */
static char *large_value(int i, size_t size) {
    char *v = malloc(size + 1);
    int head = snprintf(v, size + 1, "v%d:", i);
    for (size_t at = (size_t)head; at < size; ++at) v[at] = (char)('a' + (at * 7 + (size_t)i) % 26);
    v[size] = 0;
    return v;
}

static void describe(const DDS_KeyedString *s) {
    char line[128];
    size_t size = strlen(s->value);
    if (size <= 64) {
        snprintf(line, sizeof line, "sample %s %s", s->key, s->value);
    } else {
        int i = atoi(s->value + 1);
        char *expected = large_value(i, size);
        snprintf(line, sizeof line, "sample %s v%d size %zu %s", s->key, i, size,
                 strcmp(expected, s->value) == 0 ? "intact" : "damaged");
        free(expected);
    }
    say(line);
}

static void pause_a_little(void) { dds_sleepfor(DDS_MSECS(5)); }

static void liveliness(dds_qos_t *qos) {
    const char *ms = getenv("QOLVTEST_LIVELINESS_MS");
    if (ms != NULL) dds_qset_liveliness(qos, DDS_LIVELINESS_AUTOMATIC, DDS_MSECS(atoi(ms)));
}

static void tell_liveliness(dds_entity_t reader, int *alive, int *not_alive) {
    dds_liveliness_changed_status_t l;
    if (getenv("QOLVTEST_LIVELINESS_MS") == NULL || dds_get_liveliness_changed_status(reader, &l) != DDS_RETCODE_OK) {
        return;
    }
    char line[32];
    if ((int)l.alive_count != *alive) {
        snprintf(line, sizeof line, "alive %d", *alive = (int)l.alive_count);
        say(line);
    }
    if ((int)l.not_alive_count != *not_alive) {
        snprintf(line, sizeof line, "not-alive %d", *not_alive = (int)l.not_alive_count);
        say(line);
    }
}

static int publish(dds_entity_t participant, dds_entity_t topic, int count, size_t large) {
    dds_qos_t *qos = dds_create_qos();
    dds_qset_reliability(qos, DDS_RELIABILITY_RELIABLE, DDS_SECS(30));
    dds_qset_history(qos, DDS_HISTORY_KEEP_ALL, 0);
    liveliness(qos);
    dds_entity_t writer = dds_create_writer(participant, topic, qos, NULL);
    dds_delete_qos(qos);
    if (writer < 0) return 1;
    say("ready");
    int matched = -1;
    int go = 0;
    for (;;) {
        dds_publication_matched_status_t m;
        dds_get_publication_matched_status(writer, &m);
        if ((int)m.current_count != matched) {
            char line[32];
            snprintf(line, sizeof line, "matched %d", matched = (int)m.current_count);
            say(line);
        }
        int in = input();
        if (in < 0) return 0;
        if (in > 0) go = 1;
        if (go && matched > 0) break;
        pause_a_little();
    }
    char value[32];
    DDS_KeyedString s = {"k1", value};
    for (int i = 1; i <= count; ++i) {
        snprintf(value, sizeof value, "v%d", i);
        if (dds_write(writer, &s) != DDS_RETCODE_OK) return 3;
    }
    char *big = large_value(count + 1, large);
    s.value = big;
    dds_return_t rc = dds_write(writer, &s);
    free(big);
    if (rc != DDS_RETCODE_OK) return 3;
    s.value = "";
    if (dds_dispose(writer, &s) != DDS_RETCODE_OK) return 3;
    if (dds_wait_for_acks(writer, DDS_SECS(60)) != DDS_RETCODE_OK) say("unacknowledged");
    char line[32];
    snprintf(line, sizeof line, "wrote %d", count + 1);
    say(line);
    while (input() >= 0) pause_a_little();
    return 0;
}

static int subscribe(dds_entity_t participant, dds_entity_t topic) {
    dds_qos_t *qos = dds_create_qos();
    dds_qset_reliability(qos, DDS_RELIABILITY_RELIABLE, DDS_SECS(30));
    dds_qset_history(qos, DDS_HISTORY_KEEP_ALL, 0);
    liveliness(qos);
    dds_entity_t reader = dds_create_reader(participant, topic, qos, NULL);
    dds_delete_qos(qos);
    if (reader < 0) return 1;
    say("ready");
    int matched = -1;
    int disposed = 0;
    int alive = 0;
    int not_alive = 0;
    void *samples[64] = {0};
    dds_sample_info_t infos[64];
    while (input() >= 0) {
        dds_subscription_matched_status_t m;
        dds_get_subscription_matched_status(reader, &m);
        if ((int)m.current_count != matched) {
            char line[32];
            snprintf(line, sizeof line, "matched %d", matched = (int)m.current_count);
            say(line);
        }
        tell_liveliness(reader, &alive, &not_alive);
        dds_return_t n = dds_take(reader, samples, infos, 64, 64);
        /* The instance's state rides on its samples: said once, after them. */
        int disposedNow = 0;
        for (dds_return_t i = 0; i < n; ++i) {
            if (infos[i].valid_data) describe(samples[i]);
            if (infos[i].instance_state == DDS_IST_NOT_ALIVE_DISPOSED) disposedNow = 1;
        }
        if (disposedNow && !disposed) say("state k1 disposed");
        disposed = disposedNow || disposed;
        if (n > 0) dds_return_loan(reader, samples, n);
        if (n <= 0) pause_a_little();
    }
    return 0;
}

int main(int argc, char **argv) {
    if (argc < 5) return 2;
    dds_qos_t *pqos = dds_create_qos();
    if (argc > 5) dds_qset_entity_name(pqos, argv[5]);
    dds_entity_t participant = dds_create_participant((dds_domainid_t)atoi(argv[2]), pqos, NULL);
    dds_delete_qos(pqos);
    if (participant < 0) {
        say("no participant");
        return 2;
    }
    dds_entity_t topic = dds_create_topic(participant, &DDS_KeyedString_desc, "InteropSquare", NULL, NULL);
    int rc = topic < 0                         ? 3
             : strcmp(argv[1], "publish") == 0 ? publish(participant, topic, atoi(argv[3]), strtoul(argv[4], NULL, 10))
                                               : subscribe(participant, topic);
    dds_delete(participant);
    return rc;
}
