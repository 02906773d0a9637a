// The stream writer's conversion to 4:2:0 through libyuv, and the pipe it may write into.
#include "tools/capture/FrameWriters.h"

#include <fcntl.h>
#include <libyuv/convert.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>

namespace {

// A pipe's buffer for the stream: two frames, within what the system lets any process
// ask for (/proc/sys/fs/pipe-max-size, 1 MiB by default).
constexpr int LargePipeBytes = 1 << 20;

class StreamWriter final : public FrameWriter {
public:
    StreamWriter(std::unique_ptr<OutputFile> file, PlacedFiles& placed) : file_(std::move(file)), placed_(placed) {
        // A pipe holds 64 KiB by default, a seventh of a frame: a larger one lets the
        // reader and the tool each run for whole frames between switches (a whole orbit
        // into ffmpeg took five times as long without).
        struct stat status {};
        const int descriptor = file_->Descriptor();
        if (fstat(descriptor, &status) == 0 && S_ISFIFO(status.st_mode)) {
            // A refusal leaves the pipe as it was: the stream is the same, only slower.
            (void)fcntl(descriptor, F_SETPIPE_SZ, LargePipeBytes);
        }
    }

    std::string Take(const FrameView& frame, int) override {
        std::string error;
        if (!headerWritten_) {
            // 4:2:0 with each chroma sample between its four luma samples (C420jpeg), which
            // is how libyuv averages them, and studio range, which its BT.601 conversion
            // gives.
            const std::string header = "YUV4MPEG2 W" + std::to_string(frame.width) + " H" +
                                       std::to_string(frame.height) + " F" + std::to_string(StreamFramesPerSecond) +
                                       ":1 Ip A1:1 C420jpeg XYSCSS=420JPEG XCOLORRANGE=LIMITED\n";
            if (!file_->Write(header.data(), header.size(), &error)) return error;
            width_ = frame.width;
            height_ = frame.height;
            headerWritten_ = true;
        }
        if (frame.width != width_ || frame.height != height_) return file_->Name() + ": the frame changed its size";
        const std::size_t lumaSize = static_cast<std::size_t>(width_) * height_;
        const UINT chromaWidth = (width_ + 1) / 2;
        const std::size_t chromaSize = static_cast<std::size_t>(chromaWidth) * ((height_ + 1) / 2);
        static constexpr char FrameHeader[] = "FRAME\n";
        constexpr std::size_t FrameHeaderSize = sizeof FrameHeader - 1;
        frameBytes_.resize(FrameHeaderSize + lumaSize + 2 * chromaSize);
        std::copy(FrameHeader, FrameHeader + FrameHeaderSize, frameBytes_.begin());
        std::uint8_t* luma = frameBytes_.data() + FrameHeaderSize;
        std::uint8_t* blueDifference = luma + lumaSize;
        std::uint8_t* redDifference = blueDifference + chromaSize;
        // The device's pixels lie in memory as blue, green, red, unused: libyuv's ARGB.
        if (libyuv::ARGBToI420(
                reinterpret_cast<const std::uint8_t*>(frame.pixels), static_cast<int>(frame.pitchInPixels * 4), luma,
                static_cast<int>(width_), blueDifference, static_cast<int>(chromaWidth), redDifference,
                static_cast<int>(chromaWidth), static_cast<int>(width_), static_cast<int>(height_)) != 0) {
            return file_->Name() + ": the frame could not be converted to 4:2:0";
        }
        if (!file_->Write(frameBytes_.data(), frameBytes_.size(), &error)) return error;
        return {};
    }

    std::string Finish() override {
        std::string error;
        if (!file_->Finish(&error) || !placed_.Place(std::move(file_), &error)) return error;
        return {};
    }

    void Abandon() override { file_.reset(); }

private:
    std::unique_ptr<OutputFile> file_;
    PlacedFiles& placed_;
    bool headerWritten_ = false;
    UINT width_ = 0;
    UINT height_ = 0;
    std::vector<std::uint8_t> frameBytes_;
};

}  // namespace

std::string StreamsUnavailable() {
    return {};
}

std::unique_ptr<FrameWriter> MakeStreamWriter(std::unique_ptr<OutputFile> file, PlacedFiles& placed) {
    return std::make_unique<StreamWriter>(std::move(file), placed);
}
