// createFormat: the type letter decides the format.

#include "core/handler_factory.h"

#include "core/prop.h"
#include "persist/formats/format_b.h"
#include "persist/formats/format_s.h"
#include "persist/formats/format_v.h"
#include "persist/formats/format_x.h"

// Returns a newly allocated handler for the caller to delete. The handler keeps seq as its owning
// table, and the type letter of prop picks the class.
c4_Handler* createFormat(const c4_Prop& prop, c4_HandlerSeq& seq) {
  switch (prop.typeCode()) {
    case 'B':
      return new c4_FormatB(prop, seq);
    case 'D':
      return new c4_FormatD(prop, seq);
    case 'F':
      return new c4_FormatF(prop, seq);
    case 'I':
      return new c4_FormatX(prop, seq);
    case 'L':
      return new c4_FormatL(prop, seq);
    case 'S':
      return new c4_FormatS(prop, seq);
    case 'V':
      return new c4_FormatV(prop, seq);
    case 'M':
      // M is served as bytes. The handler gets a B property of the same name, so its property
      // reports B rather than M. The test expects it to keep prop's id.
      return new c4_FormatB(c4_BytesProp(prop.propName().text()), seq);
    default: {
      // Any other letter, such as X or q, becomes an integer column under the same name.
      const c4_Str name = prop.propName();
      return new c4_FormatX(c4_IntProp(name.text()), seq);
    }
  }
}
