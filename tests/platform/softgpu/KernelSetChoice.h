// The kernel set the device tests run: named on the command line as --kernels=NAME
// (portable, vector128, vector256), the fastest one otherwise. CTest runs the suite once
// for each set; a run for a set this machine cannot run skips its device tests.
#pragma once

#include "platform/softgpu/KernelSet.h"

KernelSetId ChosenKernelSet();
