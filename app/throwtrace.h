// Where an exception was raised.
//
// The program defines __cxa_throw, the C++ run-time's entry for every
// `throw`: it records the call stack of the throw in a slot of the throwing
// thread, then hands over to the run-time's own __cxa_throw (found with
// dlsym(RTLD_NEXT), which under AddressSanitizer is the sanitizer's wrapper).
// By the time a catch point sees the exception the stack has been unwound, so
// this record is the only way to know where it came from.
#pragma once

#ifndef BOOST_STACKTRACE_LINK
#define BOOST_STACKTRACE_LINK  // names and lines come from the linked library
#endif
#include <boost/stacktrace/frame.hpp>
#include <boost/stacktrace/stacktrace.hpp>
#include <optional>
#include <typeinfo>

namespace vistopa {

// The call stack of the last exception raised on this thread, if it was the
// exception object `thrown` of type `type`. `thrown` may be null when the
// object's address is not known; then the type alone decides.
std::optional<boost::stacktrace::stacktrace> ThrowTraceOf(const void* thrown,
                                                          const std::type_info* type);

}  // namespace vistopa
