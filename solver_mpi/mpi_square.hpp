// The solver's squares are the math library's pow(v, 2), which is not always the double v * v: in
// the GNU library about one in a thousand differs in the last bit.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace ravelin {

inline double square(double v) {
  const volatile double two = 2.0;  // or the compiler turns the call into v * v
  return std::pow(v, two);
}

// square(term(0)) + ... + square(term(n - 1)), to the bit, at close to the cost of products.
// Each term is asked for once, in order.
//
// pow is accurate to an ulp, so it lies between two bounds close to v * v, and since rounding is
// monotonic, the sum lies between the sums of those bounds. Where the two agree at the end of a run
// of terms, pow need not be called. They nearly always do once the sum is far above its terms.
template <class Term>
double sum_of_squares(std::size_t n, Term term) {
  constexpr std::size_t run_length = 64;
  constexpr double margin = 0x1p-51;  // at least two ulps
  constexpr double least = 0x1p-900;  // squares that underflow have no margin, but vanish in this

  double sum = 0.0;
  for (std::size_t start = 0; start < n; start += run_length) {
    const std::size_t count = std::min(run_length, n - start);
    double run[run_length];
    double lower = sum, upper = sum;
    for (std::size_t i = 0; i < count; ++i) {
      const double v = run[i] = term(start + i);
      lower += v * v * (1 - margin);
      upper += v * v * (1 + margin);
    }
    if (lower == upper && sum >= least) {
      sum = lower;
    } else {
      for (std::size_t i = 0; i < count; ++i) sum += square(run[i]);
    }
  }
  return sum;
}

}  // namespace ravelin
