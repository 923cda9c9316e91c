// Text dumps of views and storages (see persist_dump.h).

#include "testing/persist_dump.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "core/byte_buf.h"
#include "core/cell_ref.h"
#include "core/prop.h"
#include "core/view_handle.h"
#include "persist/io/file_strategy.h"
#include "persist/storage_root.h"

namespace {

// A hash of 8 bytes at a time: dumps of large values stay cheap.
uint64_t hashOf(const c4_ByteBuf& bytes) {
  const uint8_t* p = bytes.data();
  const int n = bytes.size();
  uint64_t h = 1469598103934665603ull ^ uint64_t(n);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t word;
    std::memcpy(&word, p + i, 8);
    h = (h ^ word) * 1099511628211ull;
    h ^= h >> 29;
  }
  for (; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

void appendCell(std::string& out, const c4_CellRef& cell) {
  char text[64];
  switch (cell.property().typeCode()) {
    case 'V':
      out += DumpView(cell.asView());
      return;
    case 'S':
      out += '"';
      out += cell.asText();
      out += '"';
      return;
    case 'B': {
      const c4_ByteBuf bytes = cell.asBytes();
      std::snprintf(text, sizeof text, "%d#%016" PRIx64, bytes.size(),
                    hashOf(bytes));
      break;
    }
    case 'L':
    case 'D':
      std::snprintf(text, sizeof text, "%" PRId64, cell.asLong());
      break;
    default:
      std::snprintf(text, sizeof text, "%d", cell.asInt());
      break;
  }
  out += text;
}

}  // namespace

std::string DumpView(const c4_ViewHandle& view) {
  std::string out = "[";
  for (int c = 0; c < view.propertyCount(); ++c) {
    const c4_Prop& prop = view.nthProperty(c);
    if (c > 0) out += ',';
    out += prop.propName().text();
    out += ':';
    out += prop.typeCode();
  }
  out += "]";
  for (int r = 0; r < view.rowCount(); ++r) {
    out += '{';
    for (int c = 0; c < view.propertyCount(); ++c) {
      if (c > 0) out += ',';
      appendCell(out, view.cell(r, view.nthProperty(c)));
    }
    out += '}';
  }
  return out;
}

std::string DumpStorage(const c4_StorageRoot& storage) {
  return std::string(storage.description().text()) + "=" + DumpView(storage);
}

// A look at the file as it stands, also while a storage of the test has
// it open for writing: no lock is taken.
std::string DumpFile(const char* path) {
  c4_FileStrategy* strategy = new c4_FileStrategy();
  strategy->setLocking(false);
  strategy->dataOpen(path, c4_OpenMode::kReadOnly);
  c4_StorageRoot storage(strategy, true, c4_OpenMode::kReadOnly);
  return DumpStorage(storage);
}
