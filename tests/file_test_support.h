// Helpers for tests that work with real files: a fresh folder per test,
// reading and writing bytes, and running a check in a child process (as an
// ordinary user when the tests run as root, so that permission bits apply).
#pragma once

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace vistopa::test_files {

namespace fs = std::filesystem;

inline constexpr uid_t kNobody = 65534;

inline std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << path;
}

// Removes everything in a folder, keeping the folder.
inline void EmptyFolder(const fs::path& folder) {
  for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path());
}

// The names in a folder, sorted.
inline std::vector<std::string> Entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The failed expectations of the running test so far.
inline int FailuresSoFar() {
  const ::testing::TestResult& result =
      *::testing::UnitTest::GetInstance()->current_test_info()->result();
  int failures = 0;
  for (int i = 0; i < result.total_part_count(); ++i) {
    if (result.GetTestPartResult(i).failed()) ++failures;
  }
  return failures;
}

// Runs body in a child process; true when it ended normally without a
// failed expectation of its own (the test's earlier failures, which the child
// inherits, do not count). The child's failures are printed by the child.
inline bool PassesInChild(const std::function<void()>& body) {
  std::fflush(nullptr);
  const int failuresBefore = FailuresSoFar();
  const pid_t pid = ::fork();
  if (pid == 0) {
    body();
    std::fflush(nullptr);
    ::_exit(FailuresSoFar() > failuresBefore ? 1 : 0);
  }
  int status = 0;
  EXPECT_EQ(::waitpid(pid, &status, 0), pid);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// As PassesInChild, but the child runs as an ordinary user when the tests run
// as root, so that permission bits apply to it.
inline bool PassesAsOrdinaryUser(const std::function<void()>& body) {
  return PassesInChild([&] {
    if (::geteuid() == 0) {
      ASSERT_EQ(::setgroups(0, nullptr), 0);
      ASSERT_EQ(::setgid(kNobody), 0);
      ASSERT_EQ(::setuid(kNobody), 0);
    }
    body();
  });
}

// A fresh folder per test, open to every user (see PassesAsOrdinaryUser).
class TempFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "vistopa_test.XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    fs::permissions(dir_, fs::perms::all);
  }
  void TearDown() override {
    // Give back every permission a test took away, so all can be removed.
    for (const auto& entry : fs::recursive_directory_iterator(dir_)) {
      if (entry.is_directory() && !entry.is_symlink()) fs::permissions(entry, fs::perms::all);
    }
    fs::remove_all(dir_);
  }
  fs::path Path(const std::string& name) const { return dir_ / name; }

  fs::path dir_;
};

}  // namespace vistopa::test_files
