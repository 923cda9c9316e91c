// c4_FormatHandler: the base of the stored type formats, the handlers that
// keep one property's values of a c4_HandlerSeq in datafile columns. It
// knows the owning table, whose home (the storage) its columns read from.
//
// The formats and the type letters they serve (core/handler_factory.h):
//   c4_FormatX  I and unknown letters   c4_FormatB  B (and M)
//   c4_FormatL  L                       c4_FormatS  S
//   c4_FormatF  F                       c4_FormatV  V
//   c4_FormatD  D

#ifndef DORVANE_PERSIST_FORMATS_FORMAT_HANDLER_H_
#define DORVANE_PERSIST_FORMATS_FORMAT_HANDLER_H_

#include "core/handler.h"

class c4_ColumnHome;
class c4_HandlerSeq;

class c4_FormatHandler : public c4_Handler {
 public:
  c4_FormatHandler(const c4_Prop& prop, c4_HandlerSeq& owner);

  // The owning table belongs to a storage.
  bool isStored() const override;

  c4_HandlerSeq& owner() const { return owner_; }

 protected:
  // Where new columns of this format read their bytes: the owning table's
  // home, or null for a table in memory.
  c4_ColumnHome* columnHome() const;

 private:
  c4_HandlerSeq& owner_;
};

#endif  // DORVANE_PERSIST_FORMATS_FORMAT_HANDLER_H_
