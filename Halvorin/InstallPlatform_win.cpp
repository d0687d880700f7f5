#include "InstallPlatform.h"

// The drive letter and its colon.
QString InstallDriveOf(const QString& path) { return path.left(2); }

// A drive letter, its colon and a separator; a path on the current folder of
// a drive ("D:Games") or of the current drive ("/Games") is not taken.
bool IsAbsoluteInstallPath(const QString& path) {
    return path.size() >= 3 && path.at(0).isLetter() && path.at(1) == QLatin1Char(':') &&
           (path.at(2) == QLatin1Char('/') || path.at(2) == QLatin1Char('\\'));
}

// Any file can be started by the shell.
bool MakePackageRunnable(const QString& path) { return true; }
