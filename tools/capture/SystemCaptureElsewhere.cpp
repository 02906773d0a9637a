// Built for any system but Windows, the capture tool has the software device alone: the
// system's own Direct3D 8 exists only there.
#include "tools/capture/SystemCapture.h"

std::string SystemDirect3DUnavailable() {
    return "--device direct3d8 draws with the system's own Direct3D 8, which only the Windows build of the tool "
           "has";
}

std::unique_ptr<SystemCapturePlatform> MakeSystemCapturePlatform(HeadlessDesktop&, unsigned, unsigned,
                                                                 HeadlessDesktop::PresentCallback) {
    return nullptr;
}
