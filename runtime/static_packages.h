// The table of packages linked into the executable. Registration makes them
// known to every interpreter; a script initialises one with `load {} name`.
#ifndef RIZERIZU_RUNTIME_STATIC_PACKAGES_H
#define RIZERIZU_RUNTIME_STATIC_PACKAGES_H

// Registers every static package for all interpreters, none of them for safe
// interpreters.
void RegisterStaticPackages();

#endif
