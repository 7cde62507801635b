/*
 * Assembles the GitHub Actions workflow text that runs vorlane validate on pushes to main and on
 * pull requests. Both forms share one header carrying the job id. The producer form fetches
 * origin/main and then builds vorlane from the checked-out source. The other form installs a
 * toolchain, clones the tag of this build's version, and installs the built binary.
 */
#include "scaffold/validate_workflow.h"

#include <string_view>

#include "scaffold/ci_workflows.h"

namespace vorlane::scaffold {

std::string ValidateWorkflowYAML(bool producer) {
  // The Portuguese comment explains why push is limited to main: a same-repository branch would
  // otherwise fire both push and pull_request for one commit and run the gate twice.
  constexpr std::string_view kHeader =
      "name: vorlane validate\n"
      "\n"
      "on:\n"
      "  # push roda só em main: com a forma em lista do gatilho, um branch do\n"
      "  # mesmo repositório dispara push e pull_request para o mesmo commit e o\n"
      "  # gate rodaria duas vezes.\n"
      "  push:\n"
      "    branches: [main]\n"
      "  pull_request:\n"
      "\n"
      "jobs:\n"
      "  governance-go-install:\n"
      "    runs-on: ubuntu-latest\n"
      "    steps:\n";
  // The fetch step only reports. Whether origin/main and its vorlane.yaml are present becomes an
  // error, warning or plain line of output, and the captured exit code keeps a failed fetch from
  // failing the step.
  constexpr std::string_view kProducerSteps =
      "      # Producer: this job compiles vorlane from the pull request's own source,\n"
      "      # so the gate checks the code under review. Keep the job id unchanged:\n"
      "      # branch protection may require it as a status check.\n"
      "      - uses: actions/checkout@v7\n"
      "\n"
      "      - name: ML-1A (severity anchor) — fetch origin/main for vorlane validate\n"
      "        run: |\n"
      "          FETCH_EXIT=0\n"
      "          git fetch --depth=1 --no-tags origin \"+refs/heads/main:refs/remotes/origin/main\" "
      "2>&1 || FETCH_EXIT=$?\n"
      "          if ! git rev-parse --verify origin/main >/dev/null 2>&1; then\n"
      "            echo \"::error::ML-1A (anchor): origin/main unavailable after fetch "
      "(fetch_exit=${FETCH_EXIT}) — vorlane validate will emit severity-anchor violation\"\n"
      "          elif [ -z \"$(git ls-tree origin/main -- ./vorlane.yaml)\" ]; then\n"
      "            echo \"::warning::ML-1A (anchor): vorlane.yaml absent in origin/main — rule "
      "severity resolved from disk only\"\n"
      "          else\n"
      "            echo \"ML-1A (anchor): origin/main:./vorlane.yaml present — severity anchor "
      "active\"\n"
      "          fi\n"
      "\n";
  constexpr std::string_view kValidateStep =
      "\n"
      "      - run: vorlane validate\n";
  std::string s(kHeader);
  if (producer)
    return s.append(kProducerSteps).append(buildFromSourceSteps()).append(kValidateStep);
  // The tag names the install step and is the branch to clone. VORLANE_SOURCE_URL is joined by
  // literal concatenation, so it must expand to a string literal.
  const std::string tag = "v" + std::string(VORLANE_VERSION);
  s += "      - uses: actions/checkout@v7\n"
       "\n"
       "      - name: Set up the build toolchain\n"
       "        run: |\n"
       "          sudo apt-get update -qq\n"
       "          sudo apt-get install -y -qq --no-install-recommends g++-12 cmake ninja-build "
       "pkg-config libfyaml-dev libre2-dev libutf8proc-dev libfmt-dev nlohmann-json3-dev "
       "nettle-dev libboost-dev libcurl4-openssl-dev\n"
       "\n"
       "      - name: Install vorlane " + tag + "\n"
       "        run: |\n"
       "          src=\"$(mktemp -d)\"\n"
       "          git clone --quiet --depth 1 --branch " + tag + " " VORLANE_SOURCE_URL " \"$src\"\n"
       "          CXX=g++-12 cmake -S \"$src\" -B \"$src/build\" -G Ninja "
       "-DCMAKE_BUILD_TYPE=Release -DVORLANE_TESTS=OFF\n"
       "          cmake --build \"$src/build\" --target vorlane\n"
       "          sudo install -m 0755 \"$src/build/vorlane\" /usr/local/bin/vorlane\n"
       "\n"
       "      - run: vorlane validate\n";
  return s;
}

}  // namespace vorlane::scaffold
