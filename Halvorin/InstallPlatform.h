// What the install service does differently per platform: the drive of a
// path, and making a downloaded program runnable.
#pragma once

#include <QString>

// The folder that stands for the drive of an install path; it must exist for
// the path to be usable. Empty when the path names no drive.
//   Windows: "D:/Games" => "D:", "Games" => "Ga"
//   POSIX:   "/home/a/Games" => "/", "Games" => ""
QString InstallDriveOf(const QString& path);

// Whether the path names its folder from a root, never from a working
// folder:
//   Windows: "D:/Games", "D:\\Games" => true; "D:Games", "/Games", "Games" => false
//   POSIX:   "/home/a/Games" => true; "Games" => false
bool IsAbsoluteInstallPath(const QString& path);

// Makes the downloaded package at `path` a program that the shell can start.
// False when the file's permissions cannot be changed.
[[nodiscard]] bool MakePackageRunnable(const QString& path);
