// Test support for hashed views (c4_ViewHandle::hashed): the viewer behind
// one, for its work counters, and the check that a lookup through one
// gives the right row or none.

#ifndef DORVANE_TESTING_HASHED_FIXTURES_H_
#define DORVANE_TESTING_HASHED_FIXTURES_H_

#include <string>

#include "core/prop.h"
#include "core/view_handle.h"
#include "views/viewers/hash_viewer.h"

// The viewer of a view made by hashed().
c4_HashViewer& hashViewerOf(const c4_ViewHandle& hashed);

// What looking up text in the text key prop through hashed gives (the
// viewer's findKey, or a scan where it cannot tell), checked against the
// data view: "found" (a row that holds the key), "missed" (no row, though
// one holds the key), "absent" (no row, and none holds it), "wrong row"
// when the row given does not hold the key, or "not what find gives".
std::string lookupOutcome(const c4_ViewHandle& hashed,
                          const c4_ViewHandle& data, const c4_Prop& prop,
                          const std::string& text);

#endif  // DORVANE_TESTING_HASHED_FIXTURES_H_
