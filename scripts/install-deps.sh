#!/usr/bin/env bash
# Installs the Debian packages the project needs (only those missing), through
# sudo when not run as root; with nothing missing it asks for nothing. A user
# without sudo is told which packages are missing and what to run as root, and
# the script fails without installing anything.
set -euo pipefail
if [ "$(id -u)" -eq 0 ] && [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != root ]; then
  echo "Run through sudo: the builds and the demo will belong to root. Without sudo they are $SUDO_USER's (the scripts ask for sudo themselves when packages are missing)." >&2
fi
packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libqt6sql6-ibase libqt6sql6-sqlite
  libsqlite3-dev sqlite3
  firebird3.0-server-core libfbclient2 firebird-dev
  firebird3.0-server firebird3.0-utils
  libsimpleini-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xauth fonts-dejavu-core
  qt6-translations-l10n poppler-utils
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      {
        echo "Packages are missing and there is no sudo to install them with. As root"
        echo "(for instance after \"su -\"), run"
        echo "  apt-get update && apt-get install ${missing[*]}"
        echo "or run $0 as root, then run this command again."
      } >&2
      exit 1
    fi
    SUDO="sudo"
  fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
  # The tests run a Firebird server of their own (private configuration,
  # 127.0.0.1, a free port); the system service that firebird3.0-server sets up
  # (port 3050, a generated SYSDBA password) is not used, so it is stopped and
  # kept from starting at boot.
  if printf '%s\n' "${missing[@]}" | grep -qx firebird3.0-server; then
    if command -v systemctl >/dev/null && [ -d /run/systemd/system ]; then
      $SUDO systemctl disable --now firebird3.0.service >/dev/null 2>&1 || true
    fi
    # The package also makes the embedded engine's default lock folder
    # /tmp/firebird firebird:firebird 0770. Nothing here uses it: the host keeps
    # its engine's locks beside its database, the tests in the build tree and
    # their server in a folder of its own, so no user needs the group firebird.
  fi
fi
