#!/usr/bin/env bash
# Samples of a protected topic cross between a secure participant of this
# project and one of Fast DDS over loopback, in both directions: whole
# messages, submessages and payloads all encrypted, then all signed.
# Discovery and liveliness protection stay off in the first two kits:
# the secure endpoint discovery announcements travel in clear on their
# secure endpoints.  The last kit encrypts every kind, discovery and
# liveliness too: the participant messages of both sides then cross
# sealed on their secure pair, each side taking the other's tokens for it
# and refusing none.  Fast DDS 2.9.1 cannot verify a signed payload whose length
# is not a multiple of four octets, so its publisher's text in the signed
# case makes 28-octet payloads; our writers pad signed payloads themselves.
# A third kit asks for origin authentication: whole messages and endpoint
# discovery's submessages encrypted, the topic's submessages signed, each
# with a MAC for its receiver under a key made for that receiver alone;
# payloads encrypted (so each writer keys its submessages and its payloads
# with a material of their own).
#
#   secure_samples.sh SECURE_PEER FASTDDS_SECURE_PUB FASTDDS_SECURE_SUB
set -euo pipefail
peer=$1
fast_pub=$2
fast_sub=$3
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/qolvtest-fastdds-samples-XXXXXX)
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
report() {
    echo "FAILED: $1; ours said:"
    grep -v 'SUBJECT NAME' "$2" || true
    echo "Fast DDS said:"
    cat "$3"
    failures=$((failures + 1))
}

# from_fast KIND KIT TEXT: Fast DDS publishes three samples, ours reads.
from_fast() {
    local kind=$1 kit=$2 text=$3
    local docs="$work/docs-$kind-sub" log="$work/ours-$kind-reads.log" fast_log="$work/fast-$kind-pub.log"
    documents "$kit" sub "$docs"
    local input="$work/input-$kind-reads"
    mkfifo "$input"
    "$peer" --domain 42 --peers "[0-3]@127.0.0.1" --documents "$docs" --msg-read SecureTopic --seconds 40 \
        <"$input" >"$log" 2>&1 &
    local our_pid=$!
    pids+=("$our_pid")
    exec 3>"$input"
    "$fast_pub" "$kit" --domain 42 --count 3 --period 300 --timeout 30 --text "$text" >"$fast_log" 2>&1 || true
    local found=0
    for _ in $(seq 1 50); do
        if grep -q "^msg SecureTopic 3 $text 3\$" "$log"; then
            found=1
            break
        fi
        sleep 0.1
    done
    if [ "$found" = 1 ] && grep -q "^msg SecureTopic 1 $text 1\$" "$log" &&
        grep -q "^msg SecureTopic 2 $text 2\$" "$log" && ! grep -q "^refused" "$log"; then
        echo "ok: $kind, Fast DDS to ours"
    else
        report "$kind, Fast DDS to ours" "$log" "$fast_log"
    fi
    exec 3>&-
    wait "$our_pid" 2>/dev/null || true
}

# to_fast KIND KIT: ours publishes three samples, Fast DDS reads them all.
to_fast() {
    local kind=$1 kit=$2
    local docs="$work/docs-$kind-pub" log="$work/ours-$kind-writes.log" fast_log="$work/fast-$kind-sub.log"
    documents "$kit" pub "$docs"
    local input="$work/input-$kind-writes"
    mkfifo "$input"
    "$peer" --domain 42 --peers "[0-3]@127.0.0.1" --documents "$docs" --msg-write SecureTopic --msg-count 3 \
        --msg-text "qolv hello" --seconds 40 <"$input" >"$log" 2>&1 &
    local our_pid=$!
    pids+=("$our_pid")
    exec 3>"$input"
    # What it received decides, not how it ended: built with the address
    # sanitizer, Fast DDS's own teardown aborts on a delete of the wrong size.
    "$fast_sub" "$kit" --domain 42 --count 3 --timeout 30 >"$fast_log" 2>&1 || true
    if grep -q "received 3 'qolv hello 3'" "$fast_log" && ! grep -q "^refused" "$log"; then
        echo "ok: $kind, ours to Fast DDS"
    else
        report "$kind, ours to Fast DDS" "$log" "$fast_log"
    fi
    exec 3>&-
    wait "$our_pid" 2>/dev/null || true
}

for kind in ENCRYPT SIGN ORIGIN; do
    kit="$work/kit-$kind"
    if [ "$kind" = ORIGIN ]; then
        RTPS=ENCRYPT_WITH_ORIGIN_AUTHENTICATION METADATA=SIGN_WITH_ORIGIN_AUTHENTICATION \
            DISCOVERY=ENCRYPT_WITH_ORIGIN_AUTHENTICATION LIVELINESS=NONE \
            "$here/make-kit.sh" "$kit" ENCRYPT >"$work/kit-$kind.log" 2>&1
    else
        DISCOVERY=NONE LIVELINESS=NONE "$here/make-kit.sh" "$kit" "$kind" >"$work/kit-$kind.log" 2>&1
    fi
    text="secure hello"
    if [ "$kind" = SIGN ]; then text="secure hello!"; fi
    from_fast "$kind" "$kit" "$text"
    to_fast "$kind" "$kit"
done
kit="$work/kit-all"
"$here/make-kit.sh" "$kit" ENCRYPT >"$work/kit-all.log" 2>&1
from_fast all-ENCRYPT "$kit" "secure hello"
# The secure pair's tokens crossed: the participant's and, besides the
# topic's, those of the endpoint discovery and participant message pairs.
if grep -Eq "^keys 1 ([7-9]|[1-9][0-9])\$" "$work/ours-all-ENCRYPT-reads.log"; then
    echo "ok: all-ENCRYPT, the liveliness pair's tokens taken"
else
    report "all-ENCRYPT, the liveliness pair's tokens taken" "$work/ours-all-ENCRYPT-reads.log" /dev/null
fi
to_fast all-ENCRYPT "$kit"
exit "$failures"
