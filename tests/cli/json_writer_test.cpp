/*
 * Checks that JsonWriter prints one nested document: two spaces of indentation per level, commas
 * between members and a final newline.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "cli/json_writer.h"

namespace vornel {
namespace {

TEST(JsonWriter, NestsWithCommasAndIndentation) {
  std::ostringstream out;
  JsonWriter json(out);
  json.BeginObject();
  // The largest 64-bit unsigned value must come out in full.
  json.Key("a").Number(18446744073709551615u);
  // A container closed straight after opening prints as {} or [] on its key's line.
  json.Key("empty object").BeginObject();
  json.EndObject();
  json.Key("empty array").BeginArray();
  json.EndArray();
  json.Key("list").BeginArray();
  json.String("x");
  json.Null();
  json.Bool(false);
  json.BeginObject();
  // NumberText writes its text unquoted.
  json.Key("t").NumberText("1.5");
  json.EndObject();
  json.EndArray();
  json.EndObject();
  EXPECT_EQ(out.str(),
            "{\n"
            "  \"a\": 18446744073709551615,\n"
            "  \"empty object\": {},\n"
            "  \"empty array\": [],\n"
            "  \"list\": [\n"
            "    \"x\",\n"
            "    null,\n"
            "    false,\n"
            "    {\n"
            "      \"t\": 1.5\n"
            "    }\n"
            "  ]\n"
            "}\n");
}

}  // namespace
}  // namespace vornel
