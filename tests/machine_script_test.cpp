// Key scripts: what each line turns into, and the lines that are refused.
#include <gtest/gtest.h>

#include <sstream>

#include "harness/key_script.h"
#include "tests/fake_host.h"

namespace {

// Parses a whole script under the file name "s" and reports any parse error through gtest, so each
// caller gets just the events.
std::vector<ScriptEvent> Parse(const std::string& text) {
  std::istringstream in(text);
  std::vector<ScriptEvent> events;
  std::string error;
  EXPECT_TRUE(ParseKeyScript(in, "s", events, error)) << error;
  return events;
}

}  // namespace

TEST(KeyScript, TapIsDownThenUpOneFrameLater) {
  // Comment and blank lines make no events; time 10 becomes 10000 ticks, so one unit is 1000 ticks
  // and the tap's up lands one unit later, at 11000.
  auto e = Parse("# a comment\n\n10 tap Escape\n");
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0].ticks, 10000u);
  EXPECT_TRUE(e[0].down);
  // Escape gives scan code 0x01 and also a keystroke with character 27.
  EXPECT_EQ(e[0].scanCode, 0x01);
  EXPECT_TRUE(e[0].hasKeystroke);
  EXPECT_EQ(e[0].character, 27);
  EXPECT_EQ(e[1].ticks, 11000u);
  EXPECT_FALSE(e[1].down);
}

TEST(KeyScript, RelativeTimesCountFromThePreviousLine) {
  // +3 counts from 5 to 8 and +0.5 from 8 to 8.5, that is 8500 ticks; an arrow key such as Down
  // carries character 0.
  auto e = Parse("5 down Down\n+3 up Down\n+0.5 down PageDown\n");
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(e[0].ticks, 5000u);
  EXPECT_EQ(e[0].scanCode, 0x50);
  EXPECT_EQ(e[0].character, 0);
  EXPECT_EQ(e[1].ticks, 8000u);
  EXPECT_EQ(e[2].ticks, 8500u);
  EXPECT_EQ(e[2].scanCode, 0x51);
}

TEST(KeyScript, TypeTapsEachCharacterOnePerFrame) {
  // The script text is type "aB \"!": the backslash-escaped quote is one character, so five
  // characters give five downs and five ups.
  auto e = Parse("1 type \"aB \\\"!\"\n");
  // five characters: a, B, space, ", !
  ASSERT_EQ(e.size(), 10u);
  const uint8_t characters[] = {'a', 'B', ' ', '"', '!'};
  // Shifted characters use the scan code of their unshifted key: B that of b, '"' the apostrophe
  // key's, '!' the 1 key's.
  const uint8_t scans[] = {0x1E, 0x30, 0x39, 0x28, 0x02};
  int downs = 0;
  for (const auto& event : e) {
    if (!event.down) continue;
    // Each down falls one unit, 1000 ticks, after the previous one: 1000, 2000, up to 5000.
    EXPECT_EQ(event.ticks, 1000u + 1000u * static_cast<unsigned>(downs));
    EXPECT_EQ(event.character, characters[downs]);
    EXPECT_EQ(event.scanCode, scans[downs]);
    ++downs;
  }
  EXPECT_EQ(downs, 5);
}

TEST(KeyScript, LetterKeysTypeSmallLetters) {
  // A letter key gives its small letter; F10 has a scan code but no character.
  auto e = Parse("0 down A\n0 down 7\n0 down ;\n0 down F10\n");
  EXPECT_EQ(e[0].character, 'a');
  EXPECT_EQ(e[1].scanCode, 0x08);
  EXPECT_EQ(e[1].character, '7');
  EXPECT_EQ(e[2].scanCode, 0x27);
  EXPECT_EQ(e[3].scanCode, 0x44);
  EXPECT_EQ(e[3].character, 0);
}

TEST(KeyScript, BadLinesAreNamed) {
  const struct {
    const char* script;
    const char* expected;
  } cases[] = {
      {"1 tap Escape\nx tap A\n", "line 2: bad time"},
      {"1 press A\n", "line 1: unknown action \"press\""},
      {"1 tap Fnord\n", "line 1: unknown key \"Fnord\""},
      {"1 tap\n", "line 1: tap needs a key"},
      {"1 tap A B\n", "line 1: unexpected \"B\""},
      {"1 type abc\n", "line 1: type needs a text in double quotes"},
      {"1 type \"abc\n", "line 1: the text of type has no closing quote"},
      {"-1 tap A\n", "line 1: bad time"},
      {"1.2345 tap A\n", "line 1: bad time"},
      {"1\n", "line 1: missing action"},
  };
  for (const auto& c : cases) {
    std::istringstream in(c.script);
    std::vector<ScriptEvent> events;
    std::string error;
    // The file name passed here must appear in the error together with the line number.
    EXPECT_FALSE(ParseKeyScript(in, "keys.txt", events, error)) << c.script;
    EXPECT_NE(error.find("keys.txt"), std::string::npos) << error;
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  }
}

TEST(KeyScript, PlayerAppliesEventsWhenTheirTimeComes) {
  FakeHost host;
  ScriptPlayer player;
  player.Load(Parse("2 tap Up\n"));
  // Nothing is due before 2000 ticks, so the port still shows 0x9C, the state before any key.
  EXPECT_EQ(player.ApplyUntil(1999), 0);
  EXPECT_EQ(Machine.port, 0x9C);
  // The down of Up is due at 2000: the port shows 0x48 and one keystroke is queued, while its up
  // waits until 3000.
  EXPECT_EQ(player.ApplyUntil(2000), 1);
  EXPECT_EQ(Machine.port, 0x48);
  EXPECT_EQ(Machine.typeAheadCount, 1);
  EXPECT_FALSE(player.Exhausted());
  EXPECT_EQ(player.NextTime(), 3000u);
  EXPECT_EQ(player.ApplyUntil(5000), 1);
  // 0xC8 is Up's 0x48 with the release bit 0x80 set.
  EXPECT_EQ(Machine.port, 0xC8);
  EXPECT_TRUE(player.Exhausted());
}

TEST(KeyScript, QuickReleasesCanBeHeldUntilTheNextFrame) {
  FakeHost host;
  ScriptPlayer player;
  player.Load(Parse("1 tap Escape\n3 tap Up\n"));
  // a late frame: the tap's down and up are both due, the up waits
  EXPECT_EQ(player.ApplyUntil(5000, true), 1);
  EXPECT_EQ(Machine.port, 0x01);
  // A second call in the same frame applies nothing: the held up waits until MarkFrame starts a
  // new frame.
  EXPECT_EQ(player.ApplyUntil(5000, true), 0);
  player.MarkFrame();
  EXPECT_EQ(player.ApplyUntil(5000, true), 2);  // Escape's up, then Up's down
  EXPECT_EQ(Machine.port, 0x48);
  EXPECT_EQ(player.ApplyUntil(5000, false), 1);  // without holding, Up's up goes at once
  EXPECT_EQ(Machine.port, 0xC8);
}
