// The display texts of the codes (dtxtindx.zrd and the paged dtxt.zrd), loaded on first use.
#pragma once

#include <cstdint>

namespace zorad {

struct Descriptions {
  bool loaded = false;
};

}  // namespace zorad
