// The gid (this installer's distribution tag) handed to the launcher.
#pragma once

#include <cstdint>
#include <string>

#include "pulib/EncryptedFile.h"
#include "pulib/SingleSingleton.h"

// Holds the gid, the game id and the sub-channel name given at start-up and
// writes them, at the end of an install, as the enciphered "gid.dat" in the
// install folder: {"game_id":12,"gid":"abc123","sub_channel_name":"..."}
// (compact, members in key order). Without a gid from the script, the gid is
// the tag at the end of the installer's own file name.
//
// Filled on the GUI thread during start-up, written once by the install's
// finish task; the two never overlap. No lock.
class CGidMgr : public PULIB::CSingleSingleton<CGidMgr>, public PULIB::IEncryptedFile {
    friend class PULIB::CSingleSingleton<CGidMgr>;

public:
    std::wstring GetFilePath() override;

    // The start-up values: subChannelName_; gameId_ from a non-empty game id
    // text (the number that starts it, "12ab" => 12; a text without one is
    // logged and leaves gameId_ unchanged); gid_ = gid, or when that is empty
    // getGidFromFileName(versionCode). False only for a bad game id text.
    [[nodiscard]] bool setConfig(const std::wstring& subChannelName, const std::wstring& gameId,
                                 const std::wstring& gid, int32_t versionCode);

    // The gid tag of the running program's file name (not this library's),
    // empty when there is none; see gidFromFileName.
    [[nodiscard]] std::wstring getGidFromFileName(int32_t versionCode);

    // The tag after the last "_" of a program's file name:
    //   "Game_Launcher_abc123.exe"      => "abc123"
    //   "Game_Launcher_abc123 (1).exe"  => "abc123"
    //   "Game_Launcher_abc123(2).exe"   => "abc123"
    //   "Game_Launcher_1.0.3.exe"       => ""  (a version)
    //   "Game_setup.exe", "Game_A.exe"  => ""  ("setup", "A", "snapshot")
    //   "Game_Setup.exe"                => "Setup"
    //   "Game_<versionCode>.exe"        => ""
    //   "Launcher.exe"                  => ""  (no "_")
    [[nodiscard]] static std::wstring gidFromFileName(const std::wstring& fileName,
                                                      int32_t versionCode);

    // Replaces the file at `path` with the gid file. False for an empty path,
    // values that are not valid UTF-8, or a failed write (the old file stays).
    [[nodiscard]] bool writeFile(const std::wstring& path);

    std::string gid_;
    int64_t gameId_ = 0;
    std::string subChannelName_;

private:
    CGidMgr() = default;
    virtual ~CGidMgr() = default;

    std::wstring filePath_;
};
