/*
 * Pins down the writer's exact output and the decoder's tolerance with table-driven and literal
 * expectations. The cases cover escaping with and without HTML escaping, the boundaries of
 * FormatFloat between plain and exponent notation, member order for both value types, the
 * two-space indentation layout, and which inputs Decode accepts or refuses.
 */
#include "base/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

namespace vorlane::json {
namespace {

// Raw strings hold the expected escape sequences literally; each case streams its expected text so
// that a failure shows which row broke.
TEST(JsonQuoteString, Escaping) {
  struct {
    std::string in;
    bool html;
    std::string want;
  } cases[] = {
      {"", true, R"("")"},
      {"<a href=\"x\">&amp;</a>", true, R"("\u003ca href=\"x\"\u003e\u0026amp;\u003c/a\u003e")"},
      {"<a href=\"x\">&amp;</a>", false, R"("<a href=\"x\">&amp;</a>")"},
      {"back\\slash \"q\" \n\r\t", false, R"("back\\slash \"q\" \n\r\t")"},
      {std::string("\x00\x01\x08\x0b\x0c\x1f\x7f", 7), false,
       "\"\\u0000\\u0001\\u0008\\u000b\\u000c\\u001f\x7f\""},
      {"a\u2028b\u2029c", false, R"("a\u2028b\u2029c")"},
      {"a\u2028b\u2029c", true, R"("a\u2028b\u2029c")"},
      // Each byte that is not UTF-8 becomes one replacement escape.
      {"a\xff" "b\xc3", true, R"("a\ufffdb\ufffd")"},
      {"\xe2\x9c!", true, R"("\ufffd\ufffd!")"},
      {"\xed\xa0\x80", true, R"("\ufffd\ufffd\ufffd")"},
      {"ação ✓ 日本 😀 \u00ad\u200b\ufffd", true, "\"ação ✓ 日本 😀 \u00ad\u200b\ufffd\""},
      {"/", true, R"("/")"},
  };
  for (const auto& c : cases) EXPECT_EQ(QuoteString(c.in, c.html), c.want) << c.want;
}

// The rows straddle both notation boundaries: 1e-6 is still plain while 9.99e-7 is not, and 1e20
// is plain while 1e21 switches to "1e+21".
TEST(JsonFormatFloat, ShortestRoundTrip) {
  struct {
    double d;
    std::string want;
  } cases[] = {
      {0.0, "0"},
      {-0.0, "-0"},
      {3.0, "3"},
      {-2.0, "-2"},
      {0.1, "0.1"},
      {0.1 + 0.2, "0.30000000000000004"},
      {123456789.0, "123456789"},
      {1.5e-6, "0.0000015"},
      {1e-6, "0.000001"},
      {9.99e-7, "9.99e-7"},
      {1e-7, "1e-7"},
      {-2.5e-8, "-2.5e-8"},
      {1.2e-10, "1.2e-10"},
      {1.23e-100, "1.23e-100"},
      {1e20, "100000000000000000000"},
      {123456789012345678901.0, "123456789012345680000"},
      {1e21, "1e+21"},
      {-1.5e22, "-1.5e+22"},
      {1.5e300, "1.5e+300"},
      {5e-324, "5e-324"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
      {std::nan(""), "null"},
      {std::numeric_limits<double>::infinity(), "null"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatFloat(c.d), c.want) << c.want;
}

// Member order is byte order: uppercase "Z" comes before lowercase keys, and the non-ASCII key
// comes last.
TEST(JsonWrite, GenericObjectsSortKeysByBytes) {
  nlohmann::json v = {{"b", 1}, {"a", {1, "x", nullptr, true, false}}, {"é", 2},
                      {"Z", 3}, {"c", nlohmann::json::object()}};
  EXPECT_EQ(Write(v), R"({"Z":3,"a":[1,"x",null,true,false],"b":1,"c":{},"é":2})");
}

// The same writer keeps insertion order when given an ordered_json value.
TEST(JsonWrite, RecordsKeepMemberOrder) {
  nlohmann::ordered_json v;
  v["name"] = "x";
  v["after"] = nlohmann::ordered_json::array();
  v["count"] = 2;
  EXPECT_EQ(Write(v), R"({"name":"x","after":[],"count":2})");
  EXPECT_EQ(Write(v, {.indent = true}),
            "{\n  \"name\": \"x\",\n  \"after\": [],\n  \"count\": 2\n}");
}

TEST(JsonWrite, IndentedNestingAndEmptyContainers) {
  nlohmann::json v = nlohmann::json::parse(
      R"({"a":[],"b":{},"c":[{}, []],"d":{"e":[1,2.5],"f":"<&>"}})");
  EXPECT_EQ(Write(v, {.indent = true}),
            "{\n"
            "  \"a\": [],\n"
            "  \"b\": {},\n"
            "  \"c\": [\n"
            "    {},\n"
            "    []\n"
            "  ],\n"
            "  \"d\": {\n"
            "    \"e\": [\n"
            "      1,\n"
            "      2.5\n"
            "    ],\n"
            "    \"f\": \"\\u003c\\u0026\\u003e\"\n"
            "  }\n"
            "}");
  // With escape_html off, the raw characters appear at the expected indentation.
  EXPECT_NE(Write(v, {.indent = true, .escape_html = false}).find("\n    \"f\": \"<&>\"\n"),
            std::string::npos);
  EXPECT_EQ(Write(nlohmann::json::object(), {.indent = true}), "{}");
  EXPECT_EQ(Write(nlohmann::json::array(), {.indent = true}), "[]");
}

TEST(JsonWrite, ScalarsAndKeys) {
  EXPECT_EQ(Write(nlohmann::json()), "null");
  EXPECT_EQ(Write(nlohmann::json("a\nb")), R"("a\nb")");
  // Integer extremes are written exactly rather than going through a double.
  EXPECT_EQ(Write(nlohmann::json(std::numeric_limits<int64_t>::min())), "-9223372036854775808");
  EXPECT_EQ(Write(nlohmann::json(std::numeric_limits<uint64_t>::max())), "18446744073709551615");
  EXPECT_EQ(Write(nlohmann::json(1e21)), "1e+21");
  EXPECT_EQ(Write(nlohmann::json(2.0)), "2");
  nlohmann::json keys = {{"<k>", "\xff"}};
  EXPECT_EQ(Write(keys), R"({"\u003ck\u003e":"\ufffd"})");
  EXPECT_EQ(Write(keys, {.escape_html = false}), R"({"<k>":"\ufffd"})");
}

TEST(JsonDecode, ToleratesInvalidUTF8InStringsOnly) {
  Result<nlohmann::json> v = Decode("{\"a\": \"x\xff\xfey\", \"b\": [1, 2.5, null]}");
  ASSERT_TRUE(v.ok()) << v.error().message;
  EXPECT_EQ((*v)["a"], "x\xEF\xBF\xBD\xEF\xBF\xBDy");
  EXPECT_EQ((*v)["b"].size(), 3u);
  // In order, these inputs fail as empty text, an unclosed object, two values, a leading
  // byte-order mark, an invalid byte outside a string, and nesting one level too deep.
  for (std::string bad : {std::string(""), std::string("{"), std::string("{} {}"),
                          std::string("\xEF\xBB\xBF{}"), std::string("[\xff]"),
                          std::string(10001, '[') + std::string(10001, ']')}) {
    EXPECT_FALSE(Decode(bad).ok()) << bad.substr(0, 20);
  }
  // Exactly 10000 levels is the deepest accepted.
  std::string deep = std::string(10000, '[') + std::string(10000, ']');
  EXPECT_TRUE(Decode(deep).ok());
  EXPECT_TRUE(Decode("  \"[[[\" \n").ok());  // brackets inside strings do not nest
}

}  // namespace
}  // namespace vorlane::json
