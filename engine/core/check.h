// Run-time checks of the engine's own invariants.
//
//   DORVANE_ASSERT(cond)            aborts when cond is false
//   DORVANE_ASSERT_MSG(cond, text)  the same, printing text as well
//
// The checks are on when NDEBUG is not defined (Debug builds, among them
// the sanitizer build) or when DORVANE_CHECKS is defined (the fuzz
// targets); builds with NDEBUG alone (RelWithDebInfo, Release) compile
// them out. A failed check prints the file, line, function and condition
// to stderr and aborts.
//
// When checks are off the condition is not evaluated (it is still
// compiled, so it cannot rot), so nothing may rely on its side effects.
//
// Checks guard the engine's own logic. Bytes read from a datafile are
// never asserted on: damaged input has its documented outcome, and only
// what a loader has validated may be checked.

#ifndef DORVANE_CORE_CHECK_H_
#define DORVANE_CORE_CHECK_H_

#if !defined(NDEBUG) || defined(DORVANE_CHECKS)
#define DORVANE_CHECKS_ON 1
#else
#define DORVANE_CHECKS_ON 0
#endif

// Whether DORVANE_ASSERT checks its condition in this build.
inline constexpr bool c4_kChecksOn = DORVANE_CHECKS_ON != 0;

// Reports a failed check and aborts; text may be null.
[[noreturn]] void c4_CheckFailed(const char* file, int line,
                                 const char* function, const char* condition,
                                 const char* text);

#if DORVANE_CHECKS_ON
#define DORVANE_ASSERT_MSG(cond, text)                                     \
  ((cond) ? static_cast<void>(0)                                           \
          : c4_CheckFailed(__FILE__, __LINE__, __PRETTY_FUNCTION__, #cond, \
                           (text)))
#else
#define DORVANE_ASSERT_MSG(cond, text) \
  static_cast<void>(sizeof(!(cond)) + sizeof(text))
#endif

#define DORVANE_ASSERT(cond) DORVANE_ASSERT_MSG(cond, nullptr)

#endif  // DORVANE_CORE_CHECK_H_
