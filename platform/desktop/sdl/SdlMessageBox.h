// The message box SDL shows: the title, the text and one OK button that Return and Escape
// press too, no icon flag. SDL shows it through a toolkit's program (zenity) where one is
// installed, or draws it on the X display itself.
#pragma once

#include <string>

struct SDL_Window;

// Shows the box, owned by `parent` (null for none), and returns when it closes: true
// when it was shown.
bool ShowSdlMessageBox(SDL_Window* parent, const std::string& title, const std::string& text);

// Shows the box with no window owning it, on the Wayland compositor the environment
// names and nowhere else: the toolkit's program is told to use the compositor, and SDL
// finds no X display to draw on. Changes this process's environment: it is made for the
// process of the box's own (ShowInBoxProcess).
bool ShowMessageBoxOnCompositor(const std::string& title, const std::string& text);
