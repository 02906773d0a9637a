// The program's folder with the desktops' refusals.
#include "platform/desktop/ProgramFolderAnswer.h"

#include "gfx/ResultCodes.h"
#include "platform/process/ProgramFolder.h"

HRESULT AnswerProgramFolder(FailureCause& cause, std::string* pFolder) {
    cause.Clear();
    if (pFolder == nullptr) return cause.Refuse(E_INVALIDARG, DesktopRefusal::NoPlaceForFolder);
    const HRESULT found = ExecutableFolder(pFolder);
    // Only E_FAIL gets words here; success or any other code is returned with the cause left empty
    // by the Clear above.
    return found == E_FAIL ? cause.Refuse(found, DesktopRefusal::ProgramNotFound) : found;
}
