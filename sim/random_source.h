// The program's only random source.
#pragma once

namespace zorad {

class RandomSource {};

}  // namespace zorad
