// Tests for createFormat: the format and property each type letter gets.

#include "core/handler_factory.h"

#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>

#include "core/handler.h"
#include "core/handler_seq.h"
#include "core/prop.h"
#include "persist/formats/format_b.h"
#include "persist/formats/format_s.h"
#include "persist/formats/format_v.h"
#include "persist/formats/format_x.h"

// Each case gives a type letter, the handler class expected, and the type letter the handler's
// property must report. X and q show the fallback to integers, and M shows the fallback to bytes.
TEST(FormatFactoryTest, TypeLetterPicksTheFormat) {
  const struct {
    char letter;
    const std::type_info& format;
    char propertyType;
  } cases[] = {
      {'B', typeid(c4_FormatB), 'B'}, {'D', typeid(c4_FormatD), 'D'},
      {'F', typeid(c4_FormatF), 'F'}, {'I', typeid(c4_FormatX), 'I'},
      {'L', typeid(c4_FormatL), 'L'}, {'S', typeid(c4_FormatS), 'S'},
      {'V', typeid(c4_FormatV), 'V'}, {'X', typeid(c4_FormatX), 'I'},
      {'M', typeid(c4_FormatB), 'B'}, {'q', typeid(c4_FormatX), 'I'},
  };
  // The test expects every handler made for this table to report that it is not stored.
  c4_HandlerSeq table;
  for (const auto& c : cases) {
    const c4_Prop prop(c.letter, "p");
    std::unique_ptr<c4_Handler> handler(createFormat(prop, table));
    EXPECT_EQ(typeid(*handler), c.format) << c.letter;
    EXPECT_EQ(handler->property().typeCode(), c.propertyType) << c.letter;
    // The id must match even where the factory rebuilt the property from prop's name, as it does
    // for M and unknown letters.
    EXPECT_EQ(handler->propId(), prop.propId()) << c.letter;
    EXPECT_FALSE(handler->isStored()) << c.letter;
  }
}
