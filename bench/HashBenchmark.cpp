// The five file hashes of the downloader on one large file, by path, as
// verification runs them (block sizes and pauses included).
//
//   hash_benchmark [--benchmark_...]     file size: $HALVORIN_BENCH_HASH_MIB MiB (256)
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "downloader/detail/DownloadContext.h"
#include "downloader/detail/FileHash.h"

namespace {

// The size in MiB from HALVORIN_BENCH_HASH_MIB: "64" gives 64, while unset, non-numeric, zero or
// negative values give 256.
int64_t fileMib() {
    const char* value = std::getenv("HALVORIN_BENCH_HASH_MIB");
    const long mib = value != nullptr ? std::strtol(value, nullptr, 10) : 0;
    return mib > 0 ? mib : 256;
}

// The benchmark's input, written once per process and removed at exit.
class LargeFile {
public:
    LargeFile() {
        // The random suffix keeps two benchmark processes from writing the same file.
        path_ = (std::filesystem::temp_directory_path() /
                 ("halvorin-hash-bench-" + std::to_string(std::random_device{}()) + ".bin"))
                    .string();
        size_ = fileMib() * 1048576;
        // A fixed seed gives every run the same contents, so timings compare across runs.
        std::mt19937_64 random(42);
        std::vector<uint64_t> block(131072);  // 1 MiB
        FILE* stream = std::fopen(path_.c_str(), "wb");
        // Writes whole blocks of 131072 words of 8 bytes, 1048576 bytes each, until size_ is
        // reached; 256 MiB takes 256 blocks. A failed open writes nothing.
        for (int64_t written = 0; stream != nullptr && written < size_; written += 1048576) {
            for (auto& word : block) {
                word = random();
            }
            std::fwrite(block.data(), 1, 1048576, stream);
        }
        if (stream != nullptr) {
            std::fclose(stream);
        }
    }
    ~LargeFile() { std::remove(path_.c_str()); }

    const std::string& path() const { return path_; }
    int64_t size() const { return size_; }

private:
    std::string path_;
    int64_t size_ = 0;
};

const LargeFile& largeFile() {
    // Built on first use by the first benchmark that runs, and its file is removed when the
    // process exits.
    static LargeFile file;
    return file;
}

using HashOfFile = DOWNLOADER::Result (*)(const std::string&, DOWNLOADER::DownloadContext*,
                                          std::string&);

void hashFile(benchmark::State& state, HashOfFile hash) {
    const LargeFile& file = largeFile();
    // A running download's context: its done event is clear while it verifies.
    DOWNLOADER::DownloadContext context;
    context.doneEvent.unset();
    std::string text;
    for (auto _ : state) {
        if (hash(file.path(), &context, text) != DOWNLOADER::SUCCESSED) {
            state.SkipWithError("hashing failed");
            break;
        }
        benchmark::DoNotOptimize(text);
    }
    // Throughput over all iterations: 10 iterations of a 256 MiB file count as 2560 MiB.
    state.SetBytesProcessed(state.iterations() * file.size());
    state.SetLabel(std::to_string(file.size() / 1048576) + " MiB");
}

}  // namespace

// One registration per hash function. Real time is measured because the hashes read the file and
// pause between blocks.
BENCHMARK_CAPTURE(hashFile, md5, &DOWNLOADER::md5OfFile)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(hashFile, crc32, &DOWNLOADER::crc32OfFile)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(hashFile, sha1, &DOWNLOADER::sha1OfFile)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(hashFile, sha256, &DOWNLOADER::sha256OfFile)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(hashFile, xxh3_128, &DOWNLOADER::xxh3OfFile)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
