// The texture tool's factory: a counted ID3DX8 that makes textures from BMP files, or
// blank ones, on whatever device it is handed.
#pragma once

#include "gfx/D3DX8.h"

// Creates the texture tool. *ppTool gets one reference; the caller releases it.
// A null ppTool fails with D3DERR_INVALIDCALL.
HRESULT CreateTextureTool(ID3DX8** ppTool);
