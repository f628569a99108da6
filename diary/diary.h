// The diary file: loading it into a LineList at start, saving it at close.
#pragma once

#include <string>

#include "storage/linelist.h"

namespace vistopa {

// A bare name, resolved against the process's current folder.
inline constexpr char DiaryFileName[] = "journal.vtp";

class DiaryStore {
 public:
  explicit DiaryStore(std::string fileName = DiaryFileName);

  // Clear, then ReadFromFile. Throws FileOpenError (the list stays empty).
  void LoadDiary(LineList& diary);
  // WriteToFile. Throws FileCreateError, FileWriteError. The first save after
  // a load that could not reproduce an existing file keeps that file under a
  // backup name first.
  void SaveDiary(const LineList& diary);

  const std::string& FileName() const { return fileName_; }

 private:
  std::string fileName_;
  bool backupPending_ = false;
};

}  // namespace vistopa
