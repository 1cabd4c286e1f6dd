#!/usr/bin/env bash
# A secure participant of this project and one of Fast DDS, authenticated,
# exchange their keys and discover each other's endpoints of a protected
# topic (discovery- and liveliness-protected, read and write access
# control) through the secure endpoint discovery, then match there: the
# Fast DDS publisher's samples reach our reader, and the Fast DDS
# subscriber matches our writer.  Where the topic's data are encrypted,
# each side's endpoint tokens cross too before the pair matches.  Both
# sides' matched statuses are read from what each program says; ours also
# says how many of the peer's crypto-token messages it took ("keys N M":
# participant, endpoint).  The topic's type is the string type on both
# sides (the Fast DDS programs' --string).  Where the governance protects
# endpoint discovery, the secure endpoint discovery runs sealed.  Domain 211: no other test
# meets there (the handshake test holds 42), and Fast DDS knows no domain
# tags.
#
#   secure_discovery.sh SECURE_PEER FASTDDS_SECURE_PUB FASTDDS_SECURE_SUB
set -euo pipefail
peer=$1
fast_pub=$2
fast_sub=$3
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/qolvtest-fastdds-discovery-XXXXXX)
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

# waits_for FILE LINE: whether the file holds the line within 40 s (the
# machine may be busy with other tests).
waits_for() {
    for _ in $(seq 1 400); do
        if grep -qx -- "$2" "$1"; then return 0; fi
        sleep 0.1
    done
    return 1
}

kit="$work/kit-none"
"$here/make-kit.sh" "$kit" NONE >"$work/kit-none.log" 2>&1
keyed_kit="$work/kit-data"
DATA=ENCRYPT LIVELINESS=ENCRYPT "$here/make-kit.sh" "$keyed_kit" NONE >"$work/kit-data.log" 2>&1

failures=0
# one_case KIT FAST_PROGRAM "FAST_OPTIONS" THEIR_IDENTITY OUR_IDENTITY OUR_ROLE FAST_WANTED OURS_WANTED...
one_case() {
    local kit=$1 fast=$2 fast_options=$3 theirs=$4 ours=$5 role=$6 fast_wanted=$7
    shift 7
    local name
    name=$(basename "$kit")-$ours
    local docs="$work/docs-$name" log="$work/ours-$name.log" fast_log="$work/fast-$name.log"
    documents "$kit" "$ours" "$docs"
    # shellcheck disable=SC2086 # the program's own options, split
    "$fast" "$kit" --domain 211 --string --timeout 60 $fast_options >"$fast_log" 2>&1 &
    local fast_pid=$!
    pids+=("$fast_pid")
    local input="$work/input-$name"
    mkfifo "$input"
    "$peer" --domain 211 --peers "[0-3]@127.0.0.1" --documents "$docs" "$role" SecureTopic --seconds 75 \
        <"$input" >"$log" 2>&1 &
    local our_pid=$!
    pids+=("$our_pid")
    exec 3>"$input"
    local ok=1
    for wanted in "$@"; do
        if ! waits_for "$log" "$wanted"; then
            echo "ours never said: $wanted"
            ok=0
        fi
    done
    if ! waits_for "$fast_log" "$fast_wanted"; then
        echo "Fast DDS never said: $fast_wanted"
        ok=0
    fi
    if grep -q "^refused" "$log"; then
        echo "ours refused key-exchange messages"
        ok=0
    fi
    if [ "$ok" = 1 ]; then
        echo "ok: $(basename "$kit"), ours as secure_$ours ($role), Fast DDS as secure_$theirs"
    else
        echo "FAILED: $(basename "$kit"), ours as secure_$ours ($role), Fast DDS as secure_$theirs; ours said:"
        cat "$log"
        echo "Fast DDS said:"
        cat "$fast_log"
        failures=$((failures + 1))
    fi
    exec 3>&-
    kill "$fast_pid" 2>/dev/null || true
    wait "$our_pid" "$fast_pid" 2>/dev/null || true
}

# Nothing is protected by keys under the first kit but the participants'
# exchange: each side takes the other's participant tokens (one message)
# and no endpoint tokens.  The publisher writes from its first match on:
# the last of its samples is written once both sides surely matched.
one_case "$kit" "$fast_pub" "--count 4 --period 1000" pub sub --read "pub: matched readers 1" \
    "authenticated CN=secure_pub,O=Qolv Test,C=XX" "keys 1 0" "matched reader SecureTopic 1" \
    "sample SecureTopic secure hello 4"
one_case "$kit" "$fast_sub" "--count 1" sub pub --write "sub: matched writers 1" \
    "authenticated CN=secure_sub,O=Qolv Test,C=XX" "keys 1 0" "matched writer SecureTopic 1"
# Under the second the topic's data are encrypted and its liveliness
# protected: the writer's and the reader's tokens cross, and each side
# matches the other's endpoint.  The participants' liveliness is
# encrypted too: the tokens of both sides' secure participant-message
# pairs cross as well (three endpoint token messages taken in all).
one_case "$keyed_kit" "$fast_pub" "--count 4 --period 1000" pub sub --read "pub: matched readers 1" \
    "authenticated CN=secure_pub,O=Qolv Test,C=XX" "keys 1 3" "matched reader SecureTopic 1"
one_case "$keyed_kit" "$fast_sub" "--count 1" sub pub --write "sub: matched writers 1" \
    "authenticated CN=secure_sub,O=Qolv Test,C=XX" "keys 1 3" "matched writer SecureTopic 1"
# Under the third the endpoint discovery itself is protected (encrypted,
# then signed): the secure endpoint-discovery writers and readers exchange
# their own tokens and seal what they send, and the topic still matches
# both ways with its samples arriving.
for discovery in ENCRYPT SIGN; do
    sealed_kit="$work/kit-discovery-$discovery"
    DISCOVERY=$discovery "$here/make-kit.sh" "$sealed_kit" NONE >"$sealed_kit.log" 2>&1
    one_case "$sealed_kit" "$fast_pub" "--count 4 --period 1000" pub sub --read "pub: matched readers 1" \
        "authenticated CN=secure_pub,O=Qolv Test,C=XX" "matched reader SecureTopic 1" \
        "sample SecureTopic secure hello 4"
    one_case "$sealed_kit" "$fast_sub" "--count 1" sub pub --write "sub: matched writers 1" \
        "authenticated CN=secure_sub,O=Qolv Test,C=XX" "matched writer SecureTopic 1"
done
exit "$failures"
