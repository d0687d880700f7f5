// The style sheet of the windows and the message box.
#pragma once

#include <QString>

// The whole of ":/resource/launcher.qss", read as Latin-1 text; empty (and
// logged) when the resource cannot be read. GUI thread only.
QString LauncherStyleSheet();
