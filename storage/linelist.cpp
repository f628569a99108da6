/*
 * Appends CR LF–terminated lines to the kept text, and hands saving and UTF-8-repairing loading to
 * the file and UTF-8 helpers.
 */
#include "storage/linelist.h"

#include <utility>

#include "storage/utf8.h"

namespace vistopa {

void LineList::AppendLine(std::string_view line) {
  // An empty text, or one ending in CR or LF, gets no extra break.
  if (!text_.empty() && text_.back() != '\r' && text_.back() != '\n') text_.append("\r\n");
  text_.append(line);
  text_.append("\r\n");
}

void LineList::WriteToFile(const std::string& fileName) const {
  ReplaceFileContents(fileName, text_);
}

ReadOutcome LineList::ReadFromFile(const std::string& fileName) {
  RepairedUtf8 decoded = RepairUtf8(ReadWholeFile(fileName));
  // Assigned only after the read returns, so a throwing read leaves the old text.
  text_ = std::move(decoded.text);
  return ReadOutcome{decoded.exact};
}

}  // namespace vistopa
