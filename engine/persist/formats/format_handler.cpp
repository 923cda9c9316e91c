// c4_FormatHandler: the owning table and its storage.

#include "persist/formats/format_handler.h"

#include "core/handler_seq.h"
#include "core/format_home.h"

c4_FormatHandler::c4_FormatHandler(const c4_Prop& prop, c4_HandlerSeq& owner)
    : c4_Handler(prop), owner_(owner) {}

// True exactly when the owning table has a home. A table kept only in memory has none.
bool c4_FormatHandler::isStored() const { return owner_.home() != nullptr; }

c4_ColumnHome* c4_FormatHandler::columnHome() const { return owner_.home(); }
