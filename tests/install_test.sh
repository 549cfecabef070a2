#!/usr/bin/env bash
# Installs the build into a scratch prefix and builds the Debian package;
# both must hold the program, its compressed manual page, the copyright
# file and the changelog, the program must run from where they put it, and
# lintian must find neither an error nor a warning in the package.
#   install_test.sh BUILD-DIR
set -euo pipefail
build=$1
# CPack's Debian generator runs these.
for tool in file:file dpkg-shlibdeps:dpkg-dev dpkg-deb:dpkg lintian:lintian; do
  command -v "${tool%%:*}" >/dev/null || { echo "${tool%%:*} is missing: install the Debian package ${tool#*:}" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
expected=$(printf '10\t5.2343212084\t0.7196324029')

cmake --install "$build" --prefix "$work/prefix" >/dev/null
for file in share/man/man1/zorvindle.1.gz share/doc/zorvindle/copyright share/doc/zorvindle/changelog.gz; do
  [ -f "$work/prefix/$file" ] || { echo "$file not installed" >&2; exit 1; }
done
[ "$("$work/prefix/bin/zorvindle" --m0 10)" = "$expected" ] || { echo "installed program is wrong" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/package" >/dev/null)
deb=$(ls "$work"/package/zorvindle_*.deb)
contents=$(dpkg-deb -c "$deb")
grep -q '\./usr/bin/zorvindle$' <<<"$contents" || { echo "package lacks the program" >&2; exit 1; }
grep -q '\./usr/share/man/man1/zorvindle\.1\.gz$' <<<"$contents" || { echo "package lacks the manual page" >&2; exit 1; }
# A static program needs no other package; a dynamic one at least the C library.
depends=$(dpkg-deb -f "$deb" Depends)
if file -L "$build/zorvindle" | grep -q 'static'; then
  [ -z "$depends" ] || { echo "the static program's package depends on: $depends" >&2; exit 1; }
else
  grep -q 'libc6' <<<"$depends" || { echo "package dependencies lack libc6: $depends" >&2; exit 1; }
fi
dpkg-deb -x "$deb" "$work/unpacked"
[ "$("$work/unpacked/usr/bin/zorvindle" --m0 10)" = "$expected" ] || { echo "packaged program is wrong" >&2; exit 1; }
# Errors and warnings fail; lintian's informational tags do not.
if ! findings=$(lintian --no-cfg --fail-on error,warning "$deb" 2>&1); then
  echo "$findings" >&2
  echo "lintian found errors or warnings" >&2
  exit 1
fi
