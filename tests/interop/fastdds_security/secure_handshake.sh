#!/usr/bin/env bash
# A secure participant of this project and one of Fast DDS authenticate
# each other over loopback, each in turn the handshake's initiator (the
# lower GUID begins, and the kit's subscriber identity gives the lower
# one: against the Fast DDS publisher ours begins with ECDH, against the
# Fast DDS subscriber theirs begins with DH), with ECDSA identities and
# with RSA ones.  Ours is the secure peer program of the security tests;
# it says "authenticated SUBJECT" once the handshake completed, which
# takes the other side's final message or its acceptance of ours.
#
#   secure_handshake.sh SECURE_PEER FASTDDS_SECURE_PUB FASTDDS_SECURE_SUB
set -euo pipefail
peer=$1
fast_pub=$2
fast_sub=$3
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/qolvtest-fastdds-XXXXXX)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# documents KIT WHO DIR: the kit's files under the names the peer reads.
documents() {
    mkdir -p "$3"
    ln -s "$1/ca.pem" "$3/identity_ca.pem"
    ln -s "$1/$2.pem" "$3/identity.pem"
    ln -s "$1/$2.key" "$3/identity_key.pem"
    ln -s "$1/ca.pem" "$3/permissions_ca.pem"
    ln -s "$1/governance.smime" "$3/governance.p7s"
    ln -s "$1/permissions.smime" "$3/permissions.p7s"
}

failures=0
# one_case ALG FAST_PROGRAM THEIR_IDENTITY OUR_IDENTITY
one_case() {
    local alg=$1 fast=$2 theirs=$3 ours=$4
    local kit="$work/kit-$alg" docs="$work/docs-$alg-$ours" log="$work/ours-$alg-$ours.log"
    if [ ! -d "$kit" ]; then
        ALG=$alg "$here/make-kit.sh" "$kit" NONE >"$work/kit-$alg.log" 2>&1
    fi
    documents "$kit" "$ours" "$docs"
    "$fast" "$kit" --domain 42 --count 1 --timeout 30 >"$work/fast-$alg-$theirs.log" 2>&1 &
    local fast_pid=$!
    pids+=("$fast_pid")
    # The peer runs while its standard input (a fifo held open here) stays
    # open.
    local input="$work/input-$alg-$ours"
    mkfifo "$input"
    "$peer" --domain 42 --peers "[0-3]@127.0.0.1" --documents "$docs" --seconds 35 <"$input" >"$log" 2>&1 &
    local our_pid=$!
    pids+=("$our_pid")
    exec 3>"$input"
    local wanted="authenticated CN=secure_$theirs,O=Qolv Test,C=XX"
    local found=0
    for _ in $(seq 1 200); do
        if grep -q "^$wanted\$" "$log"; then
            found=1
            break
        fi
        sleep 0.1
    done
    if [ "$found" = 1 ]; then
        echo "ok: $alg, ours as secure_$ours, Fast DDS as secure_$theirs"
    else
        echo "FAILED: $alg, ours as secure_$ours, Fast DDS as secure_$theirs; ours said:"
        cat "$log"
        echo "Fast DDS said:"
        cat "$work/fast-$alg-$theirs.log"
        failures=$((failures + 1))
    fi
    exec 3>&-
    kill "$fast_pid" 2>/dev/null || true
    wait "$our_pid" "$fast_pid" 2>/dev/null || true
}

for alg in ec rsa; do
    one_case "$alg" "$fast_pub" pub sub
    one_case "$alg" "$fast_sub" sub pub
done
exit "$failures"
