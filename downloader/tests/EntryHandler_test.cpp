// Whole downloads through the entry handler and its drivers, against real
// servers on loopback.
#include "downloader/detail/EntryHandler.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "DownloaderTestSupport.h"
#include "NginxServer.h"
#include "RawHttpServer.h"
#include "SystemResolver.h"
#include "TestFileServer.h"
#include "TlsServers.h"
#include "downloader/detail/Slice.h"
#include "downloader/detail/SliceManager.h"
#include "halvorin_test/TlsFiles.h"
#include "halvorin_test/Wait.h"
#include "standin/machine.h"

namespace {

using namespace DOWNLOADER;
using namespace downloader_test;
using halvorin_test::ReadFile;
using halvorin_test::TestCaPath;
using halvorin_test::WaitFor;
using halvorin_test::WriteFile;

constexpr size_t kFileSize = 256 * 1024;
const char kUserAgent[] = "TQR/1.0 (Windows; en-us)";

// What a download leaves on disk.
enum class Files {
    COMPLETE,         // the target holds the file; no temporary file, no index
    NONE,             // no target, no temporary file, no index
    UNTOUCHED_PLAN,   // no target; the index and a temporary file of zeros
    NOTHING_CLAIMED,  // no target; an index that holds no byte as downloaded
    RESUMABLE,        // no target; the index and a temporary file with some bytes
    NO_TARGET,        // no target (whatever else)
    EMPTY,            // an empty target; no temporary file, no index
};

// The bytes that the resume index at path holds as downloaded; -1 when it
// cannot be read.
int64_t bytesClaimedByIndex(const std::string& path) {
    const std::string text = ReadFile(path);
    if (text.size() < SliceManager::kIndexHeaderLength) {
        return -1;
    }
    const auto index =
        nlohmann::json::parse(text.substr(SliceManager::kIndexHeaderLength), nullptr, false);
    if (index.is_discarded() || !index.contains("slices")) {
        return -1;
    }
    int64_t claimed = 0;
    for (const auto& slice : index["slices"]) {
        claimed += slice.value("capacity", int64_t{0});
    }
    return claimed;
}

// The "validator" member of the resume index at path; "" when it has none.
std::string indexValidator(const std::string& path) {
    const std::string text = ReadFile(path);
    if (text.size() < SliceManager::kIndexHeaderLength) {
        return {};
    }
    const auto index =
        nlohmann::json::parse(text.substr(SliceManager::kIndexHeaderLength), nullptr, false);
    return index.is_object() ? index.value("validator", std::string()) : std::string();
}

void expectFiles(Files files, const std::string& target, const std::string& content) {
    const std::string tmp = target + ".tmp";
    const std::string index = target + ".efdindex";
    namespace fs = std::filesystem;
    switch (files) {
        case Files::COMPLETE:
            EXPECT_TRUE(ReadFile(target) == content) << "the target differs from the file";
            EXPECT_FALSE(fs::is_symlink(target));
            EXPECT_FALSE(fs::exists(tmp));
            EXPECT_FALSE(fs::exists(index));
            break;
        case Files::NONE:
            EXPECT_FALSE(fs::exists(target));
            EXPECT_FALSE(fs::exists(tmp));
            EXPECT_FALSE(fs::exists(index));
            break;
        case Files::UNTOUCHED_PLAN: {
            EXPECT_FALSE(fs::exists(target));
            EXPECT_TRUE(fs::exists(index));
            const std::string partial = ReadFile(tmp);
            EXPECT_FALSE(partial.empty());
            EXPECT_TRUE(partial == std::string(partial.size(), '\0')) << "bytes were written";
            break;
        }
        case Files::NOTHING_CLAIMED:
            EXPECT_FALSE(fs::exists(target));
            EXPECT_EQ(bytesClaimedByIndex(index), 0);
            break;
        case Files::RESUMABLE: {
            EXPECT_FALSE(fs::exists(target));
            EXPECT_TRUE(fs::exists(index));
            const std::string partial = ReadFile(tmp);
            EXPECT_EQ(partial.size(), content.size());
            EXPECT_NE(partial, std::string(content.size(), '\0')) << "nothing was kept";
            break;
        }
        case Files::NO_TARGET:
            EXPECT_FALSE(fs::exists(target));
            break;
        case Files::EMPTY:
            EXPECT_TRUE(fs::exists(target));
            EXPECT_EQ(fs::file_size(target), 0u);
            EXPECT_FALSE(fs::exists(tmp));
            EXPECT_FALSE(fs::exists(index));
            break;
    }
}

// A name that the system resolver (the tests' stand-in, SystemResolver.h)
// fails to resolve at once.
const char kUnresolvable[] = "halvorin-doh-test.invalid";

// Every request names the downloader and asks for no encoding; a range asked
// for of a file with a validator names the version it continues.
void expectRequestsAreSound(const std::vector<HttpRequest>& requests, bool fileHasValidator) {
    for (const auto& request : requests) {
        SCOPED_TRACE(request.method + " " + request.target + " " + request.header("range"));
        EXPECT_EQ(request.header("user-agent"), kUserAgent);
        EXPECT_EQ(request.header("accept-encoding"), "");
        if (fileHasValidator && !request.header("range").empty()) {
            EXPECT_NE(request.header("if-range"), "");
        }
    }
}

// A first download of the server's file that a dropped connection ends,
// leaving its index and some bytes.
void runInterrupted(TestFileServer& server, Downloader& downloader, const std::string& target) {
    server.dropAfter = 20000;
    auto first = downloader.start(server.url(), target, nullptr, nullptr, nullptr);
    ASSERT_EQ(first.wait_for(kDeadline), std::future_status::ready);
    EXPECT_EQ(first.get(), SLICE_DOWNLOAD_FAILED);
    EXPECT_GT(bytesClaimedByIndex(target + ".efdindex"), 0);
    server.dropAfter = -1;
    server.raw().clearRequests();
}

// A resume index for the server's file with the given slices (begin, bytes
// downloaded, end), each line of the index as the downloader writes it.
std::string indexFor(const TestFileServer& server, const std::string& target,
                     const std::vector<std::array<int64_t, 3>>& slices) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& [begin, capacity, end] : slices) {
        list.push_back({{"begin", begin}, {"capacity", capacity}, {"end", end}});
    }
    const nlohmann::json index = {
        {"content_md5", ""},
        {"file_size", server.content().size()},
        {"redirect_url", ""},
        {"slices", list},
        {"target_tmp_file_path", target + ".tmp"},
        {"update_time", std::time(nullptr)},
        {"url", server.url()},
    };
    return SliceManager::kIndexHeader + index.dump();
}

// A file beside the target that a planted link points at.
const char kVictim[] = "not the downloader's";

std::string victimPath(const std::string& target) { return target + ".victim"; }

void plantLink(const std::string& at, const std::string& target) {
    ASSERT_TRUE(WriteFile(victimPath(target), kVictim));
    std::filesystem::remove(at);
    std::filesystem::create_symlink(victimPath(target), at);
}

void expectVictimUntouched(const std::string& target) {
    EXPECT_EQ(ReadFile(victimPath(target)), kVictim) << "written through a planted link";
}

TEST(EntryHandlerTest, ServerBehaviours) {
    const std::string file = randomBytes(kFileSize);
    // Text that gzip shrinks to a fraction.
    std::string text;
    for (int line = 0; text.size() < kFileSize; ++line) {
        text += "line " + std::to_string(line) + " of a text that compresses well\n";
    }
    using SetUp = std::function<void(TestFileServer&, Downloader&, const std::string& target)>;
    struct Row {
        const char* name;
        SetUp setUp;
        const char* path;
        SlicePolicy policy;
        int64_t policyValue;
        int expected;
        Files files;
        long httpCode = -1;  // -1: not checked
        // The start of an error line that the download must log, or null.
        const char* errorLine = nullptr;
        // Mends the server's fault; a second run must then bring exactly its
        // file, so that nothing of the first run was kept wrongly.
        std::function<void(TestFileServer&)> repair = nullptr;
        // Further checks of what is on disk.
        std::function<void(const std::string& target)> check = nullptr;
    };
    const SetUp noSetUp = [](TestFileServer&, Downloader&, const std::string&) {};
    // Stored gzip-encoded: much longer decoded than stored.
    const auto storedGzip = [&](TestFileServer& s) {
        s.setContent(gzipOf(text + file));
        s.storedGzip = true;
    };
    // The reversed file: another of the same size.
    const auto reversed = [](const TestFileServer& s) {
        std::string changed = s.content();
        std::reverse(changed.begin(), changed.end());
        return changed;
    };
    // The file changes to another of the same size, before the next run or
    // between its file information and its transfers.
    const auto sameSizeChange = [](TestFileServer::Validator validator, bool afterHead) {
        return [validator, afterHead](TestFileServer& s, Downloader& d, const std::string& t) {
            s.validator = validator;
            runInterrupted(s, d, t);
            std::string changed = s.content();
            std::reverse(changed.begin(), changed.end());
            if (afterHead) {
                s.setContentAfterNextHead(changed);
            } else {
                s.setContent(changed);
            }
        };
    };
    // A server that ignores If-Range: the file information of the resume
    // names the version on disk, its ranges come from a newer one.
    const auto newerRangesOnAResume = [&](TestFileServer::Validator validator) {
        return [&, validator](TestFileServer& s, Downloader& d, const std::string& t) {
            s.validator = validator;
            runInterrupted(s, d, t);
            s.ignoreIfRange = true;
            s.setContentAfterNextHead(reversed(s));
        };
    };
    const Row rows[] =
        {
            {"good 206s", noSetUp, "/file.bin", SLICE_POLICY_COUNT, 4, SUCCESSED, Files::COMPLETE,
             200},
            {"Range ignored, 4 slices",
             [](TestFileServer& s, Downloader&, const std::string&) { s.ignoreRange = true; },
             "/file.bin", SLICE_POLICY_COUNT, 4, SUCCESSED, Files::COMPLETE, 200},
            {"Range ignored, AUTO on 20 MiB",
             [](TestFileServer& s, Downloader&, const std::string&) {
                 s.setContent(randomBytes(20 * 1024 * 1024, 3));
                 s.ignoreRange = true;
             },
             "/file.bin", SLICE_POLICY_AUTO, 0, SUCCESSED, Files::COMPLETE, 200},
            {"Range ignored on a resume",
             [](TestFileServer& s, Downloader& d, const std::string& t) {
                 runInterrupted(s, d, t);
                 s.ignoreRange = true;
             },
             "/file.bin", SLICE_POLICY_AUTO, 0, SUCCESSED, Files::COMPLETE, 200},
            {"206 for another range",
             [](TestFileServer& s, Downloader&, const std::string&) { s.shiftedRange = true; },
             "/file.bin", SLICE_POLICY_COUNT, 4, SLICE_DOWNLOAD_FAILED, Files::UNTOUCHED_PLAN},
            {"HEAD shorter than the GET body",
             [](TestFileServer& s, Downloader&, const std::string&) { s.headLengthDelta = -1000; },
             "/file.bin", SLICE_POLICY_AUTO, 0, SLICE_DOWNLOAD_FAILED, Files::UNTOUCHED_PLAN, -1,
             nullptr, [](TestFileServer& s) { s.headLengthDelta = 0; }},
            {"HEAD shorter than a GET body without length",
             [](TestFileServer& s, Downloader&, const std::string&) {
                 s.headLengthDelta = -1000;
                 s.chunked = true;
             },
             "/file.bin", SLICE_POLICY_AUTO, 0, SLICE_DOWNLOAD_FAILED, Files::NOTHING_CLAIMED, -1,
             nullptr, [](TestFileServer& s) { s.headLengthDelta = 0; }},
            {"HEAD longer than a GET body without length",
             [](TestFileServer& s, Downloader&, const std::string&) {
                 s.headLengthDelta = 1000;
                 s.chunked = true;
             },
             "/file.bin", SLICE_POLICY_AUTO, 0, SLICE_DOWNLOAD_FAILED, Files::NOTHING_CLAIMED, -1,
             nullptr, [](TestFileServer& s) { s.headLengthDelta = 0; }},
            {"404 page",
             [](TestFileServer& s, Downloader&, const std::string&) { s.getStatus = 404; },
             "/file.bin", SLICE_POLICY_COUNT, 4, SLICE_DOWNLOAD_FAILED, Files::UNTOUCHED_PLAN, 404},
            {"503 page",
             [](TestFileServer& s, Downloader&, const std::string&) { s.getStatus = 503; },
             "/file.bin", SLICE_POLICY_AUTO, 0, SLICE_DOWNLOAD_FAILED, Files::UNTOUCHED_PLAN, 503},
            {"dropped mid-slice",
             [](TestFileServer& s, Downloader&, const std::string&) { s.dropAfter = 20000; },
             "/file.bin", SLICE_POLICY_COUNT, 4, SLICE_DOWNLOAD_FAILED, Files::RESUMABLE},
            {"stall until the time-out",
             [](TestFileServer& s, Downloader& d, const std::string&) {
                 s.stallAfter = 20000;
                 d.setNetworkTimeout(1500);
             },
             "/file.bin", SLICE_POLICY_COUNT, 2, SLICE_DOWNLOAD_FAILED, Files::RESUMABLE},
            {"redirect chain",
             [](TestFileServer& s, Downloader&, const std::string&) {
                 s.addRedirect("/a", "/b");
                 s.addRedirect("/b", s.url());
             },
             "/a", SLICE_POLICY_COUNT, 4, SUCCESSED, Files::COMPLETE},
            {"endless redirects",
             [](TestFileServer& s, Downloader&, const std::string&) {
                 s.addRedirect("/loop", "/loop");
             },
             "/loop", SLICE_POLICY_COUNT, 4, FETCH_FILE_INFO_FAILED, Files::NONE},
            {"redirect to another protocol",
             [](TestFileServer& s, Downloader&, const std::string&) {
                 s.addRedirect("/ftp", "ftp://127.0.0.1:21/file.bin");
             },
             "/ftp", SLICE_POLICY_COUNT, 4, FETCH_FILE_INFO_FAILED, Files::NONE},
            {"redirect with Content-Length 0, then no length",
             [](TestFileServer& s, Downloader&, const std::string&) {
                 s.addRedirect("/r", s.url());
                 s.chunked = true;
             },
             "/r", SLICE_POLICY_COUNT, 4, SUCCESSED, Files::COMPLETE},
            {"no Content-Length",
             [](TestFileServer& s, Downloader&, const std::string&) { s.chunked = true; },
             "/file.bin", SLICE_POLICY_COUNT, 4, SUCCESSED, Files::COMPLETE},
            {"no Content-Length, dropped",
             [](TestFileServer& s, Downloader&, const std::string&) {
                 s.chunked = true;
                 s.dropAfter = 20000;
             },
             "/file.bin", SLICE_POLICY_COUNT, 4, SLICE_DOWNLOAD_FAILED, Files::NO_TARGET},
            {"HEAD fails, GET works",
             [](TestFileServer& s, Downloader&, const std::string&) { s.headStatus = 405; },
             "/file.bin", SLICE_POLICY_COUNT, 4, FETCH_FILE_INFO_FAILED, Files::NONE, 405},
            {"wrong hash",
             [](TestFileServer&, Downloader& d, const std::string&) {
                 d.setHashVerifyPolicy(HASH_VERIFY_ALWAYS, HASH_TYPE_MD5, std::string(32, '0'));
             },
             "/file.bin", SLICE_POLICY_COUNT, 4, HASH_VERIFY_NOT_PASS, Files::NONE},
            {"right hash in upper case",
             [&file](TestFileServer&, Downloader& d, const std::string&) {
                 std::string hash = sha256Hex(file);
                 for (char& c : hash) {
                     c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                 }
                 d.setHashVerifyPolicy(HASH_VERIFY_ALWAYS, HASH_TYPE_SHA256, hash);
             },
             "/file.bin", SLICE_POLICY_COUNT, 4, SUCCESSED, Files::COMPLETE},
            {"bare-LF header lines",
             [](TestFileServer& s, Downloader&, const std::string&) { s.bareLf = true; },
             "/file.bin", SLICE_POLICY_COUNT, 4, SUCCESSED, Files::COMPLETE},
            {"gzip offered",
             [](TestFileServer& s, Downloader&, const std::string&) { s.gzip = true; }, "/file.bin",
             SLICE_POLICY_AUTO, 0, SUCCESSED, Files::COMPLETE},
            {"gzip on 206 without Accept-Encoding",
             [](TestFileServer& s, Downloader&, const std::string&) { s.gzipRanges = true; },
             "/file.bin", SLICE_POLICY_COUNT, 4, SLICE_DOWNLOAD_FAILED, Files::UNTOUCHED_PLAN, -1,
             nullptr, [](TestFileServer& s) { s.gzipRanges = false; }},
            {"gzip-stored, 1 slice",
             [&](TestFileServer& s, Downloader&, const std::string&) { storedGzip(s); },
             "/file.bin", SLICE_POLICY_AUTO, 0, SUCCESSED, Files::COMPLETE},
            {"gzip-stored, 4 slices",
             [&](TestFileServer& s, Downloader&, const std::string&) { storedGzip(s); },
             "/file.bin", SLICE_POLICY_COUNT, 4, SUCCESSED, Files::COMPLETE},
            {"gzip-stored, after a resume",
             [&](TestFileServer& s, Downloader& d, const std::string& t) {
                 storedGzip(s);
                 runInterrupted(s, d, t);
             },
             "/file.bin", SLICE_POLICY_COUNT, 4, SUCCESSED, Files::COMPLETE},
            {"same size, new ETag before the run",
             sameSizeChange(TestFileServer::Validator::ETAG, false), "/file.bin",
             SLICE_POLICY_COUNT, 4, SUCCESSED, Files::COMPLETE, 200,
             "[downloader] Validator has changed"},
            {"same size, new ETag after the file information",
             sameSizeChange(TestFileServer::Validator::ETAG, true), "/file.bin", SLICE_POLICY_COUNT,
             4, SUCCESSED, Files::COMPLETE, 200},
            {"same size, new Last-Modified before the run",
             sameSizeChange(TestFileServer::Validator::LAST_MODIFIED, false), "/file.bin",
             SLICE_POLICY_COUNT, 4, SUCCESSED, Files::COMPLETE, 200,
             "[downloader] Validator has changed"},
            {"same size, new Last-Modified after the file information",
             sameSizeChange(TestFileServer::Validator::LAST_MODIFIED, true), "/file.bin",
             SLICE_POLICY_COUNT, 4, SUCCESSED, Files::COMPLETE, 200},
            // The plan expires, and the next run starts afresh.
            {"206 with another ETag on a resume",
             newerRangesOnAResume(TestFileServer::Validator::ETAG), "/file.bin", SLICE_POLICY_COUNT,
             4, SLICE_DOWNLOAD_FAILED, Files::NONE, -1, "[downloader] Validator has changed",
             [](TestFileServer&) {}},
            {"206 with another Last-Modified on a resume",
             newerRangesOnAResume(TestFileServer::Validator::LAST_MODIFIED), "/file.bin",
             SLICE_POLICY_COUNT, 4, SLICE_DOWNLOAD_FAILED, Files::NONE,
             -1, "[downloader] Validator has changed", [](TestFileServer&) {}},
            {"index without a validator, then a strong ETag",
             [&](TestFileServer& s, Downloader& d, const std::string& t) {
                 runInterrupted(s, d, t);
                 s.validator = TestFileServer::Validator::ETAG;
                 s.setContent(reversed(s));
             },
             "/file.bin", SLICE_POLICY_COUNT, 4, SUCCESSED, Files::COMPLETE, 200,
             "[downloader] Validator has changed"},
            // The whole file of a newer version comes for the old one's plan:
            // the index then names the version whose bytes it holds.
            {"whole file of a newer version, dropped",
             [&](TestFileServer& s, Downloader&, const std::string&) {
                 s.validator = TestFileServer::Validator::ETAG;
                 s.setContentAfterNextHead(reversed(s));
                 s.dropAfter = 20000;
             },
             "/file.bin", SLICE_POLICY_COUNT, 4, SLICE_DOWNLOAD_FAILED, Files::RESUMABLE,
             -1, nullptr, [](TestFileServer& s) { s.dropAfter = -1; },
             [](const std::string& t) { EXPECT_EQ(indexValidator(t + ".efdindex"), "\"v2\""); }},
            {"lock file left by a killed run",
             [](TestFileServer&, Downloader&, const std::string& t) {
                 ASSERT_TRUE(WriteFile(t + ".efdlock", ""));
             },
             "/file.bin", SLICE_POLICY_COUNT, 4, SUCCESSED, Files::COMPLETE},
            {"link planted at the temporary file",
             [](TestFileServer&, Downloader&, const std::string& t) { plantLink(t + ".tmp", t); },
             "/file.bin", SLICE_POLICY_COUNT, 4, SUCCESSED, Files::COMPLETE, -1, nullptr, nullptr,
             expectVictimUntouched},
            {"link planted at the temporary file of a resumable download",
             [](TestFileServer& s, Downloader& d, const std::string& t) {
                 runInterrupted(s, d, t);
                 plantLink(t + ".tmp", t);
                 // As long as the file, so that only the link stands in the way.
                 ASSERT_TRUE(WriteFile(victimPath(t), kVictim));
                 std::filesystem::resize_file(victimPath(t), s.content().size());
                 ASSERT_TRUE(WriteFile(victimPath(t) + ".copy", ReadFile(victimPath(t))));
             },
             "/file.bin", SLICE_POLICY_COUNT, 4, SUCCESSED, Files::COMPLETE, -1, nullptr, nullptr,
             [](const std::string& t) {
                 EXPECT_TRUE(ReadFile(victimPath(t)) == ReadFile(victimPath(t) + ".copy"))
                     << "written through a planted link";
             }},
            {"link planted at the index's part file",
             [](TestFileServer&, Downloader&, const std::string& t) {
                 plantLink(t + ".efdindex.tmp", t);
             },
             "/file.bin", SLICE_POLICY_COUNT, 4, SUCCESSED, Files::COMPLETE, -1, nullptr, nullptr,
             expectVictimUntouched},
            {"index with 3 million slices",
             [](TestFileServer& s, Downloader&, const std::string& t) {
                 std::string slices = "{}";
                 for (int i = 1; i < 3000000; ++i) {
                     slices += ",{}";
                 }
                 std::string index = indexFor(s, t, {});
                 index.replace(index.find("\"slices\":[]"), 11, "\"slices\":[" + slices + "]");
                 ASSERT_TRUE(WriteFile(t + ".efdindex", index));
             },
             "/file.bin", SLICE_POLICY_COUNT, 4, SUCCESSED, Files::COMPLETE, -1,
             "[downloader] Index file too large"},
            {"index with more slices than the plan",
             [](TestFileServer& s, Downloader&, const std::string& t) {
                 const auto size = static_cast<int64_t>(s.content().size());
                 std::vector<std::array<int64_t, 3>> slices;
                 for (int64_t begin = 0; begin < size; begin += size / 16) {
                     const int64_t end = std::min(begin + size / 16, size) - 1;
                     slices.push_back({begin, end - begin + 1, end});
                 }
                 ASSERT_TRUE(WriteFile(t + ".efdindex", indexFor(s, t, slices)));
                 ASSERT_TRUE(WriteFile(t + ".tmp", std::string(s.content().size(), '\0')));
             },
             "/file.bin", SLICE_POLICY_COUNT, 4, SUCCESSED, Files::COMPLETE, -1,
             "[downloader] Index has 16 slices"},
            {"ranges refused",
             [](TestFileServer& s, Downloader&, const std::string&) { s.refuseRanges = true; },
             "/file.bin", SLICE_POLICY_COUNT, 4, SUCCESSED, Files::COMPLETE},
            {"direct", noSetUp, "/file.bin", SLICE_POLICY_DIRECT, 0, SUCCESSED, Files::COMPLETE,
             200},
            {"direct, gzip offered",
             [](TestFileServer& s, Downloader&, const std::string&) { s.gzip = true; }, "/file.bin",
             SLICE_POLICY_DIRECT, 0, SUCCESSED, Files::COMPLETE},
            {"direct, 404 page",
             [](TestFileServer& s, Downloader&, const std::string&) { s.getStatus = 404; },
             "/file.bin", SLICE_POLICY_DIRECT, 0, SLICE_DOWNLOAD_FAILED, Files::NO_TARGET, 404},
            {"direct, dropped",
             [](TestFileServer& s, Downloader&, const std::string&) { s.dropAfter = 20000; },
             "/file.bin", SLICE_POLICY_DIRECT, 0, SLICE_DOWNLOAD_FAILED, Files::NO_TARGET},
            {"zero length cuts the target",
             [](TestFileServer& s, Downloader&, const std::string& target) {
                 s.setContent("");
                 WriteFile(target, std::string(100, 'x'));
             },
             "/file.bin", SLICE_POLICY_COUNT, 4, SUCCESSED, Files::EMPTY},
            {"zero length after an interrupted download",
             [](TestFileServer& s, Downloader& d, const std::string& t) {
                 runInterrupted(s, d, t);
                 s.setContent("");
             },
             "/file.bin", SLICE_POLICY_COUNT, 4, SUCCESSED, Files::EMPTY},
            {"pipe planted at the index",
             [](TestFileServer&, Downloader&,
                const std::string& t) { ASSERT_EQ(mkfifo((t + ".efdindex").c_str(), 0600), 0); },
             "/file.bin", SLICE_POLICY_COUNT, 4, SUCCESSED, Files::COMPLETE},
        };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TestFileServer server(file);
        halvorin_test::TempDir dir("downloader-row");
        const std::string target = (dir / "file.bin").string();
        Downloader downloader;
        LogLines errors;
        downloader.setErrorOutput(errors.sink());
        downloader.setSlicePolicy(row.policy, row.policyValue);
        downloader.setThreadNum(4);
        row.setUp(server, downloader, target);

        auto future = downloader.start(server.url(row.path), target, nullptr, nullptr, nullptr);
        ASSERT_EQ(future.wait_for(kDeadline), std::future_status::ready);
        EXPECT_EQ(future.get(), row.expected) << GetResultString(future.get());
        expectFiles(row.files, target, server.content());
        if (row.httpCode >= 0) {
            EXPECT_EQ(downloader.httpCode(), row.httpCode);
        }
        if (row.errorLine != nullptr) {
            EXPECT_TRUE(errors.contains(row.errorLine)) << row.errorLine;
        }
        if (row.check) {
            row.check(target);
        }
        // The lock goes with the run, whatever its end; a file that is gone
        // already is no failure to remove it.
        EXPECT_FALSE(std::filesystem::exists(target + ".efdlock"));
        EXPECT_FALSE(errors.contains("[downloader] Remove index file failed."));
        const bool hasValidator = server.validator != TestFileServer::Validator::NONE;
        expectRequestsAreSound(server.requests(), hasValidator);
        if (row.repair) {
            row.repair(server);
            server.raw().clearRequests();
            auto again = downloader.start(server.url(row.path), target, nullptr, nullptr, nullptr);
            ASSERT_EQ(again.wait_for(kDeadline), std::future_status::ready);
            EXPECT_EQ(again.get(), SUCCESSED) << "after the repair";
            expectFiles(Files::COMPLETE, target, server.content());
            EXPECT_FALSE(std::filesystem::exists(target + ".efdlock"));
            expectRequestsAreSound(server.requests(), hasValidator);
        }
    }
}

class EntryHandlerDownloadTest : public DownloadTest {
protected:
    // The caller's stop event is set as the hash of the temporary file begins.
    void stopWhenHashingBegins(Event& stop) {
        downloader_.setStopEvent(&stop);
        downloader_.setVerboseOutput([&stop](const std::string& line) {
            if (line == "[downloader] Start calculate temp file hash.") {
                stop.set();
            }
        });
    }
};

TEST_F(EntryHandlerDownloadTest, ResumesAfterADroppedConnection) {
    const std::string file = randomBytes(2 * kFileSize);
    TestFileServer server(file);
    server.dropAfter = 100000;
    downloader_.setSlicePolicy(SLICE_POLICY_COUNT, 2);
    downloader_.setThreadNum(2);
    ASSERT_EQ(download(server.url()), SLICE_DOWNLOAD_FAILED);
    ASSERT_TRUE(exists(indexPath()));

    server.dropAfter = -1;
    server.raw().clearRequests();
    ASSERT_EQ(download(server.url()), SUCCESSED);
    EXPECT_TRUE(ReadFile(target()) == file);
    EXPECT_FALSE(exists(indexPath()));
    // Each slice asks only for what it misses.
    auto ranges = server.getRanges();
    std::sort(ranges.begin(), ranges.end());
    EXPECT_EQ(ranges, (std::vector<std::string>{"bytes=100000-262143", "bytes=362144-"}));
}

// A disk that takes `room` more bytes of the temporary file at path, then
// refuses the rest of a write with ENOSPC; the index and every other file
// are written as usual.
class FullDisk {
public:
    FullDisk(std::string path, int64_t room)
        : path_(std::move(path)),
          room_(room),
          guard_([this](FILE* stream, const void* data, int64_t n) {
              return write(stream, data, n);
          }) {}

private:
    int64_t write(FILE* stream, const void* data, int64_t n) {
        struct stat written {};
        struct stat temporary {};
        const bool isTemporary =
            ::fstat(fileno(stream), &written) == 0 && ::stat(path_.c_str(), &temporary) == 0 &&
            written.st_dev == temporary.st_dev && written.st_ino == temporary.st_ino;
        const int64_t taken = isTemporary ? std::min(n, std::max<int64_t>(0, room_ - used_)) : n;
        const size_t put = std::fwrite(data, 1, static_cast<size_t>(taken), stream);
        if (std::fflush(stream) != 0) {
            return 0;
        }
        used_ += isTemporary ? static_cast<int64_t>(put) : 0;
        if (static_cast<int64_t>(put) < n) {
            errno = ENOSPC;
        }
        return static_cast<int64_t>(put);
    }

    const std::string path_;
    const int64_t room_;
    int64_t used_ = 0;  // the task's thread only
    StreamWriterGuard guard_;
};

// The bytes that GET requests with these Range headers ask for of a file of
// size bytes: "bytes=10-19" => 10, "bytes=10-" => size - 10, "" => size.
int64_t bytesAsked(const std::vector<std::string>& ranges, int64_t size) {
    int64_t asked = 0;
    for (const std::string& range : ranges) {
        long long first = 0;
        long long last = size - 1;
        if (!range.empty() && std::sscanf(range.c_str(), "bytes=%lld-%lld", &first, &last) < 1) {
            ADD_FAILURE() << "unexpected range " << range;
        }
        asked += last - first + 1;
    }
    return asked;
}

// Every byte that the index counts as downloaded is the file's byte in the
// temporary file.
void expectIndexIsTrue(const std::string& target, const std::string& content) {
    const std::string text = ReadFile(target + ".efdindex");
    ASSERT_GE(text.size(), SliceManager::kIndexHeaderLength);
    const auto index =
        nlohmann::json::parse(text.substr(SliceManager::kIndexHeaderLength), nullptr, false);
    ASSERT_TRUE(index.is_object());
    const std::string partial = ReadFile(target + ".tmp");
    for (const auto& slice : index["slices"]) {
        const auto begin = slice["begin"].get<size_t>();
        const auto capacity = slice["capacity"].get<size_t>();
        ASSERT_LE(begin + capacity, partial.size());
        EXPECT_TRUE(partial.compare(begin, capacity, content, begin, capacity) == 0)
            << "the index counts bytes that are not on disk, from " << begin;
    }
}

// Bytes that could not be written are the disk's fault, not the network's:
// the download ends with the write failure, logged once with its cause; a
// dropped connection stays a failed transfer. Either way a start after the
// fault has gone brings the file, a sliced one resumed from what reached the
// disk.
TEST_F(EntryHandlerDownloadTest, WriteFailureIsNoFailedTransfer) {
    const std::string file = randomBytes(4 * kFileSize);
    const int64_t room = 300000;
    struct Row {
        const char* name;
        SlicePolicy policy;
        int64_t slices;
        int cacheSize;  // -1: the default
        bool diskFull;  // else the connection drops
        int result;
    };
    const Row rows[] = {
        {"one slice, written through its cache", SLICE_POLICY_COUNT, 1, -1, true,
         FLUSH_TMP_FILE_FAILED},
        {"one slice, written without a cache", SLICE_POLICY_COUNT, 1, 0, true,
         FLUSH_TMP_FILE_FAILED},
        {"two slices", SLICE_POLICY_COUNT, 2, -1, true, FLUSH_TMP_FILE_FAILED},
        {"direct, written through its cache", SLICE_POLICY_DIRECT, 1, -1, true,
         FLUSH_TMP_FILE_FAILED},
        {"direct, written without a cache", SLICE_POLICY_DIRECT, 1, 0, true, FLUSH_TMP_FILE_FAILED},
        {"one slice, dropped connection", SLICE_POLICY_COUNT, 1, -1, false, SLICE_DOWNLOAD_FAILED},
        {"direct, dropped connection", SLICE_POLICY_DIRECT, 1, -1, false, SLICE_DOWNLOAD_FAILED},
    };
    const std::string noSpace = std::strerror(ENOSPC);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TestFileServer server(file);
        std::filesystem::remove(target());
        LogLines errors;
        Downloader downloader;
        downloader.setErrorOutput(errors.sink());
        downloader.setSlicePolicy(row.policy, row.slices);
        downloader.setThreadNum(static_cast<int>(row.slices));
        if (row.cacheSize >= 0) {
            downloader.setDiskCacheSize(row.cacheSize);
        }
        {
            std::unique_ptr<FullDisk> disk;
            if (row.diskFull) {
                disk = std::make_unique<FullDisk>(tmpPath(), room);
            } else {
                server.dropAfter = room;
            }
            auto first = downloader.start(server.url(), target(), nullptr, nullptr, nullptr);
            ASSERT_EQ(first.wait_for(kDeadline), std::future_status::ready);
            EXPECT_EQ(first.get(), row.result) << GetResultString(first.get());
        }
        int causes = 0;
        for (const std::string& line : errors.lines()) {
            causes += line.find(noSpace) != std::string::npos ? 1 : 0;
        }
        EXPECT_EQ(causes, row.diskFull ? 1 : 0)
            << "the write failure is logged once, with its cause";
        if (row.diskFull) {
            // Nor is it logged again as missing bytes or as libcurl's write error.
            EXPECT_FALSE(errors.contains("Slice total size error"));
            EXPECT_FALSE(errors.contains("curl code = 23"));
            EXPECT_FALSE(errors.contains("result: 23"));
        }
        EXPECT_FALSE(exists(target()));
        if (row.policy != SLICE_POLICY_DIRECT) {
            expectIndexIsTrue(target(), file);
        }

        const int64_t claimed =
            row.policy != SLICE_POLICY_DIRECT ? bytesClaimedByIndex(target() + ".efdindex") : 0;

        // Space freed, or the connection mended.
        server.dropAfter = -1;
        server.raw().clearRequests();
        downloader.setHashVerifyPolicy(HASH_VERIFY_ALWAYS, HASH_TYPE_SHA256, sha256Hex(file));
        auto again = downloader.start(server.url(), target(), nullptr, nullptr, nullptr);
        ASSERT_EQ(again.wait_for(kDeadline), std::future_status::ready);
        EXPECT_EQ(again.get(), SUCCESSED) << GetResultString(again.get());
        EXPECT_EQ(sha256Hex(ReadFile(target())), sha256Hex(file));
        if (row.policy != SLICE_POLICY_DIRECT) {
            // Resumed: only what the disk did not take is fetched again.
            EXPECT_GT(claimed, 0);
            EXPECT_EQ(bytesAsked(server.getRanges(), static_cast<int64_t>(file.size())),
                      static_cast<int64_t>(file.size()) - claimed);
        }
    }
}

TEST_F(EntryHandlerDownloadTest, OneSliceTakesOneConnection) {
    const std::string file = randomBytes(kFileSize);
    TestFileServer http(file);
    http.keepAlive = true;
    TlsFileServer https(file);
    ASSERT_TRUE(https.isRunning());
    struct Row {
        const char* name;
        std::string url;
        std::function<int()> connections;
    };
    const Row rows[] = {
        {"HTTP/1.1", http.url(), [&] { return http.raw().connections(); }},
        // One connection: one TLS handshake.
        {"HTTPS", https.url(), [&] { return https.connections(); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove(target());
        ASSERT_EQ(download(row.url), SUCCESSED);
        EXPECT_TRUE(ReadFile(target()) == file);
        // The file-information request's connection carries the transfer.
        EXPECT_EQ(row.connections(), 1);
    }
    const auto requests = http.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "HEAD");
    EXPECT_EQ(requests[1].method, "GET");
}

TEST_F(EntryHandlerDownloadTest, WritesInBlocksThatStayInTheProcessorCaches) {
    const std::string file = randomBytes(8 * kFileSize);
    TestFileServer server(file);
    std::atomic<int64_t> largest{0};
    StreamWriterGuard guard([&](FILE* stream, const void* data, int64_t n) -> int64_t {
        largest = std::max<int64_t>(largest.load(), n);
        const size_t written = std::fwrite(data, 1, static_cast<size_t>(n), stream);
        return std::fflush(stream) == 0 ? static_cast<int64_t>(written) : 0;
    });
    // Whatever share of the (default, 20 MiB) cache a slice gets.
    for (const int slices : {1, 4}) {
        SCOPED_TRACE(slices);
        largest = 0;
        std::filesystem::remove(target());
        downloader_.setSlicePolicy(SLICE_POLICY_COUNT, slices);
        downloader_.setThreadNum(slices);
        ASSERT_EQ(download(server.url()), SUCCESSED);
        EXPECT_TRUE(ReadFile(target()) == file);
        EXPECT_GT(largest.load(), 0);
        EXPECT_LE(largest.load(), Slice::kWriteBlockSize);
    }
}

TEST_F(EntryHandlerDownloadTest, ChangedSizeBetweenRunsStartsAfresh) {
    TestFileServer server(randomBytes(kFileSize, 1));
    server.dropAfter = 50000;
    downloader_.setSlicePolicy(SLICE_POLICY_COUNT, 2);
    ASSERT_EQ(download(server.url()), SLICE_DOWNLOAD_FAILED);
    ASSERT_TRUE(exists(indexPath()));

    const std::string changed = randomBytes(kFileSize + 1000, 2);
    server.setContent(changed);
    server.dropAfter = -1;
    ASSERT_EQ(download(server.url()), SUCCESSED);
    EXPECT_TRUE(ReadFile(target()) == changed);
    EXPECT_TRUE(errors_.contains(
        "[downloader] File size has changed, tmp file expired: 262144 -> 263144."));
}

TEST_F(EntryHandlerDownloadTest, TemporaryFileReplacedBeforeTheMoveIsNotTheDownload) {
    TestFileServer server(randomBytes(kFileSize));
    const std::string foreign = "another writer's file";
    // The temporary file is replaced (as a writer that takes no lock would
    // do) at the last step before the move, with and without a hash.
    const char* const moments[] = {"[downloader] Start calculate temp file hash.",
                                   "[downloader] Downloading end."};
    for (const char* moment : moments) {
        SCOPED_TRACE(moment);
        std::filesystem::remove(target());
        downloader_.setHashVerifyPolicy(
            HASH_VERIFY_ALWAYS, HASH_TYPE_SHA256,
            moment == moments[0] ? sha256Hex(server.content()) : std::string());
        downloader_.setVerboseOutput([&](const std::string& line) {
            if (line == moment) {
                std::filesystem::remove(tmpPath());
                EXPECT_TRUE(WriteFile(tmpPath(), foreign));
            }
        });
        EXPECT_EQ(download(server.url()), RENAME_TMP_FILE_FAILED);
        EXPECT_FALSE(exists(target()));
        EXPECT_EQ(ReadFile(tmpPath()), foreign) << "another writer's file was touched";
        // The index described the bytes that went with the replaced file.
        EXPECT_FALSE(exists(indexPath()));
    }
}

TEST_F(EntryHandlerDownloadTest, PasswordInTheUrlReachesNeitherLogsNorIndex) {
    const std::string file = randomBytes(kFileSize);
    TestFileServer server(file);
    // The transfers' redirect makes libcurl log the URL it follows.
    server.addRedirect("/r", "/file.bin");
    const std::string password = "s3cret-pw";
    const std::string url =
        "http://halvorin:" + password + "@127.0.0.1:" + std::to_string(server.raw().port()) + "/r";
    const std::string shownUrl = server.url("/r");
    downloader_.setSlicePolicy(SLICE_POLICY_COUNT, 2);
    downloader_.setThreadNum(2);
    std::atomic<int> lockMode{-1};
    downloader_.setVerboseOutput([&, record = verbose_.sink()](const std::string& line) {
        record(line);
        struct stat status {};
        if (line == "[downloader] Start downloading." &&
            ::stat((target() + ".efdlock").c_str(), &status) == 0) {
            lockMode = static_cast<int>(status.st_mode & 0777);
        }
    });
    const auto modeOf = [](const std::string& path) {
        struct stat status {};
        return ::stat(path.c_str(), &status) == 0 ? static_cast<int>(status.st_mode & 0777) : -1;
    };

    server.dropAfter = 20000;
    ASSERT_EQ(download(url), SLICE_DOWNLOAD_FAILED);
    const std::string index = ReadFile(indexPath());
    ASSERT_FALSE(index.empty());
    EXPECT_EQ(index.find(password), std::string::npos) << index;
    EXPECT_NE(index.find("\"url\":\"" + shownUrl + "\""), std::string::npos) << index;
    EXPECT_EQ(modeOf(indexPath()), 0600);
    EXPECT_EQ(modeOf(tmpPath()), 0600);
    EXPECT_EQ(lockMode.load(), 0600);

    // The resume still signs in: the URL comes from the caller, not from the
    // index.
    server.dropAfter = -1;
    server.raw().clearRequests();
    ASSERT_EQ(download(url), SUCCESSED);
    EXPECT_TRUE(ReadFile(target()) == file);
    for (const auto& request : server.requests()) {
        SCOPED_TRACE(request.method + " " + request.target + " " + request.header("range"));
        EXPECT_EQ(request.header("authorization"), "Basic aGFsdm9yaW46czNjcmV0LXB3");
        if (request.method == "GET") {
            EXPECT_NE(request.header("range").rfind("bytes=0-", 0), 0u) << "started over";
        }
    }

    std::vector<std::string> lines = verbose_.lines();
    const std::vector<std::string> errorLines = errors_.lines();
    lines.insert(lines.end(), errorLines.begin(), errorLines.end());
    for (const auto& line : lines) {
        EXPECT_EQ(line.find(password), std::string::npos) << line;
    }
    // The URL itself is still there to read, in the download's and in
    // libcurl's lines.
    EXPECT_TRUE(verbose_.contains("[downloader] URL: " + shownUrl + "."));
    EXPECT_TRUE(verbose_.contains("Issue another request to this URL: 'http://127.0.0.1:"));
}

// A download whose every byte arrived and whose index says so, but that could
// not be moved onto the target (a folder stood there).
class CompletePlanTest : public EntryHandlerDownloadTest {
protected:
    CompletePlanTest() : file_(randomBytes(kFileSize)), server_(file_) {
        downloader_.setSlicePolicy(SLICE_POLICY_COUNT, 2);
    }

    void makeCompletePlan() {
        ASSERT_TRUE(std::filesystem::create_directories(target() + "/folder"));
        ASSERT_EQ(download(server_.url()), RENAME_TMP_FILE_FAILED);
        ASSERT_TRUE(exists(indexPath()));
        std::filesystem::remove_all(target());
        server_.raw().clearRequests();
    }

    const std::string file_;
    TestFileServer server_;
};

TEST_F(CompletePlanTest, IsFinishedWithoutTransfer) {
    makeCompletePlan();
    ASSERT_EQ(download(server_.url()), SUCCESSED);
    EXPECT_TRUE(ReadFile(target()) == file_);
    EXPECT_TRUE(server_.getRanges().empty()) << "the file was fetched again";
    EXPECT_TRUE(errors_.contains("[downloader] All of slices been downloaded."));
}

TEST_F(CompletePlanTest, StopWhileItIsVerifiedIsCanceled) {
    makeCompletePlan();
    Event stop;
    stopWhenHashingBegins(stop);
    downloader_.setHashVerifyPolicy(HASH_VERIFY_ALWAYS, HASH_TYPE_SHA256, sha256Hex(file_));
    EXPECT_EQ(download(server_.url()), CANCELED);
    EXPECT_FALSE(exists(target()));
    EXPECT_TRUE(exists(indexPath()));
    EXPECT_TRUE(server_.getRanges().empty());
}

TEST_F(EntryHandlerDownloadTest, FreshPlanIsHashedOnlyAfterItsTransfer) {
    TestFileServer server(randomBytes(kFileSize));
    server.chunked = true;  // no size: the plan is never restored
    downloader_.setHashVerifyPolicy(HASH_VERIFY_ALWAYS, HASH_TYPE_SHA256,
                                    sha256Hex(server.content()));
    ASSERT_EQ(download(server.url()), SUCCESSED);
    EXPECT_TRUE(ReadFile(target()) == server.content());
    const auto lines = verbose_.lines();
    EXPECT_EQ(
        std::count(lines.begin(), lines.end(), "[downloader] Start calculate temp file hash."), 1);
    EXPECT_FALSE(errors_.contains("hash verify not pass"));
}

// A 1 MiB file in two slices from a server that sends each at 256 KiB/s, with
// the progress and speed reports recorded.
class PacedDownloadTest : public DownloadTest {
protected:
    PacedDownloadTest() : file_(randomBytes(4 * kFileSize)), server_(file_) {
        server_.pace = 256 * 1024;
        downloader_.setSlicePolicy(SLICE_POLICY_COUNT, 2);
        downloader_.setThreadNum(2);
    }

    std::shared_future<Result> startRecording() {
        return start(
            server_.url(), nullptr,
            [this](int64_t, int64_t bytes) {
                downloaded_ = bytes;
                ++progressCalls_;
            },
            [this](int64_t bytesPerSecond) { speed_ = bytesPerSecond; });
    }

    const std::string file_;
    TestFileServer server_;
    std::atomic<int64_t> downloaded_{0};
    std::atomic<int> progressCalls_{0};
    std::atomic<int64_t> speed_{-1};
};

TEST_F(PacedDownloadTest, StopAndStartAgainResumes) {
    auto running = startRecording();
    ASSERT_TRUE(WaitFor([&] { return downloaded_ >= 100000; }, kDeadline));
    downloader_.stop();
    ASSERT_EQ(resultOf(running), CANCELED);
    EXPECT_EQ(downloader_.state(), DOWNLOAD_STATE_IDLE);
    EXPECT_TRUE(exists(indexPath()));
    EXPECT_FALSE(exists(target()));

    server_.pace = 0;
    server_.raw().clearRequests();
    ASSERT_EQ(download(server_.url()), SUCCESSED);
    EXPECT_TRUE(ReadFile(target()) == file_);
    for (const auto& range : server_.getRanges()) {
        EXPECT_NE(range.rfind("bytes=0-", 0), 0u) << range << ": started over";
    }
}

TEST_F(PacedDownloadTest, PauseHoldsTheTransfersUntilResume) {
    auto running = startRecording();
    ASSERT_TRUE(WaitFor([&] { return downloaded_ > 0 && speed_ > 0; }, kDeadline));
    downloader_.pause(true);
    EXPECT_EQ(downloader_.state(), DOWNLOAD_STATE_PAUSED);
    // The loop zeroes the speed once it holds the transfers.
    ASSERT_TRUE(WaitFor([&] { return speed_ == 0; }, kDeadline));
    const int64_t held = downloaded_;
    const int calls = progressCalls_;
    ASSERT_TRUE(WaitFor([&] { return progressCalls_ >= calls + 6; }, kDeadline));
    EXPECT_EQ(downloaded_, held);

    server_.pace = 0;
    downloader_.resume();
    EXPECT_EQ(downloader_.state(), DOWNLOAD_STATE_DOWNLOADING);
    ASSERT_EQ(resultOf(running), SUCCESSED);
    EXPECT_TRUE(ReadFile(target()) == file_);
}

TEST_F(PacedDownloadTest, DirectDownloadPausedAtItsEndWaitsForResume) {
    downloader_.setSlicePolicy(SLICE_POLICY_DIRECT, 0);
    server_.pace = 1024 * 1024;
    auto running = startRecording();
    ASSERT_TRUE(WaitFor([&] { return downloaded_ > 0; }, kDeadline));
    // A direct transfer goes on while paused; only its end waits.
    downloader_.pause(true);
    ASSERT_TRUE(
        WaitFor([&] { return downloaded_ == static_cast<int64_t>(file_.size()); }, kDeadline));
    const int calls = progressCalls_;
    ASSERT_TRUE(WaitFor([&] { return progressCalls_ >= calls + 4; }, kDeadline));
    EXPECT_EQ(running.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
    EXPECT_EQ(downloader_.state(), DOWNLOAD_STATE_PAUSED);

    downloader_.resume();
    ASSERT_EQ(resultOf(running), SUCCESSED);
    EXPECT_TRUE(ReadFile(target()) == file_);
}

TEST_F(PacedDownloadTest, SecondDownloadOfATargetIsRefusedAndTouchesNothing) {
    auto running = startRecording();
    ASSERT_TRUE(WaitFor([&] { return downloaded_ > 0; }, kDeadline));
    struct stat before {};
    ASSERT_EQ(::stat(tmpPath().c_str(), &before), 0);

    Downloader second;
    LogLines secondErrors;
    second.setErrorOutput(secondErrors.sink());
    second.setCAPath(TestCaPath());
    for (const SlicePolicy policy : {SLICE_POLICY_COUNT, SLICE_POLICY_DIRECT}) {
        SCOPED_TRACE(policy);
        second.setSlicePolicy(policy, 2);
        auto refused = second.start(server_.url(), target(), nullptr, nullptr, nullptr);
        ASSERT_EQ(refused.wait_for(kDeadline), std::future_status::ready);
        EXPECT_EQ(refused.get(), ALREADY_DOWNLOADING);
    }
    EXPECT_TRUE(
        secondErrors.contains("[downloader] Target in use by another download: " + target() + "."));
    EXPECT_EQ(running.wait_for(std::chrono::seconds(0)), std::future_status::timeout)
        << "the first download did not overlap the second";
    struct stat after {};
    ASSERT_EQ(::stat(tmpPath().c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the temporary file was replaced";
    // Only the first download asked the server for the file.
    const auto requests = server_.requests();
    EXPECT_EQ(std::count_if(requests.begin(), requests.end(),
                            [](const HttpRequest& request) { return request.method == "HEAD"; }),
              1);

    server_.pace = 0;
    ASSERT_EQ(resultOf(running), SUCCESSED);
    EXPECT_TRUE(ReadFile(target()) == file_);
    // The target is free again.
    auto again = second.start(server_.url(), target(), nullptr, nullptr, nullptr);
    ASSERT_EQ(again.wait_for(kDeadline), std::future_status::ready);
    EXPECT_EQ(again.get(), SUCCESSED);
}

TEST_F(PacedDownloadTest, CallersStopEventEndsTheDownload) {
    Event stop;
    downloader_.setStopEvent(&stop);
    auto running = startRecording();
    ASSERT_TRUE(WaitFor([&] { return downloaded_ > 0; }, kDeadline));
    stop.set();
    EXPECT_EQ(resultOf(running), CANCELED);
    EXPECT_TRUE(exists(indexPath()));
}

TEST_F(EntryHandlerDownloadTest, StopCutsTheFileInformationRequestShort) {
    std::atomic<bool> asked{false};
    RawHttpServer server([&](const HttpRequest&, RawConnection& connection) {
        asked = true;
        connection.stall();
    });
    auto running = start(server.url("/file.bin"));
    ASSERT_TRUE(WaitFor([&] { return asked.load(); }, kDeadline));
    downloader_.stop();
    EXPECT_EQ(resultOf(running), CANCELED);
    // Aborted by the stop, not ended by a time-out.
    EXPECT_TRUE(errors_.contains("[downloader] curl_easy_perform failed, CURLcode: 42."));
    EXPECT_TRUE(errors_.contains("[downloader] fetchFileInfo user stop is setted."));
}

TEST_F(EntryHandlerDownloadTest, HttpsNeedsATrustedCertificate) {
    const std::string file = randomBytes(kFileSize);
    TlsFileServer server(file);
    ASSERT_TRUE(server.isRunning());
    // An authority that did not sign the server's certificate.
    const std::string otherCa = (dir_ / "unrelated-ca.pem").string();
    ASSERT_TRUE(halvorin_test::WriteUnrelatedAuthority(otherCa));
    struct Row {
        const char* name;
        std::string caPath;
        std::string machineCaFile;  // the stand-in machine's "ca_file"
        SlicePolicy policy;
        int expected;
    };
    const Row rows[] = {
        {"test CA", TestCaPath(), "", SLICE_POLICY_COUNT, SUCCESSED},
        {"test CA, direct", TestCaPath(), "", SLICE_POLICY_DIRECT, SUCCESSED},
        {"system store", "", "", SLICE_POLICY_COUNT, FETCH_FILE_INFO_FAILED},
        {"system store, direct", "", "", SLICE_POLICY_DIRECT, SLICE_DOWNLOAD_FAILED},
        {"machine's CA file", "", TestCaPath(), SLICE_POLICY_COUNT, SUCCESSED},
        {"machine's CA file, direct", "", TestCaPath(), SLICE_POLICY_DIRECT, SUCCESSED},
        {"another CA path wins", otherCa, TestCaPath(), SLICE_POLICY_COUNT, FETCH_FILE_INFO_FAILED},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove(target());
        standin::SetMachineSettingForTesting("ca_file", row.machineCaFile);
        downloader_.setCAPath(row.caPath);
        downloader_.setSlicePolicy(row.policy, 3);
        downloader_.setThreadNum(3);
        EXPECT_EQ(download(server.url()), row.expected);
        EXPECT_EQ(ReadFile(target()) == file, row.expected == SUCCESSED);
    }
    standin::SetMachineSettingForTesting("ca_file", "");
}

TEST_F(EntryHandlerDownloadTest, FallsBackToDnsOverHttps) {
    const char* const host = kUnresolvable;
    const int lookups = InvalidNameLookups();
    const std::string file = randomBytes(kFileSize);
    TlsFileServer server(file);
    DohResolver resolver;
    ASSERT_TRUE(server.isRunning());
    ASSERT_TRUE(resolver.isRunning());
    downloader_.setDohUrlList({resolver.url()});
    downloader_.setSlicePolicy(SLICE_POLICY_COUNT, 2);
    downloader_.setThreadNum(2);

    ASSERT_EQ(download(server.url(host)), SUCCESSED);
    EXPECT_TRUE(ReadFile(target()) == file);
    EXPECT_GT(InvalidNameLookups(), lookups) << "the system resolver was not asked first";
    EXPECT_GT(resolver.queries(), 0);
    EXPECT_TRUE(errors_.contains("[downloader] use doh domain: " + resolver.url()));
    EXPECT_TRUE(errors_.contains("[downloader][1] Fetching file size failed, url: https://" +
                                 std::string(host)));

    // The direct driver tries the resolvers after its transfer failed to resolve.
    std::filesystem::remove(target());
    downloader_.setSlicePolicy(SLICE_POLICY_DIRECT, 0);
    ASSERT_EQ(download(server.url(host)), SUCCESSED);
    EXPECT_TRUE(ReadFile(target()) == file);
}

class EntryHandlerContextTest : public ContextTest {};

TEST_F(EntryHandlerContextTest, TransferThatEndsAtItsFirstStepIsStillRead) {
    // libcurl refuses the scheme in the first turn of the transfer group, so
    // the transfer has ended before the loop looks at the group.
    context_.url = "ftp://127.0.0.1:9/file.bin";
    context_.slicePolicy = SLICE_POLICY_DIRECT;
    EntryHandler task;
    auto result = task.start(&context_);
    ASSERT_EQ(result.wait_for(kDeadline), std::future_status::ready);
    EXPECT_EQ(result.get(), SLICE_DOWNLOAD_FAILED);
    EXPECT_TRUE(errors_.contains("[downloader] entry handler curl[0] result: 1, msg: "))
        << "the ended transfer was never read";
}

TEST_F(EntryHandlerContextTest, DirectRestartTakesTheSpeedLimitAsItStands) {
    const char* const host = kUnresolvable;
    TlsFileServer server(randomBytes(2000));
    DohResolver resolver;
    ASSERT_TRUE(server.isRunning());
    ASSERT_TRUE(resolver.isRunning());
    EntryHandler task;
    context_.url = server.url(host);
    context_.caPath = TestCaPath();
    context_.slicePolicy = SLICE_POLICY_DIRECT;
    context_.dohUrlList = {resolver.url()};
    context_.maxDownloadSpeed = 1000;
    // The limit is lifted between the failed resolution and the restart.
    context_.errorOutput = [&](const std::string& line) {
        if (line.rfind("[downloader] entry handler curl[", 0) == 0) {
            context_.maxDownloadSpeed = -1;
            task.setMaxDownloadSpeed();
        }
    };
    std::vector<double> limits;  // of the slice at each start
    context_.verboseOutput = [&](const std::string& line) {
        if (line.rfind("[downloader] CURLOPT_RESUME_FROM_LARGE", 0) == 0) {
            limits.push_back(task.sliceManager()->slices()[0]->maxSpeed());
        }
    };
    auto result = task.start(&context_);
    ASSERT_EQ(result.wait_for(kDeadline), std::future_status::ready);
    EXPECT_EQ(result.get(), SUCCESSED);
    EXPECT_EQ(limits, (std::vector<double>{1000.0, 0.0}));
}

TEST_F(EntryHandlerDownloadTest, FileInformationAttemptsRotateTheResolvers) {
    // Resolvers that answer nothing: every attempt fails to resolve.
    const std::string first = "https://127.0.0.1:1/first";
    const std::string second = "https://127.0.0.1:1/second";
    downloader_.setDohUrlList({first, second});
    downloader_.setFetchFileInfoRetryTimes(3);
    EXPECT_EQ(download("http://halvorin-doh-test.invalid/file.bin"), FETCH_FILE_INFO_FAILED);
    const std::string url = "url: http://halvorin-doh-test.invalid/file.bin, code: 6, doh_url: ";
    EXPECT_TRUE(errors_.contains("[downloader][1] Fetching file size failed, " + url));
    EXPECT_TRUE(errors_.contains("[downloader][2] Fetching file size failed, " + url + first));
    EXPECT_TRUE(errors_.contains("[downloader][3] Fetching file size failed, " + url + second));
    EXPECT_TRUE(errors_.contains("[downloader][4] Fetching file size failed, " + url + first));
    EXPECT_FALSE(errors_.contains("[downloader][5]"));
}

TEST_F(EntryHandlerDownloadTest, StopDuringVerificationIsCanceled) {
    TestFileServer server(randomBytes(kFileSize));
    Event stop;
    stopWhenHashingBegins(stop);
    downloader_.setHashVerifyPolicy(HASH_VERIFY_ALWAYS, HASH_TYPE_SHA256,
                                    sha256Hex(server.content()));
    EXPECT_EQ(download(server.url()), CANCELED);
    EXPECT_FALSE(exists(target()));
    EXPECT_TRUE(exists(indexPath()));
}

TEST_F(EntryHandlerDownloadTest, DirectResolutionFailureWithoutResolversIsUnnamed) {
    const int lookups = InvalidNameLookups();
    downloader_.setSlicePolicy(SLICE_POLICY_DIRECT, 0);
    const int result = download("http://halvorin-doh-test.invalid/file.bin");
    EXPECT_GT(InvalidNameLookups(), lookups);
    EXPECT_EQ(result, 35);
    EXPECT_STREQ(GetResultString(result), "UNKNOWN_ERROR");
}

TEST_F(EntryHandlerDownloadTest, Http2FromNginx) {
    // nginx is among the packages that the test command installs.
    ASSERT_FALSE(NginxServer::program().empty()) << "no nginx on this machine";
    halvorin_test::TempDir www("downloader-www");
    const std::string file = randomBytes(4 * kFileSize);
    ASSERT_TRUE(WriteFile(www / "file.bin", file));
    halvorin_test::TempDir prefix("downloader-nginx");
    NginxServer nginx({www.path(), prefix.path(), true});
    ASSERT_TRUE(nginx.isRunning()) << nginx.errorLog();
    downloader_.setSlicePolicy(SLICE_POLICY_COUNT, 4);
    downloader_.setThreadNum(4);

    ASSERT_EQ(download(nginx.url("/file.bin")), SUCCESSED);
    EXPECT_TRUE(ReadFile(target()) == file);
    EXPECT_NE(nginx.accessLog().find("\"GET /file.bin HTTP/2.0\" 206"), std::string::npos)
        << nginx.accessLog();
}

}  // namespace
