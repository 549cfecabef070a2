#!/usr/bin/env bash
# Proves the README's Quick start on a fresh machine: makes a minimal
# Debian 12 (debootstrap --variant=minbase) in a scratch folder, copies a
# clean clone of this repository in, runs the README's two Quick start lines
# there exactly as written, and reports each line's status and time and the
# test summary, then the README's C example as written, then installs the Debian packages of that build with
# dpkg -i and runs them. Any failure of the lines or the packages, or a
# skipped test, fails; a minimal system that cannot be made (no mirror) is
# reported and skipped.
#   tools/fresh-machine.sh
set -euo pipefail
cd "$(dirname "$0")/.."
mirror=${FRESH_MACHINE_MIRROR:-http://deb.debian.org/debian}

tools/install-deps.sh fresh-machine
[ "$(id -u)" = 0 ] || { echo "fresh-machine: making and entering the minimal system needs root" >&2; exit 1; }

# The README's two Quick start lines: the lines of that section's "```sh" blocks.
mapfile -t lines < <(awk '/^## /{section = $0} /^```/{fenced = ($0 == "```sh"); next} section == "## Quick start" && fenced' README.md | head -n 2)
[ "${#lines[@]}" = 2 ] || { echo "fresh-machine: README.md has no two Quick start lines" >&2; exit 1; }
# The README's C example: the "```sh" block of "## From Python and C" that builds observe.
c_lines=$(awk '/^## /{section = $0} /^```/{if (fenced && found) exit; fenced = ($0 == "```sh"); block = ""; next}
  section == "## From Python and C" && fenced {block = block $0 "\n"; if (/observe/) found = 1}
  END {if (found) printf "%s", block}' README.md)
[ -n "$c_lines" ] || { echo "fresh-machine: README.md has no C example lines" >&2; exit 1; }

scratch=$(mktemp -d /tmp/zorvindle-fresh-XXXXXX)
root=$scratch/root
mounted=()
# shellcheck disable=SC2317 # run by the trap below
cleanup() {
  local k
  for ((k = ${#mounted[@]} - 1; k >= 0; k--)); do umount -R "${mounted[k]}" || umount -l "${mounted[k]}" || true; done
  if findmnt -rn -o TARGET | grep -q "^$scratch/"; then
    echo "fresh-machine: $scratch still has mounts; left in place" >&2
  else
    # Never into another file system, whatever is left below.
    rm -rf --one-file-system "$scratch"
  fi
}
trap cleanup EXIT

started=$(date +%s)
if ! debootstrap --variant=minbase bookworm "$root" "$mirror" >"$scratch/debootstrap.log" 2>&1; then
  tail -n 5 "$scratch/debootstrap.log" >&2
  echo "fresh-machine: could not make a minimal Debian 12 from $mirror; the check is skipped"
  exit 0
fi
echo "fresh-machine: minimal Debian 12 made in $(($(date +%s) - started)) s"

# As in any chroot: packages that the lines install start no service.
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod +x "$root/usr/sbin/policy-rc.d"
git clone --quiet "$PWD" "$root/root/zorvindle"
cp /etc/resolv.conf "$root/etc/resolv.conf"
# /sys with its cgroup mounts, as a booted machine has them: slurmd, which
# the suite's Slurm cluster starts, will not run without them.
for target in proc dev dev/pts sys; do
  case $target in
    proc) mount -t proc proc "$root/proc" ;;
    sys) mount --rbind /sys "$root/sys" && mount --make-rslave "$root/sys" ;;
    *) mount --bind "/$target" "$root/$target" ;;
  esac
  mounted+=("$root/$target")
done

status=0
for k in 0 1; do
  echo "fresh-machine: line $((k + 1)): ${lines[k]}"
  begin=$(date +%s)
  set +e
  env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 \
    chroot "$root" /bin/bash -c "cd /root/zorvindle && ${lines[k]}" </dev/null >"$scratch/line$k.log" 2>&1
  code=$?
  set -e
  echo "fresh-machine: line $((k + 1)) ended with status $code in $(($(date +%s) - begin)) s"
  if [ "$code" != 0 ]; then
    tail -n 40 "$scratch/line$k.log" >&2
    status=1
    break
  fi
done
if [ "$status" = 0 ]; then
  echo "fresh-machine: line 1 ended with:"
  tail -n 3 "$scratch/line0.log" | sed 's/^/  /'
  tail -n 1 "$scratch/line0.log" | grep -q $'^10\t5.2343212084\t0.7196324029$' ||
    { echo "fresh-machine: line 1 did not print the example's lines" >&2; status=1; }
  summary=$(grep -E 'tests passed|tests failed' "$scratch/line1.log" | tail -n 1)
  echo "fresh-machine: test summary: $summary"
  if grep -q 'did not run' "$scratch/line1.log"; then
    sed -n '/did not run/,/^$/p' "$scratch/line1.log" >&2
    echo "fresh-machine: tests were skipped on the fresh machine" >&2
    status=1
  fi
  [[ $summary == "100% tests passed"* ]] || status=1
fi

# The README's C example as written, the library installed in /usr/local:
# its lines must print what the program prints for the same numbers. The
# install is removed afterwards, so that the packages below are tried alone.
if [ "$status" = 0 ]; then
  echo "fresh-machine: the README's C example:"
  printf '%s' "$c_lines" | sed 's/^/  /'
  set +e
  env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 \
    chroot "$root" /bin/bash -euo pipefail -c "cd /root/zorvindle && $c_lines" </dev/null >"$scratch/c.out" 2>"$scratch/c.log"
  code=$?
  # shellcheck disable=SC2016 # expanded on the fresh machine
  env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 chroot "$root" /bin/bash -euo pipefail -c '
    cd /root/zorvindle
    build/release/zorvindle --kuramoto --order --lyapunov --format hex 1 2 10 >/tmp/c.expected
    xargs rm -f <build/release/install_manifest.txt && ldconfig' </dev/null >>"$scratch/c.log" 2>&1 || code=1
  set -e
  # The install's own lines come first; the example's are the last.
  expected_lines=$(wc -l <"$root/tmp/c.expected")
  if [ "$code" != 0 ] || ! tail -n "$expected_lines" "$scratch/c.out" | cmp -s - "$root/tmp/c.expected"; then
    tail -n 20 "$scratch/c.log" >&2
    echo "fresh-machine: the README's C example did not build, run or print the program's lines" >&2
    status=1
  else
    echo "fresh-machine: the README's C example built and ran as written, with the program's lines"
  fi
fi

# The Debian packages of that build, installed with dpkg -i on the same
# machine: the program, the Python module and a C program built with
# pkg-config against /usr must each give the example's line.
if [ "$status" = 0 ]; then
  set +e
  # shellcheck disable=SC2016 # expanded on the fresh machine
  env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 \
    chroot "$root" /bin/bash -euo pipefail -c '
    cd /root/zorvindle/build/release
    rm -rf /tmp/packages && cpack -G DEB -B /tmp/packages >/dev/null 2>&1
    cd /tmp/packages && dpkg -i zorvindle_*.deb libzorvindle[0-9]*.deb libzorvindle-dev_*.deb python3-zorvindle_*.deb
    zorvindle --m0 10
    /usr/bin/python3 -c "import zorvindle; print(\"10\t\" + \"\t\".join(\"%.10f\" % v for v in zorvindle.circle([10])[0]))"
    cc -o /tmp/consumer /root/zorvindle/tests/consumer/consumer.c $(pkg-config --cflags --libs zorvindle)
    /tmp/consumer circle 0 10 2>/dev/null
  ' </dev/null >"$scratch/packages.log" 2>&1
  code=$?
  set -e
  if [ "$code" != 0 ] || [ "$(grep -c $'^10\t5.2343212084\t0.7196324029$' "$scratch/packages.log")" != 3 ]; then
    tail -n 20 "$scratch/packages.log" >&2
    echo "fresh-machine: the packages did not install or run" >&2
    status=1
  else
    echo "fresh-machine: the four packages installed with dpkg -i; the program, the Python module and a C program gave the example's line"
  fi
fi
exit "$status"
