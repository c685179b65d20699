// What kind of array an argument is. Freestanding, for the sake of memstow's macOS build.
#pragma once

#include "mex.h"

namespace ravelin {

// True when mxGetPr gives every element. mxIsDouble alone is also true of a sparse array.
inline bool is_real_full_double(const mxArray* array) {
  return mxIsDouble(array) && !mxIsComplex(array) && !mxIsSparse(array);
}

}  // namespace ravelin
