#!/usr/bin/env bash
# vorlane-credential-guard.sh — thin wrapper; delegates to `vorlane guard credential`.
# Script is intentionally a no-op when executed outside the project root
set -euo pipefail
[ -f vorlane.yaml ] || exit 0
if ! command -v vorlane >/dev/null 2>&1; then
  echo "vorlane-credential-guard: vorlane not found in PATH — install vorlane to enable this guard." >&2
  exit 2
fi
if ! vorlane guard --help >/dev/null 2>&1; then
  echo "vorlane-credential-guard: vorlane guard subcommand unavailable — upgrade vorlane to enable this guard." >&2
  exit 2
fi
exec vorlane guard credential
