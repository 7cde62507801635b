/*
 * Builds the texts of the CI gate workflows the scaffold writes and writes them under the project
 * root. gateWorkflowText chooses between two forms: the producer form, which fetches origin/main
 * and builds vorlane from source, and the consumer form, which installs a pinned release through
 * installCommands. gitlabCIText reuses the same install lines. generateCIWorkflow dispatches on
 * the configured CI name to one of two writers; each resolves the project root and writes its file
 * with pathguard in truncate mode. The GitHub writer first defers to an existing discovery
 * workflow and picks the form with IsProducerModule on the root.
 */
#include "scaffold/ci_workflows.h"

#include <vector>

#include "base/fs.h"
#include "base/path.h"
#include "base/text.h"
#include "pathguard/guard.h"
#include "pathguard/write.h"
#include "project/root.h"
#include "scaffold/release.h"
#include "scaffold/layout.h"
#include "scaffold/writes.h"

namespace vorlane::scaffold {

bool IsProducerModule(const std::string& dir) {
  // Any failure to read the manifest, including a missing file, makes the tree a consumer.
  Result<std::string> manifest = fs::ReadRegularFile(path::Join(dir, "CMakeLists.txt"));
  if (!manifest.ok()) return false;
  constexpr std::string_view kDecl = "project(vorlane";
  for (std::string_view line : text::Split(*manifest, "\n")) {
    // Trimming accepts indented lines and CRLF endings: "  project(vorlane)  \r\n" counts.
    line = text::TrimSpaceView(line);
    // A commented line such as "# project(vorlane)" fails here because it starts with '#'.
    if (line.substr(0, kDecl.size()) != kDecl) continue;
    std::string_view rest = line.substr(kDecl.size());
    // The character after the prefix must be end of line, ')', space or tab.
    // "project(vorlane-plugin)" fails on '-', while "project(vorlane" with VERSION on the next
    // line passes because the rest is empty.
    if (rest.empty() || rest[0] == ')' || rest[0] == ' ' || rest[0] == '\t') return true;
  }
  return false;
}

namespace {

bool workflowPresent(const std::string& dir, std::string_view rel) {
  // Lstat does not follow links, so a workflow that is a symbolic link counts as absent, and so
  // does any stat error.
  Result<fs::FileInfo> info = fs::Lstat(path::Join(dir, rel));
  return info.ok() && !info->is_symlink();
}

}  // namespace

bool discoverWorkflowPresent(const std::string& dir) {
  return workflowPresent(dir, kDiscoverWorkflowPath);
}

bool gateWorkflowPresent(const std::string& dir) { return workflowPresent(dir, kGateWorkflowPath); }

namespace {

/// The shell lines that download the release installer of the version in
/// $VORLANE_VERSION, check it against the digest published beside it, and
/// run it only when they match. A temporary folder keeps the download away
/// from the checked-out files.
std::vector<std::string> installCommands() {
  const std::string installer(installerName());
  const std::string digest(installerDigestName());
  return {
      "dl=\"" + releaseDownloadDir("${VORLANE_VERSION}") + "\"",
      "tmp=\"$(mktemp -d)\"",
      "curl -sSfL -o \"$tmp/" + installer + "\" \"$dl/" + installer + "\"",
      "curl -sSfL -o \"$tmp/" + digest + "\" \"$dl/" + digest + "\"",
      "echo \"$(awk '{print $1; exit}' \"$tmp/" + digest + "\")  $tmp/" + installer +
          "\" | sha256sum -c -",
      "sh \"$tmp/" + installer + "\"",
  };
}

// Shared by both GitHub forms. The tests compare this text byte for byte.
constexpr std::string_view kGateHeader =
    "name: vorlane-gate\n"
    "\n"
    "on:\n"
    "  pull_request:\n"
    "    branches: [main]\n"
    "\n"
    "jobs:\n"
    "  governance-install-script:\n"
    "    runs-on: ubuntu-latest\n"
    "    timeout-minutes: 10\n";

// "|| FETCH_EXIT=$?" keeps a failed fetch from ending the step and saves its exit code for the
// annotation. git rev-parse, not the fetch result, decides which message is printed.
constexpr std::string_view kProducerSteps =
    "    steps:\n"
    "      - uses: actions/checkout@v7\n"
    "\n"
    "      # vorlane validate anchors rule severities to the vorlane.yaml committed\n"
    "      # on origin/main, which a pull-request checkout does not fetch:\n"
    "      # - origin/main still missing after the fetch: an error annotation; the\n"
    "      #   gate then fails closed with a severity-anchor violation;\n"
    "      # - origin/main without vorlane.yaml (a pull request that adds it): a\n"
    "      #   warning; severities come from the checked-out file alone;\n"
    "      # - otherwise the anchor is active.\n"
    "      # The step itself never fails: the gate below decides.\n"
    "      - name: ML-1A (severity anchor) — fetch origin/main for vorlane validate\n"
    "        run: |\n"
    "          FETCH_EXIT=0\n"
    "          git fetch --depth=1 --no-tags origin \"+refs/heads/main:refs/remotes/origin/main\" "
    "|| FETCH_EXIT=$?\n"
    "          if ! git rev-parse --verify origin/main >/dev/null 2>&1; then\n"
    "            echo \"::error::ML-1A (anchor): origin/main unavailable after fetch "
    "(fetch_exit=${FETCH_EXIT}) — vorlane validate will emit severity-anchor violation (fail "
    "closed)\"\n"
    "          elif [ -z \"$(git ls-tree origin/main -- ./vorlane.yaml)\" ]; then\n"
    "            echo \"::warning::ML-1A (anchor): vorlane.yaml absent in origin/main — rule "
    "severity resolved from disk only (expected for a PR that adds the file for the first "
    "time)\"\n"
    "          else\n"
    "            echo \"ML-1A (anchor): origin/main:./vorlane.yaml present — severity anchor "
    "active\"\n"
    "          fi\n"
    "\n";
// The leading blank line separates this step from buildFromSourceSteps, whose text ends without
// one.
constexpr std::string_view kGateStep =
    "\n"
    "      - name: Governance gate\n"
    "        run: vorlane validate\n";

}  // namespace

// A string literal has static storage, so the returned view never dangles.
std::string_view buildFromSourceSteps() {
  return "      - name: Set up the build toolchain\n"
         "        run: scripts/install-deps\n"
         "\n"
         "      - name: Build vorlane from source\n"
         "        run: |\n"
         "          scripts/build\n"
         "          sudo install -m 0755 build/vorlane /usr/local/bin/vorlane\n";
}

std::string gateWorkflowText(bool producer, std::string_view version) {
  std::string s(kGateHeader);
  // The producer form has no env block and ignores version, so VORLANE_VERSION never appears in
  // it.
  if (producer)
    return s.append(kProducerSteps).append(buildFromSourceSteps()).append(kGateStep);
  // The version is pinned once in the job's env; the install lines read it through
  // ${VORLANE_VERSION}.
  s += "    env:\n"
       "      VORLANE_VERSION: \"" + std::string(version) + "\"\n"
       "    steps:\n"
       "      - uses: actions/checkout@v7\n"
       "\n"
       "      - name: Install vorlane\n"
       "        run: |\n";
  // Ten spaces place each command inside the "run: |" block scalar above.
  for (const std::string& line : installCommands()) s += "          " + line + "\n";
  s += "\n"
       "      - name: Governance gate\n"
       "        run: vorlane validate\n";
  return s;
}

std::string gitlabCIText(std::string_view version) {
  // The job installs curl with apk before the install lines that call it. Each install command
  // then becomes its own before_script item.
  std::string s =
      "# vorlane governance gate\n"
      "vorlane-gate:\n"
      "  stage: test\n"
      "  image: alpine:latest\n"
      "  timeout: 10 minutes\n"
      "  variables:\n"
      "    VORLANE_VERSION: \"" + std::string(version) + "\"\n"
      "  before_script:\n"
      "    - apk add --no-cache curl\n";
  for (const std::string& line : installCommands()) s += "    - " + line + "\n";
  s += "  script:\n"
       "    - vorlane validate\n"
       "  only:\n"
       "    - merge_requests\n";
  return s;
}

Status generateCIWorkflow(const harness::ScaffoldConfig& cfg, std::ostream& out, bool* wrote) {
  // Cleared first, so every return, including an unrecognised CI value, leaves it false unless a
  // writer sets it. Names match exactly: "GitHub-Actions" writes nothing.
  if (wrote != nullptr) *wrote = false;
  if (cfg.CI == "github-actions") return generateGitHubActionsWorkflow(cfg, out, wrote);
  if (cfg.CI == "gitlab-ci") return generateGitLabCIWorkflow(cfg, out, wrote);
  return Status::Ok();
}

Status generateGitHubActionsWorkflow(const harness::ScaffoldConfig&, std::ostream& out,
                                     bool* wrote) {
  if (wrote != nullptr) *wrote = false;
  Result<std::string> root = project::Root();
  if (!root.ok()) return Wrap("generateGitHubActionsWorkflow", std::move(root).take_error());
  const std::string workflows = path::Join(*root, ".github/workflows");
  // The workflows directory is checked before MkdirAll can create anything under it.
  if (Status s = pathguard::RejectAndReport(*root, workflows); !s.ok()) return s;
  // An existing discovery workflow wins: the notice is printed, Ok is returned with wrote still
  // false, and any existing gate file stays untouched.
  if (discoverWorkflowPresent(*root)) {
    out << "  ℹ " << kDiscoverWorkflowPath << " já existe — " << kGateWorkflowPath
        << " não será escrito (ADR-2026-09-29 D2)\n";
    return Status::Ok();
  }
  if (Status s = fs::MkdirAll(workflows, 0755); !s.ok()) return s;
  // VORLANE_VERSION is this build's version. The form depends on the root's manifest at the time
  // of writing.
  const std::string text = gateWorkflowText(IsProducerModule(*root), VORLANE_VERSION);
  // Truncate mode replaces an existing gate file, and the file gets mode 0644.
  if (Status s = pathguard::WriteInPlace(*root, path::Join(*root, kGateWorkflowPath), text, 0644,
                                         pathguard::WriteMode::kTruncate);
      !s.ok())
    return wrapWrite("writing CI workflow", std::move(s));
  if (wrote != nullptr) *wrote = true;
  out << "  ✓ " << kGateWorkflowPath << "\n";
  return Status::Ok();
}

Status generateGitLabCIWorkflow(const harness::ScaffoldConfig&, std::ostream& out, bool* wrote) {
  if (wrote != nullptr) *wrote = false;
  Result<std::string> root = project::Root();
  if (!root.ok()) return Wrap("generateGitLabCIWorkflow", std::move(root).take_error());
  // The file sits directly in the root, so no directory is created first.
  if (Status s = pathguard::WriteInPlace(*root, path::Join(*root, kGitLabCIPath),
                                         gitlabCIText(VORLANE_VERSION), 0644,
                                         pathguard::WriteMode::kTruncate);
      !s.ok())
    return wrapWrite("writing GitLab CI", std::move(s));
  if (wrote != nullptr) *wrote = true;
  out << "  ✓ " << kGitLabCIPath << "\n";
  return Status::Ok();
}

}  // namespace vorlane::scaffold
