// Text dumps of views and storages, for tests that compare the content of
// a storage before and after it went through a datafile: every column of
// every row, recursively through subviews. Bytes values appear as their
// length and a hash, so large values keep dumps short.

#ifndef DORVANE_TESTING_PERSIST_DUMP_H_
#define DORVANE_TESTING_PERSIST_DUMP_H_

#include <string>

class c4_StorageRoot;
class c4_ViewHandle;

// "[description]" and then each row as "{value,value,...}".
std::string DumpView(const c4_ViewHandle& view);
// The storage's description and the dump of each of its top-level views.
std::string DumpStorage(const c4_StorageRoot& storage);
// Opens the file read-only and dumps the storage it holds.
std::string DumpFile(const char* path);

#endif  // DORVANE_TESTING_PERSIST_DUMP_H_
