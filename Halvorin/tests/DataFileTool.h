// Test helpers for the enciphered data files: a file at a path, and the
// halvorin-datafile tool run as a child process.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <string>

#include "pulib/EncryptedFile.h"

namespace halvorin_app_test {

class PathFile : public PULIB::IEncryptedFile {
public:
    explicit PathFile(const std::filesystem::path& path) : path_(path.wstring()) {}
    std::wstring GetFilePath() override { return path_; }

private:
    std::wstring path_;
};

// Runs halvorin-datafile with the arguments; its exit code (-1 when it did
// not run to its end), with its stderr in `errors` when given.
inline int RunDataFileTool(const QStringList& arguments, std::string* errors = nullptr) {
    QProcess tool;
    tool.start(QStringLiteral(HALVORIN_DATAFILE_TOOL), arguments);
    if (!tool.waitForFinished(60000) || tool.exitStatus() != QProcess::NormalExit) {
        return -1;
    }
    if (errors) {
        *errors = tool.readAllStandardError().toStdString();
    }
    return tool.exitCode();
}

inline QString Native(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

}  // namespace halvorin_app_test
