// PROJ, opened when SK-42 first needs it rather than linked: most calls of
// vistopa-cli never convert SK-42, and PROJ brings some forty libraries of
// its own (network, TLS, Kerberos, TIFF, SQLite) that every start would
// otherwise load. Used by Sk42 alone; the types are proj.h's.
#pragma once

#include <proj.h>

#include <string>
#include <string_view>

namespace vistopa {

class ProjLibrary {
 public:
  // The library this program was built with, by the file name that the
  // dynamic linker knows it by (its SONAME, such as "libproj.so.25").
  static std::string_view BuiltWith();

  // Opens the library (a file name looked for where the dynamic linker looks,
  // or a path) and takes every function below from it. Throws GridError,
  // naming the library, where it cannot be opened or lacks one of them.
  explicit ProjLibrary(std::string_view name);
  // The library stays loaded until the process ends: PROJ keeps state of its
  // own (its database cache, per-thread contexts) that must not outlive it.
  ~ProjLibrary();
  ProjLibrary(const ProjLibrary&) = delete;
  ProjLibrary& operator=(const ProjLibrary&) = delete;

  // The functions, under their own names.
  decltype(&::proj_context_create) proj_context_create = nullptr;
  decltype(&::proj_context_destroy) proj_context_destroy = nullptr;
  decltype(&::proj_log_level) proj_log_level = nullptr;
  decltype(&::proj_log_func) proj_log_func = nullptr;
  decltype(&::proj_context_set_enable_network) proj_context_set_enable_network = nullptr;
  decltype(&::proj_context_set_search_paths) proj_context_set_search_paths = nullptr;
  decltype(&::proj_create) proj_create = nullptr;
  decltype(&::proj_context_errno) proj_context_errno = nullptr;
  decltype(&::proj_destroy) proj_destroy = nullptr;
  decltype(&::proj_trans) proj_trans = nullptr;
  decltype(&::proj_errno) proj_errno = nullptr;
  decltype(&::proj_errno_reset) proj_errno_reset = nullptr;
  decltype(&::proj_errno_string) proj_errno_string = nullptr;

 private:
  void* handle_ = nullptr;
};

}  // namespace vistopa
