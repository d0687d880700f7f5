/*
 * Tests for the enciphered data-file container: CByteBuffer, IEncryptedFile's checksum, Encrypt
 * and Decrypt of in-memory images, the DataCipher calls beneath them, and file reading and writing
 * through PathFile. In-memory tests build an image with ImageOf, alter its bytes or its length
 * field with the helpers, and check Decrypt's verdict. File tests each run in a fresh TempDir and
 * check what lies on disk afterwards. They also plant pipes, symlinks and folders at the target or
 * temporary name.
 */
#include "pulib/EncryptedFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "halvorin_test/TempDir.h"
#include "halvorin_test/Wait.h"
#include "pulib/ByteBuffer.h"
#include "pulib/DataCipher.h"

namespace {

using PULIB::CByteBuffer;
using PULIB::IEncryptedFile;

// This is the header length; the payload starts right after it.
constexpr uint32_t kHeader = IEncryptedFile::kHeaderSize;

std::string ToString(const CByteBuffer& buffer) {
    return std::string(reinterpret_cast<const char*>(buffer.data()), buffer.size());
}

std::vector<uint8_t> ImageOf(const std::string& plaintext) {
    CByteBuffer image;
    // A failed encryption is recorded as a test failure and yields an empty vector.
    EXPECT_TRUE(IEncryptedFile::Encrypt(plaintext, image));
    return std::vector<uint8_t>(image.data(), image.data() + image.size());
}

uint32_t PayloadLength(const std::vector<uint8_t>& image) {
    uint32_t n = 0;
    // The payload length is stored little-endian in bytes 8 to 11, so bytes 05 01 00 00 read as
    // 0x105 = 261.
    for (int i = 3; i >= 0; --i) {
        n = n << 8 | image[8 + i];
    }
    return n;
}

void SetPayloadLength(std::vector<uint8_t>& image, uint32_t n) {
    // This writes the low byte first, the inverse of PayloadLength.
    for (int i = 0; i < 4; ++i) {
        image[8 + i] = static_cast<uint8_t>(n >> (8 * i));
    }
}

bool Decrypts(const std::vector<uint8_t>& image, std::string* plaintext = nullptr) {
    CByteBuffer out;
    const bool result =
        IEncryptedFile::Decrypt(image.data(), static_cast<uint32_t>(image.size()), out);
    if (result && plaintext) {
        *plaintext = ToString(out);
    }
    return result;
}

TEST(ByteBufferTest, AssignFillsAndTerminates) {
    CByteBuffer buffer;
    ASSERT_TRUE(buffer.Assign(3, 'x'));
    EXPECT_EQ(buffer.size(), 3u);
    EXPECT_STREQ(reinterpret_cast<const char*>(buffer.data()), "xxx");

    EXPECT_FALSE(buffer.Assign(0, 'y'));
    EXPECT_EQ(ToString(buffer), "xxx");  // size 0 leaves the buffer as it was
}

TEST(EncryptedFileTest, ChecksumSumsWholeLittleEndianWords) {
    struct Row {
        const char* name;
        std::string data;
        uint32_t expected;
    } rows[] = {
        {"empty", "", 0},
        {"abc: no whole word", "abc", 0},
        {"abcd", "abcd", 0x64636261},
        {"abcdefgh", "abcdefgh", 0x64636261u + 0x68676665u},
        {"tail ignored", "abcdefghij", 0x64636261u + 0x68676665u},
        {"wraps", std::string("\xff\xff\xff\xff\x02\x00\x00\x00", 8), 1},
    };
    // Each row sums the whole 4-byte little-endian words modulo 2^32. The "wraps" row adds
    // 0xFFFFFFFF and 2, which makes 0x100000001 and keeps 1.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(IEncryptedFile::Checksum(row.data.data(), static_cast<uint32_t>(row.data.size())),
                  row.expected);
    }
}

TEST(EncryptedFileTest, FiveBytesMakeAnImageOf273BytesWithZeroTail) {
    const std::vector<uint8_t> image = ImageOf("hello");
    ASSERT_EQ(image.size(), 273u);
    EXPECT_EQ(std::string(image.begin(), image.begin() + 4), "OXWA");
    const uint32_t n = PayloadLength(image);
    EXPECT_EQ(n, 5 + PULIB::kDataCipherOverhead);
    // Every byte past the payload must be zero padding, up to the image's full size.
    for (size_t i = kHeader + n; i < image.size(); ++i) {
        ASSERT_EQ(image[i], 0) << "offset " << i;
    }
    // The plaintext does not appear in the image.
    EXPECT_EQ(std::string(image.begin(), image.end()).find("hello"), std::string::npos);
}

TEST(EncryptedFileTest, RoundTripsEverySize) {
    // The sizes sit around the 4-byte word (3, 4, 5) and the 256 boundary, plus larger ones. The
    // test expects the image to be 268 bytes longer than the plaintext every time.
    for (const size_t size : {1u, 3u, 4u, 5u, 255u, 256u, 257u, 4099u, 1u << 20}) {
        SCOPED_TRACE(size);
        std::string plaintext(size, '\0');
        for (size_t i = 0; i < size; ++i) {
            // Cycling letters make any shift or cut of the plaintext visible in the comparison.
            plaintext[i] = static_cast<char>('a' + i % 26);
        }
        const std::vector<uint8_t> image = ImageOf(plaintext);
        EXPECT_EQ(image.size(), size + 268);
        std::string read;
        ASSERT_TRUE(Decrypts(image, &read));
        EXPECT_EQ(read, plaintext);
    }
}

TEST(EncryptedFileTest, SamePlaintextEnciphersDifferentlyEachTime) {
    // The test expects two encryptions of the same text to give different images.
    EXPECT_NE(ImageOf("same text"), ImageOf("same text"));
}

TEST(EncryptedFileTest, AppendedBytesAreIgnored) {
    std::vector<uint8_t> image = ImageOf("{\"a\":1}");
    // The test expects Decrypt to take the payload's end from the length field, not from the image
    // size.
    image.insert(image.end(), {'t', 'a', 'i', 'l'});
    std::string read;
    ASSERT_TRUE(Decrypts(image, &read));
    EXPECT_EQ(read, "{\"a\":1}");
}

TEST(EncryptedFileTest, RejectsDamagedImages) {
    const std::vector<uint8_t> good = ImageOf("some plaintext");
    const uint32_t n = PayloadLength(good);
    struct Row {
        const char* name;
        std::vector<uint8_t> image;
    };
    std::vector<Row> rows;
    // These 11 bytes end inside the length field, which ends at byte 12.
    rows.push_back({"11 bytes", std::vector<uint8_t>(good.begin(), good.begin() + 11)});
    rows.push_back({"header only", std::vector<uint8_t>(good.begin(), good.begin() + kHeader)});
    rows.push_back({"cut inside the payload",
                    std::vector<uint8_t>(good.begin(), good.begin() + kHeader + n - 1)});
    Row magic{"other magic", good};
    magic.image[0] = 'X';
    rows.push_back(magic);
    // These are length fields too large for the image, values at and near the 32-bit limit, zero,
    // one shorter than the cipher's overhead, and one off the true length in each direction.
    for (const uint32_t length :
         {static_cast<uint32_t>(good.size()) - kHeader + 1, 0xFFFFFFFFu, 0xFFFFFFF4u, 0xFFFFFFF5u,
          0u, PULIB::kDataCipherOverhead - 1, n - 1, n + 1}) {
        Row row{"length field", good};
        SetPayloadLength(row.image, length);
        rows.push_back(row);
    }
    Row checksum{"checksum", good};
    // Offset 4 is the byte the "checksum" row alters; one flipped bit must make Decrypt refuse.
    checksum.image[4] ^= 1;
    rows.push_back(checksum);
    Row empty{"empty plaintext", good};
    {
        // A valid payload of an empty plaintext: the container refuses it.
        std::vector<uint8_t> payload(PULIB::kDataCipherOverhead + 256);
        uint32_t size = static_cast<uint32_t>(payload.size());
        ASSERT_TRUE(PULIB::EncipherData("", 0, payload.data(), &size));
        // The header is all zeros except the magic and the length of the hand-made payload.
        empty.image.assign(kHeader, 0);
        std::memcpy(empty.image.data(), "OXWA", 4);
        empty.image.insert(empty.image.end(), payload.begin(), payload.begin() + size);
        SetPayloadLength(empty.image, size);
    }
    rows.push_back(empty);

    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CByteBuffer out;
        // `out` is pre-filled so the check below can tell whether a refused Decrypt touched it.
        ASSERT_TRUE(out.Assign(2, 'k'));
        EXPECT_FALSE(IEncryptedFile::Decrypt(row.image.data(),
                                             static_cast<uint32_t>(row.image.size()), out));
        EXPECT_EQ(ToString(out), "kk");  // left unchanged
    }
}

TEST(EncryptedFileTest, EveryChangedByteIsCaught) {
    // The cipher authenticates the payload, so even a change in the last
    // bytes of a plaintext whose length is not a multiple of 4 is caught.
    const std::vector<uint8_t> good = ImageOf("abcdefg");
    const uint32_t n = PayloadLength(good);
    // Only the header and payload bytes are flipped; the zero tail beyond them is left as it is.
    for (uint32_t offset = 0; offset < kHeader + n; ++offset) {
        std::vector<uint8_t> image = good;
        image[offset] ^= 0x20;
        EXPECT_FALSE(Decrypts(image)) << "offset " << offset;
    }
}

TEST(EncryptedFileTest, RefusesEmptyNullAndOversizedInput) {
    CByteBuffer out;
    EXPECT_FALSE(IEncryptedFile::Encrypt("", out));
    // A null image is refused even with a nonzero length.
    EXPECT_FALSE(IEncryptedFile::Decrypt(nullptr, 100, out));
    EXPECT_FALSE(IEncryptedFile::DecryptBuffer(nullptr, 100, out));
    const std::vector<uint8_t> good = ImageOf("x");
    EXPECT_FALSE(IEncryptedFile::DecryptBuffer(good.data(), 0, out));
    EXPECT_TRUE(
        IEncryptedFile::DecryptBuffer(good.data(), static_cast<uint32_t>(good.size()), out));

    EXPECT_FALSE(IEncryptedFile::Encrypt(std::string(IEncryptedFile::kMaxDataSize + 1, 'a'), out));
    std::vector<uint8_t> huge = good;
    // Zeros are appended after a valid image. The image must be refused for its size alone,
    // although its prefix decrypts.
    huge.resize(IEncryptedFile::kMaxImageSize + 1);
    EXPECT_FALSE(Decrypts(huge));
}

TEST(DataCipherTest, RefusesTooLittleRoom) {
    uint8_t out[64] = {};
    uint32_t room = 5 + PULIB::kDataCipherOverhead - 1;
    // With one byte too little room, EncipherData refuses and leaves `room` as given.
    EXPECT_FALSE(PULIB::EncipherData("hello", 5, out, &room));
    EXPECT_EQ(room, 5 + PULIB::kDataCipherOverhead - 1);

    room = sizeof(out);
    ASSERT_TRUE(PULIB::EncipherData("hello", 5, out, &room));
    uint8_t plain[8] = {};
    // Room for 4 of the 5 plaintext bytes is refused too; with enough room, `plainRoom` comes back
    // as 5.
    uint32_t plainRoom = 4;
    EXPECT_FALSE(PULIB::DecipherData(out, room, plain, &plainRoom));
    plainRoom = sizeof(plain);
    ASSERT_TRUE(PULIB::DecipherData(out, room, plain, &plainRoom));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(plain), plainRoom), "hello");
}

using halvorin_test::ReadFile;
using halvorin_test::TempDir;
using halvorin_test::WriteFile;

// A data file at a fixed path.
class PathFile : public IEncryptedFile {
public:
    explicit PathFile(const std::filesystem::path& path) : path_(path.wstring()) {}
    // This supplies the path that the inherited read and write calls use.
    std::wstring GetFilePath() override { return path_; }

private:
    std::wstring path_;
};

TEST(EncryptedFileTest, EncipheredFileRoundTrips) {
    TempDir dir;
    PathFile file(dir / "gid.dat");
    ASSERT_TRUE(file.WriteToFile("{\"gid\":\"abc\"}", true));
    // The file holds 13 characters of JSON plus the 268 bytes the image adds.
    EXPECT_EQ(ReadFile(dir / "gid.dat").size(), 13u + 268u);
    std::string text;
    ASSERT_TRUE(file.ReadFromFile(text, true));
    EXPECT_EQ(text, "{\"gid\":\"abc\"}");
    // Read plain, the image is not the text.
    ASSERT_TRUE(file.ReadFromFile(text, false));
    // rfind with position 0 checks that the raw image starts with the magic.
    EXPECT_EQ(text.rfind("OXWA", 0), 0u);
}

TEST(EncryptedFileTest, PlainFileReadsUpToItsFirstZeroByte) {
    TempDir dir;
    ASSERT_TRUE(WriteFile(dir / "plain", std::string("a\0b", 3)));
    std::string text;
    ASSERT_TRUE(PathFile(dir / "plain").ReadFromFile(text, false));
    // Plain reading stops at the first zero byte, so "a\0b" reads as "a".
    EXPECT_EQ(text, "a");

    ASSERT_TRUE(PathFile(dir / "written").WriteToFile("text", false));
    EXPECT_EQ(ReadFile(dir / "written"), "text");
}

TEST(EncryptedFileTest, ReadFailuresLeaveTheTextAlone) {
    TempDir dir;
    ASSERT_TRUE(WriteFile(dir / "empty", ""));
    ASSERT_TRUE(WriteFile(dir / "short", "OXWA\1\0\0\0"));
    std::filesystem::create_directory(dir / "folder");
    // The string literal stops at its first \0, so the file holds 5 bytes. Resizing pads it with
    // zeros to 9 bytes, still short of the length field's end at 12.
    std::filesystem::resize_file(dir / "short", 9);
    struct Row {
        const char* name;
        std::filesystem::path path;
        bool encrypted;
    } rows[] = {
        {"missing plain", dir / "missing", false},   {"missing enciphered", dir / "missing", true},
        {"empty plain", dir / "empty", false},       {"empty enciphered", dir / "empty", true},
        {"short image", dir / "short", true},        {"folder", dir / "folder", false},
        {"no path", std::filesystem::path(), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each failing read must leave the caller's text as it was.
        std::string text = "before";
        EXPECT_FALSE(PathFile(row.path).ReadFromFile(text, row.encrypted));
        EXPECT_EQ(text, "before");
    }
}

TEST(EncryptedFileTest, PipeAtThePathIsRefusedWithoutWaitingForAWriter) {
    TempDir dir;
    const std::filesystem::path pipe = dir / "gameinfo.dat";
    // This puts a FIFO at the path. Opening a FIFO for reading in the ordinary way blocks until
    // some writer appears.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::atomic<bool> done{false};
    bool read = true;
    std::thread reader([&] {
        std::string text;
        read = PathFile(pipe).ReadFromFile(text, false);
        done = true;
    });
    // WaitFor reports whether the flag became true; `finished` stays false while the reader is
    // stuck.
    const bool finished = halvorin_test::WaitFor([&] { return done.load(); });
    if (!finished) {
        // Releases a reader that waits for the pipe's writer.
        EXPECT_TRUE(halvorin_test::WaitFor([&] {
            // A non-blocking write open fails while no reader has the pipe open. So the poll
            // retries until the stuck reader is there, and its open then releases that reader.
            const int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
            return writer >= 0 && ::close(writer) == 0;
        }));
    }
    // The thread is joined in both cases so it never outlives the locals it captured.
    reader.join();
    EXPECT_TRUE(finished) << "the reader waited for a writer of the pipe";
    EXPECT_FALSE(read);
}

TEST(EncryptedFileTest, TooLargeFileIsRefusedUnread) {
    TempDir dir;
    ASSERT_TRUE(WriteFile(dir / "huge", "OXWA"));
    // Only 4 bytes are written; the file is then grown, without writing data, to one byte past
    // kMaxImageSize. Both modes must refuse it.
    std::filesystem::resize_file(dir / "huge", IEncryptedFile::kMaxImageSize + 1);  // sparse
    std::string text;
    EXPECT_FALSE(PathFile(dir / "huge").ReadFromFile(text, true));
    EXPECT_FALSE(PathFile(dir / "huge").ReadFromFile(text, false));
}

TEST(EncryptedFileTest, RefusedWritesTouchNothing) {
    TempDir dir;
    ASSERT_TRUE(WriteFile(dir / "old", "old content"));
    // Empty text is refused in both modes, and the old content stays.
    EXPECT_FALSE(PathFile(dir / "old").WriteToFile("", true));
    EXPECT_FALSE(PathFile(dir / "old").WriteToFile("", false));
    EXPECT_EQ(ReadFile(dir / "old"), "old content");

    // A missing parent folder must not be created.
    EXPECT_FALSE(PathFile(dir / "no" / "folder" / "gid.dat").WriteToFile("x", true));
    EXPECT_FALSE(std::filesystem::exists(dir / "no"));
    EXPECT_FALSE(PathFile(std::filesystem::path()).WriteToFile("x", true));
}

TEST(EncryptedFileTest, WriteReplacesTheFileWhole) {
    TempDir dir;
    PathFile file(dir / "conf.dat");
    ASSERT_TRUE(file.WriteToFile(std::string(1000, 'a'), true));
    ASSERT_TRUE(file.WriteToFile("short", true));
    // The size of 5 + 268 bytes shows that the shorter second write left nothing of the first
    // image behind.
    EXPECT_EQ(ReadFile(dir / "conf.dat").size(), 5u + 268u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);  // no temporary file left
}

TEST(EncryptedFileTest, FailedWriteKeepsTheOldFile) {
    TempDir dir;
    PathFile file(dir / "gid.dat");
    ASSERT_TRUE(file.WriteToFile("{\"gid\":\"old\"}", true));
    const std::string before = ReadFile(dir / "gid.dat");
    // The temporary file cannot be made where a folder stands in its way.
    ASSERT_TRUE(std::filesystem::create_directory(dir / "gid.dat.tmp"));
    EXPECT_FALSE(file.WriteToFile("{\"gid\":\"new\"}", true));
    EXPECT_EQ(ReadFile(dir / "gid.dat"), before);
    std::string text;
    ASSERT_TRUE(file.ReadFromFile(text, true));
    EXPECT_EQ(text, "{\"gid\":\"old\"}");

    // A target that cannot be replaced: the temporary file is removed again.
    ASSERT_TRUE(std::filesystem::create_directories(dir / "target" / "inside"));
    // A non-empty folder at the target cannot be replaced by the finished temporary file.
    EXPECT_FALSE(PathFile(dir / "target").WriteToFile("x", false));
    EXPECT_FALSE(std::filesystem::exists(dir / "target.tmp"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "target" / "inside"));
}

TEST(EncryptedFileTest, EntriesAtTheTemporaryNameAreReplacedNeverWrittenThrough) {
    TempDir dir;
    ASSERT_TRUE(WriteFile(dir / "outside", "kept"));
    struct Row {
        const char* name;
        std::function<void(const std::filesystem::path&)> plant;
    } rows[] = {
        {"link to a file",
         [&](const auto& at) { std::filesystem::create_symlink(dir / "outside", at); }},
        // Created through, the link would make the file it names.
        {"link to nothing",
         [&](const auto& at) { std::filesystem::create_symlink(dir / "made", at); }},
        {"leftover file", [](const auto& at) { ASSERT_TRUE(WriteFile(at, "leftover")); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::filesystem::path path = dir / (std::string(row.name) + ".dat");
        // The entry is planted at the temporary name before the write.
        row.plant(std::filesystem::path(path.string() + ".tmp"));
        ASSERT_TRUE(PathFile(path).WriteToFile("{\"gid\":\"new\"}", true));
        std::string text;
        ASSERT_TRUE(PathFile(path).ReadFromFile(text, true));
        EXPECT_EQ(text, "{\"gid\":\"new\"}");
        // symlink_status does not follow links, so the target must be a regular file itself and
        // not a planted link.
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(path)));
        EXPECT_FALSE(
            std::filesystem::exists(std::filesystem::symlink_status(path.string() + ".tmp")));
    }
    // Neither the linked file nor the missing target of the other link may have been written
    // through.
    EXPECT_EQ(ReadFile(dir / "outside"), "kept");
    EXPECT_FALSE(std::filesystem::exists(dir / "made"));
}

TEST(EncryptedFileTest, ReadsTheCommittedImage) {
    // Made once with halvorin-datafile and the default data-file key; a build
    // with another key cannot read it (nor any file made before).
    std::string text;
    // HALVORIN_TEST_DATA_DIR comes from the build. The committed image must decrypt to the
    // committed JSON byte for byte.
    ASSERT_TRUE(PathFile(std::filesystem::path(HALVORIN_TEST_DATA_DIR) / "container-v1.dat")
                    .ReadFromFile(text, true));
    EXPECT_EQ(text, ReadFile(std::filesystem::path(HALVORIN_TEST_DATA_DIR) / "container-v1.json"));
}

}  // namespace
