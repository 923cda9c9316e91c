// createFormat: the handler that keeps a property's values in a table.
//
// The core declares it and the storage layer defines it with its type
// formats (persist/formats/format_factory.cpp): a table in memory and a
// stored table use the same handlers, so every table gets its columns
// here. Any letter outside B, D, F, I, L, M, S, V gets a 32-bit integer
// column, under an I property of the same name.
//
// M is the legacy letter of bytes: descriptions already report it as B
// (c4_FieldDef::typeCode); a property made with M directly gets a bytes
// column under a B property of the same name, so its values keep their
// bytes.

#ifndef DORVANE_CORE_HANDLER_FACTORY_H_
#define DORVANE_CORE_HANDLER_FACTORY_H_

class c4_Handler;
class c4_HandlerSeq;
class c4_Prop;

// A new handler for prop, owned by the caller, that keeps its values in
// columns of seq's storage (or in memory when seq has none).
c4_Handler* createFormat(const c4_Prop& prop, c4_HandlerSeq& seq);

#endif  // DORVANE_CORE_HANDLER_FACTORY_H_
