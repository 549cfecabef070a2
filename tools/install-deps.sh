#!/bin/sh
# Installs from Debian's packages what is missing for building the program
# (build), for building it and running the whole test suite (test), or for
# the static checks of tools/lint.sh (lint).
# Runs apt-get as root, or through sudo; does nothing when all is there.
#   tools/install-deps.sh build|test|lint
set -eu
case "${1:-}" in
  build) packages="g++ cmake make" ;;
  test)
    # The frameworks, then the tools the tests run: /usr/bin/time for the
    # peak memory, file and dpkg-shlibdeps for the Debian package, man and
    # groff for the manual page, GNU parallel for the many-core command.
    # libssl-dev for the digit guard's SHA-256.
    packages="g++ cmake make libgtest-dev libbenchmark-dev libssl-dev time file dpkg-dev man-db groff-base parallel"
    ;;
  lint) packages="g++ cmake make libgtest-dev libbenchmark-dev libssl-dev clang-format clang-tidy shellcheck" ;;
  *)
    echo "usage: tools/install-deps.sh build|test|lint" >&2
    exit 2
    ;;
esac
missing=""
for package in $packages; do
  dpkg-query -W -f '${Status}\n' "$package" 2>/dev/null | grep -q ' installed$' || missing="$missing $package"
done
[ -n "$missing" ] || exit 0
if [ "$(id -u)" -eq 0 ]; then
  as_root=""
elif command -v sudo >/dev/null; then
  as_root="sudo"
else
  echo "install-deps: missing:$missing; run this as root or install sudo" >&2
  exit 1
fi
echo "install-deps: installing$missing"
$as_root apt-get update -qq
# shellcheck disable=SC2086 # one word per package
$as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing >/dev/null
