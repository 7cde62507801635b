/*
 * Checks that looking up an unknown path finds nothing.
 */
#include "base/embed.h"

#include <gtest/gtest.h>

TEST(Embed, MissingFileIsAbsent) { EXPECT_FALSE(vorlane::embed::Find("no/such/file").has_value()); }
