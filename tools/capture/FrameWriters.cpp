// The PNG writer's pool of encoders.
#include "tools/capture/FrameWriters.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "platform/process/EndSignals.h"
#include "tools/capture/CaptureOptions.h"
#include "tools/capture/FrameCapture.h"
#include "tools/capture/PngWriter.h"

namespace {

// Frames copied out and waiting for an encoder, per encoder: enough that none waits
// for the device, few enough that a run's memory stays a few frames.
constexpr std::size_t WaitingFramesPerEncoder = 2;
// How long the wait for an encoder lasts before the end signals are looked at again.
constexpr std::chrono::milliseconds SignalLook(50);
// The reason a run stopped by an end signal gives; the tool itself then says nothing.
constexpr const char* StoppedBySignal = "stopped by an end signal";

class PictureWriter final : public FrameWriter {
public:
    PictureWriter(std::string pattern, unsigned threads, const OutputsAtStart& atStart, PlacedFiles& placed)
        : pattern_(std::move(pattern)), threads_(threads), atStart_(atStart), placed_(placed) {}

    ~PictureWriter() override { Stop(); }

    std::string Take(const FrameView& frame, int frameNumber) override {
        // The encoders start with the first frame, once the program holds what it needs,
        // so that they take only what memory and threads are left.
        if (encoders_.empty()) {
            const std::string startFailure = StartEncoders();
            if (encoders_.empty()) return "cannot start the encoders: " + startFailure;
        }
        Picture picture{frameNumber, static_cast<int>(frame.width), static_cast<int>(frame.height), {}};
        FrameRgb(frame, picture.rgb);
        std::unique_lock<std::mutex> lock(mutex_);
        // The encoders may be stuck on a pipe among the names: the wait looks at the end
        // signals every little while.
        while (!spaceFreed_.wait_for(lock, SignalLook, [this] {
            return !error_.empty() || waiting_.size() < WaitingFramesPerEncoder * encoders_.size();
        })) {
            if (ReceivedEndSignal() != 0) return StoppedBySignal;
        }
        if (!error_.empty()) return error_;
        waiting_.push_back(std::move(picture));
        pictureWaiting_.notify_one();
        return {};
    }

    std::string Finish() override {
        Stop();
        return error_;
    }

    void Abandon() override {
        {
            // The pictures still waiting are never encoded; those under way are whole.
            const std::lock_guard<std::mutex> lock(mutex_);
            waiting_.clear();
        }
        Stop();
    }

private:
    struct Picture {
        int frameNumber;
        int width;
        int height;
        std::vector<std::uint8_t> rgb;
    };

    // Starts up to threads_ encoders, as many as the system lets the run start; the
    // reason the last one could not be started, or empty.
    std::string StartEncoders() {
        try {
            encoders_.reserve(threads_);
            for (unsigned thread = 0; thread < threads_; ++thread) encoders_.emplace_back([this] { Encode(); });
        } catch (const std::system_error& error) {
            return error.code().message();
        } catch (const std::bad_alloc&) {
            return std::make_error_code(std::errc::not_enough_memory).message();
        }
        return {};
    }

    // Each encoder takes the next waiting picture until the writer stops or a picture fails.
    void Encode() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            pictureWaiting_.wait(lock, [this] { return stopping_ || !error_.empty() || !waiting_.empty(); });
            if (!error_.empty() || waiting_.empty()) return;
            Picture picture = std::move(waiting_.front());
            waiting_.pop_front();
            spaceFreed_.notify_one();
            lock.unlock();
            std::string error;
            try {
                // Each step that fails gives its reason in `error`; after an end signal
                // no picture is begun.
                std::unique_ptr<OutputFile> file;
                if (ReceivedEndSignal() != 0) {
                    error = StoppedBySignal;
                } else {
                    file = OutputFile::Create(NumberedPictureName(pattern_, picture.frameNumber),
                                              atStart_.Frame(picture.frameNumber), &error);
                }
                if (file != nullptr &&
                    EncodePng(*file, picture.width, picture.height, PngLayout::Rgb, picture.rgb, &error)) {
                    placed_.Place(std::move(file), &error, picture.frameNumber);
                }
            } catch (const std::bad_alloc&) {
                error = "out of memory while writing frame " + std::to_string(picture.frameNumber);
            }
            lock.lock();
            if (!error.empty()) {
                if (error_.empty()) error_ = error;
                // The others stop at their next picture, and Take at its next frame.
                pictureWaiting_.notify_all();
                spaceFreed_.notify_all();
                return;
            }
        }
    }

    void Stop() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        pictureWaiting_.notify_all();
        for (std::thread& encoder : encoders_) {
            if (encoder.joinable()) encoder.join();
        }
    }

    const std::string pattern_;
    const unsigned threads_;
    const OutputsAtStart& atStart_;
    PlacedFiles& placed_;
    std::mutex mutex_;
    std::condition_variable pictureWaiting_;
    std::condition_variable spaceFreed_;
    std::deque<Picture> waiting_;
    std::string error_;
    bool stopping_ = false;
    std::vector<std::thread> encoders_;
};

}  // namespace

std::unique_ptr<FrameWriter> MakePictureWriter(const std::string& pattern, unsigned threads,
                                               const OutputsAtStart& atStart, PlacedFiles& placed) {
    return std::make_unique<PictureWriter>(pattern, threads == 0 ? 1 : threads, atStart, placed);
}
