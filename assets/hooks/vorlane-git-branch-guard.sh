#!/usr/bin/env bash
# vorlane-git-branch-guard.sh — thin wrapper; delegates to `vorlane guard git-branch`.
set -euo pipefail
if ! command -v vorlane >/dev/null 2>&1; then
  echo "vorlane-git-branch-guard: vorlane not found in PATH — install vorlane to enable this guard." >&2
  exit 2
fi
if ! vorlane guard --help >/dev/null 2>&1; then
  echo "vorlane-git-branch-guard: vorlane guard subcommand unavailable — upgrade vorlane to enable this guard." >&2
  exit 2
fi
if [ $# -gt 0 ]; then exec vorlane guard git-branch --command "$*"; fi
exec vorlane guard git-branch
