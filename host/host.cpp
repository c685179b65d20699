/*
 * Runs the linked-in mexFunction for a test and answers the MEX calls it makes. host::call builds
 * a call_state, enter_plugin points the thread-local `running` at it while plug-in code executes,
 * and the outputs are copied out before the state and the arrays it owns are destroyed. API
 * functions that change the state reach it through a host_scope, which clears `running` meanwhile.
 * The replaced operator new looks at the same pointer, so it counts what the plug-in allocates and
 * not what the host does.
 */
#include "host/host.hpp"

#include <algorithm>
#include <csetjmp>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <list>
#include <new>
#include <numeric>
#include <utility>

namespace {

// Lives on the stack of host::call for one call. Lists hold what the plug-in gets pointers to,
// because a list does not move its elements as it grows; in a vector, a second
// mxCreateDoubleMatrix could leave the first pointer dangling.
struct call_state {
  host::call_result result;
  std::size_t failing_allocation = SIZE_MAX;
  std::list<mxArray> created;
  std::list<std::vector<int>> dimension_lists;
  std::jmp_buf error_exit;
};

// The call whose plug-in code is running on this thread.
thread_local call_state* running = nullptr;

// Aborts instead of throwing, so that a plug-in's own catch cannot swallow the violation.
void require(bool condition, const char* violation) {
  if (condition) return;
  std::fprintf(stderr, "MEX host: %s\n", violation);
  std::abort();
}

// While one exists, allocations are the host's: they are not counted and never made to fail.
class host_scope {
 public:
  // Clearing `running` also means that scopes cannot nest: a second one on the same thread would
  // find null and abort.
  host_scope() : state_(std::exchange(running, nullptr)) {
    require(state_ != nullptr, "a call from outside mexFunction, or from another thread");
  }
  host_scope(const host_scope&) = delete;
  ~host_scope() { running = state_; }
  call_state* operator->() const { return state_; }

 private:
  call_state* state_;
};

// Kept apart from `call` so that the jump lands in a frame with no locals to restore.
[[gnu::noinline]] void enter_plugin(call_state& state, int n_outputs, std::vector<mxArray*>& slots,
                                    std::vector<const mxArray*>& inputs) {
  running = &state;
  if (setjmp(state.error_exit) == 0) {
    try {
      mexFunction(n_outputs, slots.data(), static_cast<int>(inputs.size()), inputs.data());
    } catch (...) {
      // Cleared before the exception, such as the std::bad_alloc of a failed allocation, goes on
      // to the caller; otherwise the pointer would outlive the state.
      running = nullptr;
      throw;
    }
  }
  running = nullptr;
}

}  // namespace

namespace host {

mxArray matrix(std::size_t rows, std::size_t columns, std::vector<double> values) {
  require(values.size() == rows * columns, "the values do not fill the matrix");
  return {.dimensions = {rows, columns}, .values = std::move(values)};
}

mxArray zeros(std::size_t rows, std::size_t columns) {
  return matrix(rows, columns, std::vector<double>(rows * columns));
}

mxArray column(std::vector<double> values) {
  const std::size_t rows = values.size();
  return matrix(rows, 1, std::move(values));
}

mxArray scalar(double value) { return column({value}); }

mxArray record(const std::vector<std::pair<std::string, mxArray>>& fields) {
  mxArray array{.class_name = "struct", .dimensions = {1, 1}};
  for (const auto& [name, value] : fields) {
    array.field_names.push_back(name);
    array.field_values.push_back(value);
  }
  return array;
}

mxArray as_class(const std::string& class_name, mxArray array) {
  array.class_name = class_name;
  return array;
}

mxArray as_complex(mxArray array) {
  array.is_complex = true;
  return array;
}

// Walks the full matrix in column order and keeps what is not zero, NaN included. The 2-by-2
// matrix with columns (0, 3) and (4, 5) becomes values {3, 4, 5}, row_index {1, 0, 1} and
// col_start {0, 1, 3}. The result is marked real and double whatever `full` was, so as_class has
// to come after.
mxArray as_sparse(const mxArray& full) {
  mxArray array{.dimensions = full.dimensions, .col_start = {0}};
  const std::size_t rows = mxGetM(&full);
  for (std::size_t j = 0; j < mxGetN(&full); ++j) {
    for (std::size_t i = 0; i < rows; ++i) {
      if (full.values[j * rows + i] == 0) continue;
      array.values.push_back(full.values[j * rows + i]);
      array.row_index.push_back(i);
    }
    array.col_start.push_back(array.values.size());
  }
  // No spare room, so that the sanitizer sees a read past the last stored entry.
  array.values.shrink_to_fit();
  array.row_index.shrink_to_fit();
  array.col_start.shrink_to_fit();
  return array;
}

call_result call(int n_outputs, const std::vector<const mxArray*>& inputs,
                 std::size_t failing_allocation) {
  call_state state;
  state.failing_allocation = failing_allocation;
  std::vector<const mxArray*> arguments = inputs;
  // There is a slot even for n_outputs = 0, since a plug-in may set outputs[0] regardless, as
  // quillet does.
  std::vector<mxArray*> slots(static_cast<std::size_t>(std::max(n_outputs, 1)));
  enter_plugin(state, n_outputs, slots, arguments);
  for (mxArray* slot : slots) {
    auto& output = state.result.outputs.emplace_back();
    // Copied, because an array the plug-in created belongs to `state`. After an error the output
    // stays empty, even if its slot was already set.
    if (slot != nullptr && !state.result.error) output = *slot;
  }
  return std::move(state.result);
}

// The pointers lead to the caller's own arrays, so what a plug-in writes in place through mxGetPr
// shows in `inputs` afterwards.
call_result call(int n_outputs, const std::vector<mxArray>& inputs,
                 std::size_t failing_allocation) {
  std::vector<const mxArray*> pointers;
  for (const mxArray& input : inputs) pointers.push_back(&input);
  return call(n_outputs, pointers, failing_allocation);
}

}  // namespace host

int mexPrintf(const char* format, ...) {
  char text[4096];
  std::va_list arguments;
  va_start(arguments, format);
  const int length = std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  host_scope()->result.printed += text;
  return length;
}

void mexErrMsgTxt(const char* message) {
  // The scope must end before the jump: longjmp runs no destructor, and the next line needs
  // `running` restored to find error_exit.
  host_scope()->result.error = message;
  std::longjmp(running->error_exit, 1);
}

bool mxIsClass(const mxArray* array, const char* class_name) {
  return array->class_name == class_name;
}
bool mxIsComplex(const mxArray* array) { return array->is_complex; }
bool mxIsDouble(const mxArray* array) { return mxIsClass(array, "double"); }
bool mxIsLogical(const mxArray* array) { return mxIsClass(array, "logical"); }
bool mxIsNumeric(const mxArray* array) {
  return mxIsDouble(array) || mxIsClass(array, "single") || array->class_name.starts_with("int") ||
         array->class_name.starts_with("uint");
}
bool mxIsSparse(const mxArray* array) { return !array->col_start.empty(); }

size_t mxGetM(const mxArray* array) { return array->dimensions[0]; }
// Folds the dimensions after the first together: a 2-by-3-by-4 array has 12 columns.
size_t mxGetN(const mxArray* array) {
  return std::accumulate(array->dimensions.begin() + 1, array->dimensions.end(), size_t{1},
                         std::multiplies());
}
size_t mxGetNumberOfElements(const mxArray* array) { return mxGetM(array) * mxGetN(array); }

double* mxGetPr(const mxArray* array) {
  require(mxIsDouble(array), "mxGetPr of an array that is not double");
  return const_cast<double*>(array->values.data());
}

double mxGetScalar(const mxArray* array) {
  require(!array->values.empty(), "mxGetScalar of an array with no stored value");
  return array->values[0];
}

mxArray* mxCreateDoubleMatrix(mwSize rows, mwSize columns, mxComplexity) {
  const host_scope state;
  return &state->created.emplace_back(host::zeros(rows, columns));
}

mxArray* mxGetField(const mxArray* array, mwIndex element, const char* name) {
  require(mxIsClass(array, "struct") && element == 0 && mxGetNumberOfElements(array) > 0,
          "mxGetField of anything but the first element of a struct");
  // The result points into the struct itself, so it lives no longer than `array`; an unknown name
  // gives null.
  for (size_t i = 0; i < array->field_names.size(); ++i) {
    if (array->field_names[i] == name) return const_cast<mxArray*>(&array->field_values[i]);
  }
  return nullptr;
}

mwIndex* mxGetIr(const mxArray* array) {
  require(mxIsSparse(array), "mxGetIr of a full array");
  return const_cast<mwIndex*>(array->row_index.data());
}

mwIndex* mxGetJc(const mxArray* array) {
  require(mxIsSparse(array), "mxGetJc of a full array");
  return const_cast<mwIndex*>(array->col_start.data());
}

mxArray* mxCreateDoubleMatrix_700(int rows, int columns, mxComplexity complexity) {
  // Checked before the casts, which would turn -1 into a huge size. No scope is opened here, as
  // the function called opens its own.
  require(rows >= 0 && columns >= 0, "a negative dimension");
  return mxCreateDoubleMatrix(static_cast<mwSize>(rows), static_cast<mwSize>(columns), complexity);
}

const int* mxGetDimensions_700(const mxArray* array) {
  const host_scope state;
  // A new list for each call, which stays valid until host::call returns, even if the same array
  // is asked about again.
  std::vector<int>& narrow = state->dimension_lists.emplace_back();
  for (const size_t dimension : array->dimensions) {
    require(std::in_range<int>(dimension), "a dimension beyond the 32-bit form");
    narrow.push_back(static_cast<int>(dimension));
  }
  return narrow.data();
}

int mxGetNumberOfDimensions_700(const mxArray* array) {
  return static_cast<int>(array->dimensions.size());
}

// The global allocation functions are replaced in order to count a plug-in's allocations and to
// fail one. The sanitizer brings its own of every form, so no form can be left to its default.

void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept {
  // The count before the increment is compared, so failing_allocation = 0 fails the first request,
  // and later ones go through to malloc again. A null `running` skips the counting altogether.
  if (running != nullptr && running->result.allocations++ == running->failing_allocation) {
    return nullptr;
  }
  return std::malloc(bytes);
}
void* operator new(std::size_t bytes) {
  if (void* block = operator new(bytes, std::nothrow)) return block;
  throw std::bad_alloc();
}
void* operator new[](std::size_t bytes) { return operator new(bytes); }
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept {
  return operator new(bytes, std::nothrow);
}
[[gnu::noinline]] void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { operator delete(block); }
void operator delete[](void* block) noexcept { operator delete(block); }
void operator delete[](void* block, std::size_t) noexcept { operator delete(block); }
