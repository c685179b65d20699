// A small MEX host that lets tests call a plug-in under the sanitizers. It is stricter than the
// real ones: a call whose result they leave undefined aborts, and mexErrMsgTxt runs no destructor,
// so that whatever the plug-in still holds at that point is reported as a leak.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "mex.h"

struct mxArray {
  std::string class_name = "double";
  std::vector<std::size_t> dimensions{0, 0};
  bool is_complex = false;
  std::vector<double> values{};  // the real parts, whatever the class

  // Sparse arrays only.
  std::vector<std::size_t> row_index{};
  std::vector<std::size_t> col_start{};

  // Structs only: the first element.
  std::vector<std::string> field_names{};
  std::vector<mxArray> field_values{};
};

namespace host {

mxArray matrix(std::size_t rows, std::size_t columns, std::vector<double> values);
mxArray zeros(std::size_t rows, std::size_t columns);
mxArray column(std::vector<double> values);
mxArray scalar(double value);
mxArray record(const std::vector<std::pair<std::string, mxArray>>& fields);

mxArray as_class(const std::string& class_name, mxArray array);
mxArray as_complex(mxArray array);
mxArray as_sparse(const mxArray& full);

struct call_result {
  std::vector<std::optional<mxArray>> outputs;  // one for each slot, empty if left unset
  std::string printed;                          // by mexPrintf
  std::optional<std::string> error;             // from mexErrMsgTxt
  std::size_t allocations = 0;                  // the plug-in's own calls of operator new
};

// Calls the mexFunction that is linked in. Of the plug-in's allocations, counted from 0, number
// `failing_allocation` runs out of memory.
call_result call(int n_outputs, const std::vector<const mxArray*>& inputs,
                 std::size_t failing_allocation = SIZE_MAX);
call_result call(int n_outputs, const std::vector<mxArray>& inputs,
                 std::size_t failing_allocation = SIZE_MAX);

}  // namespace host
