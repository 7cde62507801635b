/*
 * Tests askADRContent by replacing forms::showForm with a lambda that inspects and answers the
 * form, so no terminal is needed.
 */
#include "generators/adr_form.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "forms/run.h"

namespace vorlane::generators {
namespace {

// Puts the real showForm back after each test.
class ADRFormTest : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = forms::showForm; }
  void TearDown() override { forms::showForm = saved_; }

 private:
  std::function<Status(forms::Form&)> saved_;
};

TEST_F(ADRFormTest, FourPagesFillTheFourSections) {
  std::vector<std::string> seen;
  // Checks that every page is one empty input field, records each title and description in order,
  // and types an answer derived from the title.
  forms::showForm = [&](forms::Form& form) -> Status {
    for (forms::Group& g : form.groups) {
      EXPECT_EQ(g.fields.size(), 1u);
      forms::Field& f = g.fields[0];
      EXPECT_EQ(f.kind, forms::FieldKind::kInput);
      EXPECT_EQ(f.value, "");
      seen.push_back(f.title + " / " + f.description);
      f.value = "answer to " + f.title;
    }
    return Status::Ok();
  };
  ADRContent c;
  c.Title = "Use Postgres";
  ASSERT_TRUE(askADRContent(c).ok());
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "Context / What is the situation that motivates this decision?",
                      "Decision / What was decided?",
                      "Consequences / What are the positive and negative consequences?",
                      "Alternatives Considered / What other options were evaluated and why "
                      "were they rejected?"}));
  // The title is not a form page, so the value set before the call survives it.
  EXPECT_EQ(c.Title, "Use Postgres");
  EXPECT_EQ(c.Context, "answer to Context");
  EXPECT_EQ(c.Decision, "answer to Decision");
  EXPECT_EQ(c.Consequences, "answer to Consequences");
  EXPECT_EQ(c.Alternatives, "answer to Alternatives Considered");
}

TEST_F(ADRFormTest, AFailedFormLeavesTheContentAndWrapsTheError) {
  forms::showForm = [](forms::Form& form) -> Status {
    // Fills a field before failing, so the check at the end proves that an answer typed before an
    // abort is not copied.
    form.groups[0].fields[0].value = "typed before Ctrl-C";
    return forms::AbortedError();
  };
  ADRContent c;
  Status s = askADRContent(c);
  ASSERT_FALSE(s.ok());
  EXPECT_TRUE(forms::IsAborted(s.error()));
  // The error keeps its aborted kind through the wrapping and gains the "wizard: " prefix.
  EXPECT_EQ(s.error().message, "wizard: " + forms::AbortedError().message);
  EXPECT_EQ(c.Context, "");
}

}  // namespace
}  // namespace vorlane::generators
