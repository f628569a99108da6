// Random kept lines and random edits on a box simulated without a window:
// an unedited box gives back its exact bytes; after edits every saved line
// is its block, read with the edited run or whole, and every line outside
// the edited run keeps its bytes and its break.
//
// The input is read as a small program: first the kept text, built from
// pieces (letters, Cyrillic, NUL, byte-order mark, U+2028 and the breaks CR,
// LF, CR LF, U+2029, U+FDD0, U+FDD1), then edits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "storage/linematch.h"
#include "storage/linematch_testing.h"

namespace {

constexpr std::string_view kPieces[] = {
    "a",
    "b",
    "xy",
    "\xD0\x9C\xD0\xBE",  // Cyrillic
    std::string_view("\0", 1),
    "\xEF\xBB\xBF",  // byte-order mark
    "\xE2\x80\xA8",  // U+2028, inside a line
    "\xC2\xA0",      // no-break space
    "\r",
    "\n",
    "\r\n",
    "\xE2\x80\xA9",  // U+2029
    "\xEF\xB7\x90",  // U+FDD0
    "\xEF\xB7\x91",  // U+FDD1
};
constexpr std::size_t kPieceCount = sizeof(kPieces) / sizeof(kPieces[0]);
constexpr std::size_t kTextPieces = 8;  // the pieces an edit may type: no breaks

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Empty() const { return at_ >= size_; }
  std::size_t Next(std::size_t count) { return Empty() ? 0 : data_[at_++] % count; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

void Require(const std::string& problem) {
  if (!problem.empty()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input input(data, size);
  // The kept text: pieces until a byte says stop.
  std::string text;
  const std::size_t length = input.Next(64);
  for (std::size_t i = 0; i < length; ++i) text += kPieces[input.Next(kPieceCount)];
  const vistopa::KeptLines kept(text);
  if (kept.Text() != text) std::abort();

  vistopa::line_match_testing::SimulatedBox box(kept);
  Require(box.Check(box.Read().Text(), true));
  Require(box.Check(box.ReadWhole().Text(), false));

  while (!input.Empty()) {
    const std::size_t b = input.Next(static_cast<std::size_t>(box.Count()));
    const std::string typed(kPieces[input.Next(kTextPieces)]);
    switch (input.Next(5)) {
      case 0:
        box.InsertLineAbove(b, typed);
        break;
      case 1:
        box.RemoveLine(b);
        break;
      case 2:
        box.AppendToLine(b, typed);
        break;
      case 3:
        box.JoinWithNext(b);
        break;
      default:
        box.SplitLine(b, input.Next(8));
        break;
    }
  }
  Require(box.Check(box.Read().Text(), true));
  Require(box.Check(box.ReadWhole().Text(), false));
  return 0;
}
