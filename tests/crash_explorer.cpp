/*
 * Enumerates the folder states a crash could leave after a recorded run and checks each one.
 * Interpret turns the recorder's events, with the snapshot from before the run, into operations on
 * numbered files and folders; CheckComplete replays them and must reach the snapshot from after,
 * or the run is rejected. Explore stops at every crash point, treats as durable what an earlier
 * flush covered, and builds every combination the model allows of the pending name changes and
 * appended bytes. Each distinct state is written into the scratch folder and checked.
 */
#include "tests/crash_explorer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <stdexcept>
#include <utility>

#include "tests/file_test_support.h"

namespace vistopa::crash {
namespace {

namespace fs = std::filesystem;
using syscall_recorder::Call;
using syscall_recorder::Event;

// The unit in which a write may reach the disk in part: a disk sector.
constexpr std::uint64_t kSector = 512;

// One modelled call; inode holds a file number from Interpret, not the system's, and text is the
// line shown for the call.
struct Op {
  enum Kind {
    Create,
    MakeFolder,
    Append,
    FlushFile,
    FlushFolder,
    Rename,
    Link,
    Unlink,
    Mark
  } kind = Mark;
  std::string name;  // paths relative to the explored folder
  std::string newName;
  int inode = -1;
  int folder = 0;  // the folder whose names the call changes or that it flushes; 0 the explored one
  // Append only: where the bytes start, which Interpret requires to be the file's size before the
  // write.
  std::uint64_t offset = 0;
  std::string data;
  bool replaces = false;  // Rename: over a name that existed
  std::string text;
};

// The kinds that add or remove a name or folder; only these wait on a folder flush to become
// durable.
bool ChangesFolder(const Op& op) {
  return op.kind == Op::Create || op.kind == Op::MakeFolder || op.kind == Op::Rename ||
         op.kind == Op::Link || op.kind == Op::Unlink;
}

// The folder that holds a relative path: "" for the explored folder itself.
std::string ParentOf(const std::string& path) { return fs::path(path).parent_path().string(); }

// The recording read as operations on the folder, with every file that the
// folder held or gained numbered (an inode number may be reused; these are
// not), and so every folder in it (0 is the explored folder).
struct Interpreted {
  // Files created during the run get an empty entry here, so every file number indexes this
  // vector.
  std::vector<std::string> initialBytes;  // by file number
  std::map<std::string, int> initialNames;
  std::set<std::string> initialFolders;
  std::vector<Op> ops;
};

std::string Quote(const std::string& s) { return s.empty() ? "\"\"" : s; }

// Throws when the events hold what the model cannot represent, such as a truncation of a non-empty
// file, a write anywhere but the end, or a name moved between folders.
Interpreted Interpret(const Snapshot& before, const std::vector<Event>& events) {
  Interpreted in;
  // A created file overwrites its device and inode entry, so a reused inode maps to its new
  // number.
  std::map<std::pair<dev_t, ino_t>, int> byInode;
  std::map<std::string, int> names;
  std::vector<std::uint64_t> sizes;
  for (const auto& [name, entry] : before.entries) {
    const int id = static_cast<int>(in.initialBytes.size());
    in.initialBytes.push_back(entry.bytes);
    sizes.push_back(entry.bytes.size());
    byInode[{entry.device, entry.inode}] = id;
    names[name] = id;
  }
  in.initialNames = names;
  struct stat folderStat {};
  // The folder's own device and inode let an fsync on it be recognised as folder 0.
  if (::stat(before.folder.c_str(), &folderStat) != 0) {
    throw std::runtime_error("the folder is gone: " + before.folder.string());
  }
  // The folders by number, found by their device and inode, and the folders
  // that bear each name now.
  std::map<std::pair<dev_t, ino_t>, int> foldersByInode{
      {{folderStat.st_dev, folderStat.st_ino}, 0}};
  std::vector<std::string> folderNames{""};
  std::map<std::string, int> folders{{"", 0}};
  for (const auto& [name, folder] : before.folders) {
    const int id = static_cast<int>(folderNames.size());
    foldersByInode[{folder.device, folder.inode}] = id;
    folderNames.push_back(name);
    folders[name] = id;
    in.initialFolders.insert(name);
  }
  // The path relative to the explored folder, or nothing for a path outside
  // it (or the folder itself).
  auto inFolder = [&](const std::string& path) -> std::optional<std::string> {
    fs::path p = fs::path(path).lexically_normal();
    if (!p.has_filename()) p = p.parent_path();  // a trailing "/"
    const fs::path relative = p.lexically_relative(before.folder);
    // An empty result covers paths lexically_relative cannot relate; a leading .. means the path
    // leaves the explored folder.
    if (relative.empty() || relative == "." || *relative.begin() == "..") return std::nullopt;
    return relative.string();
  };
  // The folder that holds a path of the explored folder: one it held or one
  // that a recorded call made.
  auto folderOf = [&](const std::string& name) {
    // Example: a/b.txt looks up folder a, and b.txt looks up the explored folder under the empty
    // name.
    const auto it = folders.find(ParentOf(name));
    if (it == folders.end()) {
      throw std::runtime_error("the recording misses calls: " + name +
                               " lies in a folder that no recorded call made");
    }
    return it->second;
  };
  auto known = [&](const Event& e) -> int {
    const auto it = byInode.find({e.device, e.inode});
    return it == byInode.end() ? -1 : it->second;
  };

  for (const Event& e : events) {
    Op op;
    switch (e.call) {
      case Call::Mark:
        op.text = "-- " + e.label + " --";
        in.ops.push_back(op);
        break;
      case Call::Open: {
        // Failed opens and opens of folders change nothing the model tracks.
        if (e.result != 0 || e.folder) break;
        const auto name = inFolder(e.path);
        if (!name) break;
        // Only an open that made the file yields an operation; it gets a fresh number even when
        // its inode once belonged to another file.
        if (e.created) {
          const int id = static_cast<int>(in.initialBytes.size());
          in.initialBytes.emplace_back();
          sizes.push_back(0);
          byInode[{e.device, e.inode}] = id;
          names[*name] = id;
          op.kind = Op::Create;
          op.name = *name;
          op.inode = id;
          op.folder = folderOf(*name);
          op.text = "create " + *name;
          in.ops.push_back(op);
        } else if ((e.flags & O_TRUNC) != 0 && (e.flags & O_ACCMODE) != O_RDONLY) {
          const int id = known(e);
          if (id >= 0 && sizes[id] > 0) {
            throw std::runtime_error("not modelled: truncation of " + *name);
          }
        }
        break;
      }
      case Call::Write: {
        const int id = known(e);
        // Writes to files the model did not number, and empty writes, are dropped.
        if (id < 0 || e.bytes == 0) break;
        if (e.truncated) throw std::runtime_error("a write too large to record");
        // Example: after writes of 10 and 5 bytes the size is 15, so a write at offset 15 is
        // accepted and one at offset 3 throws.
        if (e.offset != sizes[id]) throw std::runtime_error("not modelled: a write inside a file");
        op.kind = Op::Append;
        op.inode = id;
        op.offset = e.offset;
        op.data = e.data;
        sizes[id] += e.data.size();
        op.text = "write " + std::to_string(e.data.size()) + " bytes at " +
                  std::to_string(e.offset) + " to file #" + std::to_string(id);
        in.ops.push_back(op);
        break;
      }
      case Call::Mkdir: {
        if (e.result != 0) break;
        const auto name = inFolder(e.path);
        if (!name) break;
        op.kind = Op::MakeFolder;
        op.name = *name;
        op.folder = folderOf(*name);
        const int id = static_cast<int>(folderNames.size());
        foldersByInode[{e.device, e.inode}] = id;
        folderNames.push_back(*name);
        folders[*name] = id;
        op.text = "mkdir " + *name;
        in.ops.push_back(op);
        break;
      }
      case Call::Fsync: {
        if (e.result != 0) break;
        // An fsync on a folder or file the model does not know produces no operation.
        if (e.folder) {
          const auto it = foldersByInode.find({e.device, e.inode});
          if (it == foldersByInode.end()) break;
          op.kind = Op::FlushFolder;
          op.folder = it->second;
          op.text = it->second == 0 ? std::string("fsync the folder")
                                    : "fsync the folder " + folderNames[it->second];
        } else {
          const int id = known(e);
          if (id < 0) break;
          op.kind = Op::FlushFile;
          op.inode = id;
          op.text = "fsync file #" + std::to_string(id);
        }
        in.ops.push_back(op);
        break;
      }
      case Call::Rename:
      case Call::Link: {
        if (e.result != 0) break;
        const auto from = inFolder(e.path);
        const auto to = inFolder(e.newPath);
        if (!from && !to) break;
        // Only a rename or link within one folder is modelled; a name entering or leaving the
        // explored folder throws as well.
        if (!from || !to || ParentOf(*from) != ParentOf(*to)) {
          throw std::runtime_error("not modelled: a name moved across folders");
        }
        const auto it = names.find(*from);
        if (it == names.end()) throw std::runtime_error("unknown file " + *from);
        op.kind = e.call == Call::Rename ? Op::Rename : Op::Link;
        op.name = *from;
        op.newName = *to;
        op.inode = it->second;
        op.folder = folderOf(*from);
        // Tested before names is updated, so it tells whether the target existed before this call.
        op.replaces = names.count(*to) != 0;
        names[*to] = it->second;
        if (op.kind == Op::Rename) names.erase(*from);
        op.text = std::string(op.kind == Op::Rename ? "rename " : "link ") + *from + " -> " + *to;
        in.ops.push_back(op);
        break;
      }
      case Call::Unlink: {
        if (e.result != 0) break;
        const auto name = inFolder(e.path);
        if (!name) break;
        const auto it = names.find(*name);
        if (it == names.end()) break;
        op.kind = Op::Unlink;
        op.name = *name;
        op.inode = it->second;
        op.folder = folderOf(*name);
        names.erase(it);
        op.text = "unlink " + *name;
        in.ops.push_back(op);
        break;
      }
    }
  }
  return in;
}

// One way a file may stand on the disk.
struct Version {
  std::string bytes;
  std::string description;
};

// The 512-byte boundaries strictly inside [begin, end).
std::vector<std::uint64_t> CutsInside(std::uint64_t begin, std::uint64_t end) {
  std::vector<std::uint64_t> cuts;
  // Example: begin 100 and end 1100 give 512 and 1024; a boundary equal to begin or end is left
  // out.
  for (std::uint64_t b = (begin / kSector + 1) * kSector; b < end; b += kSector) cuts.push_back(b);
  return cuts;
}

// The versions of one file at a crash point: its durable bytes and the
// appends that no flush covered yet. minSize: a size that the disk surely
// holds (auto_da_alloc).
std::vector<Version> FileVersions(Model model, const std::string& durable,
                                  const std::vector<const Op*>& pending, std::uint64_t minSize,
                                  std::size_t maxStates) {
  // The bytes the file holds with every pending append on disk; Ext4Ordered versions are prefixes
  // of it.
  std::string full = durable;
  for (const Op* a : pending) full += a->data;
  // Example: 100 durable bytes and a pending 1000-byte append give the sizes 100, 512, 1024 and
  // 1100.
  std::vector<std::uint64_t> sizes{durable.size()};
  for (const Op* a : pending) {
    for (const std::uint64_t c : CutsInside(a->offset, a->offset + a->data.size())) {
      sizes.push_back(c);
    }
    sizes.push_back(a->offset + a->data.size());
  }
  std::sort(sizes.begin(), sizes.end());
  sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());

  // Keyed by bytes, so identical versions are kept once with the first description, and the result
  // comes out ordered by bytes.
  std::map<std::string, std::string> found;  // bytes -> description
  for (const std::uint64_t size : sizes) {
    // Sizes below what a rename over an existing name forced onto the disk are impossible.
    if (size < minSize) continue;
    const std::string sizeText =
        "size " + std::to_string(size) + " of " + std::to_string(full.size());
    // Under Ext4Ordered a file holds a prefix of its data; at the durable size no pending byte is
    // involved either.
    if (model == Model::Ext4Ordered || size == durable.size()) {
      found.emplace(full.substr(0, size), sizeText);
      continue;
    }
    // WeakPosix: each sector of each pending write within the size arrives
    // or not, whatever its neighbours did: nothing orders the sectors of one
    // write either (the page cache writes pages back in any order, a disk's
    // cache writes sectors in any order).
    struct Piece {
      const Op* write;
      std::uint64_t begin, end;
    };
    std::vector<Piece> pieces;
    // Each pending write is cut at sector boundaries and at size; a write starting at or beyond
    // size gives no piece.
    for (const Op* a : pending) {
      std::uint64_t begin = a->offset;
      const std::uint64_t end = std::min<std::uint64_t>(a->offset + a->data.size(), size);
      std::vector<std::uint64_t> cuts = CutsInside(begin, end);
      cuts.push_back(end);
      for (const std::uint64_t cut : cuts) {
        if (begin < cut) pieces.push_back({a, begin, cut});
        begin = cut;
      }
    }
    // Each piece doubles the versions of this size; the limit also stops the shift before it
    // overflows.
    if (pieces.size() >= 20 || (std::size_t{1} << pieces.size()) > maxStates) {
      throw std::runtime_error("too many states");
    }
    for (std::size_t subset = 0; subset < (std::size_t{1} << pieces.size()); ++subset) {
      // Bytes beyond the durable part start as zeros, which is what a lost piece is left as.
      std::string bytes = durable;
      bytes.resize(size, '\0');
      std::string text = sizeText;
      for (std::size_t i = 0; i < pieces.size(); ++i) {
        const Piece& piece = pieces[i];
        // Bit i of subset says whether piece i reached the disk; with three pieces, subset 5 keeps
        // the first and third.
        const bool arrived = ((subset >> i) & 1) != 0;
        if (arrived) {
          bytes.replace(piece.begin, piece.end - piece.begin, piece.write->data,
                        piece.begin - piece.write->offset, piece.end - piece.begin);
        }
        text += "; bytes " + std::to_string(piece.begin) + "-" + std::to_string(piece.end) +
                (arrived ? " arrived" : " lost");
      }
      found.emplace(std::move(bytes), std::move(text));
    }
  }
  std::vector<Version> versions;
  for (auto& [bytes, text] : found) versions.push_back({bytes, text});
  return versions;
}

// Creates or truncates the file and writes all bytes, looping over short writes; a write returning
// 0 counts as failure, so the loop cannot spin.
void WriteFile(const fs::path& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error("cannot write " + path.string());
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) {
      ::close(fd);
      throw std::runtime_error("cannot write " + path.string());
    }
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
}

void Materialise(const fs::path& scratch, const State& state) {
  // Emptied first so nothing of the previous state remains.
  test_files::EmptyFolder(scratch);
  for (const std::string& folder : state.folders) fs::create_directories(scratch / folder);
  for (const auto& [name, bytes] : state.files) WriteFile(scratch / name, bytes);
}

// Whether each folder on the way to a path is there.
bool Reachable(const std::string& path, const std::set<std::string>& folders) {
  // Example: for a/b/c.txt, both a/b and a must be present; a name in the explored folder is
  // always reachable.
  for (std::string folder = ParentOf(path); !folder.empty(); folder = ParentOf(folder)) {
    if (folders.count(folder) == 0) return false;
  }
  return true;
}

// The recording, every call of it applied, must give what the run left in
// the folder. A call that the recorder does not see (a write by pwrite or
// through stdio, a truncation, a copy_file_range, a call made when the
// recorder had no room) would otherwise leave the explorer building states
// from a run that did something else.
void CheckComplete(const Interpreted& in, const Snapshot& after) {
  // Every operation is applied, flushed or not, since the run ended without a crash.
  std::map<std::string, int> names = in.initialNames;
  std::set<std::string> folders = in.initialFolders;
  std::vector<std::string> bytes = in.initialBytes;
  for (const Op& op : in.ops) {
    switch (op.kind) {
      case Op::MakeFolder:
        folders.insert(op.name);
        break;
      case Op::Create:
      case Op::Link:
        names[op.kind == Op::Create ? op.name : op.newName] = op.inode;
        break;
      case Op::Rename:
        names[op.newName] = op.inode;
        if (op.newName != op.name) names.erase(op.name);
        break;
      case Op::Unlink:
        names.erase(op.name);
        break;
      case Op::Append:
        bytes[op.inode] += op.data;
        break;
      default:
        break;
    }
  }
  // Matched names are erased, so whatever is left afterwards is a name the snapshot lacks.
  for (const auto& [name, entry] : after.entries) {
    const auto it = names.find(name);
    if (it == names.end()) {
      throw std::runtime_error("the recording misses calls: " + name + " is in the folder");
    }
    if (bytes[it->second] != entry.bytes) {
      throw std::runtime_error("the recording misses calls: " + name + " holds " +
                               std::to_string(entry.bytes.size()) + " bytes, the calls give " +
                               std::to_string(bytes[it->second].size()));
    }
    names.erase(it);
  }
  if (!names.empty()) {
    throw std::runtime_error("the recording misses calls: " + names.begin()->first +
                             " is not in the folder");
  }
  for (const auto& [name, folder] : after.folders) {
    if (folders.erase(name) == 0) {
      throw std::runtime_error("the recording misses calls: the folder " + name + " is there");
    }
  }
  if (!folders.empty()) {
    throw std::runtime_error("the recording misses calls: the folder " + *folders.begin() +
                             " is not there");
  }
}

}  // namespace

const char* ModelName(Model model) {
  return model == Model::WeakPosix ? "weak POSIX" : "ext4 data=ordered";
}

Snapshot TakeSnapshot(const fs::path& folder) {
  Snapshot s;
  s.folder = fs::canonical(folder);
  // Symbolic links to folders are not followed.
  for (const auto& entry : fs::recursive_directory_iterator(s.folder)) {
    struct stat st {};
    // An entry that lstat cannot read is skipped; lstat keeps a symbolic link from being followed.
    if (::lstat(entry.path().c_str(), &st) != 0) continue;
    const std::string name = entry.path().lexically_relative(s.folder).string();
    // Only folders and regular files are recorded; other kinds of entries are left out.
    if (S_ISDIR(st.st_mode)) {
      s.folders[name] = {st.st_dev, st.st_ino};
    } else if (S_ISREG(st.st_mode)) {
      Snapshot::Entry e;
      e.bytes = test_files::ReadBytes(entry.path());
      e.device = st.st_dev;
      e.inode = st.st_ino;
      s.entries[name] = std::move(e);
    }
  }
  return s;
}

Trace Describe(const Snapshot& before, const std::vector<Event>& events) {
  Trace t;
  for (const Op& op : Interpret(before, events).ops) t.calls.push_back(op.text);
  return t;
}

Result Explore(const Snapshot& before, const Snapshot& after, const std::vector<Event>& events,
               Model model, const fs::path& scratch, const Check& check, const Options& options) {
  const Interpreted in = Interpret(before, events);
  const std::vector<Op>& ops = in.ops;
  // Rejects a recording whose operations do not reproduce the final snapshot, before any state is
  // built.
  CheckComplete(in, after);
  Result result;
  // Both counts leave out marks, so together they show how many recorded calls the model did not
  // take up.
  for (const Op& op : ops) result.calls += op.kind == Op::Mark ? 0 : 1;
  for (const Event& e : events) result.recorded += e.call == Call::Mark ? 0 : 1;

  std::set<std::string> seen;  // every state checked, whole: no state is skipped by a hash
  // Counts every combination built, repeats included, so maxStates limits the work and not only
  // the distinct states.
  std::size_t generated = 0;
  for (std::size_t k = 0; k <= ops.size(); ++k) {
    // What the flushes before the crash point made durable: the changes to
    // a folder before its last flush, a file's appends before its last.
    std::map<int, std::size_t> folderDurable;
    std::map<int, std::size_t> fileDurable;
    std::size_t marks = 0;
    for (std::size_t i = 0; i < k; ++i) {
      if (ops[i].kind == Op::FlushFolder) folderDurable[ops[i].folder] = i;
      if (ops[i].kind == Op::FlushFile) fileDurable[ops[i].inode] = i;
      if (ops[i].kind == Op::Mark) ++marks;
    }
    // A folder change is durable when a flush of its folder follows it before the crash point.
    const auto madeDurable = [&folderDurable](std::size_t i, const Op& op) {
      const auto it = folderDurable.find(op.folder);
      return it != folderDurable.end() && i < it->second;
    };
    std::vector<std::size_t> pendingFolder;
    for (std::size_t i = 0; i < k; ++i) {
      if (ChangesFolder(ops[i]) && !madeDurable(i, ops[i])) pendingFolder.push_back(i);
    }
    const std::size_t m = pendingFolder.size();
    // WeakPosix tries every subset of the m pending folder changes; the limit keeps the shift in
    // range.
    if (model == Model::WeakPosix && m >= 20) throw std::runtime_error("too many states");
    // Ext4Ordered lets only the first few in call order have arrived: m + 1 choices.
    const std::size_t choices = model == Model::WeakPosix ? (std::size_t{1} << m) : m + 1;

    for (std::size_t choice = 0; choice < choices; ++choice) {
      std::vector<bool> arrived(m);
      for (std::size_t j = 0; j < m; ++j) {
        // Example with m = 3: under Ext4Ordered choice 2 means the first two arrived; under
        // WeakPosix choice 5 means the first and third did.
        arrived[j] = model == Model::WeakPosix ? ((choice >> j) & 1) != 0 : j < choice;
      }
      // The names on the disk, and the files that a rename over an existing
      // name must have brought whole (auto_da_alloc).
      std::map<std::string, int> names = in.initialNames;
      std::set<std::string> folders = in.initialFolders;
      // The size auto_da_alloc guarantees for a renamed file, by file number; absent means 0.
      std::map<int, std::uint64_t> minSize;
      std::string folderText;
      std::size_t next = 0;
      for (std::size_t i = 0; i < k; ++i) {
        if (!ChangesFolder(ops[i])) continue;
        bool applied = true;
        // Durable changes are always applied; pending ones take the next arrived flag, in the
        // order pendingFolder was built.
        if (!madeDurable(i, ops[i])) {
          applied = arrived[next++];
          folderText += (applied ? "; arrived: " : "; lost: ") + ops[i].text;
        }
        if (!applied) continue;
        const Op& op = ops[i];
        switch (op.kind) {
          case Op::MakeFolder:
            folders.insert(op.name);
            break;
          case Op::Create:
            names[op.name] = op.inode;
            break;
          case Op::Link:
            names[op.newName] = op.inode;
            break;
          case Op::Rename: {
            names[op.newName] = op.inode;
            const auto it = names.find(op.name);
            // The old name is dropped only while it still leads to this file, since a lost earlier
            // change may have left it elsewhere.
            if (it != names.end() && it->second == op.inode) names.erase(it);
            // Example: an empty file appended with 10 then 20 bytes before such a rename keeps at
            // least 30 bytes.
            if (model == Model::Ext4Ordered && op.replaces) {
              std::uint64_t size = in.initialBytes[op.inode].size();
              for (std::size_t w = 0; w < i; ++w) {
                if (ops[w].kind == Op::Append && ops[w].inode == op.inode) {
                  size = ops[w].offset + ops[w].data.size();
                }
              }
              minSize[op.inode] = std::max(minSize[op.inode], size);
            }
            break;
          }
          case Op::Unlink: {
            const auto it = names.find(op.name);
            if (it != names.end() && it->second == op.inode) names.erase(it);
            break;
          }
          default:
            break;
        }
      }
      // What lies in a folder whose name did not arrive is not there.
      for (auto it = folders.begin(); it != folders.end();) {
        it = Reachable(*it, folders) ? std::next(it) : folders.erase(it);
      }
      for (auto it = names.begin(); it != names.end();) {
        it = Reachable(it->first, folders) ? std::next(it) : names.erase(it);
      }

      // The versions of each file that a name leads to.
      std::map<int, std::vector<Version>> versions;
      for (const auto& [name, id] : names) {
        // A file with several names gets one list of versions, and its names share the version
        // picked for it below.
        if (versions.count(id) != 0) continue;
        const auto durableAt = fileDurable.find(id);
        std::string durable = in.initialBytes[id];
        std::vector<const Op*> pending;
        for (std::size_t i = 0; i < k; ++i) {
          if (ops[i].kind != Op::Append || ops[i].inode != id) continue;
          // Appends before the file's last flush are durable; later ones, up to the crash point,
          // are pending.
          if (durableAt != fileDurable.end() && i < durableAt->second) {
            durable += ops[i].data;
          } else {
            pending.push_back(&ops[i]);
          }
        }
        versions[id] = FileVersions(model, durable, pending, minSize[id], options.maxStates);
      }

      // Every combination of the files' versions.
      std::vector<int> ids;
      for (const auto& [id, v] : versions) ids.push_back(id);
      std::vector<std::size_t> pick(ids.size(), 0);
      // An odometer over pick: each file's index runs through its versions, and every combination
      // is one state.
      for (;;) {
        if (++generated > options.maxStates) throw std::runtime_error("too many states");
        State state;
        state.model = model;
        state.crashPoint = k;
        state.marksPassed = marks;
        state.atMark = k > 0 && ops[k - 1].kind == Op::Mark;
        state.folders = folders;
        std::map<int, std::size_t> chosen;
        for (std::size_t i = 0; i < ids.size(); ++i) chosen[ids[i]] = pick[i];
        // The size before each file's bytes keeps the key unambiguous when bytes hold NUL; the
        // marks in it keep equal contents at different marks apart.
        std::string key = std::to_string(marks) + (state.atMark ? "+" : "");
        for (const std::string& folder : folders) key += '\0' + folder + '/';
        for (const auto& [name, id] : names) {
          const Version& v = versions[id][chosen[id]];
          state.files[name] = v.bytes;
          key += '\0' + name + '\0' + std::to_string(v.bytes.size()) + '\0' + v.bytes;
        }
        // Only a state not seen at any earlier crash point or choice is materialised and checked.
        if (seen.insert(std::move(key)).second) {
          ++result.states;
          std::size_t callsMade = 0;
          for (std::size_t i = 0; i < k; ++i) callsMade += ops[i].kind == Op::Mark ? 0 : 1;
          state.description = "crash after call " + std::to_string(callsMade) + " of " +
                              std::to_string(result.calls) +
                              (k == 0 ? std::string() : " (" + ops[k - 1].text + ")") + folderText;
          for (const auto& [name, id] : names) {
            state.description += "; " + Quote(name) + " (file #" + std::to_string(id) +
                                 "): " + versions[id][chosen[id]].description;
          }
          for (const std::string& folder : folders) state.description += "; folder " + folder;
          Materialise(scratch, state);
          const std::string problem = check(state, scratch);
          if (!problem.empty()) {
            ++result.broken;
            if (result.firstBroken.size() < 5) {
              result.firstBroken.push_back(state.description + " => " + problem);
            }
          }
        }
        std::size_t i = 0;
        while (i < pick.size() && ++pick[i] == versions[ids[i]].size()) pick[i++] = 0;
        // Every index wrapped to 0 means all combinations are done; with no named file pick is
        // empty and one state is built.
        if (i == pick.size()) break;
      }
    }
  }
  return result;
}

}  // namespace vistopa::crash
