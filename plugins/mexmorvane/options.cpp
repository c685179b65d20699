/*
 * Copies the fields of the MATLAB option struct into params and rejects bad ones. read_options
 * asks for one key after another; the type of the field selects the read for doubles or the one
 * for integers, which itself goes through the first. An absent key leaves its field as it was. A
 * bad value throws a rejection that carries its message, and the returned flag tells only whether
 * threads was given.
 */
#include "plugins/mexmorvane/options.hpp"

#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "plugins/common/mx_values.hpp"
#include "plugins/common/parallel.hpp"

namespace ravelin::trainer {
namespace {

// Each `read` stores the option `key` into `field` if it is given, and returns whether it is.

bool read(const mxArray* option_struct, const char* key, double& field) {
  const mxArray* array = mxGetField(option_struct, 0, key);
  if (array == nullptr) return false;
  const std::optional<double> value = first_element(array);
  if (!value || std::isnan(*value) || mxIsSparse(array)) {
    throw rejection("Error: option %s must be a real number, not empty, sparse or NaN.\n", key);
  }
  field = *value;
  return true;
}

// Widening with the sign makes -1 a limit that is never reached.
template <class Integer>
bool read(const mxArray* option_struct, const char* key, Integer& field) {
  // A local double, so that the call below picks the overload above.
  double value = 0.0;
  if (!read(option_struct, key, value)) return false;
  if (!truncates_into(value, INT32_MIN, INT32_MAX)) {
    throw rejection("Error: option %s is outside the range of 32-bit integers.\n", key);
  }
  // The innermost cast truncates: 2.9 becomes 2, and -1 becomes 2^64 - 1 before the last
  // conversion.
  field = static_cast<Integer>(static_cast<std::uint64_t>(static_cast<std::int32_t>(value)));
  return true;
}

}  // namespace

rejection::rejection(const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  // A message too long for line is cut, and still ends in a null.
  std::vsnprintf(line, sizeof line, format, arguments);
  va_end(arguments);
}

bool read_options(const mxArray* option_struct, params& options) {
  if (!mxIsClass(option_struct, "struct")) {
    throw rejection("Error: third argument must be of type struct.\n");
  }
  // There is no first element to read, and Octave's mxGetField would return a wild pointer.
  if (mxGetNumberOfElements(option_struct) == 0) return false;

  const auto take = [&](const char* key, auto& field) { return read(option_struct, key, field); };
  take("tol", options.tol);
  take("itol", options.itol);
  take("tolpcg", options.tolpcg);
  take("beta", options.beta);
  take("tau", options.tau);
  take("mu", options.mu);
  take("mxstepsize", options.mxstepsize);
  // tau must already have been read, as the test uses its final value. Equal values pass.
  if (take("initTau", options.initTau) && options.tau > options.initTau) {
    throw rejection("Error: initTau must be larger than tau.\n");
  }
  if (take("initMu", options.initMu) && options.mu > options.initMu) {
    throw rejection("Error: initMu must be larger than mu.\n");
  }
  take("reg", options.reg);
  take("c1", options.c1);
  take("c2", options.c2);
  take("maxCitr", options.maxCitr);
  take("maxNitr", options.maxNitr);
  take("maxitrpcg", options.maxitrpcg);
  take("verbose", options.verbose);
  if (options.verbose > 1) throw rejection("Error: verbose can take values 0 or 1.\n");
  take("mxIlinesearch", options.mxIlinesearch);
  take("mode", options.mode);
  if (options.mode > loss_mode::least_squares) {
    throw rejection("Error: mode can take values 0, 1 or 2.\n");
  }
  // Without the key, false keeps the caller from changing the thread count.
  if (!take("threads", options.threads)) return false;
  // The caller relies on this range when it casts the count to int.
  if (options.threads < 1 || options.threads > static_cast<std::uint64_t>(thread_limit())) {
    throw rejection("Error: option threads must be from 1 to %d.\n", thread_limit());
  }
  return true;
}

}  // namespace ravelin::trainer
