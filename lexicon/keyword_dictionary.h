// The keyword dictionary (kwKey.zrd, kwtxt.zrd).
#pragma once

namespace zorad {

struct KeywordDictionary {
  bool loaded = false;
};

}  // namespace zorad
