// c4_ProjectSeq: finding the shown columns in the source by property id.

#include "views/project_seq.h"

#include <algorithm>

#include "core/handler.h"
#include "core/prop.h"

c4_ProjectSeq::c4_ProjectSeq(c4_Sequence& source, c4_Sequence& in, bool reorder,
                             c4_Sequence* out)
    : c4_DerivedSeq(source), frozen_(!reorder && out == nullptr) {
  if (out != nullptr) {
    for (int c = 0; c < out->handlerCount(); ++c)
      omittedIds_.push_back(out->handlerAt(c)->propId());
  }
  for (int c = 0; c < in.handlerCount(); ++c) {
    const int id = in.handlerAt(c)->propId();
    // Skips ids the source lacks, ids that are omitted, and ids already listed, keeping the first
    // position of each.
    if (source.findColumn(id) < 0 || isOmitted(id) || isListed(id)) continue;
    listedIds_.push_back(id);
  }
  resolve();
}

bool c4_ProjectSeq::isListed(int propId) const {
  return std::find(listedIds_.begin(), listedIds_.end(), propId) !=
         listedIds_.end();
}

bool c4_ProjectSeq::isOmitted(int propId) const {
  return std::find(omittedIds_.begin(), omittedIds_.end(), propId) !=
         omittedIds_.end();
}

void c4_ProjectSeq::resolve() {
  c4_Sequence& src = source();
  // Builds the new map: the listed columns first, then, unless frozen, the remaining source
  // columns in source order, leaving out omitted ones.
  std::vector<int> map;
  for (int id : listedIds_) {
    const int c = src.findColumn(id);
    if (c >= 0) map.push_back(c);
  }
  sourceColumns_ = src.handlerCount();
  if (!frozen_) {
    for (int c = 0; c < sourceColumns_; ++c) {
      const int id = src.handlerAt(c)->propId();
      if (!isListed(id) && !isOmitted(id)) map.push_back(c);
    }
  }
  // The column cache survives only if the old map is a prefix of the new one. For example, [2,0]
  // becoming [2,0,1] keeps it, while becoming [0,2] clears it.
  const bool onlyAppended =
      map.size() >= columnMap_.size() &&
      std::equal(columnMap_.begin(), columnMap_.end(), map.begin());
  columnMap_.swap(map);
  if (!onlyAppended) clearColumnCache();
}

// resolve() clears the own column cache (and tells the own dependents)
// only when the shown columns moved; unmoved columns keep their indexes.
void c4_ProjectSeq::sourceColumnsChanged() { resolve(); }

int c4_ProjectSeq::handlerCount() {
  // Refreshes before reading columnMap_ so that the map matches the source's current columns.
  refresh();
  return static_cast<int>(columnMap_.size());
}

c4_Handler* c4_ProjectSeq::handlerAt(int column) {
  refresh();
  return source().handlerAt(columnMap_[static_cast<size_t>(column)]);
}

c4_Sequence* c4_ProjectSeq::handlerOwner(int column) {
  refresh();
  return source().handlerOwner(columnMap_[static_cast<size_t>(column)]);
}

int c4_ProjectSeq::cellSize(int index, int propId) {
  // A column the projection does not show reads as absent: -1 here, and false from readCell.
  if (findColumn(propId) < 0) return -1;
  return source().cellSize(index, propId);
}

bool c4_ProjectSeq::readCell(int index, int propId, c4_ByteBuf& buffer) {
  return findColumn(propId) >= 0 && source().readCell(index, propId, buffer);
}

// A plain projection shows a column that a write through it adds to the
// source.
bool c4_ProjectSeq::writeCell(int index, const c4_Prop& prop,
                              const c4_ByteBuf& bytes) {
  // Checked before the write, because the write itself adds the column to the source.
  const bool adds = source().findColumn(prop.propId()) < 0;
  if (!source().writeCell(index, prop, bytes)) return false;
  // A frozen map shows only listed ids, so a newly added column must be listed explicitly to
  // become visible.
  if (frozen_ && adds) {
    listedIds_.push_back(prop.propId());
    resolve();
  }
  return true;
}

c4_Sequence* createProject(c4_Sequence& source, c4_Sequence& in, bool reorder,
                           c4_Sequence* out) {
  return new c4_ProjectSeq(source, in, reorder, out);
}
