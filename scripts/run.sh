#!/usr/bin/env bash
# Installs what is missing, builds the tool and starts it.
#   --demo   starts the module emulator on a pseudo-terminal beside the tool, opens the connect
#            dialog filled in for it, and stops the emulator when the tool ends: the tool at work
#            without a module or a cable.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"

if [ "${1-}" != --demo ]; then
    exec build/bin/tarnel-config "$@"
fi

demo=$(mktemp -d /tmp/tarnel-demo-XXXXXX)
# The emulator runs while its input stays open: the coprocess's pipe closes when this script
# ends, however it ends, and the emulator with it.
coproc EMULATOR { exec build/bin/tarnel-emulator --link "$demo/module" --object 10; }
trap 'kill "$EMULATOR_PID" 2>/dev/null || true; rm -rf "$demo"' EXIT
read -r device <&"${EMULATOR[0]}"
echo "The module emulator answers as object 10 on $device ($demo/module)."
status=0
build/bin/tarnel-config --connect "$demo/module" 10 || status=$?
exit "$status"
