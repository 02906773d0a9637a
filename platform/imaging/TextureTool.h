// The texture tool's factory: a counted ID3DX8 that makes textures from BMP files, or
// blank ones, on whatever device it is handed, through that device's CreateTexture and
// LockRect/UnlockRect.
//
// CreateTextureFromFileEx decodes the file (see BitmapDecoder.h), turns texels equal to
// a non-zero ColorKey into transparent black, resizes with Filter (see Resample.h;
// Width or Height 0 or D3DX_DEFAULT keep the file's size), and fills MipLevels levels
// (0 or D3DX_DEFAULT: the full chain; more than the full chain: the full chain), each
// made from the one above with MipFilter. Formats: A8R8G8B8, X8R8G8B8, and
// D3DFMT_UNKNOWN for A8R8G8B8; others, and filters not supported, give
// D3DERR_INVALIDCALL. pSrcInfo, when given, gets the file's size and format; pPalette is
// not used. On any failure *ppTexture is null and nothing is kept.
//
// GetFailureCause gives, after a failed call, why: for a load refused on the file "no
// such file", "permission denied", "a directory", "truncated", "image larger than 16384
// × 16384" and the like; for a request the tool does not take "a resize filter the tool
// does not offer" and the like; for a texture the device refused to make, the device's
// own words; for a device whose texture did not take the texels, which step failed ("the
// device made a level of another size"). After a call that succeeded, or failed for want
// of memory, the empty string.
//
// CreateTexture passes the request to the device; sizes 0 or D3DX_DEFAULT become 256 and
// a level count of D3DX_DEFAULT becomes 0 (the full chain).
#pragma once

#include "gfx/D3DX8.h"

// Creates the texture tool. *ppTool gets one reference; the caller releases it.
// A null ppTool fails with D3DERR_INVALIDCALL.
HRESULT CreateTextureTool(ID3DX8** ppTool);
