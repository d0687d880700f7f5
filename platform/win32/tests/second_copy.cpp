// A module with its own copy of the Qt window stand-in, as a plug-in loaded
// by a host program that links the stand-in too.
#include "standin/qtwindows.h"

extern "C" __attribute__((visibility("default"))) HWND SecondCopyWindowHandle(QWindow* window) {
    return standin::WindowHandleOf(window);
}
