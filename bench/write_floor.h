// The physical floor of a bulk load: writing the bytes of a datafile to a
// new file in one pass and syncing it (fdatasync), as fast as this disk
// can take them. No database can commit the same bytes durably in less
// time, so ours/floor tells how far a load is from what the hardware
// allows.

#ifndef BENCH_WRITE_FLOOR_H_
#define BENCH_WRITE_FLOOR_H_

#include <string>
#include <vector>

#include "workload.h"

namespace bench {

// The bytes to write: the content of the datafile at path (read before the
// clock starts). False with out.error set when it cannot be read.
bool readReference(const std::string& path, std::vector<char>& bytes,
                   Outcome& out);

// Writes bytes to a new file at path (replaced) in one pass, fdatasync,
// close; the file is removed again afterwards by the caller. check: the
// number of bytes written.
bool writeFloor(const std::string& path, const std::vector<char>& bytes,
                Outcome& out);

}  // namespace bench

#endif  // BENCH_WRITE_FLOOR_H_
