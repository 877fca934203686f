#!/usr/bin/env bash
# Runs the uploads over a real rate-limited line (tests/service/GP_API.RealLine.Test.cpp): the
# stand-in and the client in a network namespace of their own whose loopback a token bucket
# limits to KBIT kbit/s, with the client's own time-out and rate floor. Needs root and a build
# in build/ (./test.sh makes one). Takes minutes: at 256 kbit/s eight outputs of 1 MiB alone take
# over four.
#   [VEMITRA_REAL_LINE_TLS=1] scripts/real-line.sh KBIT [GTEST_FILTER]
# e.g. scripts/real-line.sh 256      (an honest slow uplink: every output arrives once)
#      scripts/real-line.sh 64       (below the floor: named too slow, with the rate it carried)
#      VEMITRA_REAL_LINE_TLS=1 scripts/real-line.sh 64   (the same over https, as the service is)
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 1 ]; then
  echo "usage: $0 KBIT [GTEST_FILTER]" >&2
  exit 2
fi
kbit=$1
filter=${2:-RealLine.*}
ns=vemitra-line-$$
ip netns add "$ns"
trap 'ip netns del "$ns"' EXIT
ip netns exec "$ns" ip link set lo up mtu 1500
ip netns exec "$ns" tc qdisc add dev lo root tbf rate "${kbit}kbit" burst 16kbit latency 2s
VEMITRA_REAL_LINE_KBIT=$kbit VEMITRA_REAL_LINE_TLS=${VEMITRA_REAL_LINE_TLS:-0} \
  ip netns exec "$ns" build/tests/test_service \
  --gtest_also_run_disabled_tests --gtest_filter="$filter"
