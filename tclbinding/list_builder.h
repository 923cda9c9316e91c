// DvListBuilder: gathers the new objects of a command's list result and
// makes the list in one step, so that a result of n values costs one list
// allocation instead of n appends. Objects added but never taken into a
// list (the command failed half-way) are freed with the builder.

#ifndef RIZERIZU_TCLBINDING_LIST_BUILDER_H
#define RIZERIZU_TCLBINDING_LIST_BUILDER_H

#include <tcl.h>

#include <memory>

class DvListBuilder {
 public:
  // Room for capacity objects to begin with; it grows when needed.
  explicit DvListBuilder(int capacity);
  ~DvListBuilder();
  DvListBuilder(const DvListBuilder&) = delete;
  DvListBuilder& operator=(const DvListBuilder&) = delete;

  // Adds a new object (reference count 0); null is ignored, so a failed
  // conversion can be passed on as it is.
  void add(Tcl_Obj* obj);
  // A new list of the objects added, which it now holds.
  Tcl_Obj* take();

 private:
  static constexpr int kInline = 8;

  void reserve(int capacity);

  Tcl_Obj* inline_[kInline];
  std::unique_ptr<Tcl_Obj*[]> heap_;
  Tcl_Obj** objs_;  // inline_ or heap_
  int count_;
  int capacity_;
};

#endif
