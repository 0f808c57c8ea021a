// The one open case.
#pragma once

namespace zorad {

struct CaseRecord {};

}  // namespace zorad
