// The newest launcher package, as the package list describes it.
#pragma once

#include <cstdint>
#include <string>

#include "pulib/EncryptedFile.h"
#include "pulib/SingleSingleton.h"

// Reads the package list "launcherpack.json" (plain UTF-8 JSON) that the
// online install has just fetched, and keeps the description of the newest
// launcher package. The list comes in one of two forms:
//   static file:        {"latest_version": {...}}
//   package-list API:   {"code": 0, "data": {"latest_version": {...}}}
// and "latest_version" may hold, each optional:
//   {"download_url": "https://host/Launcher_1.2.exe", "version": "1.2",
//    "version_code": 1234, "pack_size": 5000000, "pack_md5": "...",
//    "update_strategy": 1}
// A member of another type, an integer with a fraction ("version_code": 5.0)
// or an integer that does not fit its field is ignored, as are other members.
// A field whose member is missing or ignored keeps what it held: a later list
// never resets what an earlier one stored.
//
// Used only by the download task on one pool worker. No lock.
class CLauncherPackMgr : public PULIB::CSingleSingleton<CLauncherPackMgr>,
                         public PULIB::IEncryptedFile {
    friend class PULIB::CSingleSingleton<CLauncherPackMgr>;

public:
    std::wstring GetFilePath() override;

    // Reads the list at `path` (its bytes up to the first zero byte) and
    // parses it. False, logged, for an empty path and for a file that is
    // missing, unreadable or empty; otherwise parse's result.
    [[nodiscard]] bool Init(const std::wstring& path, bool isApi);

    // Takes the newest package from the list's text (logged whole). With
    // `isApi`, the API form counts when "code" is the integer 0 and "data" is
    // present; otherwise, and without `isApi`, the static form is read from
    // the same text. Results:
    //   not JSON, or JSON null                        => false ("jsonstr is null.")
    //   static form without "latest_version"          => false ("parse failed.")
    //   API form whose "data" has no "latest_version" => true, nothing taken
    //   "latest_version" that is not an object        => true, nothing taken
    //   otherwise                                     => true, members taken
    [[nodiscard]] bool parse(const std::string& jsonData, bool isApi);

    // Back to the values before the first list, path included.
    void resetForTesting();

private:
    CLauncherPackMgr() = default;
    ~CLauncherPackMgr() = default;

    std::wstring filePath_;

public:
    std::string downloadUrl_;
    std::string version_;
    int64_t versionCode_ = -1;
    int64_t packSize_ = 0;
    std::string packMd5_;
    int updateStrategy_ = 1;
};
