// Line matching: what goes in comes out byte for byte, typed breaks are CR LF,
// edited lines keep their breaks, and a run of edited lines is matched alone.
#include "storage/linematch.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "storage/linematch_testing.h"

namespace vistopa {
namespace {

using namespace std::string_literals;
using line_match_testing::SimulatedBox;

std::vector<std::string> ShownLines(const KeptLines& kept) {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < kept.size(); ++i) lines.emplace_back(kept.Shown(i));
  return lines;
}

TEST(KeptLines, SplitAtEveryBlockEndingBreak) {
  struct Case {
    std::string text;
    std::vector<std::string> bytes, breaks;
  };
  const Case cases[] = {
      {"", {""}, {""}},
      {"a\r\nb\nc\rd", {"a", "b", "c", "d"}, {"\r\n", "\n", "\r", ""}},
      {"a\r\nb\rc\n", {"a", "b", "c", ""}, {"\r\n", "\r", "\n", ""}},
      {"a\r\r\nb", {"a", "", "b"}, {"\r", "\r\n", ""}},
      {"\n\r\n\r", {"", "", "", ""}, {"\n", "\r\n", "\r", ""}},
      {"\r\n", {"", ""}, {"\r\n", ""}},
      // U+2029 and the frame markers U+FDD0, U+FDD1 end a block.
      {"a\xE2\x80\xA9"
       "b\nc",
       {"a", "b", "c"},
       {"\xE2\x80\xA9", "\n", ""}},
      {"a\xEF\xB7\x90"
       "b\xEF\xB7\x91"
       "c",
       {"a", "b", "c"},
       {"\xEF\xB7\x90", "\xEF\xB7\x91", ""}},
      // U+2028, NUL, a byte-order mark and other U+20xx / U+FDxx stay in the line.
      {"a\xE2\x80\xA8"
       "b\0c\xEF\xBB\xBF\xE2\x80\xA6\xEF\xB7\x92\r\n"s,
       {"a\xE2\x80\xA8"
        "b\0c\xEF\xBB\xBF\xE2\x80\xA6\xEF\xB7\x92"s,
        ""},
       {"\r\n", ""}},
      // Cut short at the end: not a break.
      {"a\xE2\x80", {"a\xE2\x80"}, {""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    const KeptLines kept(c.text);
    ASSERT_EQ(kept.size(), c.bytes.size());
    for (std::size_t i = 0; i < kept.size(); ++i) {
      EXPECT_EQ(kept.Bytes(i), c.bytes[i]) << i;
      EXPECT_EQ(kept.BreakAfter(i), c.breaks[i]) << i;
    }
    EXPECT_EQ(kept.Text(), c.text);
  }
}

TEST(KeptLines, AppendLineFollowsLineListAppendLine) {
  const std::string befores[] = {"", "abc", "a\r\n", "a\n", "a\r", "a\xE2\x80\xA9", "a\r\n\r"};
  const std::string lines[] = {"L", "", "x\ny\rz",
                               "\xEF\xBB\xBF"
                               "b"};
  for (const std::string& before : befores) {
    for (const std::string& line : lines) {
      SCOPED_TRACE(testing::PrintToString(before) + " + " + testing::PrintToString(line));
      KeptLines kept(before);
      const KeptLines untouched(before);
      const std::size_t unchanged = kept.AppendLine(line);
      LineList list(before);
      list.AppendLine(line);
      EXPECT_EQ(kept.Text(), list.Text());
      // The same lines as a fresh split, and the earlier lines untouched.
      const KeptLines fresh(list.Text());
      ASSERT_EQ(kept.size(), fresh.size());
      for (std::size_t i = 0; i < kept.size(); ++i) {
        EXPECT_EQ(kept.Bytes(i), fresh.Bytes(i));
        EXPECT_EQ(kept.BreakAfter(i), fresh.BreakAfter(i));
      }
      ASSERT_EQ(unchanged, untouched.size() - 1);
      for (std::size_t i = 0; i < unchanged; ++i) EXPECT_EQ(kept.Bytes(i), untouched.Bytes(i));
    }
  }
}

// Blocks that are the kept lines give back exactly the kept text, read whole
// or with an empty run of edited lines.
TEST(MatchLines, UnchangedBlocksGiveBackTheTextByteForByte) {
  const std::string texts[] = {
      "",
      "a\r\nb\nc\rd",
      "a\r\nb\rc\n",
      "a\r\r\nb",
      "\n\r\n\r",
      "\xEF\xBB\xBF"
      "first\r\nsecond\r\n",
      "\xEF\xBB\xBF",
      "a\n\xEF\xBB\xBF\xEF\xBB\xBF"
      "b",
      "a\xC2\xA0"
      "b\r\n\xC2\xA0\r\n",
      "\xD0\x9C\xD0\xBE\xD1\x81\xD1\x82\r\n\xD0\xB4",
      "a\xE2\x80\xA8"
      "b\r\n",
      "a\xE2\x80\xA9"
      "b\nc",
      "a\xEF\xB7\x90"
      "b\xEF\xB7\x91"
      "c",
      "a\0b\r\nc"s,
      "\tx  \r\n  ",
      "a\r\n\n",  // CR LF then an empty LF line
      "a\r\r",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(testing::PrintToString(text));
    const KeptLines kept(text);
    EXPECT_EQ(MatchLines(kept, ShownLines(kept)).Text(), text);
    EXPECT_EQ(MatchLines(kept, kept.size(), kept.size(), {}).Text(), text);
    EXPECT_EQ(MatchLines(kept, 0, kept.size(), ShownLines(kept)).Text(), text);
  }
}

TEST(MatchLines, EditedBoxesKeepTheBytesTheyCanAndTypeCrLf) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> blocks;
    std::string expected;
  };
  // Lines with LF and lone CR breaks, and `typed` new lines typed between
  // them, spread over the whole text: an edit of `typed` diff steps. The
  // untouched lines keep their breaks; the typed ones are CR LF.
  auto typedBetween = [](const char* name, int typed) {
    Case c{name, "", {}, ""};
    for (int i = 0; i < 2 * typed + 2; ++i) {
      const std::string line = 'k' + std::to_string(i);
      const char* const lineBreak = i % 3 == 2 ? "\r" : "\n";
      c.text.append(line).append(lineBreak);
      c.blocks.push_back(line);
      c.expected.append(line).append(lineBreak);
      if (i % 2 == 1 && i / 2 < typed) {
        const std::string typedLine = 'n' + std::to_string(i);
        c.blocks.push_back(typedLine);
        c.expected.append(typedLine).append("\r\n");
      }
    }
    c.blocks.emplace_back();  // the empty line after the last break
    return c;
  };
  const Case cases[] = {
      {"two edits far apart",
       "l1\nl2\rl3\nl4\nl5\n",
       {"l1", "new", "l2", "l3", "l4", "l5Y", ""},
       "l1\nnew\r\nl2\rl3\nl4\nl5Y\n"},
      {"a line typed after an LF file's last line", "a\nb", {"a", "b", "c"}, "a\nb\r\nc"},
      {"a line typed after a CR file's last line", "a\rb", {"a", "b", "c"}, "a\rb\r\nc"},
      {"typing on the empty last line", "a\nb\n", {"a", "b", "c", "d"}, "a\nb\nc\r\nd"},
      {"a new line between LF lines", "a\nb\n", {"a", "new", "b", ""}, "a\nnew\r\nb\n"},
      {"an edited line keeps its break", "a\rb\nc\r\n", {"a", "bX", "c", ""}, "a\rbX\nc\r\n"},
      {"an edited first line keeps its byte-order mark",
       "\xEF\xBB\xBF"
       "ab\nc",
       {"\xEF\xBB\xBF"
        "abX",
        "c"},
       "\xEF\xBB\xBF"
       "abX\nc"},
      {"no-break space on an edited line",
       "a\xC2\xA0"
       "b\nc",
       {"a\xC2\xA0"
        "bX",
        "c"},
       "a\xC2\xA0"
       "bX\nc"},
      {"an edit on the unterminated last line", "a\nb", {"a", "bX"}, "a\nbX"},
      {"pasted lines are CR LF", "a\nb", {"a", "b1", "2", "3", "4"}, "a\nb1\r\n2\r\n3\r\n4"},
      {"two lines edited in place keep their breaks",
       "a\rb\nc\r\nd",
       {"a", "B", "C", "d"},
       "a\rB\nC\r\nd"},
      {"a deleted line takes its break along", "a\rb\nc\r\nd", {"a", "c", "d"}, "a\rc\r\nd"},
      {"everything deleted", "a\r\nb\nc", {""}, ""},
      {"the old last line is no longer last", "a\nb", {"a", "b", "", "c"}, "a\nb\r\n\r\nc"},
      // "a" CR "b" LF with the b deleted once came out as "a" CR LF: the kept
      // lone CR and the emptied line's LF read back as one break.
      {"a lone CR before an emptied LF line is not read as CR LF",
       "a\rb\n",
       {"a", "", ""},
       "a\r\n\n"},
      // Its break would not tell the block from the two lines it replaces.
      {"one block in place of two lines is typed, so CR LF",
       "x\r\ny\nz\r\nw",
       {"x", "Y", "w"},
       "x\r\nY\r\nw"},
      typedBetween("an edit of 101 diff steps", 101),
      typedBetween("an edit of 500 diff steps", 500),
      typedBetween("an edit of 1000 diff steps", 1000),
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const KeptLines kept(c.text);
    EXPECT_EQ(MatchLines(kept, c.blocks).Text(), c.expected);
  }
}

TEST(MatchLines, ARunOfEditedLinesIsMatchedAloneAndTheRestCopied) {
  struct Case {
    const char* name;
    std::string text;
    std::size_t begin, end;
    std::vector<std::string> run;
    std::string expected;
  };
  const Case cases[] = {
      {"a line typed inside the run", "x\ny\rz\r\nw", 1, 3, {"y", "Q", "z"}, "x\ny\rQ\r\nz\r\nw"},
      {"a line edited in place", "x\ny\rz\r\nw", 1, 2, {"yy"}, "x\nyy\rz\r\nw"},
      {"the lone CR before the run meets an emptied LF line", "a\rb\nc", 1, 2, {""}, "a\r\n\nc"},
      {"the lone CR ending the run meets an empty LF line after it",
       "a\rb\r\n\nz",
       0,
       2,
       {"a"},
       "a\r\n\nz"},
      {"the last lines deleted", "a\nb\rc", 1, 3, {}, "a"},
      {"lines added after the last", "a\nb", 2, 2, {"c"}, "a\nb\r\nc"},
      {"the first line replaced", "a\r\nb\nc", 0, 1, {"A", "A2"}, "A\r\nA2\r\nb\nc"},
      // The run is matched on its own: an equal line outside it is not used.
      {"equal lines outside the run stay where they are", "x\ry\nx\nz", 1, 2, {"x"}, "x\rx\nx\nz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const KeptLines kept(c.text);
    EXPECT_EQ(MatchLines(kept, c.begin, c.end, c.run).Text(), c.expected);
  }
}

TEST(MatchLines, LinesShownOtherwiseMatchByWhatTheyShow) {
  // A line that is not valid UTF-8 is shown with a replacement; a block
  // showing that keeps the line's bytes.
  KeptLines kept("a\xFF\nb");
  ASSERT_EQ(kept.LinesNotValidUtf8(0, 2), std::vector<std::size_t>{0});
  kept.SetShown(0, "a\xEF\xBF\xBD");
  EXPECT_EQ(MatchLines(kept, {"a\xEF\xBF\xBD", "bX"}).Text(), "a\xFF\nbX");
  EXPECT_EQ(MatchLines(kept, {"a\xEF\xBF\xBDX", "b"}).Text(), "a\xEF\xBF\xBDX\nb");
  EXPECT_TRUE(kept.LinesNotValidUtf8(1, 2).empty());
  EXPECT_TRUE(kept.LinesNotValidUtf8(0, 0).empty());
  EXPECT_FALSE(kept.AllValidUtf8());
  // The answer follows appended lines.
  KeptLines valid("a\nb");
  EXPECT_TRUE(valid.AllValidUtf8());
  valid.AppendLine("\xFF");
  EXPECT_FALSE(valid.AllValidUtf8());
  EXPECT_EQ(valid.LinesNotValidUtf8(0, valid.size()), std::vector<std::size_t>{2});
}

// Random kept lines and random edits: whatever the edits, the saved bytes
// split at their breaks give exactly the blocks, and the lines outside the
// edited run come back byte for byte.
TEST(MatchLines, RandomEditsAlwaysReadBackAsTheBlocks) {
  const std::vector<std::string> lines{"a",   "b",         "", "\xD0\x9C\xD0\xBE\xD1\x81\xD1\x82",
                                       "a b", "x\xC2\xA0y"};
  const std::vector<std::string> breaks{"\r\n", "\n", "\r", "\xE2\x80\xA9"};
  std::mt19937 random(20261213);
  auto pick = [&random](std::size_t count) {
    return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
  };
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const std::size_t count = 1 + pick(25);
    for (std::size_t i = 0; i < count; ++i) {
      text += lines[pick(lines.size())];
      if (i + 1 < count || pick(2) == 0) text += breaks[pick(breaks.size())];
    }
    const KeptLines kept(text);
    SimulatedBox box(kept);
    const int edits = static_cast<int>(pick(5));
    for (int e = 0; e < edits; ++e) {
      const std::size_t b = pick(box.Count());
      switch (pick(5)) {
        case 0:
          box.InsertLineAbove(b, lines[pick(lines.size())]);
          break;
        case 1:
          box.RemoveLine(b);
          break;
        case 2:
          box.AppendToLine(b, "+");
          break;
        case 3:
          box.JoinWithNext(b);
          break;
        default:
          box.SplitLine(b, 1);
          break;
      }
    }
    SCOPED_TRACE(testing::PrintToString(text));
    EXPECT_EQ(box.Check(box.Read().Text(), true), "");
    EXPECT_EQ(box.Check(box.ReadWhole().Text(), false), "");
    if (HasFailure()) break;
  }
}

}  // namespace
}  // namespace vistopa
