// The output merge resolved from the render states: specular addition, framebuffer
// blending, the alpha test and the channel mask, and how the finished colour of a span
// reaches the target row.
#pragma once

#include <cstdint>

#include "platform/softgpu/DeviceState.h"
#include "platform/softgpu/KernelSet.h"
#include "platform/softgpu/SpanBuffers.h"

class OutputMerge {
public:
    // The merge's steps write into spans.
    OutputMerge(const KernelSet& kernels, bool fastPaths, SpanBuffers& spans);

    void Resolve(const RenderStates& renderStates, bool hasSpecular);
    // Whether the final alpha is read (by the alpha test or a blend factor), and whether
    // the target takes the final colour as it is.
    bool ReadsFinalAlpha() const { return finalAlphaRead_; }
    bool TakesColourAsItIs() const { return !addSpecular_ && !blend_ && alphaTestedStore_ == nullptr && fullMask_; }
    bool AddsSpecular() const { return addSpecular_; }
    // Merges the finished colour into targetRow.
    void Run(const ColourRegister& finished, int count, std::uint32_t* targetRow) const;

private:
    const KernelSet& kernels_;
    const bool fastPaths_;
    SpanBuffers& spans_;
    CombineFunction add_;
    bool addSpecular_ = false;
    bool blend_ = false;
    bool finalAlphaRead_ = false;
    FactorFunction sourceFactorFunction_ = nullptr;
    FactorFunction destinationFactorFunction_ = nullptr;
    // The channels written: red, green and blue take a plain copy.
    std::uint32_t writeMask_ = 0;
    bool fullMask_ = true;
    // With the alpha test on, only pixels whose alpha passes are written.
    AlphaTestedStoreFunction alphaTestedStore_ = nullptr;
    std::uint32_t alphaReference_ = 0;
};
