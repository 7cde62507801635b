/*
 * Tests silenceStdout by pointing descriptor 1 at a file, so the test can read what reached the
 * "real" output, and putting the original descriptor back at the end.
 */
#include "update/stdout.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "base/testutil.h"

namespace vorlane::update {
namespace {

TEST(SilenceStdout, WhatTheStepPrintsIsDroppedAndNothingElse) {
  testutil::TempDir t;
  const std::string file = t / "out";
  std::cout.flush();
  std::fflush(stdout);
  const int saved = ::dup(STDOUT_FILENO);
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(::dup2(fd, STDOUT_FILENO), 0);
  ::close(fd);

  // Buffered and not yet flushed when the step starts.
  std::cout << "before\n";
  std::printf("c-before\n");
  // The step prints through both stream kinds and returns an error, which must come back from
  // silenceStdout unchanged.
  Status s = silenceStdout([] {
    std::cout << "inside\n";
    std::printf("c-inside\n");
    return MakeError("step failed");
  });
  std::cout << "after\n";
  std::cout.flush();
  std::fflush(stdout);

  ::dup2(saved, STDOUT_FILENO);
  ::close(saved);
  EXPECT_EQ(s.error().message, "step failed");
  // The lines buffered before the step survive because of the flush before the switch, the step's
  // own lines are dropped, and the later line is written normally.
  EXPECT_EQ(t.Read("out"), "before\nc-before\nafter\n");
}

}  // namespace
}  // namespace vorlane::update
