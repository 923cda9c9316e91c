// c4_FormatHome: the register of claimed subview structure columns.

#include "persist/format_home.h"

c4_FormatHome::~c4_FormatHome() = default;

bool c4_FormatHome::claimStructure(int32_t position) {
  return claimed_.insert(position).second;
}

void c4_FormatHome::releaseStructure(int32_t position) {
  claimed_.erase(position);
}
