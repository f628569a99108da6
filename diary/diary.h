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
  // WriteToFile. Throws FileCreateError, FileWriteError.
  // The user's earlier diary is never lost silently: when the last load found
  // a file that it could not open, or could read only with undecodable bytes
  // replaced, the first save keeps that file under a new name beside it first
  // ("<name>.bak", else "<name>.bak.1", "<name>.bak.2", ...; an existing file
  // is never overwritten). For a symbolic link that is the file it leads to,
  // and the backup lies beside that file; the link stays a link. The backup
  // is a hard link where one can be made, else a copy, flushed to the disk.
  // If no backup can be made the save throws FileCreateError and leaves the
  // file as it is. Later saves make none.
  void SaveDiary(const LineList& diary);

  const std::string& FileName() const { return fileName_; }

 private:
  std::string fileName_;
  bool backupPending_ = false;
};

}  // namespace vistopa
