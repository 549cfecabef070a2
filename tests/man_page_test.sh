#!/usr/bin/env bash
# The manual page renders without a single groff or man warning.
#   man_page_test.sh PAGE
set -euo pipefail
page=$1
if ! command -v man >/dev/null || ! command -v groff >/dev/null; then
  if [ "$(id -u)" = 0 ]; then
    apt-get update -qq && apt-get install -y -qq man-db groff >/dev/null
  else
    echo "man-db and groff are needed to check the manual page" >&2
    exit 77
  fi
fi
warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
if [ -n "$warnings" ]; then
  echo "$warnings" >&2
  exit 1
fi
text=$(MANWIDTH=80 man -l "$page" 2>/dev/null)
for section in NAME SYNOPSIS DESCRIPTION OPTIONS INPUT TERMINALS OUTPUT "EXIT STATUS" EXAMPLES NOTES; do
  grep -q "^$section" <<<"$text" || { echo "section $section is missing" >&2; exit 1; }
done
