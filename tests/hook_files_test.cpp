// The hook entries that `skills install` and `agents install` merge into the
// hook files of eight harnesses: fresh files, what survives of the user's
// settings, older entries rewritten, guards the user already runs from the
// home directory, and files that cannot be merged.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "harness.h"
#include "hookspec/forms.h"

namespace vorlane::testing {
namespace {

using nlohmann::json;

// The expected guard command lines are built by hookspec::guardExpectedLine in the
// kShellFormTwoShell form, so the fixtures below hold only the placeholders that Expand replaces
// with them.
const std::string kCred = hookspec::guardExpectedLine("credential", hookspec::kShellFormTwoShell);
const std::string kGit = hookspec::guardExpectedLine("git-branch", hookspec::kShellFormTwoShell);
// The credential guard with --global, the form the home-directory settings in
// GuardsTheUserRunsFromHomeAreLeftOut use.
const std::string kCredGlobal =
    hookspec::guardExpectedLine("credential --global", hookspec::kShellFormTwoShell);
// The --targets value for all eight harnesses; Copilot's file lives under .github/hooks and Amazon
// Q's under .amazonq/cli-agents.
const std::string kAll = "claude,codex,gemini,copilot,windsurf,amazonq,cursor,kiro";

// `text` with @CRED@, @GIT@ and @CREDG@ standing for the guard commands.
std::string Expand(std::string text) {
  // Each search resumes just past the text it inserted, so an inserted guard line is never scanned
  // again; "@CRED@ @CRED@" becomes two copies of kCred. "@CRED@" is not a substring of "@CREDG@",
  // so the order of the pairs does not change the result.
  const std::pair<std::string, std::string> subs[] = {
      {"@CREDG@", kCredGlobal}, {"@CRED@", kCred}, {"@GIT@", kGit}};
  for (const auto& [from, to] : subs)
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
      text.replace(at, from.size(), to);
  return text;
}

// Comparing parsed values makes key order and whitespace irrelevant while array order still
// counts; tests use this when only content matters and compare raw text when the exact layout is
// the point.
json Doc(const std::string& text) { return json::parse(Expand(text)); }

mode_t Mode(const std::string& p) {
  struct stat st;
  // lstat reports a link's own mode, not its target's; a missing path gives 0, which no expected
  // mode equals.
  if (::lstat(p.c_str(), &st) != 0) return 0;
  // The mask keeps the permission bits plus setuid, setgid and sticky and drops the file-type
  // bits, so the result compares directly with 0644.
  return st.st_mode & 07777;
}

// Always installs the plan item at project scope; only the target list changes between tests.
RunResult Install(const TempProject& p, const std::string& targets) {
  return p.Run(
      {"skills", "install", "--targets", targets, "--items", "plan", "--scope", "project"});
}

/// The umask of the test process (and so of every run) for a while.
struct ScopedUmask {
  // umask returns the previous mask, which is kept in old and restored by the destructor; child
  // processes inherit the mask, so the runs create files under the mode set here.
  explicit ScopedUmask(mode_t m) : old(::umask(m)) {}
  ~ScopedUmask() { ::umask(old); }
  mode_t old;
};

// A fresh project gets these eight files with exactly this text: keys sorted, two-space indents
// and a final newline. The Kiro and Amazon Q commands are spelled out instead of using the
// placeholders.
TEST(HookFiles, FreshFilesAndAnIdenticalRerun) {
  // With umask 022 a new file gets 0666 & ~022 = 0644 and a new directory 0777 & ~022 = 0755, the
  // modes checked below.
  ScopedUmask umask(022);
  TempProject p;
  const std::vector<std::pair<std::string, std::string>> files = {
      {".claude/settings.json", R"J({
  "hooks": {
    "PostToolUse": [
      {
        "hooks": [
          {
            "command": "$CLAUDE_PROJECT_DIR/scripts/vorlane-attention-cleanup.sh",
            "type": "command"
          }
        ],
        "matcher": "AskUserQuestion"
      },
      {
        "hooks": [
          {
            "command": "@CRED@",
            "type": "command"
          }
        ],
        "matcher": "Bash|PowerShell"
      },
      {
        "hooks": [
          {
            "command": "@CRED@",
            "type": "command"
          }
        ],
        "matcher": "Read"
      },
      {
        "hooks": [
          {
            "command": "@CRED@",
            "type": "command"
          }
        ],
        "matcher": "Write|Edit"
      }
    ],
    "PreToolUse": [
      {
        "hooks": [
          {
            "command": "$CLAUDE_PROJECT_DIR/scripts/vorlane-attention-signal.sh",
            "type": "command"
          }
        ],
        "matcher": "AskUserQuestion"
      },
      {
        "hooks": [
          {
            "command": "@CRED@",
            "type": "command"
          },
          {
            "command": "@GIT@",
            "type": "command"
          }
        ],
        "matcher": "Bash|PowerShell"
      },
      {
        "hooks": [
          {
            "command": "@CRED@",
            "type": "command"
          }
        ],
        "matcher": "Read"
      },
      {
        "hooks": [
          {
            "command": "@CRED@",
            "type": "command"
          }
        ],
        "matcher": "Write|Edit"
      }
    ]
  }
}
)J"},
      {".codex/hooks.json", R"J({
  "hooks": {
    "PermissionRequest": [
      {
        "hooks": [
          {
            "command": "\"$(git rev-parse --show-toplevel)/scripts/vorlane-attention-signal.sh\"",
            "type": "command"
          }
        ],
        "matcher": ".*"
      }
    ],
    "PostToolUse": [
      {
        "hooks": [
          {
            "command": "\"$(git rev-parse --show-toplevel)/scripts/vorlane-attention-cleanup.sh\"",
            "type": "command"
          }
        ],
        "matcher": ".*"
      },
      {
        "hooks": [
          {
            "command": "@CRED@",
            "type": "command"
          }
        ],
        "matcher": "Bash"
      },
      {
        "hooks": [
          {
            "command": "@CRED@",
            "type": "command"
          }
        ],
        "matcher": "apply_patch"
      }
    ],
    "PreToolUse": [
      {
        "hooks": [
          {
            "command": "@CRED@",
            "type": "command"
          },
          {
            "command": "@GIT@",
            "type": "command"
          }
        ],
        "matcher": "Bash"
      },
      {
        "hooks": [
          {
            "command": "@CRED@",
            "type": "command"
          }
        ],
        "matcher": "apply_patch"
      }
    ]
  }
}
)J"},
      {".gemini/settings.json", R"J({
  "hooks": {
    "AfterTool": [
      {
        "hooks": [
          {
            "command": "$GEMINI_PROJECT_DIR/scripts/vorlane-attention-cleanup.sh",
            "type": "command"
          }
        ],
        "matcher": "*"
      },
      {
        "hooks": [
          {
            "command": "@CRED@",
            "type": "command"
          }
        ],
        "matcher": "run_shell_command"
      },
      {
        "hooks": [
          {
            "command": "@CRED@",
            "type": "command"
          }
        ],
        "matcher": "read_file|read_many_files"
      },
      {
        "hooks": [
          {
            "command": "@CRED@",
            "type": "command"
          }
        ],
        "matcher": "write_file|replace"
      }
    ],
    "BeforeTool": [
      {
        "hooks": [
          {
            "command": "@CRED@",
            "type": "command"
          },
          {
            "command": "@GIT@",
            "type": "command"
          }
        ],
        "matcher": "run_shell_command"
      },
      {
        "hooks": [
          {
            "command": "@CRED@",
            "type": "command"
          }
        ],
        "matcher": "read_file|read_many_files"
      },
      {
        "hooks": [
          {
            "command": "@CRED@",
            "type": "command"
          }
        ],
        "matcher": "write_file|replace"
      }
    ],
    "Notification": [
      {
        "hooks": [
          {
            "command": "$GEMINI_PROJECT_DIR/scripts/vorlane-attention-signal.sh",
            "type": "command"
          }
        ],
        "matcher": "ToolPermission"
      }
    ]
  }
}
)J"},
      {".cursor/hooks.json", R"J({
  "hooks": {
    "afterShellExecution": [
      {
        "command": "@CRED@"
      }
    ],
    "beforeShellExecution": [
      {
        "command": "@CRED@"
      },
      {
        "command": "@GIT@"
      }
    ],
    "postToolUse": [
      {
        "command": "scripts/vorlane-attention-cleanup.sh"
      },
      {
        "command": "@CRED@",
        "matcher": "Read"
      },
      {
        "command": "@CRED@",
        "matcher": "Write"
      }
    ],
    "preToolUse": [
      {
        "command": "scripts/vorlane-attention-signal.sh"
      },
      {
        "command": "@CRED@",
        "matcher": "Read"
      },
      {
        "command": "@CRED@",
        "matcher": "Write"
      }
    ]
  },
  "version": 1
}
)J"},
      {".github/hooks/vorlane-attention.json", R"J({
  "hooks": {
    "postToolUse": [
      {
        "bash": "scripts/vorlane-attention-cleanup.sh",
        "cwd": ".",
        "timeoutSec": 10,
        "type": "command"
      },
      {
        "command": "@CRED@",
        "cwd": ".",
        "matcher": "bash",
        "timeoutSec": 10,
        "type": "command"
      },
      {
        "command": "@CRED@",
        "cwd": ".",
        "matcher": "view",
        "timeoutSec": 10,
        "type": "command"
      },
      {
        "command": "@CRED@",
        "cwd": ".",
        "matcher": "create|edit",
        "timeoutSec": 10,
        "type": "command"
      }
    ],
    "preToolUse": [
      {
        "bash": "scripts/vorlane-attention-signal.sh",
        "cwd": ".",
        "timeoutSec": 10,
        "type": "command"
      },
      {
        "command": "@CRED@",
        "cwd": ".",
        "matcher": "bash",
        "timeoutSec": 10,
        "type": "command"
      },
      {
        "command": "@CRED@",
        "cwd": ".",
        "matcher": "view",
        "timeoutSec": 10,
        "type": "command"
      },
      {
        "command": "@CRED@",
        "cwd": ".",
        "matcher": "create|edit",
        "timeoutSec": 10,
        "type": "command"
      },
      {
        "command": "@GIT@",
        "cwd": ".",
        "matcher": "bash",
        "timeoutSec": 10,
        "type": "command"
      }
    ]
  },
  "version": 1
}
)J"},
      {".kiro/hooks/vorlane-attention.json", R"J({
  "hooks": [
    {
      "action": {
        "command": "scripts/vorlane-attention-signal.sh",
        "type": "command"
      },
      "description": "Signals vorlane board when agent executes a tool",
      "matcher": "*",
      "name": "vorlane-attention-signal",
      "trigger": "PreToolUse"
    },
    {
      "action": {
        "command": "scripts/vorlane-attention-cleanup.sh",
        "type": "command"
      },
      "description": "Clears vorlane board attention after tool completes",
      "matcher": "*",
      "name": "vorlane-attention-cleanup",
      "trigger": "PostToolUse"
    },
    {
      "action": {
        "command": "vorlane guard credential || exit 2",
        "type": "command"
      },
      "description": "Blocks/warns on possible plaintext credential materialization before a shell command executes",
      "matcher": "shell",
      "name": "vorlane-credential-guard-pre",
      "trigger": "PreToolUse"
    },
    {
      "action": {
        "command": "vorlane guard credential || exit 2",
        "type": "command"
      },
      "description": "Warns on possible plaintext credential materialization after a shell command executes",
      "matcher": "shell",
      "name": "vorlane-credential-guard-post",
      "trigger": "PostToolUse"
    },
    {
      "action": {
        "command": "vorlane guard credential || exit 2",
        "type": "command"
      },
      "description": "Blocks/warns on possible plaintext credential materialization before a file read",
      "matcher": "read",
      "name": "vorlane-credential-guard-read-pre",
      "trigger": "PreToolUse"
    },
    {
      "action": {
        "command": "vorlane guard credential || exit 2",
        "type": "command"
      },
      "description": "Warns on possible plaintext credential materialization after a file read",
      "matcher": "read",
      "name": "vorlane-credential-guard-read-post",
      "trigger": "PostToolUse"
    },
    {
      "action": {
        "command": "vorlane guard credential || exit 2",
        "type": "command"
      },
      "description": "Blocks/warns on possible plaintext credential materialization before a file write",
      "matcher": "write",
      "name": "vorlane-credential-guard-write-pre",
      "trigger": "PreToolUse"
    },
    {
      "action": {
        "command": "vorlane guard credential || exit 2",
        "type": "command"
      },
      "description": "Warns on possible plaintext credential materialization after a file write",
      "matcher": "write",
      "name": "vorlane-credential-guard-write-post",
      "trigger": "PostToolUse"
    },
    {
      "action": {
        "command": "vorlane guard git-branch || exit 2",
        "type": "command"
      },
      "description": "Blocks disallowed git branch operations before a shell command executes",
      "matcher": "shell",
      "name": "vorlane-git-branch-guard",
      "trigger": "PreToolUse"
    }
  ],
  "version": "v1"
}
)J"},
      {".windsurf/hooks.json", R"J({
  "hooks": {
    "pre_run_command": [
      {
        "command": "@GIT@",
        "show_output": true
      },
      {
        "command": "@CRED@",
        "show_output": true
      }
    ],
    "pre_write_code": [
      {
        "command": "@CRED@",
        "show_output": true
      }
    ]
  }
}
)J"},
      {".amazonq/cli-agents/q_cli_default.json", R"J({
  "description": "vorlane-managed default agent — wires the credential guard and git branch guard hooks/denylist. See docs/cli-parity.md.",
  "hooks": {
    "preToolUse": [
      {
        "hooks": [
          {
            "command": "vorlane guard git-branch || exit 2",
            "type": "command"
          },
          {
            "command": "vorlane guard credential || exit 2",
            "type": "command"
          }
        ],
        "matcher": "execute_bash"
      },
      {
        "hooks": [
          {
            "command": "vorlane guard credential || exit 2",
            "type": "command"
          }
        ],
        "matcher": "fs_write"
      }
    ]
  },
  "name": "q_cli_default",
  "tools": [
    "*"
  ],
  "toolsSettings": {
    "execute_bash": {
      "deniedCommands": [
        "^git (commit|push|checkout -b)"
      ]
    }
  }
}
)J"},
  };
  RunResult r = Install(p, kAll);
  // ASSERT stops the test when the install fails, printing its stderr.
  ASSERT_EQ(r.status, 0) << r.err;
  // An empty stderr means the install printed no warning for any target.
  EXPECT_EQ(r.err, "");
  for (const auto& [file, text] : files) {
    EXPECT_EQ(p.Read(file), Expand(text)) << file;
    EXPECT_EQ(Mode(p.Path(file)), 0644u) << file;
  }
  // The directories the install creates get 0755 from the same mask.
  for (const char* dir : {".codex", ".github/hooks", ".kiro/hooks", ".amazonq/cli-agents"})
    EXPECT_EQ(Mode(p.Path(dir)), 0755u) << dir;

  // The Kiro and Copilot files are the system's own: hand edits go.
  p.Write(".kiro/hooks/vorlane-attention.json", "{\"mine\": 1}\n");
  // An empty file is not a JSON object, yet it is replaced like the edited Kiro file rather than
  // reported as unmergeable, unlike the files in FilesThatCannotBeMergedAreLeftAsTheyWere.
  p.Write(".github/hooks/vorlane-attention.json", "");
  r = Install(p, kAll);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // The second run must reproduce the fresh output byte for byte in all eight files, so a rerun
  // also leaves the six unedited files unchanged.
  for (const auto& [file, text] : files) EXPECT_EQ(p.Read(file), Expand(text)) << file;
}

TEST(HookFiles, TheUsersSettingsSurvive) {
  TempProject p;
  p.Write(".windsurf/hooks.json",
          R"({"z": {"b": 1.50, "a": 30}, "big": 9007199254740993, "e": 1e+21,
              "cmd": "a<b>&c \u00e9", "hooks": {"pre_run_command": [{"x": null, "command": "mine"}],
              "other": []}})");
  ::chmod(p.Path(".windsurf/hooks.json").c_str(), 0600);
  ASSERT_EQ(Install(p, "windsurf").status, 0);
  // The user's "mine" entry stays first in pre_run_command, with the git guard and then the
  // credential guard appended after it. The whole file is written back with sorted keys.
  EXPECT_EQ(p.Read(".windsurf/hooks.json"), Expand(R"({
  "big": 9007199254740993,
  "cmd": "a<b>&c é",
  "e": 1e+21,
  "hooks": {
    "other": [],
    "pre_run_command": [
      {
        "command": "mine",
        "x": null
      },
      {
        "command": "@GIT@",
        "show_output": true
      },
      {
        "command": "@CRED@",
        "show_output": true
      }
    ],
    "pre_write_code": [
      {
        "command": "@CRED@",
        "show_output": true
      }
    ]
  },
  "z": {
    "a": 30,
    "b": 1.5
  }
}
)"));
  // The rewrite keeps the file's 0600 mode instead of giving it the 0644 a new file would get.
  EXPECT_EQ(Mode(p.Path(".windsurf/hooks.json")), 0600u);
}

// Each case starts from a file holding older, partial or misplaced entries. The first install must
// turn it into the after document, compared as JSON, and a second install must leave the bytes
// unchanged, so rewritten entries are never added twice.
TEST(HookFiles, OlderEntriesAreRewrittenNotRepeated) {
  struct Case {
    const char* target;
    const char* file;
    std::string before;
    // before is written, with placeholders expanded, as the starting file; after is the JSON
    // expected once installed.
    std::string after;
  };
  // Claude: the Bash group becomes Bash|PowerShell, the Read group's script becomes the credential
  // guard line, the attention script gains the $CLAUDE_PROJECT_DIR/ prefix, and a Write|Edit group
  // is appended. In PostToolUse, "mine" keeps its Bash group, the semicolon form of the credential
  // guard is dropped and the new groups follow. The Stop entry and permissions are untouched.
  const std::vector<Case> cases = {
      {"claude", ".claude/settings.json",
       R"({"hooks": {"PreToolUse": [
            {"matcher": "Bash", "hooks": [{"type": "command", "command": "@CRED@"},
                                          {"type": "command", "command": "@GIT@"}]},
            {"matcher": "Read", "hooks": [{"type": "command", "command": "scripts/vorlane-credential-guard.sh"}]},
            {"matcher": "AskUserQuestion", "hooks": [{"type": "command", "command": "scripts/vorlane-attention-signal.sh"}]}],
          "PostToolUse": [
            {"matcher": "Bash", "hooks": [{"type": "command", "command": "mine"},
                                          {"type": "command", "command": "vorlane guard credential; exit $LASTEXITCODE"}]}],
          "Stop": [{"matcher": "", "hooks": [{"type": "command", "command": "scripts/vorlane-git-branch-guard.sh"}]}]},
          "permissions": {"allow": ["WebSearch"]}})",
       R"({"hooks": {"PreToolUse": [
            {"matcher": "Bash|PowerShell", "hooks": [{"type": "command", "command": "@CRED@"},
                                                     {"type": "command", "command": "@GIT@"}]},
            {"matcher": "Read", "hooks": [{"type": "command", "command": "@CRED@"}]},
            {"matcher": "AskUserQuestion", "hooks": [{"type": "command", "command": "$CLAUDE_PROJECT_DIR/scripts/vorlane-attention-signal.sh"}]},
            {"matcher": "Write|Edit", "hooks": [{"type": "command", "command": "@CRED@"}]}],
          "PostToolUse": [
            {"matcher": "Bash", "hooks": [{"type": "command", "command": "mine"}]},
            {"matcher": "AskUserQuestion", "hooks": [{"type": "command", "command": "$CLAUDE_PROJECT_DIR/scripts/vorlane-attention-cleanup.sh"}]},
            {"matcher": "Bash|PowerShell", "hooks": [{"type": "command", "command": "@CRED@"}]},
            {"matcher": "Read", "hooks": [{"type": "command", "command": "@CRED@"}]},
            {"matcher": "Write|Edit", "hooks": [{"type": "command", "command": "@CRED@"}]}],
          "Stop": [{"matcher": "", "hooks": [{"type": "command", "command": "scripts/vorlane-git-branch-guard.sh"}]}]},
          "permissions": {"allow": ["WebSearch"]}})"},
      {"codex", ".codex/hooks.json",
       R"({"hooks": {"PreToolUse": [
            {"matcher": "Bash|PowerShell", "hooks": [{"type": "command", "command": "vorlane guard git-branch; exit $LASTEXITCODE"}]},
            {"matcher": "Bash", "hooks": [
              {"type": "command", "command": "scripts/vorlane-credential-guard.sh"},
              {"type": "command", "command": "\"$(git rev-parse --show-toplevel)/scripts/vorlane-git-branch-guard.sh\""}]},
            {"matcher": "apply_patch", "hooks": [
              {"type": "command", "command": "vorlane guard credential; exit $LASTEXITCODE"}]}]}})",
       R"({"hooks": {
          "PermissionRequest": [{"matcher": ".*", "hooks": [{"type": "command", "command": "\"$(git rev-parse --show-toplevel)/scripts/vorlane-attention-signal.sh\""}]}],
          "PreToolUse": [
            {"matcher": "Bash|PowerShell", "hooks": [{"type": "command", "command": "vorlane guard git-branch; exit $LASTEXITCODE"}]},
            {"matcher": "Bash", "hooks": [{"type": "command", "command": "@CRED@"},
                                          {"type": "command", "command": "@GIT@"}]},
            {"matcher": "apply_patch", "hooks": [{"type": "command", "command": "@CRED@"}]}],
          "PostToolUse": [
            {"matcher": ".*", "hooks": [{"type": "command", "command": "\"$(git rev-parse --show-toplevel)/scripts/vorlane-attention-cleanup.sh\""}]},
            {"matcher": "Bash", "hooks": [{"type": "command", "command": "@CRED@"}]},
            {"matcher": "apply_patch", "hooks": [{"type": "command", "command": "@CRED@"}]}]}})"},
      {"gemini", ".gemini/settings.json",
       R"({"general": {"vimMode": true}, "hooks": {
          "BeforeTool": [{"matcher": "run_shell_command", "hooks": [
            {"type": "command", "command": "$LASTEXITCODE=2 2>${null-/dev/null}; vorlane guard credential; LASTEXITCODE=$((2*!!$?)); exit $LASTEXITCODE"},
            {"type": "command", "command": "$GEMINI_PROJECT_DIR/scripts/vorlane-git-branch-guard.sh"}]}],
          "AfterTool": [{"matcher": "read_file|read_many_files", "hooks": [
            {"type": "command", "command": "$GEMINI_PROJECT_DIR/scripts/vorlane-credential-guard.sh"}]}],
          "Notification": [{"matcher": "Other", "hooks": [{"type": "command", "command": "scripts/vorlane-attention-signal.sh"}]}]}})",
       R"({"general": {"vimMode": true}, "hooks": {
          "BeforeTool": [
            {"matcher": "run_shell_command", "hooks": [{"type": "command", "command": "@CRED@"},
                                                       {"type": "command", "command": "@GIT@"}]},
            {"matcher": "read_file|read_many_files", "hooks": [{"type": "command", "command": "@CRED@"}]},
            {"matcher": "write_file|replace", "hooks": [{"type": "command", "command": "@CRED@"}]}],
          "AfterTool": [
            {"matcher": "read_file|read_many_files", "hooks": [{"type": "command", "command": "@CRED@"}]},
            {"matcher": "*", "hooks": [{"type": "command", "command": "$GEMINI_PROJECT_DIR/scripts/vorlane-attention-cleanup.sh"}]},
            {"matcher": "run_shell_command", "hooks": [{"type": "command", "command": "@CRED@"}]},
            {"matcher": "write_file|replace", "hooks": [{"type": "command", "command": "@CRED@"}]}],
          "Notification": [
            {"matcher": "Other", "hooks": [{"type": "command", "command": "scripts/vorlane-attention-signal.sh"}]},
            {"matcher": "ToolPermission", "hooks": [{"type": "command", "command": "$GEMINI_PROJECT_DIR/scripts/vorlane-attention-signal.sh"}]}]}})"},
      {"cursor", ".cursor/hooks.json",
       R"({"version": 2, "preToolUse": [{"command": "scripts/vorlane-attention-signal.sh"}, {"command": "mine"}],
          "postToolUse": [{"command": "scripts/vorlane-attention-cleanup.sh"}],
          "hooks": {
            "beforeShellExecution": [{"command": "scripts/vorlane-credential-guard.sh", "timeout": 5},
                                     {"command": "bash scripts/vorlane-credential-guard.sh"},
                                     {"command": "bash scripts/vorlane-git-branch-guard.sh"}],
            "preToolUse": [{"command": "@CRED@", "matcher": "read"}]}})",
       R"({"version": 2, "preToolUse": [{"command": "mine"}],
          "hooks": {
            "beforeShellExecution": [{"command": "@CRED@", "timeout": 5},
                                     {"command": "bash scripts/vorlane-credential-guard.sh"},
                                     {"command": "@GIT@"}],
            "afterShellExecution": [{"command": "@CRED@"}],
            "preToolUse": [{"command": "@CRED@", "matcher": "read"},
                           {"command": "scripts/vorlane-attention-signal.sh"},
                           {"command": "@CRED@", "matcher": "Read"},
                           {"command": "@CRED@", "matcher": "Write"}],
            "postToolUse": [{"command": "scripts/vorlane-attention-cleanup.sh"},
                            {"command": "@CRED@", "matcher": "Read"},
                            {"command": "@CRED@", "matcher": "Write"}]}})"},
      {"windsurf", ".windsurf/hooks.json",
       R"({"hooks": {"pre_run_command": [{"command": "bash scripts/vorlane-git-branch-guard.sh", "show_output": false},
                                        {"command": "scripts/vorlane-git-branch-guard.sh"}]}})",
       R"({"hooks": {"pre_run_command": [{"command": "@GIT@", "show_output": false},
                                        {"command": "scripts/vorlane-git-branch-guard.sh"},
                                        {"command": "@CRED@", "show_output": true}],
                     "pre_write_code": [{"command": "@CRED@", "show_output": true}]}})"},
      {"amazonq", ".amazonq/cli-agents/q_cli_default.json",
       R"({"name": "mine", "tools": null,
          "hooks": {"preToolUse": [{"matcher": "execute_bash", "hooks": [{"type": "command", "command": "vorlane guard git-branch"}]}]},
          "toolsSettings": {"execute_bash": {"deniedCommands": ["^rm -rf", 3]}, "fs_read": {}}})",
       R"J({"name": "mine", "tools": null,
          "description": "vorlane-managed default agent — wires the credential guard and git branch guard hooks/denylist. See docs/cli-parity.md.",
          "hooks": {"preToolUse": [
            {"matcher": "execute_bash", "hooks": [{"type": "command", "command": "vorlane guard git-branch || exit 2"},
                                                  {"type": "command", "command": "vorlane guard credential || exit 2"}]},
            {"matcher": "fs_write", "hooks": [{"type": "command", "command": "vorlane guard credential || exit 2"}]}]},
          "toolsSettings": {"execute_bash": {"deniedCommands": ["^rm -rf", 3, "^git (commit|push|checkout -b)"]},
                            "fs_read": {}}})J"},
  };
  // Codex keeps the user's Bash|PowerShell git-branch line but rewrites the scripts in the Bash
  // and apply_patch groups. Gemini rewrites both BeforeTool commands and the AfterTool read
  // script, but keeps vimMode and the user's Other notification even though it runs the attention
  // script, and adds ToolPermission after it.
  for (const Case& c : cases) {
    // A fresh project per case, so no case sees another's files.
    TempProject p;
    // Cursor drops the attention entries outside hooks but keeps "mine" and version 2. It rewrites
    // the plain credential script, keeping its timeout, and leaves the bash-prefixed one alone.
    p.Write(c.file, Expand(c.before));
    // Windsurf rewrites the bash-prefixed git script but keeps show_output false and the bare
    // script entry. Amazon Q keeps name, the null tools and the non-string 3, adds "|| exit 2" to
    // the git guard, and appends its denylist pattern.
    RunResult r = Install(p, c.target);
    ASSERT_EQ(r.status, 0) << c.target << ": " << r.err;
    EXPECT_EQ(r.err, "") << c.target;
    // Kept so the second run can be compared byte for byte.
    const std::string first = p.Read(c.file);
    // On a mismatch the raw file is printed after the target name.
    EXPECT_EQ(json::parse(first), Doc(c.after)) << c.target << "\n" << first;
    ASSERT_EQ(Install(p, c.target).status, 0);
    EXPECT_EQ(p.Read(c.file), first) << c.target;
  }
}

// An older Windsurf hook file of the system is deleted. In p it was the only file, and
// .windsurf/hooks itself is gone afterwards; in q the user's mine.json keeps the directory and
// survives.
TEST(HookFiles, OlderWindsurfFileIsRemoved) {
  TempProject p;
  p.Write(".windsurf/hooks/vorlane-git-branch-guard.json", "{}");
  TempProject q;
  q.Write(".windsurf/hooks/vorlane-git-branch-guard.json", "{}");
  q.Write(".windsurf/hooks/mine.json", "{}");
  // Both projects are installed before either is checked.
  for (const TempProject* t : {&p, &q}) ASSERT_EQ(Install(*t, "windsurf").status, 0);
  EXPECT_FALSE(p.Exists(".windsurf/hooks"));
  EXPECT_FALSE(q.Exists(".windsurf/hooks/vorlane-git-branch-guard.json"));
  EXPECT_TRUE(q.Exists(".windsurf/hooks/mine.json"));
}

// Guards the user already runs from the home settings are not added to the project again. HOME for
// every run is p.home(), so the files written there are what the install finds; only the attention
// entries and the guards the home lacks are written.
TEST(HookFiles, GuardsTheUserRunsFromHomeAreLeftOut) {
  TempProject p;
  // Writes a file under HOME rather than the project, creating its directories and expanding
  // placeholders.
  const auto home = [&](const std::string& rel, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(p.home() + "/" + rel).parent_path());
    std::ofstream(p.home() + "/" + rel) << Expand(text);
  };
  // Each home file runs the --global credential guard and the git-branch guard under the given
  // event and matcher.
  const std::string matcher_file =
      R"({"hooks": {"%E": [{"matcher": "%M", "hooks": [{"type": "command", "command": "@CREDG@"},
                                                       {"type": "command", "command": "@GIT@"}]}]}})";
  // %E and %M each occur once in matcher_file, so one replace of each fills the template.
  const auto with = [&](std::string event, std::string matcher) {
    std::string t = matcher_file;
    t.replace(t.find("%E"), 2, event);
    t.replace(t.find("%M"), 2, matcher);
    return t;
  };
  home(".claude/settings.json", with("PreToolUse", "Bash|PowerShell"));
  home(".codex/hooks.json", with("PreToolUse", "Bash"));
  home(".gemini/settings.json", with("BeforeTool", "run_shell_command"));
  // Cursor and Copilot keep their home hooks without matchers, Copilot under the "bash" key.
  home(".cursor/hooks.json",
       R"({"hooks": {"beforeShellExecution": [{"command": "@CREDG@"}, {"command": "@GIT@"}]}})");
  home(".copilot/settings.json",
       R"({"hooks": {"preToolUse": [{"type": "command", "bash": "@CREDG@"},
                                    {"type": "command", "bash": "@GIT@"}]}})");
  // The content "x" is not JSON, yet this file still leads to all of Kiro's credential entries
  // being left out, as the names checked below show.
  home(".kiro/hooks/vorlane-credential-guard.json", "x");
  // Windsurf's home settings live under .codeium/windsurf and hold only the credential guard, so
  // the project file gets just the git guard, as want shows.
  home(".codeium/windsurf/hooks.json",
       R"({"hooks": {"pre_run_command": [{"command": "@CREDG@"}], "pre_write_code": [{"command": "@CREDG@"}]}})");

  ASSERT_EQ(Install(p, kAll).status, 0);
  // Claude, Codex, Gemini, Cursor and Copilot end up with only their attention entries, because
  // the home already runs both guards for them.
  const std::vector<std::pair<std::string, std::string>> want = {
      {".claude/settings.json",
       R"({"hooks": {
          "PreToolUse": [{"matcher": "AskUserQuestion", "hooks": [{"type": "command", "command": "$CLAUDE_PROJECT_DIR/scripts/vorlane-attention-signal.sh"}]}],
          "PostToolUse": [{"matcher": "AskUserQuestion", "hooks": [{"type": "command", "command": "$CLAUDE_PROJECT_DIR/scripts/vorlane-attention-cleanup.sh"}]}]}})"},
      {".codex/hooks.json",
       R"({"hooks": {
          "PermissionRequest": [{"matcher": ".*", "hooks": [{"type": "command", "command": "\"$(git rev-parse --show-toplevel)/scripts/vorlane-attention-signal.sh\""}]}],
          "PostToolUse": [{"matcher": ".*", "hooks": [{"type": "command", "command": "\"$(git rev-parse --show-toplevel)/scripts/vorlane-attention-cleanup.sh\""}]}]}})"},
      {".gemini/settings.json",
       R"({"hooks": {
          "Notification": [{"matcher": "ToolPermission", "hooks": [{"type": "command", "command": "$GEMINI_PROJECT_DIR/scripts/vorlane-attention-signal.sh"}]}],
          "AfterTool": [{"matcher": "*", "hooks": [{"type": "command", "command": "$GEMINI_PROJECT_DIR/scripts/vorlane-attention-cleanup.sh"}]}]}})"},
      {".cursor/hooks.json",
       R"({"version": 1, "hooks": {"preToolUse": [{"command": "scripts/vorlane-attention-signal.sh"}],
                                   "postToolUse": [{"command": "scripts/vorlane-attention-cleanup.sh"}]}})"},
      {".github/hooks/vorlane-attention.json",
       R"({"version": 1, "hooks": {
          "preToolUse": [{"type": "command", "bash": "scripts/vorlane-attention-signal.sh", "cwd": ".", "timeoutSec": 10}],
          "postToolUse": [{"type": "command", "bash": "scripts/vorlane-attention-cleanup.sh", "cwd": ".", "timeoutSec": 10}]}})"},
      {".windsurf/hooks.json",
       R"({"hooks": {"pre_run_command": [{"command": "@GIT@", "show_output": true}]}})"},
  };
  // On a mismatch the raw text is printed after the file name.
  for (const auto& [file, text] : want)
    EXPECT_EQ(json::parse(p.Read(file)), Doc(text)) << file << "\n" << p.Read(file);
  const json kiro = json::parse(p.Read(".kiro/hooks/vorlane-attention.json"));
  std::vector<std::string> names;
  // Only the names are compared, in order: the two attention hooks and the git-branch guard
  // remain, and all six credential entries are gone.
  for (const json& h : kiro["hooks"]) names.push_back(h["name"]);
  EXPECT_EQ(names, (std::vector<std::string>{"vorlane-attention-signal", "vorlane-attention-cleanup",
                                             "vorlane-git-branch-guard"}));
  // Amazon Q takes no notice of the home directory.
  EXPECT_NE(p.Read(".amazonq/cli-agents/q_cli_default.json").find("vorlane guard credential || exit 2"),
            std::string::npos);
}

// Five files that cannot be merged, one per kind of failure: only whitespace, an array at the top
// level, truncated JSON, hooks as an array, and hooks.preToolUse as an object. The install still
// exits 0, leaves each file byte for byte as written, and still writes Codex's file, which was
// absent.
TEST(HookFiles, FilesThatCannotBeMergedAreLeftAsTheyWere) {
  TempProject p;
  const std::vector<std::pair<std::string, std::string>> bad = {
      {".claude/settings.json", " \n"},
      {".gemini/settings.json", "[{\"hooks\": {}}]"},
      {".cursor/hooks.json", "{\"hooks\": {\"preToolUse\": [{\"command\": \"mine\"}],"},
      {".windsurf/hooks.json", "{\"hooks\": [\"mine\"]}\n"},
      {".amazonq/cli-agents/q_cli_default.json",
       "{\"hooks\": {\"preToolUse\": {\"matcher\": \"execute_bash\"}}}"},
  };
  for (const auto& [file, text] : bad) p.Write(file, text);
  // The failure line lists targets in this order, so Codex, which succeeds, falls between gemini
  // and cursor without appearing.
  RunResult r = Install(p, "claude,gemini,codex,cursor,windsurf,amazonq");
  EXPECT_EQ(r.status, 0) << r.err;
  for (const auto& [file, text] : bad) EXPECT_EQ(p.Read(file), text) << file;
  EXPECT_TRUE(p.Exists(".codex/hooks.json"));

  // One line names every failure, in the order of the targets.
  const std::string prefix = "  ⚠ agent hooks: partial: claude: parsing " +
                             p.Path(".claude/settings.json") + ": ";
  // For claude and cursor only the start of the message is matched, up to the path and colon,
  // since the rest comes from the parser.
  ASSERT_NE(r.err.find(prefix), std::string::npos) << r.err;
  // Runs from the start of the summary to the end of stderr.
  const std::string line = r.err.substr(r.err.find(prefix));
  // Exactly one newline here means the summary is a single line and the last thing on stderr.
  EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
  // Failures are joined with "; ". Parse failures read "parsing" and shape failures read "cannot
  // merge into", and the final "\n" puts Amazon Q last.
  for (const std::string& part :
       {"; gemini: parsing " + p.Path(".gemini/settings.json") +
            ": the top level is an array, not an object; cursor: parsing " +
            p.Path(".cursor/hooks.json") + ": ",
        "; windsurf: cannot merge into " + p.Path(".windsurf/hooks.json") +
            ": hooks is an array, not an object; amazonq: cannot merge into " +
            p.Path(".amazonq/cli-agents/q_cli_default.json") +
            ": hooks.preToolUse is an object, not an array\n"})
    EXPECT_NE(line.find(part), std::string::npos) << line << "\nmissing: " << part;
}

// When a directory on the way to a hook file is a symbolic link, the install refuses to write that
// file, still exits 0, and goes on with the rest.
TEST(HookFiles, ALinkOnTheWayIsRefused) {
  TempProject p;
  std::filesystem::create_directories(p.root() + "/elsewhere");
  // .codex points at a directory inside root, so a write that followed the link would land in
  // elsewhere, which is checked to be empty below.
  std::filesystem::create_directory_symlink(p.root() + "/elsewhere", p.Path(".codex"));
  RunResult r = Install(p, "codex");
  EXPECT_EQ(r.status, 0) << r.err;
  // The refusal names the file and the linked directory with its mode string.
  const std::string refusal = "refusing write to " + p.Path(".codex/hooks.json") +
                              ": refusing reparse-point path \"" + p.Path(".codex") +
                              "\" (mode Lrwxrwxrwx)";
  // The refusal is printed once on its own "vorlane:" line and again in the partial summary that
  // ends stderr.
  EXPECT_NE(r.err.find("vorlane: " + refusal + "\n"), std::string::npos) << r.err;
  EXPECT_TRUE(r.err.ends_with("  ⚠ agent hooks: partial: codex: " + refusal + "\n")) << r.err;
  EXPECT_TRUE(std::filesystem::is_empty(p.root() + "/elsewhere"));
  // AGENTS.md is still written with its rules marker, so the refused file does not stop the
  // install's other outputs.
  EXPECT_NE(p.Read("AGENTS.md").find("<!-- vorlane:rules:start -->"), std::string::npos);
}

// After an install for all eight targets into a git project with vorlane.yaml and docs/adr,
// validate --json reports no violations and no warnings in strict mode, so every written file
// passes the validator.
TEST(HookFiles, TheValidatorAcceptsWhatIsWritten) {
  TempProject p;
  p.GitInit();
  p.Write("vorlane.yaml", "");
  p.Write("docs/adr/.keep", "");
  // A stand-in vorlane on PATH, so the guard probes find one.
  const std::string bin = p.root() + "/bin";
  std::filesystem::create_directories(bin);
  // The script only exits 0, so each probe that runs vorlane from PATH succeeds.
  std::ofstream(bin + "/vorlane") << "#!/bin/sh\nexit 0\n";
  ::chmod((bin + "/vorlane").c_str(), 0755);
  ASSERT_EQ(Install(p, kAll).status, 0);
  // PATH is replaced rather than extended, with bin first, so this script is the vorlane found;
  // the designated initializer sets only env.
  RunResult r = p.Run({"validate", "--json"}, {.env = {{"PATH", bin + ":/usr/bin:/bin"}}});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  // Only the summary is compared: the two counts, the mode and the exit code.
  EXPECT_EQ(json::parse(r.out)["summary"],
            json::parse(R"({"violations": 0, "warnings": 0, "mode": "strict", "exit_code": 0})"))
      << r.out;
}

}  // namespace
}  // namespace vorlane::testing
