/*
 * Tests the presets, slug making, validation and the identity file's round trip. Each preset is
 * checked against Slugify's output for its own names and against ValidateIdentity. The file tests
 * write into temporary home directories and check exact bytes, permission bits, decoding errors, a
 * named pipe and a symlinked state directory. Error messages are compared whole or by prefix, so
 * any change to their text shows up here.
 */
#include "identity/identity.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "base/testutil.h"
#include "identity/presets.h"

namespace vorlane::identity {
namespace {

using testutil::TempDir;

// Keeps all twelve mode bits, setuid, setgid and sticky included, so 0600 and 0700 must match
// exactly. A failed stat is reported, and the zeroed mode is returned.
uint32_t ModeOf(const std::string& p) {
  struct stat st {};
  EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
  return st.st_mode & 07777;
}

TEST(IdentityPresets, GreekNamesEveryRoleAndUnknownNamesListTheOrder) {
  Result<IdentityConfig> greek = Preset("greek");
  ASSERT_TRUE(greek.ok());
  EXPECT_EQ(greek->SchemaVersion, 1);
  EXPECT_EQ(greek->UserNickname, "");
  EXPECT_EQ(greek->Agents.size(), 12u);
  EXPECT_EQ(greek->Agents.at("architect"), (AgentIdentity{"Zeus", "zeus"}));
  EXPECT_EQ(greek->Agents.at("qa"), (AgentIdentity{"Ártemis", "artemis"}));

  // Clearing the returned config must not affect later calls, because Preset builds a fresh config
  // from the constant tables each time.
  greek->Agents.clear();  // a fresh copy: the table is untouched
  EXPECT_EQ(Preset("greek")->Agents.size(), 12u);

  // Preset names are case-sensitive: "Greek" is unknown. The message lists every preset in
  // PresetNames order.
  Result<IdentityConfig> bad = Preset("Greek");
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().message,
            "identity: preset desconhecido \"Greek\" (validos: greek, norse, potter, thrones, "
            "chaves, pioneers, starwars, eldmark, turma, egyptian)");
}

// Every stored slug is what Slugify makes of its display name, and every
// preset passes validation against the known roles.
TEST(IdentityPresets, StoredSlugsAreTheSlugsOfTheirNames) {
  for (const std::string& name : PresetNames()) {
    Result<IdentityConfig> p = Preset(name);
    ASSERT_TRUE(p.ok()) << name;
    EXPECT_TRUE(ValidateIdentity(*p, KnownAgentIDs()).ok()) << name;
    // Walks every known role, so a preset that lacks a role would throw from Agents.at instead of
    // passing.
    for (const std::string_view role : kKnownAgentIDs) {
      const AgentIdentity& a = p->Agents.at(std::string(role));
      Result<std::string> slug = Slugify(a.DisplayName);
      ASSERT_TRUE(slug.ok()) << a.DisplayName;
      EXPECT_EQ(*slug, a.Slug) << name << "/" << role;
    }
  }
}

TEST(IdentityPresets, PresetFlagValues) {
  const std::string invalid =
      " (validos: none, neutral, greek, norse, potter, thrones, chaves, pioneers, starwars, "
      "eldmark, turma, egyptian)";
  // The empty string and "custom" are refused like any other unknown name. This message lists none
  // and neutral before the presets, unlike Preset's own message.
  for (const char* bad : {"Greek", "", "custom"}) {
    Result<PresetChoice> r = resolveIdentityPreset(bad);
    ASSERT_FALSE(r.ok()) << bad;
    EXPECT_EQ(r.error().message, "identity-preset invalido \"" + std::string(bad) + "\"" + invalid);
  }
  // Both values give a choice with has_identity false and an empty agent map.
  for (const char* none : {"none", "neutral"}) {
    Result<PresetChoice> r = resolveIdentityPreset(none);
    ASSERT_TRUE(r.ok()) << none;
    EXPECT_FALSE(r->has_identity);
    EXPECT_TRUE(r->identity.Agents.empty());
  }
  Result<PresetChoice> norse = resolveIdentityPreset("norse");
  ASSERT_TRUE(norse.ok());
  EXPECT_TRUE(norse->has_identity);
  EXPECT_EQ(norse->identity, *Preset("norse"));
}

// "Zoë\tO'Neil!" drops the tab, apostrophe and exclamation mark, because only spaces and
// underscores become dashes. "Ωmega 7" loses the letter that has no ASCII form. Runs of dashes
// collapse, and dashes at the ends are trimmed. A slug of 40 characters passes and one of 41
// fails.
TEST(Slugify, Cases) {
  struct Case {
    std::string in, want, err;
  } cases[] = {
      {"Babu Frik", "babu-frik", ""},
      {"Ártemis", "artemis", ""},
      {"Aulë", "aule", ""},
      {"R2-D2", "r2-d2", ""},
      {"  __Ana _ Maria__  ", "ana-maria", ""},
      {"Zoë\tO'Neil!", "zoeoneil", ""},
      {"Ωmega 7", "mega-7", ""},
      {"zeus-vl", "zeus-vl", ""},  // refused by ValidateIdentity, not here
      {"!?.,", "", "identity: slug vazio para \"!?.,\""},
      {"", "", "identity: slug vazio para \"\""},
      {std::string(40, 'a'), std::string(40, 'a'), ""},
      {std::string(41, 'a'), "",
       "identity: slug \"" + std::string(41, 'a') +
           "\" excede o tamanho maximo de 40 caracteres (tem 41)"},
  };
  for (const Case& c : cases) {
    Result<std::string> got = Slugify(c.in);
    if (c.err.empty()) {
      ASSERT_TRUE(got.ok()) << c.in << ": " << got.error().message;
      EXPECT_EQ(*got, c.want) << c.in;
    } else {
      ASSERT_FALSE(got.ok()) << c.in;
      EXPECT_EQ(got.error().message, c.err);
    }
  }
}

// Each case builds a config holding only the given agents. An empty map and two well-formed roles
// pass; each faulty case checks the exact first message.
TEST(ValidateIdentity, RefusesEachFault) {
  struct Case {
    std::map<std::string, AgentIdentity> agents;
    std::string err;
  } cases[] = {
      {{}, ""},
      {{{"architect", {"Zeus", "zeus"}}, {"backend", {"Apolo", "apolo"}}}, ""},
      {{{"wizard", {"Zeus", "zeus"}}},
       "identity: agente desconhecido \"wizard\" nao esta na lista de agentes conhecidos"},
      {{{"qa", {"", "zeus"}}}, "identity: display_name vazio para o agente \"qa\""},
      {{{"qa", {"Zeus", "Zeus"}}},
       "identity: slug invalido \"Zeus\" para o agente \"qa\" (esperado padrao "
       "^[a-z0-9]+(-[a-z0-9]+)*$)"},
      {{{"qa", {"Zeus", "ze--us"}}},
       "identity: slug invalido \"ze--us\" para o agente \"qa\" (esperado padrao "
       "^[a-z0-9]+(-[a-z0-9]+)*$)"},
      {{{"architect", {"Zeus", "zeus"}}, {"backend", {"Zeus II", "zeus"}}},
       "identity: slug duplicado \"zeus\" entre os agentes \"architect\" e \"backend\""},
      {{{"qa", {"Zeus", "zeus-vl"}}},
       "identity: slug \"zeus-vl\" do agente \"qa\" nao deve incluir o sufixo \"-vl\"; ele e "
       "acrescentado automaticamente (use \"zeus\" em vez de \"zeus-vl\")"},
  };
  for (const Case& c : cases) {
    IdentityConfig cfg;
    cfg.Agents = c.agents;
    Status s = ValidateIdentity(cfg, KnownAgentIDs());
    EXPECT_EQ(s.ok() ? "" : s.error().message, c.err);
  }
}

TEST(IdentityFile, SaveWritesTheFixedLayoutPrivatelyAndLoadReadsItBack) {
  TempDir home;
  IdentityConfig cfg;
  // The nickname holds <, > and & to show that they are escaped. The roles are inserted out of
  // order to show that they are written sorted.
  cfg.UserNickname = "Ana <&>";
  cfg.Agents["qa"] = {"Ártemis", "artemis"};
  cfg.Agents["architect"] = {"Zeus", "zeus"};
  ASSERT_TRUE(Save(home.dir, cfg).ok());
  EXPECT_EQ(home.Read(".vorlane/identity.json"), R"({
  "schema_version": 1,
  "user_nickname": "Ana \u003c\u0026\u003e",
  "agents": {
    "architect": {
      "display_name": "Zeus",
      "slug": "zeus"
    },
    "qa": {
      "display_name": "Ártemis",
      "slug": "artemis"
    }
  }
}
)");
  EXPECT_EQ(ModeOf(home / ".vorlane/identity.json"), 0600u);
  // The missing .vorlane directory is created by Save with mode 0700.
  EXPECT_EQ(ModeOf(home / ".vorlane"), 0700u);

  Result<IdentityConfig> back = LoadIdentity(home.dir);
  ASSERT_TRUE(back.ok()) << back.error().message;
  // Load reports version 1, while cfg was built with 0, so the version is set before the two are
  // compared.
  cfg.SchemaVersion = 1;
  EXPECT_EQ(*back, cfg);

  // No agents and no nickname: only the schema version.
  ASSERT_TRUE(Save(home.dir, IdentityConfig{}).ok());
  // An empty config still writes the schema version, because EncodeIdentity always adds it.
  EXPECT_EQ(home.Read(".vorlane/identity.json"), "{\n  \"schema_version\": 1\n}\n");
}

// Loading ignores unknown keys both at the top level and inside entries. It refuses any version
// but 1, including an absent one read as 0, and fails decoding on bad JSON or on a version given
// as a string.
TEST(IdentityFile, LoadCases) {
  struct Case {
    const char* content;  // null: no file
    std::string err;      // after "<path>: " where the message names the path
  } cases[] = {
      {nullptr, ""},
      {R"({"schema_version": 1, "agents": {"qa": {"display_name": "X", "slug": "x", "extra": 1}}, "more": true})",
       ""},
      {R"({"schema_version": 2})", "identity: versao de schema nao suportada em {}: 2 (esperado 1)"},
      {R"({"agents": {}})", "identity: versao de schema nao suportada em {}: 0 (esperado 1)"},
      {"{not json", "identity: falha ao decodificar {}: "},
      {R"({"schema_version": "1"})", "identity: falha ao decodificar {}: "},
  };
  // Each case gets its own temporary home. For failures, the identity path replaces "{}" and only
  // that prefix is compared, since the decoder's own text follows it.
  for (const Case& c : cases) {
    TempDir home;
    if (c.content != nullptr) home.Write(".vorlane/identity.json", c.content);
    Result<IdentityConfig> got = LoadIdentity(home.dir);
    if (c.err.empty()) {
      EXPECT_TRUE(got.ok()) << (c.content ? c.content : "(none)") << ": " << got.error().message;
      continue;
    }
    ASSERT_FALSE(got.ok()) << c.content;
    std::string want = c.err;
    want.replace(want.find("{}"), 2, identityPath(home.dir));
    EXPECT_EQ(got.error().message.substr(0, want.size()), want);
  }
}

TEST(IdentityFile, ANamedPipeIsRefusedWithoutWaiting) {
  TempDir home;
  std::filesystem::create_directories(home / ".vorlane");
  // Opening a FIFO for reading would block until a writer appeared; the load must fail at once
  // with "not a regular file".
  ASSERT_EQ(::mkfifo((home / ".vorlane/identity.json").c_str(), 0600), 0);
  Result<IdentityConfig> got = LoadIdentity(home.dir);
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.error().message,
            "identity: falha ao ler " + identityPath(home.dir) + ": not a regular file");
}

TEST(IdentityFile, SaveRefusesALinkedStateDirectory) {
  TempDir home, elsewhere;
  // The state directory is a symlink to another temporary directory. Save must fail with kRefused
  // and leave no identity file at the link's target.
  std::filesystem::create_symlink(elsewhere.dir, home / ".vorlane");
  Status s = Save(home.dir, *Preset("norse"));
  ASSERT_FALSE(s.ok());
  EXPECT_TRUE(s.error().Is(ErrorKind::kRefused));
  EXPECT_EQ(s.error().message.rfind("identity: falha ao gravar " + identityPath(home.dir), 0), 0u)
      << s.error().message;
  EXPECT_FALSE(std::filesystem::exists(elsewhere / "identity.json"));
}

}  // namespace
}  // namespace vorlane::identity
