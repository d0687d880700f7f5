#include "InstallPlatform.h"

// The drive letter and its colon.
QString InstallDriveOf(const QString& path) { return path.left(2); }

// Any file can be started by the shell.
bool MakePackageRunnable(const QString& path) { return true; }
