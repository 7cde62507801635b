/*
 * Runs the git-branch guard hook: RunGitBranch drains the hook's stdin, finds the project root by
 * walking up to an entry named vorlane.yaml, settles on the command text and asks MatchSubcommand
 * for a blocked rule. A rule id becomes a reason through kRuleReasons plus the shared ending, and
 * denyOut writes it as a PreToolUse deny record on stdout and as plain text on stderr, returning
 * 2. Paths that do not deny return 0 with no output, including a failed working-directory lookup.
 * Payloads that cannot be read or decoded are denied with one of three fixed reasons instead of
 * being allowed.
 */
#include "guard/gitbranch.h"

#include <ostream>

#include "base/fs.h"
#include "base/json.h"
#include "base/path.h"
#include "base/runenv.h"
#include "guard/gitbranch_match.h"
#include "guard/payload.h"

namespace vorlane::guard {

namespace {

// gitBranchDenyReason appends this to each rule's first part, so all rule reasons share one
// ending.
constexpr std::string_view kReasonEnding =
    " Nada antes deste comando foi executado (comando composto é bloqueado por inteiro). "
    "Ver CLAUDE.md §1.";

// Pairs a rule id with the start of its reason; the ids must equal applyGitBranchRule's return
// values exactly, or gitBranchDenyReason yields "".
struct RuleReason {
  std::string_view id;
  std::string_view first_part;
};

// The first part of each rule's reason; every reason ends with kReasonEnding.
constexpr RuleReason kRuleReasons[] = {
    {"push",
     "vorlane: git push bruto bloqueado. Use `vorlane push` (para empurrar commits já criados), "
     "`vorlane ship` (para commit+push+PR em uma etapa) ou `vorlane release tag` (para publicar "
     "uma tag de release)."},
    {"commit", "vorlane: git commit bruto bloqueado. Use `vorlane commit -m '<mensagem>'`."},
    {"update-ref",
     "vorlane: git update-ref bruto bloqueado — reescreve um ref (inclusive refs/remotes/origin/*) "
     "sem tocar o objeto apontado nem exigir push, o que permite forjar o commit-alvo que "
     "`vorlane release tag` publicaria."},
    {"stash",
     "vorlane: git stash bruto bloqueado — worktree compartilhado entre subagentes, um stash "
     "remove as alterações não commitadas de todos os outros. `git stash list`/`git stash show` "
     "seguem liberados; para guardar trabalho em progresso, use uma branch própria via `vorlane "
     "branch new` e commit nela."},
    {"reset-hard",
     "vorlane: git reset --hard bruto bloqueado — descarta de forma irreversível as alterações "
     "não commitadas de todo o worktree compartilhado. `git reset --soft`/`--mixed` seguem "
     "liberados (ex.: `git reset --soft HEAD~1` é o caminho padrão; use `vorlane ship -m \"...\"` "
     "para commitar e empurrar)."},
    {"clean-force",
     "vorlane: git clean -f/-x bruto bloqueado — apaga arquivos não rastreados do worktree "
     "compartilhado, de forma irreversível. `git clean -n`/`--dry-run` segue liberado para "
     "revisar antes o que seria apagado."},
    {"branch-create",
     "vorlane: git branch bruto bloqueado. Use `vorlane branch new <type>/<slug>`."},
    {"switch-c", "vorlane: git switch -c bruto bloqueado. Use `vorlane branch new <type>/<slug>`."},
    {"restore-path",
     "vorlane: git restore <path> bruto bloqueado — descarta de forma irreversível as alterações "
     "não commitadas do caminho indicado. `git restore --staged` (não toca o working tree) segue "
     "liberado; para descartar de fato, confirme antes com o usuário."},
    {"checkout-b",
     "vorlane: git checkout -b bruto bloqueado. Use `vorlane branch new <type>/<slug>`."},
    {"checkout-path",
     "vorlane: git checkout -- <path>/git checkout . bruto bloqueado — descarta de forma "
     "irreversível as alterações não commitadas do caminho indicado. `git checkout "
     "<branch>`/`git switch <branch>` seguem liberados; para descartar de fato, confirme antes "
     "com o usuário."},
    {"worktree-add-b",
     "vorlane: git worktree add -b bruto bloqueado. Use `vorlane branch new <type>/<slug>`."},
    {"worktree-remove-force",
     "vorlane: git worktree remove -f/--force bruto bloqueado — remove um worktree e descarta de "
     "forma irreversível qualquer alteração não commitada nele. `git worktree remove` sem force "
     "segue liberado (recusa sozinho quando há algo não commitado)."},
    {"rm-force",
     "vorlane: git rm -f/--force bruto bloqueado — apaga arquivos do working tree e do index de "
     "forma irreversível, mesma classe de `git clean -f`/`git reset --hard` já bloqueados."},
};

}  // namespace

// Used when stdin hit the idle timeout and no command was passed, so there is nothing complete to
// check.
const std::string_view kReasonUnreadableInput =
    "vorlane git-branch-guard: RECUSADO — o comando nao pode ser lido por inteiro do stdin "
    "(nenhum byte chegou em 2s de espera ociosa) e nao ha comando em argv. O guard recusa em vez "
    "de aprovar um comando que nao conseguiu ler. Reenvie o comando, ou use vorlane ship / "
    "vorlane branch new.";
// Chosen when ExtractCommand fails and isCommandContainsNUL recognises the error as a NUL in the
// command.
const std::string_view kReasonCommandHasNUL =
    "vorlane git-branch-guard: RECUSADO — o comando contem NUL (\\u0000) e nao pode ser "
    "interpretado com seguranca pelo shell. O guard recusa em vez de executar um comando "
    "corrompido.";
// Chosen for every other extraction failure.
const std::string_view kReasonExtractionFailed =
    "vorlane git-branch-guard: RECUSADO — o extrator JSON (sem jq) encontrou erro ao decodificar "
    "o campo de comando: string nao terminada, escape invalido ou NUL. O guard recusa em vez de "
    "aprovar um payload que nao pode ser lido com seguranca.";

std::string gitBranchDenyReason(std::string_view rule_id) {
  // A linear scan of the fixed table with exact comparison; the reason is built fresh on each
  // call.
  for (const RuleReason& r : kRuleReasons)
    if (r.id == rule_id) return std::string(r.first_part) + std::string(kReasonEnding);
  return "";
}

bool FindProjectRoot(const std::string& dir, std::string* root) {
  std::string d = dir;
  for (;;) {
    // Any entry named vorlane.yaml counts, file or directory; only the success of Lstat is tested.
    if (fs::Lstat(path::Join(d, "vorlane.yaml")).ok()) {
      *root = d;
      return true;
    }
    std::string parent = path::Dir(d);
    // When path::Dir returns its own argument the top has been reached, which ends the walk when
    // no project lies above.
    if (parent == d) return false;
    d = std::move(parent);
  }
}

std::string denyRecord(std::string_view reason) {
  // json::QuoteString supplies the quoted, escaped reason and the rest is fixed text, so the
  // record carries no newline; denyOut adds it.
  return R"({"hookSpecificOutput":{"hookEventName":"PreToolUse","permissionDecision":"deny",)"
         R"("permissionDecisionReason":)" +
         json::QuoteString(reason, false) + "}}";
}

int denyOut(std::ostream& out, std::ostream& err, std::string_view reason) {
  out << denyRecord(reason) << '\n';
  // The record is flushed to stdout before anything is written to stderr.
  out.flush();
  err << reason << '\n';
  err.flush();
  // Clearing the error flags lets later writes on these streams go ahead after a failed write
  // here; the result is 2 regardless.
  out.clear();
  err.clear();
  return 2;
}

int RunGitBranch(int in_fd, std::chrono::milliseconds idle, const std::string& command,
                 const EnvLookup& env, std::ostream& out, std::ostream& err) {
  // stdin is drained first on every path, even when `command` is set, so the payload is consumed
  // before any of the early returns below.
  const Drained input = DrainStdin(in_fd, idle);

  Result<std::string> wd = runenv::getwd();
  // Without a working directory no project can be found, so the command is allowed.
  if (!wd.ok()) return 0;
  Result<std::string> resolved = path::EvalSymlinks(*wd);
  // Symlinks in the working directory are resolved when possible so the walk visits the real
  // ancestors; on failure the unresolved path is used.
  const std::string dir = resolved.ok() ? *resolved : *wd;
  std::string root;
  if (!FindProjectRoot(dir, &root)) return 0;

  std::string cmd = command;
  // A timed-out read leaves the payload incomplete, so it is never parsed; only an explicit
  // `command` can still be checked.
  if (input.timed_out) {
    if (cmd.empty()) return denyOut(out, err, kReasonUnreadableInput);
  } else if (cmd.empty()) {
    Result<std::string> extracted = ExtractCommand(input.payload);
    if (!extracted.ok()) {
      return denyOut(out, err,
                     isCommandContainsNUL(extracted.error()) ? kReasonCommandHasNUL
                                                              : kReasonExtractionFailed);
    }
    cmd = std::move(extracted).value();
    // VORLANE_GIT_COMMAND is consulted only when the payload was read whole and yielded an empty
    // command.
    if (cmd.empty()) cmd = env("VORLANE_GIT_COMMAND");
  }
  // No command from any source leaves nothing to check.
  if (cmd.empty()) return 0;

  // MatchSubcommand returns the first blocked rule over all segments; for "echo x && git push" it
  // gives "push".
  std::string rule = MatchSubcommand(cmd);
  if (rule.empty()) return 0;
  return denyOut(out, err, gitBranchDenyReason(rule));
}

}  // namespace vorlane::guard
