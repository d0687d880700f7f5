// The optional switch file that can point the online install at the
// package-list API.
#pragma once

#include <string>

#include "pulib/EncryptedFile.h"
#include "pulib/SingleSingleton.h"

// The values of "envConfig.dat" (plain UTF-8 JSON), which may lie beside the
// installer executable:
//   {"launcher_on": 1, "domain": "https://api.example.com", "status": "...",
//    "sliceSize": 0, "sliceThreadCount": -1}
// every member optional. "launcher_on" 1 with a non-empty "domain" (an
// origin, without a trailing "/") sends the package-list request to that
// origin's API; the installer uses no other member.
//
// The download task stores the file's path (setFilePath), reads the file
// itself with ReadFromFile and hands the text to parse. Used only by the
// download task on one pool worker. No lock.
class CBackDoorMgr : public PULIB::CSingleSingleton<CBackDoorMgr>, public PULIB::IEncryptedFile {
    friend class PULIB::CSingleSingleton<CBackDoorMgr>;

public:
    std::wstring GetFilePath() override;
    void setFilePath(const std::wstring& path);

    // Takes the members of the file's text. The numbers become int as the
    // JSON library converts them, and the texts std::string:
    //   "launcher_on": true => 1     "launcher_on": 1.9 => 1     -2.5 => -2
    // A member that cannot be converted ("launcher_on": "1", "domain": 5,
    // null) or a number outside int ("launcher_on": 4294967297) is logged and
    // ignored; the other members are still taken. A field whose member is
    // missing or ignored keeps what it held. False only when the text is not
    // JSON or is JSON null; true, with nothing taken, for a value that is not
    // an object.
    [[nodiscard]] bool parse(const std::string& jsonData);

    // Back to the values before the first parse, path included.
    void resetForTesting();

private:
    CBackDoorMgr() = default;
    ~CBackDoorMgr() = default;

    std::wstring filePath_;

public:
    std::string domain_;
    int launcherOn_ = 0;
    std::string status_;
    int sliceSize_ = 0;
    int sliceThreadCount_ = -1;
};
