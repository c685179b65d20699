// The MEX calls that Ravelin's plug-ins make, and no others. It needs only freestanding headers,
// so that it also serves a cross-build without an SDK.
#pragma once

#include <stddef.h>

#ifdef MX_COMPAT_32
using mwSize = int;
using mwIndex = int;
// Plug-ins write the plain names in both forms; here these resolve to functions that use int, as
// mwSize and mwIndex do.
#define mxCreateDoubleMatrix mxCreateDoubleMatrix_700
#define mxGetDimensions mxGetDimensions_700
#define mxGetNumberOfDimensions mxGetNumberOfDimensions_700
#else
using mwSize = size_t;
using mwIndex = size_t;
#endif

struct mxArray;
enum mxComplexity { mxREAL };

extern "C" {

void mexFunction(int n_outputs, mxArray* outputs[], int n_inputs, const mxArray* inputs[]);

int mexPrintf(const char* format, ...);
// Callers rely on this not returning: after a failed check they carry on without a return of their
// own.
void mexErrMsgTxt(const char* message);

bool mxIsClass(const mxArray* array, const char* class_name);
bool mxIsComplex(const mxArray* array);
bool mxIsDouble(const mxArray* array);
bool mxIsLogical(const mxArray* array);
bool mxIsNumeric(const mxArray* array);
bool mxIsSparse(const mxArray* array);

size_t mxGetM(const mxArray* array);
size_t mxGetN(const mxArray* array);
size_t mxGetNumberOfElements(const mxArray* array);
double* mxGetPr(const mxArray* array);
double mxGetScalar(const mxArray* array);

// Declared in both forms, since host.cpp is built in the wide one and defines these too.
mxArray* mxCreateDoubleMatrix_700(int rows, int columns, mxComplexity complexity);
const int* mxGetDimensions_700(const mxArray* array);
int mxGetNumberOfDimensions_700(const mxArray* array);

#ifndef MX_COMPAT_32
// With C linkage a plug-in in the narrow form could link to these and disagree on the width of
// mwIndex, so there they are not declared.
mxArray* mxCreateDoubleMatrix(mwSize rows, mwSize columns, mxComplexity complexity);
mxArray* mxGetField(const mxArray* array, mwIndex element, const char* name);
mwIndex* mxGetIr(const mxArray* array);
mwIndex* mxGetJc(const mxArray* array);
#endif
}
