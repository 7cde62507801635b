/*
 * Decides whether and how a wave's gate commands run. CheckGates drives the sequence. Unless local
 * trust was requested, roadmapTrustForGates compares the roadmap with its copy on origin/main
 * through a chain of git commands, where the first failing step names the reason. Next,
 * checkGateFragments vets every text with textual tests and `sh -n`. Only when vetting finds
 * nothing does evalGateCommands run each text through runGateCommand. Every path ends in a
 * GatesOutcome that `finish` copies into the check.
 */
#include "barrier/gates.h"

#include <fmt/format.h>

#include "base/path.h"
#include "base/process.h"
#include "base/text.h"
#include "git/git.h"

namespace vorlane::barrier {

namespace {

// This is the local remote-tracking ref; its state is whatever the last fetch left.
constexpr std::string_view kOriginMain = "refs/remotes/origin/main";

Trust untrusted(std::string_view why) {
  return Trust{false, "gates not evaluated: " + std::string(why) +
                          " — pass --trust-local-gates to evaluate local gates"};
}

// LF and CR both count, since either one breaks the one-line-per-gate transport.
bool spansLines(std::string_view text) {
  return text.find('\n') != std::string_view::npos || text.find('\r') != std::string_view::npos;
}

// Counts the trailing run of backslashes: "ls \" ends in one and is incomplete, while "ls \\" ends
// in two (an escaped backslash) and is accepted.
bool endsInOddBackslashes(std::string_view text) {
  size_t n = 0;
  while (n < text.size() && text[text.size() - 1 - n] == '\\') ++n;
  return n % 2 == 1;
}

std::string incomplete(const roadmapdoc::GateCmd& gate) {
  return fmt::format(
      "line {}: incomplete command — each line of the gates block runs as a separate sh -c "
      "(rule 5): {}",
      gate.Line, gate.Text);
}

// git in `dir` with this process's environment: the user's own settings
// decide which repository is meant, as for any git they run themselves.
Result<process::Output> gitIn(const std::string& dir, const std::vector<std::string>& args) {
  return git::Run(dir, args, git::Options{.clear_git_env = false});
}

// A git that failed to start and one that exited nonzero are treated alike.
bool succeeded(const Result<process::Output>& run) { return run.ok() && run->exit_code == 0; }

}  // namespace

Result<std::vector<roadmapdoc::GateCmd>> parseGatesWithLines(const roadmapdoc::Lines& lines,
                                                             int start, int end) {
  Result<std::vector<roadmapdoc::GateCmd>> gates = roadmapdoc::ParseGatesLines(lines, start, end);
  // The error is rewrapped so a grammar error surfaces as kUsage, like the other setup failures of
  // Evaluate.
  if (!gates.ok()) return MakeError(gates.error().message, ErrorKind::kUsage);
  return gates;
}

Trust roadmapTrustForGates(const std::string& roadmap_path, std::string_view local) {
  const std::string dir = path::Dir(roadmap_path);
  Result<process::Output> git_dir = gitIn(dir, {"rev-parse", "--git-dir"});
  // A failure to start git gets its own reason, distinct from a nonzero exit, which means the
  // folder lies outside a repository.
  if (!git_dir.ok())
    return Trust{false,
                 "gates not evaluated: git not found in PATH — install git to evaluate local gates"};
  if (git_dir->exit_code != 0) return untrusted("not a git repository");

  Result<process::Output> top = gitIn(dir, {"rev-parse", "--show-toplevel"});
  // The trailing newline of git's answer is trimmed; a failed or empty answer leaves no root.
  const std::string root = succeeded(top) ? text::TrimSpace(top->out) : "";
  if (root.empty()) return untrusted("cannot resolve git repository root");

  // git names its top level with every link resolved, so the roadmap's
  // folder is resolved too before the two are compared; a lexical path
  // through a linked folder would name nothing on origin/main.
  Result<std::string> abs = path::Abs(roadmap_path);
  if (!abs.ok()) return untrusted("cannot compute relative path to roadmap");
  std::string abs_dir = path::Dir(*abs);
  Result<std::string> real_dir = path::EvalSymlinks(abs_dir);
  // When links cannot be resolved, the absolute folder is used as it is.
  if (real_dir.ok()) abs_dir = *real_dir;
  // For example, root /r and roadmap /r/docs/wip/x.md give docs/wip/x.md, the path inside the
  // commit's tree.
  Result<std::string> rel = path::Rel(root, path::Join(abs_dir, path::Base(*abs)));
  if (!rel.ok()) return untrusted("cannot compute relative path to roadmap");

  const std::string origin = std::string(kOriginMain);
  // The "^{commit}" suffix makes the lookup fail unless the ref names a commit.
  if (!succeeded(gitIn(root, {"rev-parse", "--verify", "--quiet", origin + "^{commit}"})))
    return untrusted("origin/main ref not available");
  const std::string object = origin + ":" + *rel;
  // Running cat-file -e first separates "not in the tree" from a later read failure of show.
  if (!succeeded(gitIn(root, {"cat-file", "-e", object})))
    return untrusted("roadmap is not committed in origin/main");
  Result<process::Output> committed = gitIn(root, {"show", object});
  if (!succeeded(committed)) return untrusted("cannot read roadmap from origin/main");
  // The comparison is exact on bytes, so any local edit, even to whitespace or line endings, makes
  // the roadmap untrusted.
  if (committed->out != local) return untrusted("roadmap content differs from origin/main");
  return Trust{true, ""};
}

GatesOutcome checkGateFragments(const std::vector<roadmapdoc::GateCmd>& gates) {
  GatesOutcome out;
  for (const roadmapdoc::GateCmd& gate : gates) {
    // Vetting continues past a bad gate, so every bad gate is listed in one run, each with one
    // failure.
    if (spansLines(gate.Text)) {
      out.failures.push_back(fmt::format(
          "line {}: gate text spans multiple lines — the transport reads one line per gate "
          "(rule 5)",
          gate.Line));
      continue;
    }
    // A trailing backslash would join the next line in a script, but each
    // gate runs alone: the command is cut short whatever sh says.
    if (endsInOddBackslashes(gate.Text)) {
      out.failures.push_back(incomplete(gate));
      continue;
    }
    process::Options opts;
    opts.stdin_data = gate.Text;
    opts.discard_output = true;
    // The text is fed to sh -n on standard input; sh parses without executing, so an unclosed
    // quote or `if` fails here.
    Result<process::Output> syntax = process::Run({"sh", "-n"}, opts);
    // This returns at once and drops the failures found so far, since no later gate could be
    // vetted either.
    if (!syntax.ok()) return GatesOutcome{kNotEvaluated, {}, {std::string(kShellMissing)}};
    if (syntax->exit_code != 0) out.failures.push_back(incomplete(gate));
  }
  if (!out.failures.empty()) out.status = kBlocked;
  return out;
}

GateRun runGateCommand(const std::string& text, const std::vector<std::string>& env) {
  // The check is repeated here, so a multi-line text never reaches sh even without vetting; it is
  // reported as exit 2.
  if (spansLines(text)) return GateRun{2, false};
  process::Options opts;
  opts.stdin_data = text;
  // env replaces the whole environment, so the gate sees the stack variable set by
  // EnterEvaluation.
  opts.env = env;
  // Only the status counts; a background process left holding the output
  // cannot keep the barrier waiting once the gate has exited.
  opts.discard_output = true;
  Result<process::Output> run = process::Run({"sh"}, opts);
  // A start failure is flagged apart from any exit code, so the caller can report a missing shell.
  if (!run.ok()) return GateRun{0, true};
  // A shell ended by a signal yields -1, listed as "exit -1".
  return GateRun{run->signaled ? -1 : run->exit_code, false};
}

GatesOutcome evalGateCommands(const std::vector<std::string>& texts,
                              const std::vector<std::string>& env) {
  GatesOutcome out;
  for (const std::string& text : texts) {
    GateRun run = runGateCommand(text, env);
    // Results of earlier gates are dropped; the outcome holds kShellMissing alone.
    if (run.start_failed) return GatesOutcome{kNotEvaluated, {}, {std::string(kShellMissing)}};
    if (run.exit_code == 0)
      out.evidence.push_back(text + ": exit 0");
    else
      out.failures.push_back(fmt::format("{}: exit {}", text, run.exit_code));
  }
  out.status = out.failures.empty() ? kPassed : kBlocked;
  return out;
}

BarrierCheck CheckGates(const std::vector<roadmapdoc::GateCmd>& gates,
                        const std::string& roadmap_path, std::string_view local,
                        bool trust_local, const std::vector<std::string>& env) {
  BarrierCheck check{.name = "gates"};
  std::vector<std::string> texts;
  for (const roadmapdoc::GateCmd& g : gates) texts.push_back(g.Text);
  // The commands are recorded before trust and vetting, so the result lists them even when nothing
  // runs.
  check.commands = texts;
  auto finish = [&](GatesOutcome outcome) {
    check.status = std::move(outcome.status);
    check.evidence = std::move(outcome.evidence);
    check.failures = std::move(outcome.failures);
    return check;
  };
  if (!trust_local) {
    Trust trust = roadmapTrustForGates(roadmap_path, local);
    // When the roadmap is untrusted, the reason is the only failure and no gate is vetted or run.
    if (!trust.trusted) return finish(GatesOutcome{kNotEvaluated, {}, {trust.reason}});
  }
  GatesOutcome vetting = checkGateFragments(gates);
  // A nonempty status means vetting blocked or could not start sh; either way, no gate runs.
  if (!vetting.status.empty()) return finish(std::move(vetting));
  return finish(evalGateCommands(texts, env));
}

}  // namespace vorlane::barrier
