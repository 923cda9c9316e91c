// c4_Prop: properties holding one use of a registry id each.

#include "core/prop.h"

#include "core/prop_registry.h"

c4_Prop::c4_Prop(char typeCode, const char* name)
    : id_(static_cast<int16_t>(c4_PropRegistry::instance().assign(name))),
      type_(typeCode) {}

c4_Prop::c4_Prop(const c4_Prop& other) : id_(other.id_), type_(other.type_) {
  c4_PropRegistry::instance().addUse(id_, +1);
}

c4_Prop& c4_Prop::operator=(const c4_Prop& other) {
  // Add the new use before dropping the old one: with self-assignment, or
  // two properties sharing an id, the count never touches 0 in between.
  c4_PropRegistry::instance().addUse(other.id_, +1);
  c4_PropRegistry::instance().addUse(id_, -1);
  id_ = other.id_;
  type_ = other.type_;
  return *this;
}

c4_Prop::~c4_Prop() { c4_PropRegistry::instance().addUse(id_, -1); }

c4_Str c4_Prop::propName() const {
  return c4_PropRegistry::instance().nameOf(id_);
}
