#!/bin/sh
# Opt-in check, outside the test suite: the hook files that `vorlane skills
# install` writes for Claude Code, Codex CLI and Gemini CLI load cleanly in
# those clients. Installs the three npm packages into a scratch folder (the
# npm registry must be reachable), writes the files into a fresh project
# under a fresh HOME, and has each client read them through its own settings
# validation. Before our file, each client is shown a deliberately broken
# one: a client that does not complain about it cannot check anything and is
# reported "unchecked".
#
# The clients run without a login and without a network: each one runs in a
# network namespace of its own (unshare -n), so nothing they try leaves the
# machine. Codex checks its hook file only when a session starts, so it gets
# a placeholder API key that can never reach a server.
#
# Usage: tests/clients/check-hook-files.sh [scratch-dir]
#   VORLANE  the binary to test (default: build/vorlane)
# Exit status: 0 when no client complained, 1 otherwise, 2 when it could not run.
set -eu

here=$(cd "$(dirname "$0")/../.." && pwd)
vorlane=${VORLANE:-$here/build/vorlane}
scratch=${1:-$here/build/harness-clients}
case $vorlane in /*) ;; *) vorlane=$(pwd)/$vorlane ;; esac
[ -x "$vorlane" ] || { echo "no vorlane binary at $vorlane (run scripts/build)" >&2; exit 2; }

# A namespace without a network for every client run.
if unshare -n true 2>/dev/null; then
  isolate="unshare -n"
elif unshare -rn true 2>/dev/null; then
  isolate="unshare -rn"
else
  echo "cannot create a network namespace (unshare -n): the clients would reach the network" >&2
  exit 2
fi

mkdir -p "$scratch/npm"
scratch=$(cd "$scratch" && pwd)
echo "installing the clients into $scratch/npm"
npm install --prefix "$scratch/npm" --no-audit --no-fund --ignore-scripts --loglevel=error \
  @anthropic-ai/claude-code @openai/codex @google/gemini-cli >/dev/null
modules=$scratch/npm/node_modules
# The native programs come in per-platform packages, which the wrappers'
# install scripts (not run here) would link into place.
claude=$(find "$modules/@anthropic-ai" -path '*claude-code-*' -type f -name claude | head -n 1)
codex=$(find "$modules/@openai" -path '*codex-*' -type f -path '*/bin/codex' | head -n 1)
gemini=$modules/@google/gemini-cli/bundle/gemini.js
version() { sed -n 's/.*"version": *"\([^"]*\)".*/\1/p' "$1" | head -n 1; }

home=$scratch/home
project=$scratch/project
rm -rf "$home" "$project"
mkdir -p "$home/.codex" "$project"
git -C "$project" init -q
(cd "$project" && HOME=$home "$vorlane" skills install --targets claude,codex,gemini \
  --items plan --scope project >/dev/null)
# Codex reads a project's own configuration only in a trusted project.
printf '[projects."%s"]\ntrust_level = "trusted"\n' "$project" >"$home/.codex/config.toml"

run() {  # run <seconds> <program...>: in the project, fresh HOME, no network
  secs=$1
  shift
  (cd "$project" && $isolate env HOME="$home" DISABLE_TELEMETRY=1 DISABLE_AUTOUPDATER=1 \
    CLAUDE_CODE_DISABLE_NONESSENTIAL_TRAFFIC=1 GEMINI_CLI_NO_RELAUNCH=true \
    timeout "$secs" "$@" </dev/null 2>&1) || true
}

claude_says() { run 60 "$claude" doctor | sed -n '/Invalid settings/,/^$/p'; }
gemini_says() { run 60 node "$gemini" --version | sed -n '/Invalid configuration/,/Please fix/p'; }
# Codex parses its hook file when the first turn starts; the turn itself then
# fails to connect, and the run is cut short.
codex_says() { run 45 env CODEX_API_KEY=placeholder-never-sent "$codex" exec hi | grep -i 'hooks config' || true; }

failed=0
check() {  # check <name> <file> <canary text> <reader>
  name=$1 file=$project/$2 canary=$3 reader=$4
  cp "$file" "$scratch/ours.json"
  printf '%s' "$canary" >"$file"
  if [ -z "$($reader)" ]; then
    echo "$name: unchecked (the client said nothing about a broken $2)"
    cp "$scratch/ours.json" "$file"
    return
  fi
  cp "$scratch/ours.json" "$file"
  said=$($reader)
  if [ -n "$said" ]; then
    echo "$name: COMPLAINED about $2:"
    echo "$said" | sed 's/^/  /'
    failed=1
  else
    echo "$name: ok ($2)"
  fi
}

broken='{"hooks": {"PreToolUse": [{"matcher": 3, "hooks": "x"}]}}'
echo "Claude Code $(version "$modules/@anthropic-ai/claude-code/package.json"), Codex CLI $(version "$modules/@openai/codex/package.json"), Gemini CLI $(version "$modules/@google/gemini-cli/package.json")"
check "Claude Code" .claude/settings.json "$broken" claude_says
check "Codex CLI" .codex/hooks.json "$broken" codex_says
check "Gemini CLI" .gemini/settings.json '{"hooks": {"BeforeTool": [{"matcher": 3, "hooks": "x"}]}}' gemini_says
exit $failed
