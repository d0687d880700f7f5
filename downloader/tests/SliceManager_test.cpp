#include "downloader/detail/SliceManager.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <regex>
#include <utility>

#include "DownloaderTestSupport.h"
#include "downloader/detail/FileUtil.h"
#include "downloader/detail/Slice.h"
#include "downloader/detail/TargetFile.h"

namespace {

using namespace DOWNLOADER;
using downloader_test::StreamWriterGuard;
using halvorin_test::ReadFile;
using halvorin_test::WriteFile;
namespace fs = std::filesystem;

using Ranges = std::vector<std::pair<int64_t, int64_t>>;

constexpr int64_t kMiB = 1048576;
constexpr int64_t kGoldenSize = 20 * kMiB;
const char kGoldenUrl[] = "https://cdn.example.com/game/setup.bin";

// A disk that takes nothing more.
int64_t fullDisk(FILE*, const void*, int64_t) { return 0; }

class SliceManagerTest : public downloader_test::ContextTest {
protected:
    std::shared_ptr<SliceManager> makeManager(std::string url = "") {
        return std::make_shared<SliceManager>(&context_, std::move(url));
    }

    // A fresh plan for a file of size bytes.
    std::shared_ptr<SliceManager> plan(int64_t size, bool acceptRanges = true) {
        auto manager = makeManager();
        manager->setFileSize(size);
        EXPECT_EQ(manager->createTmpFile(acceptRanges), SUCCESSED);
        return manager;
    }

    static Ranges rangesOf(const SliceManager& manager) {
        Ranges ranges;
        for (const auto& slice : manager.slices()) {
            ranges.emplace_back(slice->begin(), slice->end());
        }
        return ranges;
    }

    std::string indexPath() const { return context_.targetFilePath + ".efdindex"; }
    std::string tmpPath() const { return context_.targetFilePath + ".tmp"; }

    // The golden index with this test's temporary file and the given time.
    std::string goldenIndex(int64_t updateTime) const {
        std::string text = ReadFile(fs::path(HALVORIN_TEST_DATA_DIR) / "index-v1.efdindex");
        text.replace(text.find("@TMP@"), 5, tmpPath());
        text.replace(text.find("@TIME@"), 6, std::to_string(updateTime));
        return text;
    }

    // The golden plan on disk: its index and its 20 MiB temporary file.
    void writeGoldenPlan() {
        context_.url = kGoldenUrl;
        ASSERT_TRUE(createFile(tmpPath(), kGoldenSize));
        ASSERT_TRUE(WriteFile(indexPath(), goldenIndex(std::time(nullptr))));
    }
};

TEST_F(SliceManagerTest, PlansSlicesByPolicy) {
    struct Row {
        const char* name;
        SlicePolicy policy;
        int64_t value;
        int64_t size;
        bool acceptRanges;
        Ranges expected;
    };
    Ranges tenSlices;
    for (int64_t i = 0; i < 9; ++i) {
        tenSlices.emplace_back(i * 10 * kMiB, (i + 1) * 10 * kMiB - 1);
    }
    tenSlices.emplace_back(90 * kMiB, -1);
    const Row rows[] = {
        {"auto 100 MiB", SLICE_POLICY_AUTO, 0, 100 * kMiB, true, tenSlices},
        {"auto 15 MiB", SLICE_POLICY_AUTO, 0, 15 * kMiB, true, {{0, -1}}},
        {"auto 15 MiB + 1",
         SLICE_POLICY_AUTO,
         0,
         15 * kMiB + 1,
         true,
         {{0, 10 * kMiB - 1}, {10 * kMiB, -1}}},
        {"count 4 of 100",
         SLICE_POLICY_COUNT,
         4,
         100,
         true,
         {{0, 24}, {25, 49}, {50, 74}, {75, -1}}},
        {"count 4 of 103",
         SLICE_POLICY_COUNT,
         4,
         103,
         true,
         {{0, 24}, {25, 49}, {50, 74}, {75, 99}, {100, -1}}},
        {"count above the size", SLICE_POLICY_COUNT, 200, 100, true, {}},
        {"size 1 of 3", SLICE_POLICY_SIZE, 1, 3, true, {{0, 0}, {1, 1}, {2, -1}}},
        {"size 7 of 20", SLICE_POLICY_SIZE, 7, 20, true, {{0, 6}, {7, 13}, {14, -1}}},
        {"size unknown", SLICE_POLICY_COUNT, 4, -1, true, {{0, -1}}},
        {"no ranges", SLICE_POLICY_COUNT, 4, 100, false, {{0, -1}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        context_.slicePolicy = row.policy;
        context_.slicePolicyValue = row.value;
        auto manager = plan(row.size, row.acceptRanges);
        EXPECT_EQ(rangesOf(*manager), row.expected);
        EXPECT_EQ(fileSize(tmpPath()), std::max<int64_t>(row.size, 0));
    }
}

TEST_F(SliceManagerTest, LogsTheSliceTable) {
    context_.slicePolicy = SLICE_POLICY_COUNT;
    context_.slicePolicyValue = 2;
    plan(10);
    EXPECT_TRUE(
        verbose_.contains("<0> [0~4] (4), Disk: 0, Buffer: 0\r\n"
                          "<1> [5~-1] (*), Disk: 0, Buffer: 0\r\n"));
}

TEST_F(SliceManagerTest, WritesTheIndexByteForByteAndReadsItBack) {
    context_.url = kGoldenUrl;
    auto manager = plan(kGoldenSize);
    ASSERT_EQ(manager->slices().size(), 2u);
    ASSERT_TRUE(manager->slices()[0]->write("hello", 5));

    const int64_t before = std::time(nullptr);
    ASSERT_TRUE(manager->writeIndexFile());
    const int64_t after = std::time(nullptr);
    const std::string written = ReadFile(indexPath());
    std::smatch time;
    ASSERT_TRUE(std::regex_search(written, time, std::regex("\"update_time\":([0-9]+)")));
    const int64_t updateTime = std::stoll(time[1]);
    EXPECT_GE(updateTime, before);
    EXPECT_LE(updateTime, after);
    EXPECT_EQ(written, goldenIndex(updateTime));
    EXPECT_FALSE(fs::exists(indexPath() + ".tmp"));

    manager.reset();
    writeGoldenPlan();
    auto restored = makeManager();
    ASSERT_EQ(restored->loadIndexFile(kGoldenSize, ""), SUCCESSED);
    EXPECT_EQ(rangesOf(*restored), (Ranges{{0, 10 * kMiB - 1}, {10 * kMiB, -1}}));
    EXPECT_EQ(restored->slices()[0]->capacity(), 5);
    EXPECT_EQ(restored->slices()[0]->index(), 1);
    EXPECT_EQ(restored->resumedSize(), 5);
    EXPECT_EQ(restored->downloadedSize(), 5);
    EXPECT_EQ(restored->originFileSize(), kGoldenSize);
    EXPECT_TRUE(restored->targetFile()->isOpen());
    EXPECT_TRUE(verbose_.contains("[downloader] Load exist slice success."));
}

TEST_F(SliceManagerTest, IndexHoldsNoUserInformationOfTheUrls) {
    context_.url = "https://player:pa55word@cdn.example.com/game/setup.bin";
    const std::string redirect = "https://player:pa55word@mirror.example.com/setup.bin";
    auto manager = makeManager(redirect);
    manager->setFileSize(kGoldenSize);
    ASSERT_EQ(manager->createTmpFile(true), SUCCESSED);
    ASSERT_TRUE(manager->writeIndexFile());
    const std::string written = ReadFile(indexPath());
    EXPECT_EQ(written.find("pa55word"), std::string::npos) << written;
    EXPECT_EQ(written.find("player"), std::string::npos) << written;
    EXPECT_NE(written.find("\"url\":\"https://cdn.example.com/game/setup.bin\""), std::string::npos)
        << written;
    EXPECT_NE(written.find("\"redirect_url\":\"https://mirror.example.com/setup.bin\""),
              std::string::npos)
        << written;

    // The same redirect, user information and all, resumes it.
    manager.reset();
    EXPECT_EQ(makeManager(redirect)->loadIndexFile(kGoldenSize, ""), SUCCESSED);
}

TEST_F(SliceManagerTest, AnswersAreMatchedToThePlansVersion) {
    const std::string date = "Sat, 01 Jan 2000 00:00:01 GMT";
    EXPECT_EQ(SliceManager::validatorOf("\"v1\"", date), "\"v1\"");
    EXPECT_EQ(SliceManager::validatorOf(" \"v1\" ", ""), "\"v1\"");
    EXPECT_EQ(SliceManager::validatorOf("W/\"v1\"", date), date);
    EXPECT_EQ(SliceManager::validatorOf("W/\"v1\"", ""), "");
    EXPECT_EQ(SliceManager::validatorOf("\"v1\r\nX: y\"", ""), "");

    struct Row {
        const char* name;
        std::string plan;  // the file information's validator
        std::string etag;  // of the answer
        std::string lastModified;
        bool same;
    };
    const Row rows[] = {
        {"same ETag", "\"v1\"", "\"v1\"", date, true},
        {"another ETag", "\"v1\"", "\"v2\"", date, false},
        {"weak form of the ETag", "\"v1\"", "W/\"v1\"", "", false},
        {"no validator in the answer", "\"v1\"", "", "", false},
        {"same Last-Modified", date, "", date, true},
        {"another Last-Modified", date, "", "Sat, 01 Jan 2000 00:00:02 GMT", false},
        // The file information had a weak ETag: its Last-Modified decides.
        {"Last-Modified of a plan whose ETag was weak", date, "\"v1\"", date, true},
        {"plan without a validator", "", "\"v2\"", date, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto manager = makeManager();
        manager->setValidator(row.plan);
        EXPECT_EQ(manager->isSameVersion(row.etag, row.lastModified), row.same);
    }
}

TEST_F(SliceManagerTest, WritesNonAsciiTextAsUtf8) {
    const std::string folder = path("spiel-\xC3\xBC");
    context_.targetFilePath = joinPath(folder, "file.bin");
    auto manager = plan(10);
    ASSERT_TRUE(manager->writeIndexFile());
    const std::string written = ReadFile(joinPath(folder, "file.bin.efdindex"));
    EXPECT_NE(written.find("spiel-\xC3\xBC"), std::string::npos);
    EXPECT_EQ(written.find("\\u"), std::string::npos);
}

TEST_F(SliceManagerTest, RefusesCorruptOrForeignIndexes) {
    // One load of the golden plan, changed as the row says.
    struct Load {
        std::string index;
        int64_t size = kGoldenSize;
        std::string contentMd5;
        std::string managerUrl;
        std::string validator;  // of the file information
    };
    auto replace = [](std::string from, std::string to) {
        return [from, to](Load& load, DownloadContext&) {
            const size_t at = load.index.find(from);
            ASSERT_NE(at, std::string::npos) << from;
            load.index.replace(at, from.size(), to);
        };
    };
    const std::string goodSlices =
        R"([{"begin":0,"capacity":5,"end":10485759},{"begin":10485760,"capacity":0,"end":-1}])";
    auto slices = [&](const std::string& text) { return replace(goodSlices, text); };
    // The index names the version "v1" (an ETag) as its last member.
    const auto withValidator =
        replace("\"url\":\"https://cdn.example.com/game/setup.bin\"}",
                "\"url\":\"https://cdn.example.com/game/setup.bin\",\"validator\":\"\\\"v1\\\"\"}");
    struct Row {
        const char* name;
        std::function<void(Load&, DownloadContext&)> change;
        Result expected;
    };
    const Row rows[] = {
        {"unchanged", [](Load&, DownloadContext&) {}, SUCCESSED},
        {"header differs", replace("EASY-FILE", "EASY_FILE"), INVALID_INDEX_FORMAT},
        {"ten bytes", [](Load& load, DownloadContext&) { load.index.resize(10); },
         INVALID_INDEX_FORMAT},
        {"truncated JSON", [](Load& load, DownloadContext&) { load.index.pop_back(); },
         INVALID_INDEX_FORMAT},
        {"no slices", replace("\"slices\":" + goodSlices + ",", ""), INVALID_INDEX_FORMAT},
        {"size as text", replace("\"file_size\":20971520", "\"file_size\":\"20971520\""),
         INVALID_INDEX_FORMAT},
        {"size as fraction", replace("\"file_size\":20971520", "\"file_size\":20971520.5"),
         INVALID_INDEX_FORMAT},
        {"null url", replace("\"url\":\"https", "\"url\":null,\"x\":\"https"),
         INVALID_INDEX_FORMAT},
        {"foreign temporary file",
         [&](Load& load, DownloadContext&) {
             load.index.replace(load.index.find(tmpPath()), tmpPath().size(), path("other.bin"));
         },
         INVALID_INDEX_FORMAT},
        {"overlapping ranges",
         slices(
             R"([{"begin":0,"capacity":5,"end":10485759},{"begin":10485700,"capacity":0,"end":-1}])"),
         INVALID_INDEX_FORMAT},
        {"gap",
         slices(
             R"([{"begin":0,"capacity":5,"end":10485759},{"begin":10485800,"capacity":0,"end":-1}])"),
         INVALID_INDEX_FORMAT},
        {"past the size",
         slices(
             R"([{"begin":0,"capacity":5,"end":10485759},{"begin":10485760,"capacity":0,"end":20971999}])"),
         INVALID_INDEX_FORMAT},
        {"negative begin",
         slices(
             R"([{"begin":-5,"capacity":0,"end":10485759},{"begin":10485760,"capacity":0,"end":-1}])"),
         INVALID_INDEX_FORMAT},
        {"more bytes than the range",
         slices(
             R"([{"begin":0,"capacity":10485761,"end":10485759},{"begin":10485760,"capacity":0,"end":-1}])"),
         INVALID_INDEX_FORMAT},
        {"negative byte count",
         slices(
             R"([{"begin":0,"capacity":-1,"end":10485759},{"begin":10485760,"capacity":0,"end":-1}])"),
         INVALID_INDEX_FORMAT},
        {"empty slice list", slices("[]"), INVALID_INDEX_FORMAT},
        {"expired",
         [&](Load& load, DownloadContext& context) {
             context.tmpFileExpiredTime = 0;
             load.index = goldenIndex(std::time(nullptr) - 10);
         },
         TMP_FILE_EXPIRED},
        {"size changed", [](Load& load, DownloadContext&) { load.size = kGoldenSize + 1; },
         TMP_FILE_EXPIRED},
        {"Content-MD5 changed",
         [&](Load& load, DownloadContext& context) {
             context.contentMd5Enabled = true;
             replace("\"content_md5\":\"\"", "\"content_md5\":\"AB\"")(load, context);
             load.contentMd5 = "cd";
         },
         TMP_FILE_EXPIRED},
        {"Content-MD5 in other letter case",
         [&](Load& load, DownloadContext& context) {
             context.contentMd5Enabled = true;
             replace("\"content_md5\":\"\"", "\"content_md5\":\"AB\"")(load, context);
             load.contentMd5 = "ab";
         },
         SUCCESSED},
        {"redirect URL changed",
         [](Load& load, DownloadContext&) { load.managerUrl = "https://mirror.example.com/x"; },
         REDIRECT_URL_DIFFERENT},
        {"redirect URL changed, check off",
         [](Load& load, DownloadContext& context) {
             context.redirectedUrlCheckEnabled = false;
             load.managerUrl = "https://mirror.example.com/x";
         },
         SUCCESSED},
        {"no validator, the server names one now",
         [](Load& load, DownloadContext&) { load.validator = "\"v2\""; }, TMP_FILE_EXPIRED},
        {"same validator",
         [&](Load& load, DownloadContext& context) {
             withValidator(load, context);
             load.validator = "\"v1\"";
         },
         SUCCESSED},
        {"another validator",
         [&](Load& load, DownloadContext& context) {
             withValidator(load, context);
             load.validator = "\"v2\"";
         },
         TMP_FILE_EXPIRED},
        {"validator, the server names none now",
         [&](Load& load, DownloadContext& context) { withValidator(load, context); },
         TMP_FILE_EXPIRED},
        {"temporary file missing",
         [&](Load&, DownloadContext&) { EXPECT_TRUE(removeFile(tmpPath())); }, TMP_FILE_CANNOT_RW},
        {"temporary file of another size",
         [&](Load&, DownloadContext&) { EXPECT_TRUE(createFile(tmpPath(), kGoldenSize - 1)); },
         TMP_FILE_SIZE_ERROR},
        {"no index", [&](Load& load, DownloadContext&) { load.index.clear(); },
         OPEN_INDEX_FILE_FAILED},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        context_.tmpFileExpiredTime = -1;
        context_.contentMd5Enabled = false;
        context_.redirectedUrlCheckEnabled = true;
        writeGoldenPlan();
        Load load;
        load.index = goldenIndex(std::time(nullptr));
        row.change(load, context_);
        fs::remove(indexPath());
        if (!load.index.empty()) {
            ASSERT_TRUE(WriteFile(indexPath(), load.index));
        }

        auto manager = makeManager(load.managerUrl);
        manager->setValidator(load.validator);
        EXPECT_EQ(manager->loadIndexFile(load.size, load.contentMd5), row.expected);
        if (row.expected != SUCCESSED) {
            EXPECT_TRUE(manager->slices().empty());
            EXPECT_FALSE(manager->targetFile());
            // A refused index stays until the fresh plan overwrites it.
            EXPECT_EQ(fs::exists(indexPath()), !load.index.empty());
        }
    }
    EXPECT_TRUE(errors_.contains("[downloader] Load exist slice exception: "));
    EXPECT_TRUE(errors_.contains(
        "[downloader] File size has changed, tmp file expired: 20971520 -> 20971521."));
    EXPECT_TRUE(
        errors_.contains("[downloader] Content md5 has changed, tmp file expired: AB -> cd."));
}

TEST_F(SliceManagerTest, VerifiesSizeAndHash) {
    // A finished 3-byte file "abc" unless the row changes it.
    struct Row {
        const char* name;
        std::function<void(SliceManager&, DownloadContext&)> change;
        int64_t size;
        Result expected;
    };
    const std::string md5 = "900150983cd24fb0d6963f7d28e17f72";
    auto hash = [](HashVerifyPolicy policy, std::string value) {
        return [policy, value](SliceManager&, DownloadContext& context) {
            context.hashVerifyPolicy = policy;
            context.hashValue = value;
        };
    };
    const Row rows[] = {
        {"complete, no hash", [](SliceManager&, DownloadContext&) {}, 3, SUCCESSED},
        {"matching hash in upper case",
         hash(HASH_VERIFY_ALWAYS, "900150983CD24FB0D6963F7D28E17F72"), 3, SUCCESSED},
        {"wrong hash", hash(HASH_VERIFY_ALWAYS, std::string(32, '0')), 3, HASH_VERIFY_NOT_PASS},
        {"wrong hash, checked only without size",
         hash(HASH_VERIFY_IF_SIZE_UNKNOWN, std::string(32, '0')), 3, SUCCESSED},
        {"wrong hash, never checked", hash(static_cast<HashVerifyPolicy>(7), std::string(32, '0')),
         3, SUCCESSED},
        {"unknown size, no hash", [](SliceManager&, DownloadContext&) {}, -1,
         UNSURE_DOWNLOAD_COMPLETED},
        {"unknown size, hash checked without size", hash(HASH_VERIFY_IF_SIZE_UNKNOWN, md5), -1,
         SUCCESSED},
        {"unknown size, wrong hash", hash(HASH_VERIFY_ALWAYS, std::string(32, '0')), -1,
         HASH_VERIFY_NOT_PASS},
        {"Content-MD5 matches",
         [&](SliceManager& manager, DownloadContext& context) {
             context.contentMd5Enabled = true;
             manager.setContentMd5("900150983CD24FB0D6963F7D28E17F72");
         },
         3, SUCCESSED},
        {"Content-MD5 differs",
         [](SliceManager& manager, DownloadContext& context) {
             context.contentMd5Enabled = true;
             manager.setContentMd5("kEBGbEKgMkjxwIEJhTMhSQ==");
         },
         3, HASH_VERIFY_NOT_PASS},
        {"Content-MD5 differs, check off",
         [](SliceManager& manager, DownloadContext&) { manager.setContentMd5("other"); }, 3,
         SUCCESSED},
        {"stopped while hashing",
         [&](SliceManager&, DownloadContext& context) {
             context.hashValue = md5;
             context.doneEvent.set();
         },
         3, CALCULATE_HASH_FAILED},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        context_.hashVerifyPolicy = HASH_VERIFY_ALWAYS;
        context_.hashValue.clear();
        context_.contentMd5Enabled = false;
        context_.doneEvent.unset();
        auto manager = plan(row.size);
        ASSERT_TRUE(manager->slices()[0]->write("abc", 3));
        row.change(*manager, context_);
        EXPECT_EQ(manager->verify(true, false), row.expected);
    }
    EXPECT_TRUE(
        errors_.contains("[downloader] hash verify not pass. temp file hash: "
                         "900150983cd24fb0d6963f7d28e17f72, dst file hash: 000"));
    EXPECT_TRUE(errors_.contains("[downloader] Calculate temp file hash failed."));
}

TEST_F(SliceManagerTest, VerificationWantsEverySliceExactlyComplete) {
    context_.slicePolicy = SLICE_POLICY_COUNT;
    context_.slicePolicyValue = 2;
    auto manager = plan(10);
    const auto& slices = manager->slices();
    ASSERT_TRUE(slices[0]->write("01234", 5));
    ASSERT_TRUE(slices[1]->write("5678", 4));
    EXPECT_EQ(manager->verify(true, true), SLICE_DOWNLOAD_FAILED);
    EXPECT_FALSE(errors_.contains("Slice total size error"));
    EXPECT_EQ(manager->verify(true, false), SLICE_DOWNLOAD_FAILED);
    EXPECT_TRUE(errors_.contains(
        "[downloader] Slice total size error.origin_file_size=10,totalDownloaded=9."));

    // Bytes past a slice's end are refused, what fits is kept.
    EXPECT_FALSE(slices[1]->write("9XYZ", 4));
    EXPECT_EQ(slices[1]->capacity(), 5);
    EXPECT_EQ(manager->verify(true, false), SUCCESSED);
    manager->targetFile()->close();
    EXPECT_EQ(ReadFile(tmpPath()), "0123456789");
}

TEST_F(SliceManagerTest, FinishMovesTheFileOntoTheTarget) {
    ASSERT_TRUE(WriteFile(context_.targetFilePath, "an older download"));
    auto manager = plan(10);
    const auto& slice = manager->slices()[0];
    slice->beginTransfer(64);
    ASSERT_TRUE(slice->write("0123456789", 10));
    EXPECT_EQ(slice->cachedSize(), 10);

    ASSERT_EQ(manager->finish(true, true), SUCCESSED);
    EXPECT_EQ(ReadFile(context_.targetFilePath), "0123456789");
    EXPECT_FALSE(fs::exists(indexPath()));
    EXPECT_FALSE(fs::exists(tmpPath()));
}

TEST_F(SliceManagerTest, FinishLogsOnlyAnIndexThatStays) {
    struct Row {
        const char* name;
        std::function<void(SliceManager&)> before;
        bool logged;
    };
    const Row rows[] = {
        {"no index written yet", [](SliceManager&) {}, false},
        {"index written", [](SliceManager& m) { ASSERT_TRUE(m.writeIndexFile()); }, false},
        {"a folder at the index's name",
         [&](SliceManager&) { ASSERT_TRUE(fs::create_directories(indexPath() + "/inside")); },
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove(context_.targetFilePath);
        auto manager = plan(3);
        ASSERT_TRUE(manager->slices()[0]->write("abc", 3));
        row.before(*manager);
        const size_t before = errors_.lines().size();
        EXPECT_EQ(manager->finish(true, true), SUCCESSED);
        EXPECT_EQ(ReadFile(context_.targetFilePath), "abc");
        const auto lines = errors_.lines();
        const bool logged = std::count(lines.begin() + static_cast<std::ptrdiff_t>(before),
                                       lines.end(), "[downloader] Remove index file failed.") == 1;
        EXPECT_EQ(logged, row.logged);
    }
}

TEST_F(SliceManagerTest, FinishKeepsAnIncompleteDownloadForResume) {
    context_.slicePolicy = SLICE_POLICY_COUNT;
    context_.slicePolicyValue = 2;
    auto manager = plan(10);
    const auto& slice = manager->slices()[0];
    slice->beginTransfer(64);
    ASSERT_TRUE(slice->write("012", 3));

    EXPECT_EQ(manager->finish(true, false), SLICE_DOWNLOAD_FAILED);
    EXPECT_FALSE(fs::exists(context_.targetFilePath));
    auto restored = makeManager();
    ASSERT_EQ(restored->loadIndexFile(10, ""), SUCCESSED);
    EXPECT_EQ(restored->slices()[0]->capacity(), 3);  // the cache was written first
    EXPECT_EQ(restored->resumedSize(), 3);
}

TEST_F(SliceManagerTest, FinishWithoutSizeMovesOnlyAfterACleanEnd) {
    auto manager = plan(-1);
    ASSERT_TRUE(manager->slices()[0]->write("abc", 3));
    EXPECT_EQ(manager->finish(true, false), SLICE_DOWNLOAD_FAILED);
    EXPECT_FALSE(fs::exists(context_.targetFilePath));

    auto again = plan(-1);
    ASSERT_TRUE(again->slices()[0]->write("abc", 3));
    EXPECT_EQ(again->finish(true, true), SUCCESSED);
    EXPECT_EQ(ReadFile(context_.targetFilePath), "abc");
}

TEST_F(SliceManagerTest, FinishedPlanWithAWrongHashIsDiscarded) {
    context_.hashValue = std::string(32, '0');
    auto manager = plan(3);
    ASSERT_TRUE(manager->slices()[0]->write("abc", 3));
    EXPECT_EQ(manager->finish(true, true), HASH_VERIFY_NOT_PASS);
    EXPECT_FALSE(fs::exists(context_.targetFilePath));
    EXPECT_FALSE(fs::exists(indexPath()));
    EXPECT_FALSE(fs::exists(tmpPath()));
    EXPECT_EQ(makeManager()->loadIndexFile(3, ""), OPEN_INDEX_FILE_FAILED);
}

TEST_F(SliceManagerTest, FailedIndexWriteKeepsThePreviousIndex) {
    auto manager = plan(10);
    ASSERT_TRUE(manager->writeIndexFile());
    const std::string previous = ReadFile(indexPath());
    ASSERT_TRUE(manager->slices()[0]->write("01234", 5));
    {
        // The disk fills after 40 bytes of the new index.
        StreamWriterGuard guard([](FILE* stream, const void* data, int64_t n) -> int64_t {
            const auto part = static_cast<size_t>(std::min<int64_t>(n, 40));
            const size_t written = std::fwrite(data, 1, part, stream);
            return std::fflush(stream) == 0 ? static_cast<int64_t>(written) : 0;
        });
        manager->saveProgress();
    }
    EXPECT_TRUE(errors_.contains("[downloader] Flush index file failed."));
    EXPECT_EQ(ReadFile(indexPath()), previous);
    EXPECT_FALSE(fs::exists(indexPath() + ".tmp"));
}

TEST_F(SliceManagerTest, IndexNameWaitsForTheDiskOncePerCreation) {
    std::vector<std::string> durable;
    SetDurableRenameObserverForTesting([&](const std::string& to) { durable.push_back(to); });
    struct ObserverGuard {
        ~ObserverGuard() { SetDurableRenameObserverForTesting(nullptr); }
    } guard;
    auto manager = plan(10);
    for (int save = 0; save < 3; ++save) {
        manager->saveProgress();
    }
    EXPECT_EQ(durable, std::vector<std::string>{indexPath()});

    // Created again after it was deleted.
    manager->discard();
    ASSERT_EQ(manager->createTmpFile(true), SUCCESSED);
    manager->saveProgress();
    ASSERT_TRUE(manager->slices()[0]->write("0123456789", 10));
    manager->saveProgress();
    // A whole file goes to its name durably, without a last index that the
    // move deletes anyway.
    ASSERT_EQ(manager->finish(true, true), SUCCESSED);
    EXPECT_EQ(durable,
              (std::vector<std::string>{indexPath(), indexPath(), context_.targetFilePath}));
    EXPECT_EQ(ReadFile(context_.targetFilePath), "0123456789");
}

TEST_F(SliceManagerTest, FinishWritesTheIndexOnlyWhereTheNextStartNeedsIt) {
    struct Row {
        const char* name;
        std::string hash;           // expected hash; "" for none
        std::string written;        // what reaches the file
        bool targetMoveFails;       // a folder stands at the target's name
        Result result;
        bool indexWritten;          // the index on disk, or its write seen
    };
    const std::string md5 = "900150983cd24fb0d6963f7d28e17f72";  // of "abc"
    const Row rows[] = {
        {"whole, no hash", "", "abc", false, SUCCESSED, false},
        {"whole, hash to check", md5, "abc", false, SUCCESSED, true},
        {"short of its range", "", "ab", false, SLICE_DOWNLOAD_FAILED, true},
        {"whole, the move fails", "", "abc", true, RENAME_TMP_FILE_FAILED, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove_all(context_.targetFilePath);
        if (row.targetMoveFails) {
            fs::create_directories(fs::path(context_.targetFilePath) / "occupied");
        }
        context_.hashValue = row.hash;
        int indexWrites = 0;
        SetDurableRenameObserverForTesting([&](const std::string& to) {
            indexWrites += to == indexPath() ? 1 : 0;
        });
        auto manager = plan(3);
        ASSERT_TRUE(manager->slices()[0]->write(row.written.data(),
                                                static_cast<int64_t>(row.written.size())));
        EXPECT_EQ(manager->finish(true, true), row.result);
        SetDurableRenameObserverForTesting(nullptr);
        EXPECT_EQ(indexWrites > 0, row.indexWritten);
        if (row.result != SUCCESSED) {
            // The next start resumes from what reached the file.
            auto restored = makeManager();
            ASSERT_EQ(restored->loadIndexFile(3, ""), SUCCESSED);
            EXPECT_EQ(restored->resumedSize(), static_cast<int64_t>(row.written.size()));
        }
        fs::remove_all(context_.targetFilePath);
    }
}

TEST_F(SliceManagerTest, IndexThatCannotBeEncodedIsAWriteFailure) {
    context_.url = "http://127.0.0.1:9/\xFF.bin";
    auto manager = plan(10);
    EXPECT_FALSE(manager->writeIndexFile());
    EXPECT_FALSE(fs::exists(indexPath()));
    EXPECT_TRUE(errors_.contains("[downloader] Index file not written: "));
}

TEST_F(SliceManagerTest, CacheBytesCountOnlyOnceOnDisk) {
    auto manager = plan(64);
    const auto& slice = manager->slices()[0];
    slice->beginTransfer(8);
    ASSERT_TRUE(slice->write("abcdef", 6));  // cached
    EXPECT_EQ(slice->capacity(), 0);
    ASSERT_TRUE(slice->write("ghijkl", 6));  // the cache goes to disk first
    EXPECT_EQ(slice->capacity(), 6);
    EXPECT_EQ(slice->cachedSize(), 6);
    ASSERT_TRUE(slice->write(std::string(20, 'm').data(), 20));  // larger than the cache
    EXPECT_EQ(slice->capacity(), 32);
    EXPECT_EQ(manager->downloadedSize(), 32);

    StreamWriterGuard guard(fullDisk);
    ASSERT_TRUE(slice->write("nop", 3));  // fits in the cache
    EXPECT_FALSE(slice->flush());
    EXPECT_EQ(slice->capacity(), 32);
    EXPECT_EQ(slice->cachedSize(), 0);
    EXPECT_FALSE(slice->write(std::string(20, 'q').data(), 20));
    EXPECT_EQ(manager->downloadedSize(), 32);
    EXPECT_TRUE(errors_.contains("[downloader] Slice[0] flush to disk failed: 0/3"));
}

TEST_F(SliceManagerTest, FullDiskWithoutCacheRefusesTheBytes) {
    auto manager = plan(64);
    StreamWriterGuard guard(fullDisk);
    EXPECT_FALSE(manager->slices()[0]->write("abc", 3));
    EXPECT_EQ(manager->downloadedSize(), 0);
    EXPECT_TRUE(errors_.contains(
        "[downloader] no cache buffer->write new data failed: need_write[3],written[0]"));
}

// A cache that the disk refused at a save leaves a gap: the slice takes no
// byte after it (it would land where the missing ones belong), and the
// download ends as a write failure, logged once with the system's cause.
TEST_F(SliceManagerTest, CacheTheDiskRefusedEndsTheSlicesTransfer) {
    context_.slicePolicy = SLICE_POLICY_COUNT;
    context_.slicePolicyValue = 2;
    auto manager = plan(16);
    const auto& first = manager->slices()[0];
    const auto& second = manager->slices()[1];
    first->beginTransfer(8);
    second->beginTransfer(8);
    ASSERT_TRUE(first->write("abc", 3));
    ASSERT_TRUE(second->write("ijk", 3));
    {
        StreamWriterGuard guard([](FILE*, const void*, int64_t) -> int64_t {
            errno = EIO;
            return 0;
        });
        manager->saveProgress();
    }
    EXPECT_FALSE(first->write("def", 3));
    EXPECT_FALSE(second->write("lmn", 3));
    EXPECT_EQ(manager->downloadedSize(), 0);

    EXPECT_EQ(manager->finish(true, true), FLUSH_TMP_FILE_FAILED);
    int logged = 0;
    for (const std::string& line : errors_.lines()) {
        logged += line.find(std::strerror(EIO)) != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(logged, 1);
    EXPECT_TRUE(errors_.contains("[downloader] Slice[0] flush to disk failed: 0/3, error "));
    EXPECT_FALSE(errors_.contains("Slice total size error"));
    // Nothing is counted that is not on disk.
    auto restored = makeManager();
    ASSERT_EQ(restored->loadIndexFile(16, ""), SUCCESSED);
    EXPECT_EQ(restored->resumedSize(), 0);
}

TEST_F(SliceManagerTest, TakesIdleSlicesInOrder) {
    context_.slicePolicy = SLICE_POLICY_COUNT;
    context_.slicePolicyValue = 3;
    auto manager = plan(9);
    ASSERT_TRUE(manager->slices()[0]->write("012", 3));  // complete
    EXPECT_EQ(manager->unfinishedCount(), 2);

    auto first = manager->nextIdleSlice(false, nullptr);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->begin(), 3);
    EXPECT_EQ(first->state(), SliceState::PICKED);
    EXPECT_EQ(manager->unfinishedCount(), 1);
    EXPECT_EQ(manager->nextIdleSlice(false, nullptr)->begin(), 6);
    EXPECT_FALSE(manager->nextIdleSlice(false, nullptr));
    EXPECT_FALSE(manager->runningSlice());
    first->beginTransfer(0);
    EXPECT_EQ(manager->runningSlice(), first);
}

TEST_F(SliceManagerTest, EndedSlicesAreFinishedWhenTheNextIsTaken) {
    context_.slicePolicy = SLICE_POLICY_COUNT;
    context_.slicePolicyValue = 3;
    auto manager = plan(9);
    CURLM* group = curl_multi_init();
    ASSERT_NE(group, nullptr);
    auto complete = manager->nextIdleSlice(true, group);
    auto failed = manager->nextIdleSlice(true, group);
    complete->beginTransfer(64);
    ASSERT_TRUE(complete->write("012", 3));
    failed->beginTransfer(64);
    ASSERT_TRUE(failed->write("3", 1));
    failed->endTransfer(CURLE_PARTIAL_FILE, 206);
    EXPECT_EQ(complete->cachedSize(), 3);
    EXPECT_EQ(failed->cachedSize(), 1);

    auto last = manager->nextIdleSlice(true, group);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->begin(), 6);
    // Both went to disk, the failed one's bytes kept for a resume.
    EXPECT_EQ(complete->capacity(), 3);
    EXPECT_EQ(failed->capacity(), 1);
    EXPECT_EQ(failed->cachedSize(), 0);
    EXPECT_EQ(manager->downloadedSize(), 4);
    EXPECT_FALSE(manager->nextIdleSlice(true, group));
    curl_multi_cleanup(group);
}

TEST_F(SliceManagerTest, PlanOfMoreSlicesThanTheBoundIsRefused) {
    constexpr int64_t kBound = SliceManager::kMaxSliceCount;
    const struct {
        const char* name;
        SlicePolicy policy;
        int64_t value;
        int64_t size;
        Result expected;
        size_t slices;
    } rows[] = {
        {"byte slices up to the bound", SLICE_POLICY_SIZE, 1, kBound, SUCCESSED, kBound},
        {"one byte more", SLICE_POLICY_SIZE, 1, kBound + 1, INVALID_SLICE_POLICY, 0},
        {"a count past the bound", SLICE_POLICY_COUNT, kBound + 1, 4 * kBound,
         INVALID_SLICE_POLICY, 0},
        {"size unknown", SLICE_POLICY_SIZE, 1, -1, SUCCESSED, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        context_.slicePolicy = row.policy;
        context_.slicePolicyValue = row.value;
        auto manager = makeManager();
        manager->setFileSize(row.size);
        EXPECT_EQ(manager->createTmpFile(true), row.expected);
        EXPECT_EQ(manager->slices().size(), row.slices);
        EXPECT_EQ(fs::exists(tmpPath()), row.expected == SUCCESSED);
        manager->discard();
    }
    EXPECT_TRUE(errors_.contains("[downloader] A plan of 131073 slices is more than the 131072 "
                                 "allowed; larger slices are needed for 131073 bytes."));
    EXPECT_TRUE(errors_.contains("[downloader] A plan of 131074 slices is more than the 131072 "
                                 "allowed; larger slices are needed for 524288 bytes."));
}

TEST_F(SliceManagerTest, TheSpeedLimitIsTheWholeDownloads) {
    context_.slicePolicy = SLICE_POLICY_COUNT;
    context_.slicePolicyValue = 3;
    context_.maxDownloadSpeed = 1000;
    auto manager = plan(9);
    EXPECT_EQ(manager->speedBudget().rate(), 1000);
    context_.maxDownloadSpeed = 3000;
    manager->setMaxSpeed();
    EXPECT_EQ(manager->speedBudget().rate(), 3000);
    for (const auto& slice : manager->slices()) {
        EXPECT_EQ(slice->maxSpeed(), 3000.0);
    }
    context_.maxDownloadSpeed = -1;
    manager->setMaxSpeed();
    EXPECT_EQ(manager->speedBudget().rate(), 0);
}

}  // namespace
