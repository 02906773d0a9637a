// The kernel set the device tests run: named on the command line as --kernels=NAME
// (portable, vector128, vector256), the fastest one otherwise; and whether the device
// takes its fast paths, unless --no-fast-paths is given. CTest runs the suite once for
// each set with the fast paths and once without; a run for a set this machine cannot
// run skips its device tests.
#pragma once

#include "platform/softgpu/KernelSet.h"

KernelSetId ChosenKernelSet();
bool FastPathsChosen();
