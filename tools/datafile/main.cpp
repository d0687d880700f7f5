// halvorin-datafile: enciphers and deciphers the installer's data files
// (init.dat, gameinfo.dat, gid.dat, <game id>_conf.dat) with the data-file
// container and the build's data-file key.
//
//   halvorin-datafile encipher <plain-in> <image-out>
//   halvorin-datafile decipher <image-in> <plain-out>
//
// The output file is replaced only when the whole command succeeds. Exit
// status: 0 done, 1 failed (with a message on stderr), 2 bad usage.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "pulib/EncryptedFile.h"
#include "pulib/StringUtil.h"

namespace {

// A data file at a path given on the command line.
class DataFile : public PULIB::IEncryptedFile {
public:
    explicit DataFile(const std::string& path) : path_(PULIB::Utf8ToWString(path)) {}
    std::wstring GetFilePath() override { return path_; }

private:
    std::wstring path_;
};

int Fail(const std::string& message) {
    std::fprintf(stderr, "halvorin-datafile: %s\n", message.c_str());
    return 1;
}

// Why a file could not be read: what the container refused to say.
std::string WhyUnreadable(const std::string& path, bool image) {
    std::error_code error;
    const std::filesystem::path file(path);
    if (!std::filesystem::is_regular_file(file, error)) {
        return path + ": no such file";
    }
    const uintmax_t size = std::filesystem::file_size(file, error);
    if (error) {
        return path + ": " + error.message();
    }
    if (size == 0) {
        return path + ": the file is empty";
    }
    const uintmax_t limit =
        image ? PULIB::IEncryptedFile::kMaxImageSize : PULIB::IEncryptedFile::kMaxDataSize;
    if (size > limit) {
        return path + ": the file is larger than " + std::to_string(limit) + " bytes";
    }
    std::ifstream in(file, std::ios::binary);
    char magic[4] = {};
    if (!in.read(magic, sizeof(magic))) {
        return image ? path + ": not a data file (too short)" : path + ": cannot be read";
    }
    if (!image) {
        return path + ": cannot be read";
    }
    if (size < PULIB::IEncryptedFile::kHeaderSize || std::memcmp(magic, "OXWA", 4) != 0) {
        return path + ": not a data file (no OXWA header)";
    }
    return path + ": damaged, or enciphered with another data-file key";
}

int Encipher(const std::string& in, const std::string& out) {
    std::string text;
    if (!DataFile(in).ReadFromFile(text, false)) {
        return Fail(WhyUnreadable(in, false));
    }
    std::error_code error;
    if (text.size() != std::filesystem::file_size(in, error)) {
        return Fail(in + ": holds a zero byte; data files are text");
    }
    if (!DataFile(out).WriteToFile(text, true)) {
        return Fail(out + ": cannot be written (does its folder exist?)");
    }
    return 0;
}

int Decipher(const std::string& in, const std::string& out) {
    std::string text;
    if (!DataFile(in).ReadFromFile(text, true)) {
        return Fail(WhyUnreadable(in, true));
    }
    if (!DataFile(out).WriteToFile(text, false)) {
        return Fail(out + ": cannot be written (does its folder exist?)");
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "encipher") == 0) {
        return Encipher(argv[2], argv[3]);
    }
    if (argc == 4 && std::strcmp(argv[1], "decipher") == 0) {
        return Decipher(argv[2], argv[3]);
    }
    std::fprintf(stderr,
                 "usage: halvorin-datafile encipher <plain-in> <image-out>\n"
                 "       halvorin-datafile decipher <image-in> <plain-out>\n");
    return 2;
}
