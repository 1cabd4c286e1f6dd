#!/bin/sh
# The greetings example as the README runs it, a subscriber and a
# publisher in two processes, with a profile in their working directory
# that keeps both on loopback under a domain tag of their own (one per run:
# another run on the machine at the same time never joins them).  Tests
# running meanwhile may hold the first participant indices of domain 0 on
# this host: the peers listed reach past them.  Prints what both said; the
# test reads it.
#
#   greetings_two_processes.sh PATH_TO_GREETINGS
set -u
greetings="$1"
dir="$(mktemp -d)"
sub=""
trap '[ -n "$sub" ] && kill "$sub" 2>/dev/null; rm -rf "$dir"' EXIT
cat >"$dir/USER_QOS_PROFILES.xml" <<PROFILE
<?xml version="1.0"?>
<dds>
  <qos_library name="Loopback">
    <qos_profile name="Only" is_default_qos="true">
      <domain_participant_qos>
        <discovery>
          <initial_peers><element>[0-19]@127.0.0.1</element></initial_peers>
          <multicast_receive_addresses/>
        </discovery>
        <transport_builtin><mask>UDPv4</mask></transport_builtin>
        <property><value>
          <element><name>dds.transport.UDPv4.builtin.parent.allow_interfaces</name><value>127.0.0.1</value></element>
          <element><name>dds.transport.UDPv4.builtin.multicast_enabled</name><value>0</value></element>
          <element><name>dds.domain_participant.domain_tag</name><value>qolv-greetings-test-$$</value></element>
        </value></property>
      </domain_participant_qos>
    </qos_profile>
  </qos_library>
</dds>
PROFILE
cd "$dir" || exit 1
"$greetings" subscribe 120 >sub.out 2>&1 &
sub=$!
"$greetings" publish 3 >pub.out 2>&1
# The subscriber has seen the dispose, or a minute went by.
turns=0
while [ "$turns" -lt 600 ] && ! grep -q disposed sub.out; do
  sleep 0.1
  turns=$((turns + 1))
done
cat pub.out sub.out
