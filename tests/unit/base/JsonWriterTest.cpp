// JSON text as the browser remote parses it: escaping, invalid UTF-8,
// commas between members and elements at every depth.
#include "base/JsonWriter.h"

#include <gtest/gtest.h>

namespace {

using namespace qv;

TEST(JsonWriterTest, QuotesEscapeWhatJsonRequiresAndKeepTheRest) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"", R"("")"},
        {"テレビ朝日", "\"テレビ朝日\""},
        {R"(a"b\c)", R"("a\"b\\c")"},
        {"line\nbreak\r\ttab", R"("line\nbreak\r\ttab")"},
        {std::string("nul\0end", 7), R"("nul\u0000end")"},
        {"\x1f\x7f", "\"\\u001f\x7f\""},
        {"</script>", R"("</script>")"},
        // Invalid UTF-8 (a Shift-JIS lead byte, a cut sequence) becomes U+FFFD.
        {"\x83\x65", "\"\xEF\xBF\xBD"
                     "e\""},
        {"a\xE3\x81", "\"a\xEF\xBF\xBD\""},
        {"\xF0\x9F\x93\xBA", "\"\xF0\x9F\x93\xBA\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JsonQuote(c.in), c.out) << c.in;
}

TEST(JsonWriterTest, CommasSeparateMembersAndElementsAtEveryDepth) {
    TJsonWriter json;
    json.BeginObject()
        .Key("a")
        .Int(-1)
        .Key("empty")
        .BeginArray()
        .EndArray()
        .Key("list")
        .BeginArray()
        .BeginObject()
        .Key("x")
        .Null()
        .EndObject()
        .Bool(true)
        .String("s")
        .EndArray()
        .Key("o")
        .BeginObject()
        .EndObject()
        .Key("big")
        .Int(int64_t(1) << 40)
        .EndObject();
    EXPECT_EQ(json.Text(),
              R"({"a":-1,"empty":[],"list":[{"x":null},true,"s"],"o":{},"big":1099511627776})");
}

} // namespace
