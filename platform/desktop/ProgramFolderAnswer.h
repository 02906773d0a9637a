// The program's folder as every desktop's GetProgramFolder gives it.
#pragma once

#include <string>

#include "gfx/D3D8Types.h"
#include "platform/desktop/FailureCause.h"

// The folder of the running executable in *pFolder, the cause cleared; the desktop's
// refusal, with its words in `cause`, for a null pFolder (E_INVALIDARG) and for a system
// that does not say where the program lies (E_FAIL); ExecutableFolder's other codes as
// they are.
HRESULT AnswerProgramFolder(FailureCause& cause, std::string* pFolder);
