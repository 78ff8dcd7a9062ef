#!/usr/bin/env bash
# Runs a command with a /dev/shm of its own (a new mount namespace with a fresh tmpfs), so the
# plug-ins' machine-wide shared objects of this run meet no others and vanish with it.
# Where the system allows no new namespace, the command runs on the machine's /dev/shm (the
# CTest resource lock "quorrin_real_shm" then keeps other tests off it), or with --required
# it is skipped (exit 77).
#
# usage: in_private_shm.sh [--required] <command> [args...]
set -euo pipefail

required=0
if [ "${1:-}" = --required ]; then
    required=1
    shift
fi

if [ "${QUORRIN_IN_PRIVATE_SHM:-0}" = 1 ]; then
    exec "$@"
fi

args=(--mount --propagation private)
[ "$(id -u)" = 0 ] || args+=(--map-root-user)
if ! unshare "${args[@]}" true 2> /dev/null; then
    [ $required = 0 ] || { echo "skipped: no private /dev/shm on this system"; exit 77; }
    echo "note: no private /dev/shm on this system, using the machine's"
    exec "$@"
fi
exec unshare "${args[@]}" env QUORRIN_IN_PRIVATE_SHM=1 \
    sh -c 'mount -t tmpfs -o mode=1777 quorrin-shm /dev/shm && exec "$@"' sh "$@"
