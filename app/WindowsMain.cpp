// The demonstration on Windows: runs the program on the Windows desktop and the system's
// own Direct3D 8.
#include "app/ProcessEntry.h"
#include "platform/desktop/win32/Win32Desktop.h"
#include "platform/factory/SystemDirectXFactory.h"

int main() {
    Win32Desktop desktop;
    SystemDirectXFactory factory(desktop);
    RunProgram(desktop, factory);
}
