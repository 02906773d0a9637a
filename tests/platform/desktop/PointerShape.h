// What the X server shows of the mouse pointer, read through its XFixes extension.
#pragma once

// Whether the pointer shows where it stands on the display in DISPLAY: the image of its
// current shape has a pixel that is not fully transparent. Asked on a connection of the
// test's own. False when the server cannot say.
bool PointerShows(bool* pShows);
