// frmMain::CreateNormalMap: reads level 0 of HeightMap, builds one unit normal per texel
// and writes the normals, with the heights in alpha, into level 0 of NormalMap. A failure
// ends it where it happens with one line on standard error; set-up goes on either way.
#include <cstdint>
#include <exception>
#include <vector>

#include "bump/NormalMapPasses.h"
#include "form/CheckedCall.h"
#include "form/FailureReport.h"
#include "form/frmMain.h"
#include "gfx/Helpers.h"
#include "gfx/ResultCodes.h"

void frmMain::CreateNormalMap() {
    // One trap for the whole procedure: any failure skips the remaining steps, and the
    // caller goes on as after a success. The working storage is freed on every way out.
    try {
        if (!HeightMap || !NormalMap) {
            throw ResultError(D3DERR_INVALIDCALL, "frmMain::CreateNormalMap", "no height map or no normal map");
        }

        std::vector<std::uint8_t> SourceTexels(NormalMapLevelBytes);
        std::vector<std::uint8_t> HeightField(NormalMapTexelCount);
        std::vector<Vector3> NormalField(NormalMapTexelCount);
        std::vector<std::uint8_t> NormalTexels(NormalMapLevelBytes);

        // The pitch is not used: the level is read and written as one packed block.
        D3DLOCKED_RECT heightLock{};
        CHECKED_CALL(HeightMap, LockRect(0, &heightLock, nullptr, 0));
        CopyMemoryBlock(SourceTexels.data(), heightLock.pBits, NormalMapLevelBytes);
        CHECKED_CALL(HeightMap, UnlockRect(0));

        ComputeHeightField(ConstLevelBytes(SourceTexels), TexelHeights(HeightField));
        ComputeNormalField(ConstTexelHeights(HeightField), TexelNormals(NormalField));

        // Encoded before the lock, so that nothing between the lock and its unlock but the
        // copy can stop the procedure and leave the level locked.
        EncodeNormalTexels(ConstTexelNormals(NormalField), ConstTexelHeights(HeightField), LevelBytes(NormalTexels));
        D3DLOCKED_RECT normalLock{};
        CHECKED_CALL(NormalMap, LockRect(0, &normalLock, nullptr, 0));
        CopyMemoryBlock(normalLock.pBits, NormalTexels.data(), NormalMapLevelBytes);
        CHECKED_CALL(NormalMap, UnlockRect(0));
    } catch (...) {
        // Absorbed: NormalMap keeps whatever the steps before the failure left in it, and
        // one line says why the square shows no relief.
        ReportAbsorbedFailure(ReliefNotMade, std::current_exception());
    }
}
