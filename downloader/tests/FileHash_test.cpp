#include "downloader/detail/FileHash.h"

#include <gtest/gtest.h>
#include <xxhash.h>

#include <string>

#include "DownloaderTestSupport.h"
#include "downloader/detail/TargetFile.h"

namespace {

using namespace DOWNLOADER;
using halvorin_test::WriteFile;

class FileHashTest : public downloader_test::ContextTest {};

std::string xxh3OneShot(const std::string& input) {
    const XXH128_hash_t hash = XXH3_128bits(input.data(), input.size());
    return xxh3HexText(hash.high64, hash.low64);
}

TEST_F(FileHashTest, KnownValues) {
    struct Row {
        HashType type;
        std::string input;
        std::string expected;
    };
    const Row rows[] = {
        {HASH_TYPE_MD5, "", "d41d8cd98f00b204e9800998ecf8427e"},
        {HASH_TYPE_MD5, "abc", "900150983cd24fb0d6963f7d28e17f72"},
        {HASH_TYPE_CRC32, "", "00000000"},
        {HASH_TYPE_CRC32, "abc", "352441c2"},
        {HASH_TYPE_CRC32, "ae", "00e7ddce"},  // leading zeros are kept
        {HASH_TYPE_SHA1, "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {HASH_TYPE_SHA1, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {HASH_TYPE_SHA256, "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {HASH_TYPE_SHA256, "abc",
         "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {HASH_TYPE_XXH3_128, "", "99aa06d3014798d86001c324468d497f"},
        {HASH_TYPE_XXH3_128, "abc", xxh3OneShot("abc")},
        // More than one block of every reader.
        {HASH_TYPE_XXH3_128, std::string(3 * 1048576 + 17, 'q'),
         xxh3OneShot(std::string(3 * 1048576 + 17, 'q'))},
    };
    const std::string path = this->path("input.bin");
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.type) + " of " + std::to_string(row.input.size()) +
                     " bytes");
        ASSERT_TRUE(WriteFile(path, row.input));
        context_.hashType = row.type;

        std::string byPath;
        TargetFile closed(path);
        ASSERT_EQ(closed.calculateHash(&context_, byPath), SUCCESSED);
        EXPECT_EQ(byPath, row.expected);

        std::string byStream;
        TargetFile open(path);
        ASSERT_TRUE(open.open());
        ASSERT_EQ(open.calculateHash(&context_, byStream), SUCCESSED);
        EXPECT_EQ(byStream, row.expected);
    }
}

TEST_F(FileHashTest, Md5OfTheTemporaryFile) {
    ASSERT_TRUE(WriteFile(path("input.bin"), "abc"));
    TargetFile file(path("input.bin"));
    context_.hashType = HASH_TYPE_SHA256;  // calculateMd5 ignores the type
    std::string text;
    ASSERT_EQ(file.calculateMd5(&context_, text), SUCCESSED);
    EXPECT_EQ(text, "900150983cd24fb0d6963f7d28e17f72");
}

TEST_F(FileHashTest, FailuresLeaveTheTextAlone) {
    std::string text = "unchanged";
    context_.hashType = static_cast<HashType>(5);
    ASSERT_TRUE(WriteFile(path("input.bin"), "abc"));
    EXPECT_EQ(TargetFile(path("input.bin")).calculateHash(&context_, text), CALCULATE_HASH_FAILED);
    EXPECT_EQ(md5OfFile(path("missing"), &context_, text), CALCULATE_HASH_FAILED);
    EXPECT_EQ(crc32OfStream(nullptr, &context_, text), CALCULATE_HASH_FAILED);
    EXPECT_EQ(xxh3OfFile(path("missing"), &context_, text), CALCULATE_HASH_FAILED);
    EXPECT_EQ(text, "unchanged");
}

TEST_F(FileHashTest, StopEndsHashingAtTheNextBlock) {
    ASSERT_TRUE(WriteFile(path("large.bin"), std::string(4 * 1048576, 'z')));
    using HashOfFile = Result (*)(const std::string&, DownloadContext*, std::string&);
    const HashOfFile hashes[] = {md5OfFile, crc32OfFile, sha1OfFile, sha256OfFile, xxh3OfFile};

    Event callerStop;
    context_.stopEvent = &callerStop;
    callerStop.set();
    for (HashOfFile hash : hashes) {
        std::string text;
        EXPECT_EQ(hash(path("large.bin"), &context_, text), CANCELED);
    }
    callerStop.unset();
    context_.doneEvent.set();  // a stop of the download itself
    for (HashOfFile hash : hashes) {
        std::string text;
        EXPECT_EQ(hash(path("large.bin"), &context_, text), CANCELED);
    }
}

TEST(Xxh3HexTextTest, KeepsLeadingZeros) {
    EXPECT_EQ(xxh3HexText(0x1, 0xab), "000000000000000100000000000000ab");
    EXPECT_EQ(xxh3HexText(0xfedcba9876543210ULL, 0),
              "fedcba987654321000000000000000"
              "00");
}

}  // namespace
