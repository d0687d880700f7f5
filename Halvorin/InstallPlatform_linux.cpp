#include <QDir>
#include <filesystem>
#include <system_error>

#include "InstallPlatform.h"

// Paths have one root and no drives: an absolute path lies on the root.
QString InstallDriveOf(const QString& path) {
    return QDir::isAbsolutePath(path) ? QDir::rootPath() : QString();
}

bool IsAbsoluteInstallPath(const QString& path) { return QDir::isAbsolutePath(path); }

// A downloaded file is not executable until its owner may run it.
bool MakePackageRunnable(const QString& path) {
    std::error_code error;
    std::filesystem::permissions(std::filesystem::path(path.toStdString()),
                                 std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add, error);
    return !error;
}
