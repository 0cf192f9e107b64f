#!/usr/bin/env bash
# The bounded fuzz run of the test command: every target for the given
# number of seconds (default 60) from its seed corpus, then every kept
# regression input replayed. Exits non-zero on any crash, hang, leak or
# sanitizer report.
#
#   bash scripts/fuzz-smoke.sh [seconds-per-target]
set -euo pipefail
exec bash "$(dirname "${BASH_SOURCE[0]}")/fuzz.sh" --smoke "${1:-60}"
