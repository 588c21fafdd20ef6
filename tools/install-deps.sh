#!/usr/bin/env bash
# Installs the packages the build and the tests use, when they are missing and we may.
set -euo pipefail
packages=(cmake ninja-build g++ clang libclang-rt-14-dev libgtest-dev libbenchmark-dev
          libncurses-dev tmux iconv-data libdbd-xbase-perl python3-dbfread python3-dbf
          python3-pyte pgdbf strace libcsv-dev libcups2-dev cups-daemon cups-client printer-driver-cups-pdf
          poppler-utils clang-format clang-tidy)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# iconv-data is not a package on every release; glibc's iconv is enough there.
filtered=()
for p in "${missing[@]}"; do
  [ "$p" = iconv-data ] && continue
  filtered+=("$p")
done
[ ${#filtered[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
  echo "missing packages (install them as root): ${filtered[*]}" >&2
  exit 0
fi
export DEBIAN_FRONTEND=noninteractive
# Installing the CUPS server must not start it: a running system server would
# give printer-driver-cups-pdf the chance to make a PDF queue the default
# destination, and the tests start a server of their own. A policy that
# forbids service starts is put in place for the install when none exists.
policy=/usr/sbin/policy-rc.d
if [ ! -e "$policy" ]; then
  printf '#!/bin/sh\nexit 101\n' >"$policy" && chmod 755 "$policy"
  trap 'rm -f "$policy"' EXIT
fi
apt-get install -y --no-install-recommends "${filtered[@]}" >/dev/null \
  || { apt-get update >/dev/null && apt-get install -y --no-install-recommends "${filtered[@]}" >/dev/null; }
