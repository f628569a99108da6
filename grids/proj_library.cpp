#include "grids/proj_library.h"

#include <dlfcn.h>

#include <string>
#include <type_traits>

#include "grids/grids.h"

#ifndef VISTOPA_PROJ_LIBRARY
#error "VISTOPA_PROJ_LIBRARY: the SONAME of the PROJ library, set by grids/CMakeLists.txt"
#endif

namespace vistopa {

std::string_view ProjLibrary::BuiltWith() { return VISTOPA_PROJ_LIBRARY; }

namespace {

std::string Needs(std::string_view name) {
  return "SK-42 needs the PROJ library " + std::string(name);
}

}  // namespace

ProjLibrary::ProjLibrary(std::string_view name) {
  const std::string file(name);
  // Every function we call is taken below, so that a library that lacks
  // one fails here, with a message, and never in the middle of a
  // conversion. The libraries PROJ itself needs are bound as they would be
  // in a program linked with PROJ, a function at its first call
  // (RTLD_LAZY): binding all of theirs at once (network, TLS, TIFF, never
  // called here) was an eighth of the instructions of a call that converts
  // one SK-42 position. Never unloaded: see the destructor.
  handle_ = ::dlopen(file.c_str(), RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE);
  if (handle_ == nullptr) {
    const char* why = ::dlerror();
    throw GridError(Needs(name) + ", which could not be loaded (" +
                    (why != nullptr ? why : "no reason given") + ")");
  }
  const auto take = [&](auto& function, const char* symbol) {
    void* const address = ::dlsym(handle_, symbol);
    if (address == nullptr) {
      ::dlclose(handle_);
      handle_ = nullptr;
      throw GridError(Needs(name) + ", which has no " + symbol);
    }
    function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(address);
  };
  // The name of each function written once: the member and the symbol.
#define VISTOPA_TAKE(function) take(function, #function)
  VISTOPA_TAKE(proj_context_create);
  VISTOPA_TAKE(proj_context_destroy);
  VISTOPA_TAKE(proj_log_level);
  VISTOPA_TAKE(proj_log_func);
  VISTOPA_TAKE(proj_context_set_enable_network);
  VISTOPA_TAKE(proj_context_set_search_paths);
  VISTOPA_TAKE(proj_create);
  VISTOPA_TAKE(proj_context_errno);
  VISTOPA_TAKE(proj_destroy);
  VISTOPA_TAKE(proj_trans);
  VISTOPA_TAKE(proj_errno);
  VISTOPA_TAKE(proj_errno_reset);
  VISTOPA_TAKE(proj_errno_string);
#undef VISTOPA_TAKE
}

// Only the reference is given back: the library was opened RTLD_NODELETE,
// so it stays mapped for the process's static destructors and PROJ's own
// per-thread state, whoever opened it.
ProjLibrary::~ProjLibrary() { ::dlclose(handle_); }

}  // namespace vistopa
