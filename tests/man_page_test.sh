#!/usr/bin/env bash
# The manual page renders without a single groff or man warning.
#   man_page_test.sh PAGE
set -euo pipefail
page=$1
for tool in man:man-db groff:groff-base; do
  command -v "${tool%%:*}" >/dev/null || { echo "${tool%%:*} is missing: install the Debian package ${tool#*:}" >&2; exit 1; }
done
warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
if [ -n "$warnings" ]; then
  echo "$warnings" >&2
  exit 1
fi
text=$(MANWIDTH=80 man -l "$page" 2>/dev/null)
for section in NAME SYNOPSIS DESCRIPTION OPTIONS INPUT TERMINALS OUTPUT MODELS "EXIT STATUS" EXAMPLES "MORE THAN 65536 NUMBERS" NOTES; do
  grep -q "^$section" <<<"$text" || { echo "section $section is missing" >&2; exit 1; }
done
