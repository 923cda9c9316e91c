// DvListBuilder: see list_builder.h.

#include "tclbinding/list_builder.h"

#include <algorithm>

// Starts on the kInline inline slots; reserve moves to the heap only for a larger capacity.
DvListBuilder::DvListBuilder(int capacity)
    : objs_(inline_), count_(0), capacity_(kInline) {
  reserve(capacity);
}

void DvListBuilder::reserve(int capacity) {
  if (capacity <= capacity_) return;
  std::unique_ptr<Tcl_Obj*[]> bigger(
      new Tcl_Obj*[static_cast<size_t>(capacity)]);
  std::copy(objs_, objs_ + count_, bigger.get());
  heap_ = std::move(bigger);
  objs_ = heap_.get();
  capacity_ = capacity;
}

DvListBuilder::~DvListBuilder() {
  // Objects never taken still have count 0; raising the count to 1 and dropping it frees each one.
  // After take(), count_ is 0 and nothing is freed here.
  for (int i = 0; i < count_; ++i) {
    Tcl_IncrRefCount(objs_[i]);
    Tcl_DecrRefCount(objs_[i]);
  }
}

void DvListBuilder::add(Tcl_Obj* obj) {
  if (obj == nullptr) return;
  // Doubles the capacity: the ninth add grows it from 8 to 16.
  if (count_ == capacity_) reserve(2 * capacity_);
  objs_[count_++] = obj;
}

Tcl_Obj* DvListBuilder::take() {
  Tcl_Obj* list = Tcl_NewListObj(count_, objs_);
  // The list now holds the objects, so the destructor must not free them.
  count_ = 0;
  return list;
}
