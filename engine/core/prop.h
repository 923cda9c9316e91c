// c4_Prop: a property, i.e. a column name plus a one-letter type code.
//
// The name is held as a process-wide id (c4_PropRegistry): properties whose
// names are equal ignoring ASCII case share the id, and columns are looked
// up by id alone, never by type code. Every c4_Prop object holds one use of
// its id, so an id stays bound to its name while any property holds it.
//
// Type codes and their values (value_types.h):
//   I 32-bit integer   L 64-bit integer   F float   D double
//   S text             B bytes            M memo (same as B)   V subview
// Any other code is accepted and kept; such columns hold 32-bit integers.
//
// If all 32768 ids are held by other names, the property gets the id
// c4_PropRegistry::kNoId: it matches no column, reads as absent and
// cannot be written (sequence.h).

#ifndef DORVANE_CORE_PROP_H_
#define DORVANE_CORE_PROP_H_

#include <cstdint>

#include "core/str.h"

class c4_Prop {
 public:
  c4_Prop(char typeCode, const char* name);
  c4_Prop(const c4_Prop& other);
  c4_Prop& operator=(const c4_Prop& other);
  ~c4_Prop();

  int propId() const { return id_; }
  char typeCode() const { return type_; }
  // The registered text of the id's name, in the letter case with which
  // the id was first assigned.
  c4_Str propName() const;

 private:
  int16_t id_;
  char type_;
};

// Properties with a fixed type code.
class c4_IntProp : public c4_Prop {
 public:
  explicit c4_IntProp(const char* name) : c4_Prop('I', name) {}
};

class c4_StringProp : public c4_Prop {
 public:
  explicit c4_StringProp(const char* name) : c4_Prop('S', name) {}
};

class c4_BytesProp : public c4_Prop {
 public:
  explicit c4_BytesProp(const char* name) : c4_Prop('B', name) {}
};

class c4_ViewProp : public c4_Prop {
 public:
  explicit c4_ViewProp(const char* name) : c4_Prop('V', name) {}
};

#endif  // DORVANE_CORE_PROP_H_
