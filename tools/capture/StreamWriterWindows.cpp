// The Windows build writes pictures alone: the stream's conversion to 4:2:0 is libyuv's,
// which Debian has for no mingw-w64 compiler, and a conversion of the build's own would
// give streams that differ from the other builds'.
#include "tools/capture/FrameWriters.h"

std::string StreamsUnavailable() {
    return "this build writes no YUV4MPEG2 streams (it is built without libyuv): name a PNG picture or a "
           "pattern of them instead";
}

std::unique_ptr<FrameWriter> MakeStreamWriter(std::unique_ptr<OutputFile>, PlacedFiles&) {
    return nullptr;
}
