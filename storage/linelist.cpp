#include "storage/linelist.h"

#include <utility>

#include "storage/fileio.h"
#include "storage/utf8.h"

namespace vistopa {
namespace {

std::string Quoted(std::string_view prefix, std::string_view fileName) {
  std::string message(prefix);
  message.append(fileName);
  message.push_back('"');
  return message;
}

}  // namespace

FileError::FileError(std::string message)
    : std::runtime_error(message), message_(std::move(message)) {}

FileOpenError::FileOpenError(std::string_view fileName)
    : FileError(Quoted("Unable to open file \"", fileName)) {}

FileCreateError::FileCreateError(std::string_view fileName)
    : FileError(Quoted("Unable to create file \"", fileName)) {}

FileWriteError::FileWriteError() : FileError("Stream write error") {}

void LineList::AppendLine(std::string_view line) {
  if (!text_.empty() && text_.back() != '\r' && text_.back() != '\n') text_.append("\r\n");
  text_.append(line);
  text_.append("\r\n");
}

void LineList::WriteToFile(const std::string& fileName) const {
  ReplaceFileContents(fileName, text_);
}

ReadOutcome LineList::ReadFromFile(const std::string& fileName) {
  RepairedUtf8 decoded = RepairUtf8(ReadWholeFile(fileName));
  text_ = std::move(decoded.text);
  return ReadOutcome{decoded.exact};
}

}  // namespace vistopa
