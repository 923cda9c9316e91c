// Dorvane: an embedded, column-oriented database engine. This header
// brings in the whole C++ API:
//
//   status.h        Status and Result<T>: what failed and why
//   field.h         Field and Type: a column's name and value type
//   view.h          View, Row, NewRow: rows and typed cells
//   column_batch.h  ColumnBatch: many rows at once, column by column
//   storage.h       Storage, OpenMode: views kept in a datafile
//
// A program opens a storage, defines a view, adds rows and commits:
//
//   #include <dorvane/dorvane.h>
//   using namespace dorvane;
//
//   int main() {
//     Result<Storage> db = Storage::open("people.dvf", OpenMode::kReadWrite);
//     if (!db.ok()) return 1;
//     View people = db->define("people[name:S,age:I]").value();
//     const Field name("name", Type::kText);
//     const Field age("age", Type::kInt);
//
//     NewRow row;
//     row.setText(name, "alice");
//     row.setInt(age, 42);
//     people.append(row);
//
//     Status committed = db->commit();
//     if (!committed.ok()) {
//       std::fprintf(stderr, "%s\n", committed.toString().c_str());
//       return 1;
//     }
//     for (Row person : people)
//       std::printf("%s is %d\n", person.getText(name).c_str(),
//                   person.getInt(age));
//   }
//
// With CMake: find_package(Dorvane REQUIRED) and link Dorvane::dorvane.
//
// Threads: a storage, and every view and row taken from it, must not be
// used by two threads at once.

#ifndef DORVANE_DORVANE_H_
#define DORVANE_DORVANE_H_

#include "dorvane/column_batch.h"
#include "dorvane/field.h"
#include "dorvane/status.h"
#include "dorvane/storage.h"
#include "dorvane/view.h"

#endif  // DORVANE_DORVANE_H_
