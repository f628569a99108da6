// Converting standard input in several threads gives, byte for byte and
// line for line, what one thread gives.
#include "cli/commands.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "grids/grids.h"

namespace vistopa::cli {
namespace {

// A file in memory holding the bytes, read from its start.
class MemoryFile {
 public:
  explicit MemoryFile(std::string_view bytes = {}) : fd_(::memfd_create("commands_test", 0)) {
    EXPECT_GE(fd_, 0);
    EXPECT_EQ(::write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::lseek(fd_, 0, SEEK_SET);
  }
  ~MemoryFile() { ::close(fd_); }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;
  int fd() const { return fd_; }
  std::string Bytes() const {
    std::string bytes(static_cast<std::size_t>(::lseek(fd_, 0, SEEK_END)), '\0');
    EXPECT_EQ(::pread(fd_, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    return bytes;
  }

 private:
  int fd_;
};

struct Result {
  std::string output;
  bool allConverted;
};

Result ConvertInput(Command command, const CoordOptions& coord, std::string_view input,
                    ConvertLinesOptions options, std::size_t blockSize) {
  MemoryFile in(input);
  MemoryFile outFile;
  Sk42 sk42;
  const ConvertContext context{WindowNumberTextSettings({'.', ','}),
                               ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr)), coord,
                               &sk42, SheetOptions{}};
  LineReader reader(in.fd(), blockSize);
  Result result;
  {
    OutputBuffer out(outFile.fd(), 4096);
    result.allConverted = ConvertLines(command, reader, context, out, options);
    out.Flush();
  }
  ::freelocale(context.cLocale);
  result.output = outFile.Bytes();
  return result;
}

// Many lines of a few kinds, good and bad, with every line end.
std::string MixedLines(const std::vector<std::string_view>& kinds, std::size_t count) {
  std::string text = "\xEF\xBB\xBF";
  for (std::size_t i = 0; i < count; ++i) {
    text += kinds[(i * 7 + i / 5) % kinds.size()];
    text += i % 3 == 0 ? "\r\n" : "\n";
  }
  text += kinds.front();  // a last line without a line end
  return text;
}

struct ThreadCase {
  const char* name;
  Command command;
  CoordOptions coord;
  std::vector<std::string_view> kinds;
};

CoordOptions Coord(CoordForm to, Datum from = Datum::kWgs84, Datum into = Datum::kWgs84) {
  CoordOptions options;
  options.to = to;
  options.from = from;
  options.into = into;
  return options;
}

class ConvertLinesInThreads : public testing::TestWithParam<ThreadCase> {};

TEST_P(ConvertLinesInThreads, GiveTheBytesOfOneThread) {
  const ThreadCase& c = GetParam();
  const std::string input = MixedLines(c.kinds, 3000);
  const Result one = ConvertInput(c.command, c.coord, input, {1, 1}, 1 << 20);
  ASSERT_FALSE(one.allConverted) << "every case holds a bad line";
  ASSERT_EQ(std::count(one.output.begin(), one.output.end(), '\n'), 3001);
  // Several blocks, lines cut by the block ends, slices of one line and
  // slices of hundreds.
  for (const std::size_t blockSize : {std::size_t{64}, std::size_t{4096}, std::size_t{1} << 20}) {
    for (const ConvertLinesOptions options :
         {ConvertLinesOptions{2, 1}, ConvertLinesOptions{3, 1}, ConvertLinesOptions{8, 100}}) {
      const Result many = ConvertInput(c.command, c.coord, input, options, blockSize);
      EXPECT_EQ(many.output, one.output)
          << options.threads << " threads, block " << blockSize << " bytes";
      EXPECT_FALSE(many.allConverted);
    }
  }
}

const ThreadCase kThreadCases[] = {
    {"dms2dd", Command::Dms2dd, {}, {"55 45 30", "-55 45 30 37 37 15", "55 x 30", "1 2 3 4 5 6 7"}},
    {"dd2dms", Command::Dd2dms, {}, {"55.7583333", "55.75 37.62", "", "abc"}},
    {"parse", Command::Parse, {}, {"45.1", "1e400", "55,5", "  7 "}},
    {"format", Command::Format, {}, {"0.1", "0x1p-3", "nan", "x"}},
    {"coord_to_mgrs",
     Command::Coord,
     Coord(CoordForm::kMgrs),
     {"55.75 37.62", "37U 412345 6178345", "55°45′N 37°37′E", "55,5,37", "-89.9 179.9"}},
    // Each thread makes its own PROJ objects for the datum and the zones.
    {"coord_sk42_to_gk",
     Command::Coord,
     Coord(CoordForm::kGk, Datum::kSk42, Datum::kSk42),
     {"55.75 37.62", "X=6182350 Y=7412640", "55.75 10.5", "55 45 30"}},
    {"coord_to_sk42",
     Command::Coord,
     Coord(CoordForm::kDd, Datum::kWgs84, Datum::kSk42),
     {"55.75 37.62", "60 30", "-10 -20", "55"}},
};

INSTANTIATE_TEST_SUITE_P(Commands, ConvertLinesInThreads, testing::ValuesIn(kThreadCases),
                         [](const testing::TestParamInfo<ThreadCase>& row) {
                           return std::string(row.param.name);
                         });

// The only bad line in the last thread's slice still makes the run fail,
// and its ERROR line stands in its own place.
TEST(ConvertLinesInThreads, ABadLineInTheLastSliceFailsTheRun) {
  std::string input;
  for (int i = 0; i < 999; ++i) input += "45.5\n";
  input += "oops\n";
  const Result result = ConvertInput(Command::Parse, {}, input, {4, 1}, 1 << 20);
  EXPECT_FALSE(result.allConverted);
  const std::string last = "ERROR: \"oops\" is an invalid float\n";
  ASSERT_GE(result.output.size(), last.size());
  EXPECT_EQ(result.output.substr(result.output.size() - last.size()), last);
  EXPECT_EQ(std::count(result.output.begin(), result.output.end(), '\n'), 1000);
}

// A slice whose thread cannot be started is converted by this thread: no
// line is lost (a slip there dropped the slice, with exit status 0). Here no
// thread can start, since each would need a stack larger than any address
// space, as under `ulimit -s 100000000` where memory is not overcommitted.
TEST(ConvertLinesInThreads, AThreadThatCannotStartLosesNoLine) {
  const std::string input =
      MixedLines({"55.75 37.62", "-33.8688 151.2093", "37U 412345 6178345", "90 0"}, 9999);
  const CoordOptions mgrs = Coord(CoordForm::kMgrs);
  const Result one = ConvertInput(Command::Coord, mgrs, input, {1, 1}, 1 << 20);
  ASSERT_TRUE(one.allConverted);
  ASSERT_EQ(std::count(one.output.begin(), one.output.end(), '\n'), 10000);

  pthread_attr_t usual;
  ASSERT_EQ(::pthread_getattr_default_np(&usual), 0);
  pthread_attr_t huge;
  ASSERT_EQ(::pthread_attr_init(&huge), 0);
  ASSERT_EQ(::pthread_attr_setstacksize(&huge, std::size_t{1} << 62), 0);
  ASSERT_EQ(::pthread_setattr_default_np(&huge), 0);
  bool started = true;
  try {
    std::thread([] {}).join();
  } catch (const std::system_error&) {
    started = false;
  }
  Result many;
  if (!started) many = ConvertInput(Command::Coord, mgrs, input, {4, 1}, 1 << 20);
  EXPECT_EQ(::pthread_setattr_default_np(&usual), 0);
  ::pthread_attr_destroy(&huge);
  ::pthread_attr_destroy(&usual);
  ASSERT_FALSE(started) << "a thread started with a stack of 4 EiB";
  EXPECT_TRUE(many.allConverted);
  EXPECT_EQ(many.output, one.output);
}

// Each further thread takes a stack, an allocation arena and PROJ objects of
// its own: under `ulimit -v 100000` (or `ulimit -d 30000`) coord --to gk of a
// million lines, which one thread converts, ran a helper out of memory and
// aborted with std::bad_alloc. A limit on memory keeps the run to one thread.
TEST(ConvertThreadsRegression, HelpersUnderAMemoryLimitAbortedTheRun) {
  if (ConvertThreadsOfThisProcess() == 1) GTEST_SKIP() << "one thread whatever the limits";
  for (const int resource : {RLIMIT_AS, RLIMIT_DATA}) {
    rlimit saved{};
    ASSERT_EQ(::getrlimit(resource, &saved), 0);
    rlimit limited = saved;
    // Finite, yet far above anything this test uses (the sanitizers too).
    // (The hard limit is infinite: the soft one was, with more than one thread.)
    limited.rlim_cur = RLIM_INFINITY - 1;
    ASSERT_EQ(::setrlimit(resource, &limited), 0);
    const unsigned threads = ConvertThreadsOfThisProcess();
    ASSERT_EQ(::setrlimit(resource, &saved), 0);
    EXPECT_EQ(threads, 1U) << (resource == RLIMIT_AS ? "RLIMIT_AS" : "RLIMIT_DATA");
  }
}

// NextLines hands out the lines Next would, and each view still holds its
// line when the whole batch has been handed out.
TEST(LineReader, NextLinesGivesTheLinesOfNext) {
  const std::string input =
      "\xEF\xBB\xBF"
      "a\r\nbb\n\nccc\rd\n" +
      std::string(300, 'e') + "\nlast\r";
  for (const std::size_t blockSize : {std::size_t{1}, std::size_t{7}, std::size_t{1} << 16}) {
    std::vector<std::string> expected;
    {
      MemoryFile in(input);
      LineReader reader(in.fd(), blockSize);
      std::string_view line;
      while (reader.Next(line)) expected.emplace_back(line);
    }
    ASSERT_EQ(expected.size(), 6U);
    MemoryFile in(input);
    LineReader reader(in.fd(), blockSize);
    std::vector<std::string> got;
    std::vector<std::string_view> lines;
    while (reader.NextLines(lines)) {
      ASSERT_FALSE(lines.empty());
      for (const std::string_view line : lines) {
        got.emplace_back(line);
        EXPECT_EQ(line.data()[line.size()], '\0') << "a NUL after each line";
      }
    }
    EXPECT_EQ(got, expected) << "block " << blockSize;
  }
}

// A buffer filled by a one-byte block had no room left, and the read into
// no room was taken for the end of the input.
TEST(LineReaderRegression, TinyBlockTakenForTheEndOfTheInput) {
  for (const std::size_t blockSize : {std::size_t{0}, std::size_t{1}}) {
    MemoryFile in("abc\ndef");
    LineReader reader(in.fd(), blockSize);
    std::vector<std::string> got;
    std::string_view line;
    while (reader.Next(line)) got.emplace_back(line);
    EXPECT_EQ(got, (std::vector<std::string>{"abc", "def"})) << "block " << blockSize;
  }
}

}  // namespace
}  // namespace vistopa::cli
