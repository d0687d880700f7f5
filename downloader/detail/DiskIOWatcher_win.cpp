// The drive of a Windows path names its disk's counter instance ("0 C: D:").
#include "downloader/detail/DiskIOWatcher.h"

namespace DOWNLOADER {

// "C:\dir\file" => "C:"; "C:" => "C:"; "\\server\share\f" => itself.
std::wstring diskTextOf(const std::wstring& path) {
    if (path.size() >= 2 && path[1] == L':' &&
        (path.size() == 2 || path[2] == L'\\' || path[2] == L'/')) {
        return path.substr(0, 2);
    }
    return path;
}

}  // namespace DOWNLOADER
