// The start-up values that the installer script hands to NsInit, and the
// options record that the application derives from them.
#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <vector>

// The run type, the value of tagInitParams::type. Every value other than 1 and
// 2 behaves as Nsis.
enum class OptionsType : int32_t {
    Nsis = 0,          // the script installs, called back through "nsisInstallEvent"
    SilentUpdate = 1,  // as Nsis, with the window hidden and no tracking set-up
    Downloader = 2,    // the installer downloads the launcher package and runs it
};

// The ten values that NsInit pops, in the order of their fields (not of the
// pops).
struct tagInitParams {
    QString version;           // 2nd pop: the launcher version text
    int64_t versionCode = -1;  // 3rd pop, an integer pop sign-extended
    QString gid;               // 5th pop
    QString gameId;            // 6th pop: the game id as decimal text
    QString subChannelName;    // 7th pop
    QString envId;             // 8th pop
    QString publishedGames;    // 10th pop: JSON text, passed on unchanged
    int32_t hwnd = 0;          // 9th pop: the caller's window, low 32 bits of its decimal text
    int32_t type = 0;          // 4th pop, an integer pop: the run type (OptionsType)
    QString libraryPath;       // 1st pop: a folder for Qt's plug-in libraries
};

// The process's one options record (owned by CLauncherApp): the start-up
// values followed by what the start-up derives from them. Written on the GUI
// thread during the start-up and the window start; read from any thread
// afterwards.
struct tagOptions : tagInitParams {
    QString dataDir;                         // rootDir + "/data"
    QString rootDir;                         // <home>/TQR/<channel name>
    std::vector<std::string> downloadHosts;  // the download origins of the region
    QString policyUrl;                       // the dynamic policy base URL
    QString lang;                            // the UI language code
    QString logSdkDir;                       // <home>/TQR/<channel name>/alilog/platform
    QString instanceMutexName;               // the single-instance mutex that this process holds
};

// Whether the run type is the silent update (1).
inline bool IsSilentUpdate(int32_t type) {
    return type == static_cast<int32_t>(OptionsType::SilentUpdate);
}
