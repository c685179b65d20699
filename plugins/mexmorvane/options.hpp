// The gateway's reading of the options struct.
#pragma once

#include "mex.h"
#include "plugins/mexmorvane/records.hpp"

namespace ravelin::trainer {

// Thrown with the one line that tells the user why a call is rejected.
struct rejection {
  [[gnu::format(printf, 2, 3)]] explicit rejection(const char* format, ...);
  char line[160];
};

// Overwrites the fields of `options` that `option_struct` gives, or throws a rejection. Returns
// whether `threads` was one of them.
bool read_options(const mxArray* option_struct, params& options);

}  // namespace ravelin::trainer
