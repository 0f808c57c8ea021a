// Site apriori tables.
#pragma once

namespace zorad {

struct AprioriState {
  int currentTable = -1;
};

}  // namespace zorad
