// Arbitrary bytes as a file: read into a line list, written to another file.
// Valid UTF-8 must come back byte for byte; anything else must come back as
// valid UTF-8 and be reported as not exact.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "storage/linelist.h"

namespace {

namespace fs = std::filesystem;

// Valid UTF-8 checked another way than the library does: decode each
// sequence by its bit pattern, then demand the shortest encoding of a scalar
// value (no surrogate, nothing above U+10FFFF).
bool IsValidUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b0 = static_cast<std::uint8_t>(s[i]);
    int length = 0;
    std::uint32_t cp = 0;
    if (b0 < 0x80) {
      length = 1;
      cp = b0;
    } else if ((b0 & 0xE0) == 0xC0) {
      length = 2;
      cp = b0 & 0x1Fu;
    } else if ((b0 & 0xF0) == 0xE0) {
      length = 3;
      cp = b0 & 0x0Fu;
    } else if ((b0 & 0xF8) == 0xF0) {
      length = 4;
      cp = b0 & 0x07u;
    } else {
      return false;
    }
    if (i + static_cast<std::size_t>(length) > s.size()) return false;
    for (int k = 1; k < length; ++k) {
      const auto b = static_cast<std::uint8_t>(s[i + static_cast<std::size_t>(k)]);
      if ((b & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (b & 0x3Fu);
    }
    const int shortest = cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
    if (shortest != length || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += static_cast<std::size_t>(length);
  }
  return true;
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One folder for the whole run, made on first use and removed at exit.
class WorkFolder {
 public:
  WorkFolder() {
    std::string pattern = (fs::temp_directory_path() / "fuzz_linelist.XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
  }
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;
  ~WorkFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

const fs::path& Folder() {
  static const WorkFolder folder;
  return folder.path();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const fs::path in = Folder() / "in.txt";
  const fs::path out = Folder() / "out.txt";
  {
    std::ofstream file(in, std::ios::binary | std::ios::trunc);
    file.write(input.data(), static_cast<std::streamsize>(input.size()));
    if (!file) std::abort();
  }

  vistopa::LineList list("something else");
  const vistopa::ReadOutcome outcome = list.ReadFromFile(in.string());
  list.WriteToFile(out.string());
  const std::string written = ReadBytes(out);

  if (written != list.Text()) std::abort();
  if (outcome.exact != IsValidUtf8(input)) std::abort();
  if (outcome.exact && written != input) std::abort();
  if (!outcome.exact && !IsValidUtf8(written)) std::abort();
  // Repair only ever grows the text: one replacement (3 bytes) stands for at
  // least one byte and at most three.
  if (!outcome.exact && written.size() < input.size()) std::abort();
  return 0;
}
