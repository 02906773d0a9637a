// The folder of the running program file, as the desktop services report it, and its
// name, which heads the lines they write on standard error.
#pragma once

#include <string>

#include "gfx/D3D8Types.h"

// The folder part of an absolute file path, without a trailing separator: "/a/b" for
// "/a/b/c". A file in the root folder gives the empty string, so that joining it with
// the separator and a name still gives an absolute path.
std::string FolderOfFile(const std::string& filePath);

// The folder of the running executable. E_INVALIDARG for a null pFolder,
// HRESULT_ERROR_FILENAME_EXCED_RANGE when its path is longer than the system takes
// (PATH_MAX), E_FAIL when the system does not say where the executable lies.
HRESULT ExecutableFolder(std::string* pFolder);

// The running executable's file name, the program's name as installed ("quillmere",
// "quillmere-capture"). The same failures as ExecutableFolder.
HRESULT ExecutableName(std::string* pName);
