#include "throwtrace.h"

#include <dlfcn.h>

#include <array>
#include <cstdlib>

namespace vistopa {
namespace {

using NativeFrame = boost::stacktrace::frame::native_frame_ptr_t;

// The record of the last throw on one thread. Plain data only: it is filled
// in while an exception is being raised, where nothing may allocate (the
// exception could be std::bad_alloc) and nothing may throw.
struct ThrowRecord {
  const void* thrown = nullptr;
  const std::type_info* type = nullptr;
  std::size_t frameCount = 0;  // including the terminating null frame
  std::array<NativeFrame, 128> frames{};
};

thread_local ThrowRecord lastThrow;

}  // namespace

std::optional<boost::stacktrace::stacktrace> ThrowTraceOf(const void* thrown,
                                                          const std::type_info* type) {
  const ThrowRecord& record = lastThrow;
  if (record.frameCount == 0 || record.type == nullptr || type == nullptr ||
      *record.type != *type) {
    return std::nullopt;
  }
  if (thrown != nullptr && record.thrown != thrown) return std::nullopt;
  return boost::stacktrace::stacktrace::from_dump(record.frames.data(),
                                                  record.frameCount * sizeof(NativeFrame));
}

}  // namespace vistopa

// The compiler declares __cxa_throw itself, with a void* for the type.
extern "C" [[noreturn]] void __cxa_throw(void* thrown, void* type, void (*destroy)(void*)) {
  using CxaThrow = void (*)(void*, void*, void (*)(void*));
  static const CxaThrow next = reinterpret_cast<CxaThrow>(dlsym(RTLD_NEXT, "__cxa_throw"));
  if (next == nullptr) std::abort();

  vistopa::ThrowRecord& record = vistopa::lastThrow;
  record.thrown = thrown;
  record.type = static_cast<const std::type_info*>(type);
  // Skip this function: the first frame is the one that threw.
  record.frameCount =
      boost::stacktrace::safe_dump_to(1, record.frames.data(), sizeof record.frames);
  next(thrown, type, destroy);
  __builtin_unreachable();
}
