/*
 * Implements the help command: with no argument it prints the available subcommands and then a
 * table of the documented configuration keys. With one argument it shows that subcommand's help or
 * that key's full page, and otherwise it returns an error that may carry a suggestion. The key
 * documentation lives in one fixed table that the listing, the per-key page, the exact lookup and
 * the suggester all read. Other code sees that table only as a read-only span. Suggestions rank
 * every available command name and then every key by an edit distance over code points, keeping
 * the first candidate closer than four.
 */
#include "commands/help.h"

#include <algorithm>
#include <ostream>
#include <sstream>

#include "base/text.h"
#include "cli/tabwriter.h"
#include "commands/commands.h"

namespace vorlane::commands {

namespace {

// The documented configuration keys. These rows are fixed texts, written for
// readers of `vorlane help <key>`; they are not derived from the defaults.
const configKeyDoc kConfigKeyDocs[] = {
    {"adr_dirs", "list of strings", "[\"docs/adr\"]", "Diretórios onde os ADRs são armazenados.", "adr_dirs:\n  - docs/adr\n  - docs/adr/zeus", "Alterar adiciona ou remove diretórios rastreados nas validações de ADR."},
    {"req_dir", "string", "\"docs/req\"", "Diretório onde as REQs são armazenadas.", "req_dir: docs/requirements", "Alterar muda onde o gate procura REQs para validação."},
    {"roadmap_dir", "string", "\"docs/roadmaps\"", "Diretório raiz dos roadmaps.", "roadmap_dir: docs/roadmaps", "Alterar muda onde o gate procura roadmaps em backlog/wip/blocked/done."},
    {"roadmap_namespacing", "flat|by_agent", "\"flat\"", "Estratégia de namespacing dos roadmaps.", "roadmap_namespacing: by_agent", "by_agent cria subdiretórios por agente; flat usa diretório único por estado."},
    {"agents", "list of strings", "[]", "Lista de agentes ativos no projeto.", "agents:\n  - apolo\n  - afrodite", "Agentes registrados recebem subdiretórios próprios no modo by_agent."},
    {"governance_mode", "string", "\"\"", "Modo de governança (strict, lenient).", "governance_mode: lenient", "lenient converte violations em warnings; strict (padrão) bloqueia com exit 1."},
    {"lenient_until", "date (YYYY-MM-DD)", "\"\"", "Prazo obrigatório do modo lenient. Ausência ou data além de 730 dias no futuro reverte para strict (teto de horizonte: nenhuma janela lenient pode ultrapassar ~2 anos sem renovação explícita).", "lenient_until: 2027-03-31", "Sem prazo = strict. Após a data = strict. Regras de carve-out (req_roadmap_lifecycle, ref_targets_exist) nunca são silenciadas pelo modo lenient."},
    {"wip_limit", "integer", "1", "Limite de itens WIP simultâneos.", "wip_limit: 3", "Aumentar reduz a frequência de bloqueio; diminuir exige mais disciplina."},
    {"wip_by_squad", "boolean", "false", "Aplicar limite WIP por squad individualmente.", "wip_by_squad: true", "true aplica o limite por squad; false aplica ao total do projeto."},
    {"require_req_in_commit", "boolean", "false", "Exigir referência de REQ em mensagens de commit.", "require_req_in_commit: true", "true instala hook commit-msg que bloqueia commits sem referência REQ."},
    {"link_fields.req", "list of strings", "[\"REQ:\"]", "Marcadores que identificam link a REQ.", "link_fields:\n  req:\n    - \"REQ:\"\n    - \"req_id:\"", "Alterar muda quais tokens o gate reconhece como link de REQ."},
    {"link_fields.adr", "list of strings", "[\"ADR:\"]", "Marcadores que identificam link a ADR.", "link_fields:\n  adr:\n    - \"ADR:\"\n    - \"adr_id:\"", "Alterar muda quais tokens o gate reconhece como link de ADR."},
    {"link_fields.roadmap", "list of strings", "[\"Roadmap:\"]", "Marcadores que identificam link a Roadmap.", "link_fields:\n  roadmap:\n    - \"Roadmap:\"\n    - \"roadmap_id:\"", "Alterar muda quais tokens o gate reconhece como link de Roadmap."},
    {"acceptance_markers", "list of strings", "[\"## Acceptance Criteria\", \"## Critérios de Aceite\"]", "Marcadores de critério de aceite em documentos WIP.", "acceptance_markers:\n  - \"## Acceptance Criteria\"\n  - \"## Critérios de Aceite\"\n  - \"## AC\"", "Alterar permite personalizar o cabeçalho de seção que o gate valida."},
    {"rules.wip_has_req", "off|warning|error", "\"error\"", "Severidade: WIP sem REQ linkada.", "rules:\n  wip_has_req: warning", "error bloqueia o gate; warning exibe mas não bloqueia; off ignora."},
    {"rules.wip_acceptance", "off|warning|error", "\"error\"", "Severidade: WIP sem critérios de aceite.", "rules:\n  wip_acceptance: warning", "error bloqueia o gate; warning exibe mas não bloqueia; off ignora."},
    {"rules.wip_limit", "off|warning|error", "\"error\"", "Severidade: excesso de itens WIP.", "rules:\n  wip_limit: warning", "error bloqueia o gate; warning exibe mas não bloqueia; off ignora."},
    {"rules.stale_wip", "off|warning|error", "\"warning\"", "Severidade: WIP sem atualização recente.", "rules:\n  stale_wip: error", "Aumentar severidade força revisão de roadmaps parados."},
    {"rules.adr_orphan", "off|warning|error", "\"warning\"", "Severidade: ADR sem REQ vinculada.", "rules:\n  adr_orphan: error", "error força que todo ADR seja referenciado por ao menos uma REQ."},
    {"rules.ref_targets_exist", "off|warning|error", "\"warning\"", "Severidade: referências com destino inexistente.", "rules:\n  ref_targets_exist: error", "error bloqueia quando REQ ou ADR referenciados não existem no repositório."},
    {"rules.folder_status", "off|warning|error", "\"warning\"", "Severidade: coerência entre pasta e status do arquivo.", "rules:\n  folder_status: error", "error bloqueia quando o status no frontmatter não bate com a pasta (ex: done/ com status Open)."},
    {"rules.filename_uniqueness", "off|warning|error", "\"error\"", "Severidade: nomes de arquivo duplicados.", "rules:\n  filename_uniqueness: warning", "error bloqueia quando dois artefatos têm o mesmo basename independentemente de pasta."},
    {"rules.blocked_by_draft_adr", "off|warning|error", "\"error\"", "Severidade: REQ bloqueada por ADR em rascunho.", "rules:\n  blocked_by_draft_adr: warning", "error bloqueia quando REQ Open referencia ADR com Status: Draft."},
    {"trace_id_field", "string", "\"\"", "Campo de frontmatter usado como ID de rastreabilidade estável entre REQ e Roadmap. Vazio = desativado.", "trace_id_field: req_id", "Ativa verificação bidirecional REQ↔Roadmap (traceid_orphan_*, traceid_state_mismatch, traceid_duplicate_*)."},
    {"rules.traceid_orphan_roadmap", "off|warning|error", "\"error\"", "Roadmap com req_id sem REQ correspondente.", "rules:\n  traceid_orphan_roadmap: warning", "Detecta Roadmaps sem REQ pareada."},
    {"rules.traceid_orphan_req", "off|warning|error", "\"error\"", "REQ com req_id sem Roadmap correspondente.", "rules:\n  traceid_orphan_req: warning", "Detecta REQs sem Roadmap pareado."},
    {"rules.traceid_state_mismatch", "off|warning|error", "\"error\"", "REQ e Roadmap com mesmo req_id em estados divergentes (ex: done/wip).", "rules:\n  traceid_state_mismatch: warning", "Garante consistência de estado entre REQ e Roadmap."},
    {"rules.traceid_duplicate_req", "off|warning|error", "\"error\"", "Mesmo req_id em mais de uma REQ.", "rules:\n  traceid_duplicate_req: warning", "Garante unicidade lógica de REQs."},
    {"rules.traceid_duplicate_roadmap", "off|warning|error", "\"error\"", "Mesmo req_id em mais de um Roadmap.", "rules:\n  traceid_duplicate_roadmap: warning", "Garante unicidade lógica de Roadmaps."},
};

}  // namespace

// Returns a view over the static table, so callers get the rows in table order and cannot change
// them. The span stays valid for the whole program.
std::span<const configKeyDoc> configKeyDocs() { return kConfigKeyDocs; }

void printCommandList(std::ostream& w, cli::Command& root) {
  // Tabs separate the name and summary columns, and AlignColumns pads them so every summary starts
  // in the same column. Commands that report themselves unavailable are skipped, so this list
  // matches what suggestTopic can offer.
  std::string table = "Comandos disponíveis:\n";
  for (cli::Command* c : root.Commands()) {
    if (!c->IsAvailable()) continue;
    table += "  " + c->Name() + "\t" + c->Short() + "\n";
  }
  w << cli::AlignColumns(table);
}

void printConfigKeyList(std::ostream& w) {
  // The header row uses the same tab separators as the rows, so KEY, DEFAULT and DESCRIÇÃO line up
  // with their values after alignment.
  std::string table = "Chaves de configuração (vorlane.yaml):\nKEY\tDEFAULT\tDESCRIÇÃO\n";
  // The separator line is 80 copies of a multi-byte box-drawing character, appended one at a time.
  for (int i = 0; i < 80; ++i) table += "─";
  table += "\n";
  // Only key, default and description appear in the listing; type, example and impact are shown
  // only on the per-key page.
  for (const configKeyDoc& d : kConfigKeyDocs)
    table += std::string(d.key) + "\t" + d.default_value + "\t" + d.description + "\n";
  w << cli::AlignColumns(table);
}

// Prints one key's page. The multi-line example is split on newlines so that each line gets a
// four-space indent. For example, "agents:\n  - apolo" becomes two lines under "Example:", each
// shifted four spaces beyond its own indentation.
void printConfigKeyDoc(std::ostream& w, const configKeyDoc& d) {
  w << d.key << "\n";
  w << "  Type:    " << d.type << "\n";
  w << "  Default: " << d.default_value << "\n";
  w << "  Desc:    " << d.description << "\n";
  w << "  Example:\n";
  for (const std::string& line : text::Split(d.example, "\n")) w << "    " << line << "\n";
  w << "  Impact:  " << d.impact << "\n";
}

// Edit distance counted in code points, not bytes. Both strings are first decoded with DecodeRune,
// so a multi-byte character such as "á" is one symbol: "Aná" vs "Ana" gives 1, where comparing
// bytes would give 2.
int levenshtein(const std::string& a, const std::string& b) {
  std::vector<char32_t> ra, rb;
  for (size_t i = 0; i < a.size();) {
    text::Rune r = text::DecodeRune(a, i);
    ra.push_back(r.value);
    i += r.size;
  }
  for (size_t i = 0; i < b.size();) {
    text::Rune r = text::DecodeRune(b, i);
    rb.push_back(r.value);
    i += r.size;
  }
  // Only two rows of the distance table are kept. prev holds the distances from the first i-1
  // runes of a to each prefix of b, and cur is filled for i. Row 0 is 0..|b|, the cost of
  // inserting every rune of b.
  std::vector<int> prev(rb.size() + 1), cur(rb.size() + 1);
  for (size_t j = 0; j <= rb.size(); ++j) prev[j] = static_cast<int>(j);
  for (size_t i = 1; i <= ra.size(); ++i) {
    // The first column is i, the cost of deleting all i runes of a.
    cur[0] = static_cast<int>(i);
    for (size_t j = 1; j <= rb.size(); ++j)
      cur[j] = std::min({prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + (ra[i - 1] == rb[j - 1] ? 0 : 1)});
    // After the swap, prev holds the row just computed, so the answer is read from prev. With an
    // empty a the loop never runs and the result is |b|.
    std::swap(prev, cur);
  }
  return prev[rb.size()];
}

// Candidates are the available commands in the order root gives them, followed by every documented
// key in table order.
std::string suggestTopic(const std::string& topic, cli::Command& root) {
  std::vector<std::string> candidates;
  for (cli::Command* c : root.Commands())
    if (c->IsAvailable()) candidates.push_back(c->Name());
  for (const configKeyDoc& d : kConfigKeyDocs) candidates.push_back(d.key);
  // Starting at 4 with a strict < accepts only distances of 3 or less, and on a tie the earlier
  // candidate wins. For example, "wip_limt" is one insertion from "wip_limit", so that key is
  // offered unless an earlier candidate is just as close. When no candidate qualifies, the result
  // stays "".
  int best = 4;
  std::string result;
  for (const std::string& c : candidates) {
    int d = levenshtein(topic, c);
    if (d < best) {
      best = d;
      result = c;
    }
  }
  return result;
}

std::unique_ptr<cli::Command> newHelpCmd() {
  auto c = cli::NewCommand(
      "help [comando|chave]",
      "Exibe ajuda de comandos e documentação das chaves de configuração do vorlane.yaml");
  c->long_text =
      "Sem argumento: lista os comandos disponíveis e as chaves configuráveis do vorlane.yaml.\n"
      "Com argumento: mostra a ajuda do comando informado, ou a documentação completa da\n"
      "chave de configuração especificada.";
  // A second argument is rejected by the argument check before run is ever called.
  c->args_check = cli::MaximumNArgs(1);
  c->run = [](cli::Command& cmd, const cli::Args& args) -> Status {
    // The lookup always starts at the root command, so every top-level command can be named as a
    // topic.
    cli::Command& root = *cmd.Root();
    std::ostream& out = cmd.Out();
    if (args.empty()) {
      printCommandList(out, root);
      out << "\n";
      printConfigKeyList(out);
      return Status::Ok();
    }
    const std::string& topic = args[0];
    // Commands are matched before keys, so a topic that names both shows the command's help.
    if (cli::Command* sub = root.Child(topic)) {
      out << sub->HelpText();
      return Status::Ok();
    }
    // Key lookup is an exact, case-sensitive comparison against each row's key.
    for (const configKeyDoc& d : kConfigKeyDocs) {
      if (topic == d.key) {
        printConfigKeyDoc(out, d);
        return Status::Ok();
      }
    }
    // An unknown topic becomes an error. The suggestion line is appended only when suggestTopic
    // found a candidate within distance 3.
    std::string msg = "assunto desconhecido: " + topic;
    std::string suggestion = suggestTopic(topic, root);
    if (!suggestion.empty()) msg += "\nVocê quis dizer: " + suggestion + "?";
    return MakeError(msg);
  };
  return c;
}

}  // namespace vorlane::commands
