/*
 * Turns the command tree into a completion script for bash, zsh, fish or PowerShell. Collect walks
 * the tree depth-first and records, for each command path, the subcommand names and flag spellings
 * that may follow it. Each shell writer then emits a function that walks the typed words, extends
 * the path whenever "path word" is a recorded path, and offers that path's words. Listing
 * subcommands through Commands() builds every lazy branch, so making a script builds the whole
 * tree.
 */
#include "cli/completion.h"

#include <ostream>

namespace vorlane::cli {

namespace {

// One completion context: a command path and the words offered after it.
struct Context {
  // Blank-separated names from the root, as Command::Path gives them; the scripts match it against
  // the path they build from the typed words.
  std::string path;
  std::vector<std::string> words;
};

// Preorder: a command's context is pushed before its subcommands' contexts, so out[0] is always
// the root, which the writers skip when listing paths a typed word can lead to.
void Collect(Command& c, std::vector<Context>& out) {
  Context ctx{c.Path(), {}};
  std::vector<Command*> subs;
  for (Command* s : c.Commands()) {
    // Commands that IsAvailable rejects are left out, except the help command, which is offered
    // anyway.
    if (!s->IsAvailable() && !(c.help_command == s)) continue;
    subs.push_back(s);
    ctx.words.push_back(s->Name());
  }
  // Adds the help flag to the tree itself, so a later call finds it and adds no second one; -h and
  // --help are then offered like any other flag.
  if (c.flags.Lookup("help") == nullptr) c.flags.Bool("help", 'h', false, "help for " + c.Name());
  for (const auto& f : c.flags.all()) {
    if (f->hidden) continue;
    ctx.words.push_back("--" + f->name);
    if (f->shorthand != 0) ctx.words.push_back(std::string("-") + f->shorthand);
  }
  out.push_back(std::move(ctx));
  for (Command* s : subs) Collect(*s, out);
}

// Joins the words, wrapping each one in quote: {"a","b"} with ", " and "'" gives 'a', 'b'.
std::string Words(const std::vector<std::string>& words, const char* sep, const char* quote) {
  std::string s;
  for (size_t i = 0; i < words.size(); ++i) {
    if (i > 0) s += sep;
    s += quote + words[i] + quote;
  }
  return s;
}

// Words from index 1 up to COMP_CWORD that extend the path to a known path move into it, while
// flags and positional words leave it alone. compgen then filters the path's words by the typed
// prefix, and -o default falls back to default completion when nothing matches.
std::string Bash(const std::vector<Context>& ctxs, const std::string& name) {
  std::string s = "# bash completion for " + name + "\n_" + name + "()\n{\n";
  s += "    local cur=\"${COMP_WORDS[COMP_CWORD]}\" path=\"" + name + "\" w i\n";
  s += "    for ((i = 1; i < COMP_CWORD; i++)); do\n        w=\"${COMP_WORDS[i]}\"\n";
  s += "        case \"$path $w\" in\n";
  for (size_t i = 1; i < ctxs.size(); ++i)
    s += "            \"" + ctxs[i].path + "\") path=\"$path $w\" ;;\n";
  s += "        esac\n    done\n    local opts=\"\"\n    case \"$path\" in\n";
  for (const Context& c : ctxs)
    s += "        \"" + c.path + "\") opts=\"" + Words(c.words, " ", "") + "\" ;;\n";
  s += "    esac\n    COMPREPLY=($(compgen -W \"$opts\" -- \"$cur\"))\n}\n";
  s += "complete -o default -F _" + name + " " + name + "\n";
  return s;
}

// words[1] is the command name and CURRENT indexes the word being completed, so the loop covers
// words 2 to CURRENT-1. The closing test calls the function directly when it was autoloaded as
// _name, and registers it with compdef when the script is sourced.
std::string Zsh(const std::vector<Context>& ctxs, const std::string& name) {
  std::string s = "#compdef " + name + "\n# zsh completion for " + name + "\n_" + name + "() {\n";
  s += "  local p=\"" + name + "\" w i\n  local -a opts\n";
  s += "  for ((i = 2; i < CURRENT; i++)); do\n    w=\"${words[i]}\"\n    case \"$p $w\" in\n";
  for (size_t i = 1; i < ctxs.size(); ++i)
    s += "      (\"" + ctxs[i].path + "\") p=\"$p $w\" ;;\n";
  s += "    esac\n  done\n  case \"$p\" in\n";
  for (const Context& c : ctxs)
    s += "    (\"" + c.path + "\") opts=(" + Words(c.words, " ", "'") + ") ;;\n";
  s += "  esac\n  compadd -- $opts\n}\n";
  s += "if [ \"$funcstack[1]\" = \"_" + name + "\" ]; then\n  _" + name +
       " \"$@\"\nelse\n  compdef _" + name + " " + name + "\nfi\n";
  return s;
}

// commandline -opc gives the tokens before the cursor; tokens[2..-1] drops the command name.
std::string Fish(const std::vector<Context>& ctxs, const std::string& name) {
  std::string s = "# fish completion for " + name + "\nfunction __" + name + "_complete\n";
  s += "    set -l tokens (commandline -opc)\n    set -l p " + name + "\n";
  s += "    for w in $tokens[2..-1]\n        switch \"$p $w\"\n";
  std::string known;
  for (size_t i = 1; i < ctxs.size(); ++i) known += " '" + ctxs[i].path + "'";
  // All subcommand paths share one case line with several patterns; a root without subcommands
  // gets no case line.
  if (!known.empty()) s += "            case" + known + "\n                set p \"$p $w\"\n";
  s += "        end\n    end\n    switch \"$p\"\n";
  for (const Context& c : ctxs)
    s += "        case '" + c.path + "'\n            printf '%s\\n' " + Words(c.words, " ", "'") +
         "\n";
  s += "    end\nend\ncomplete -c " + name + " -f -a '(__" + name + "_complete)'\n";
  return s;
}

// Elements after the command name are read until the one reaching the cursor, which is the word
// being completed; -like then filters that path's words by the typed prefix.
std::string PowerShell(const std::vector<Context>& ctxs, const std::string& name) {
  std::string s = "# powershell completion for " + name + "\n";
  s += "Register-ArgumentCompleter -Native -CommandName '" + name +
       "' -ScriptBlock {\n    param($wordToComplete, $commandAst, $cursorPosition)\n";
  s += "    $known = @{\n";
  for (const Context& c : ctxs)
    s += "        '" + c.path + "' = @(" + Words(c.words, ", ", "'") + ")\n";
  s += "    }\n    $path = '" + name + "'\n";
  s += "    foreach ($el in ($commandAst.CommandElements | Select-Object -Skip 1)) {\n";
  s += "        if ($el.Extent.EndOffset -ge $cursorPosition) { break }\n";
  s += "        $w = $el.ToString()\n";
  s += "        if ($known.ContainsKey(\"$path $w\")) { $path = \"$path $w\" }\n    }\n";
  s += "    $known[$path] | Where-Object { $_ -like \"$wordToComplete*\" } | ForEach-Object {\n";
  s += "        [System.Management.Automation.CompletionResult]::new($_, $_, 'ParameterValue', $_)\n";
  s += "    }\n}\n";
  return s;
}

}  // namespace

// Any shell name other than bash, zsh or fish yields the PowerShell script.
std::string CompletionScript(Command& root, const std::string& shell) {
  std::vector<Context> ctxs;
  Collect(root, ctxs);
  std::string name = root.Name();
  if (shell == "bash") return Bash(ctxs, name);
  if (shell == "zsh") return Zsh(ctxs, name);
  if (shell == "fish") return Fish(ctxs, name);
  return PowerShell(ctxs, name);
}

// Each kShells entry becomes a subcommand that takes no arguments and prints the script for the
// tree above Root(), wherever this command is attached.
std::unique_ptr<Command> NewCompletionCommand() {
  auto c = NewCommand("completion", "Generate the autocompletion script for the specified shell");
  c->long_text =
      "Generate the autocompletion script for vorlane for the specified shell.\n"
      "See each sub-command's help for details on how to use the generated script.";
  struct Shell {
    const char* name;
    const char* how;
  };
  static const Shell kShells[] = {
      {"bash", "To load completions in your current shell session:\n\n"
               "\tsource <(vorlane completion bash)"},
      {"zsh", "To load completions in your current shell session:\n\n"
              "\tsource <(vorlane completion zsh)"},
      {"fish", "To load completions in your current shell session:\n\n"
               "\tvorlane completion fish | source"},
      {"powershell", "To load completions in your current shell session:\n\n"
                     "\tvorlane completion powershell | Out-String | Invoke-Expression"},
  };
  for (const Shell& sh : kShells) {
    auto sub = NewCommand(sh.name, std::string("Generate the autocompletion script for ") + sh.name);
    sub->long_text = std::string("Generate the autocompletion script for the ") + sh.name +
                     " shell.\n\n" + sh.how;
    sub->args_check = NoArgs();
    std::string shell = sh.name;
    sub->run = [shell](Command& cmd, const Args&) -> Status {
      cmd.Out() << CompletionScript(*cmd.Root(), shell);
      return Status::Ok();
    };
    c->Add(std::move(sub));
  }
  return c;
}

}  // namespace vorlane::cli
