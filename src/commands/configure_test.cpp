/*
 * Tests the configure command at two levels. The BuildConfigureFile cases feed ConfigureAnswers
 * straight into config::buildConfigureFile and check three things: the exact text, the count of
 * customised fields, and that config::ParseConfig reads each answer back as typed. The
 * ConfigureRun fixture runs the real command through ExecuteArgs in a fresh temporary directory.
 * In it, forms::showForm is replaced by a recorder that stores every form and fills fields from
 * answers_, or fails with form_error_. SetUp saves, and TearDown restores, showForm,
 * configureWorkingDir and the working directory, so the fixture owns those global hooks for each
 * test.
 */
#include "commands/configure.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/text.h"
#include "commands/root.h"
#include "config/parse.h"
#include "forms/run.h"

namespace vorlane::commands {
namespace {

// Every generated file starts with this header, even when no field differs and the body is empty.
const std::string kHeader = "# vorlane.yaml — gerado por vorlane configure\n";
using Strings = std::vector<std::string>;

TEST(BuildConfigureFile, WritesOnlyWhatDiffersAndReadsBack) {
  // lines is the expected body after kHeader; customised is the count the builder reports for that
  // input.
  struct Case {
    const char* name;
    config::ConfigureAnswers answers;
    std::string lines;  // after the header
    int customised;
  } cases[] = {
      {"all defaults", {}, "", 0},
      {"two ADR directories", {.adrDirs = "docs/adr, docs/adr/global"},
       "adr_dirs:\n  - docs/adr\n  - docs/adr/global\n", 1},
      {"only commas and blanks", {.adrDirs = " , ,, "}, "", 0},
      {"default with a trailing comma", {.adrDirs = "docs/adr,"}, "", 0},
      {"WIP 0", {.wipLimit = "0"}, "", 0},
      {"WIP -2", {.wipLimit = "-2"}, "", 0},
      {"WIP abc", {.wipLimit = "abc"}, "", 0},
      {"WIP empty", {.wipLimit = ""}, "", 0},
      {"WIP sign alone", {.wipLimit = "+"}, "", 0},
      {"WIP too large", {.wipLimit = "99999999999999999999"}, "", 0},
      {"WIP +5", {.wipLimit = "+5"}, "wip_limit: 5\n", 1},
      {"WIP 05 with blanks", {.wipLimit = " 05 "}, "wip_limit: 5\n", 1},
      {"REQ directory emptied", {.reqDir = ""}, "req_dir: \n", 1},
      {"roadmap directory with blanks around", {.roadmapDir = "  plans "}, "roadmap_dir: plans\n", 1},
      {"marker req_id:", {.reqMarker = "req_id:"}, "link_fields:\n  req:\n    - \"req_id:\"\n", 1},
      // Texts YAML would read otherwise are quoted instead of written bare.
      {"marker with quote and backslash", {.reqMarker = "a\"b\\c"},
       "link_fields:\n  req:\n    - \"a\\\"b\\\\c\"\n", 1},
      {"directories YAML would misread",
       {.adrDirs = "a: b, #x", .reqDir = "[r]", .roadmapDir = "road #map"},
       "adr_dirs:\n  - \"a: b\"\n  - \"#x\"\nreq_dir: \"[r]\"\nroadmap_dir: \"road #map\"\n", 3},
      {"all five, in file order",
       {.adrDirs = "adr", .reqDir = "req", .roadmapDir = "rm", .wipLimit = "2", .reqMarker = "R:"},
       "adr_dirs:\n  - adr\nreq_dir: req\nroadmap_dir: rm\nwip_limit: 2\nlink_fields:\n  req:\n"
       "    - \"R:\"\n",
       5},
  };
  // Any WIP answer that is not a positive integer after trimming and an optional plus sign writes
  // nothing: "0", "-2", "abc", "", a lone "+" or a 20-digit number all do. "+5" and " 05 " both
  // become wip_limit: 5.
  for (const Case& c : cases) {
    config::ConfigureFile f = config::buildConfigureFile(c.answers);
    // An emptied REQ directory is still written as "req_dir: " with no value. An all-blank ADR
    // list is left out instead, because splitting it yields no usable piece.
    EXPECT_EQ(f.text, kHeader + c.lines) << c.name;
    EXPECT_EQ(f.customised, c.customised) << c.name;
    // Whatever was typed, every later command can load the file and sees the
    // answers as typed.
    auto cfg = config::ParseConfig(f.text);
    ASSERT_TRUE(cfg.ok()) << c.name;
    // ADR directories are compared through the same splitter the writer uses, so the check holds
    // even where blanks or stray commas made the writer leave adr_dirs out.
    EXPECT_EQ(cfg->ADRDirs, config::parseCommaSeparated(c.answers.adrDirs)) << c.name;
    EXPECT_EQ(cfg->REQDir, text::TrimSpace(c.answers.reqDir)) << c.name;
    EXPECT_EQ(cfg->RoadmapDir, text::TrimSpace(c.answers.roadmapDir)) << c.name;
    // In every case the parsed marker list is expected to hold exactly one element, the trimmed
    // marker, whether or not link_fields was written.
    EXPECT_EQ(cfg->LinkFieldsReq, Strings{text::TrimSpace(c.answers.reqMarker)}) << c.name;
  }
}

TEST(BuildConfigureFile, Helpers) {
  // Empty pieces are dropped and each piece is trimmed; an input with no pieces at all yields the
  // default list holding docs/adr.
  EXPECT_EQ(config::parseCommaSeparated("a,,b , c"), (Strings{"a", "b", "c"}));
  EXPECT_EQ(config::parseCommaSeparated(""), Strings{"docs/adr"});
  // These three checks only pin down vector equality: element by element and sensitive to order.
  EXPECT_TRUE((Strings{"a"} == Strings{"a"}));
  EXPECT_FALSE((Strings{"a"} == Strings{"a", "b"}));
  EXPECT_FALSE((Strings{"a", "b"} == Strings{"b", "a"}));
}

// Runs `vorlane configure` in a fresh directory with the user replaced by a
// function that records each form and gives the scripted answers.
class ConfigureRun : public ::testing::Test {
 protected:
  // mkdtemp fills the XXXXXX in place. canonical resolves links in the temp path so that Path()
  // matches the paths the command prints in its messages.
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "vorlane-configure-XXXXXX").string();
    dir_ = std::filesystem::canonical(mkdtemp(tmpl.data())).string();
    char buf[4096];
    ASSERT_NE(::getcwd(buf, sizeof buf), nullptr);
    old_cwd_ = buf;
    ASSERT_EQ(::chdir(dir_.c_str()), 0);
    saved_form_ = forms::showForm;
    saved_wd_ = configureWorkingDir;
    // The recorder copies each form before filling it, so shown_ keeps the forms as the command
    // built them. Keys in answers_ that a form lacks are skipped through Find.
    forms::showForm = [this](forms::Form& form) -> Status {
      shown_.push_back(form);
      if (!form_error_.empty()) return MakeError(form_error_);
      for (auto& [key, value] : answers_)
        if (forms::Field* f = form.Find(key)) f->value = value;
      return Status::Ok();
    };
  }
  // Restores the global hooks and the old directory before removing the temp tree, so later tests
  // see the real form runner and working-directory source.
  void TearDown() override {
    forms::showForm = saved_form_;
    configureWorkingDir = saved_wd_;
    ASSERT_EQ(::chdir(old_cwd_.c_str()), 0);
    std::filesystem::remove_all(dir_);
  }

  // Both streams are cleared first so that each run's output can be checked on its own.
  int Run() {
    out_.str("");
    err_.str("");
    return ExecuteArgs({"configure"}, out_, err_);
  }
  std::string Path() const { return dir_ + "/vorlane.yaml"; }
  std::string Read() const {
    std::ifstream f(Path(), std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
  }
  // Writes the file directly, bypassing the command, to set up an existing vorlane.yaml.
  void Write(const std::string& text) const { std::ofstream(Path(), std::ios::binary) << text; }

  std::string dir_, old_cwd_;
  std::function<Status(forms::Form&)> saved_form_;
  std::function<Result<std::string>()> saved_wd_;
  std::map<std::string, std::string> answers_;
  std::string form_error_;
  std::vector<forms::Form> shown_;
  std::ostringstream out_, err_;
};

// Only two answers are scripted; the other three keep their initial defaults, so exactly two
// fields count as customised.
TEST_F(ConfigureRun, AsksTheFiveQuestionsOnTwoPagesAndWrites) {
  answers_ = {{"adr_dirs", "docs/adr, docs/adr/global"}, {"req_marker", "req_id:"}};
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(out_.str(), "vorlane.yaml gravado com 2 campos customizados\n");
  EXPECT_EQ(err_.str(), "");
  EXPECT_EQ(Read(), kHeader + "adr_dirs:\n  - docs/adr\n  - docs/adr/global\nlink_fields:\n"
                              "  req:\n    - \"req_id:\"\n");
  struct stat st;
  ASSERT_EQ(::stat(Path().c_str(), &st), 0);
  // A freshly created file gets mode 0644.
  EXPECT_EQ(st.st_mode & 0777, 0644u);

  ASSERT_EQ(shown_.size(), 1u);  // no file yet: no question about it
  const forms::Form& form = shown_[0];
  ASSERT_EQ(form.groups.size(), 2u);
  ASSERT_EQ(form.groups[0].fields.size(), 4u);
  ASSERT_EQ(form.groups[1].fields.size(), 1u);
  struct Want {
    const char* title;
    const char* initial;
  } want[] = {{"Diretórios de ADR (separados por vírgula)", "docs/adr"},
              {"Diretório de REQs", "docs/req"},
              {"Diretório raiz de Roadmaps", "docs/roadmaps"},
              {"Limite de itens WIP simultâneos", "1"},
              {"Marcador de REQ inline (ex: REQ: ou req_id:)", "REQ:"}};
  // Fields are matched by position: the first four come from page one and the marker from page
  // two.
  for (size_t i = 0; i < 5; ++i) {
    const forms::Field& f = i < 4 ? form.groups[0].fields[i] : form.groups[1].fields[0];
    EXPECT_EQ(f.kind, forms::FieldKind::kInput);
    EXPECT_EQ(f.title, want[i].title);
    EXPECT_EQ(f.placeholder, want[i].initial);
    EXPECT_FALSE(f.validate) << "the answers are not validated while typed";
  }
}

TEST_F(ConfigureRun, ExistingFileIsRecreatedOrKept) {
  Write("rules: {stale_wip: error}\nagents: [x]\n");
  ::chmod(Path().c_str(), 0600);
  // Cancelling leaves the file byte for byte and prints only the cancel notice; the Select offered
  // still starts on "recreate". The mode was narrowed to 0600 above so that the second run can
  // show the mode is kept.
  answers_ = {{"action", "cancel"}};
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(out_.str(), "Operação cancelada.\n");
  EXPECT_EQ(Read(), "rules: {stale_wip: error}\nagents: [x]\n");
  ASSERT_EQ(shown_.size(), 1u);
  const forms::Field& q = shown_[0].groups.at(0).fields.at(0);
  EXPECT_EQ(q.kind, forms::FieldKind::kSelect);
  EXPECT_EQ(q.title, "vorlane.yaml já existe. O que deseja fazer?");
  ASSERT_EQ(q.options.size(), 2u);
  EXPECT_EQ(q.options[0].label, "Recriar do zero");
  EXPECT_EQ(q.options[0].value, "recreate");
  EXPECT_EQ(q.options[1].label, "Cancelar");
  EXPECT_EQ(q.options[1].value, "cancel");
  EXPECT_EQ(q.value, "recreate");

  // Recreated whole: nothing of the old file survives; the mode stays.
  answers_ = {{"action", "recreate"}, {"wip_limit", "3"}};
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(out_.str(), "vorlane.yaml gravado com 1 campos customizados\n");
  EXPECT_EQ(Read(), kHeader + "wip_limit: 3\n");
  struct stat st;
  ASSERT_EQ(::stat(Path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Each failure gives exit status 1 and a single "Error: " line on err_, and none of them may
// create or change vorlane.yaml.
TEST_F(ConfigureRun, FailuresWriteNothing) {
  // The form fails (the user aborted it).
  form_error_ = "user aborted";
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(out_.str(), "");
  EXPECT_EQ(err_.str(), "Error: erro no wizard: user aborted\n");
  EXPECT_FALSE(std::filesystem::exists(Path()));
  // With a file present the recreate question fails first, so the old content must stay untouched.
  Write("old\n");
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(err_.str(), "Error: erro no wizard: user aborted\n");
  EXPECT_EQ(Read(), "old\n");
  form_error_.clear();
  std::filesystem::remove(Path());

  // No working directory to verify the write against.
  configureWorkingDir = []() -> Result<std::string> { return MakeError("getwd: gone"); };
  // A failing working-directory source becomes the containment refusal, with its own text at the
  // end.
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(err_.str(),
            "Error: refusing write to vorlane.yaml: cannot verify containment: getwd: gone\n");
  EXPECT_FALSE(std::filesystem::exists(Path()));
  configureWorkingDir = saved_wd_;

  // vorlane.yaml is a link: refused by the guard, its target untouched.
  const std::string outside = dir_ + "-outside";
  std::ofstream(outside) << "keep\n";
  std::filesystem::create_symlink(outside, Path());
  EXPECT_EQ(Run(), 1);
  // rfind at position 0 is a prefix check: the text after "refusing reparse-point path " is left
  // free.
  EXPECT_EQ(err_.str().rfind("Error: refusing write to " + Path() + ": refusing reparse-point path ",
                             0),
            0u)
      << err_.str();
  std::ifstream kept(outside);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep\n");
  std::filesystem::remove(outside);
  std::filesystem::remove(Path());

  // vorlane.yaml is a directory: the write itself fails.
  std::filesystem::create_directory(Path());
  EXPECT_EQ(Run(), 1);
  // A directory at the path gets past the guard and fails in the write itself, so the error
  // carries the write prefix.
  EXPECT_EQ(err_.str().rfind("Error: erro ao gravar vorlane.yaml: ", 0), 0u) << err_.str();
}

}  // namespace
}  // namespace vorlane::commands
