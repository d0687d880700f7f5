/*
 * Computes MD5, SHA-1, SHA-256, CRC-32 and XXH3-128 of a file as hex text, from a path or from an
 * already open stream. A path variant opens its own buffered read stream through hashOfFile,
 * passes it to the matching stream variant, and closes it through StreamCloser when the owning
 * pointer leaves scope. A stream variant rewinds the stream and clears its flags, feeds each block
 * from readBlocks into its hash state, and writes text only after the whole read succeeds.
 */
#include "downloader/detail/FileHash.h"

#include <xxhash.h>
#include <zlib.h>

#include <chrono>
#include <cinttypes>
#include <memory>
#include <thread>
#include <vector>

#include "downloader/detail/Digest.h"
#include "downloader/detail/DownloadContext.h"
#include "downloader/detail/FileUtil.h"

namespace DOWNLOADER {

namespace {

constexpr size_t kClassicBlockSize = 1024;
// The pause after each XXH3 block bounds its share of the disk: a 1 GiB file is 1024 blocks, so up
// to about 2 s of added waiting.
constexpr size_t kXxh3BlockSize = 1048576;
constexpr int kXxh3PauseMs = 2;
// Read-ahead of a stream that a path variant opens itself.
constexpr size_t kReadBufferSize = 1048576;

// Reads the stream from its position to the end, handing each block to feed.
// pauseMs > 0 pauses that long after each block, waking early on the done
// event so that a stop is not delayed.
template <typename Feed>
Result readBlocks(FILE* stream, DownloadContext* context, size_t blockSize, int pauseMs,
                  Feed&& feed) {
    std::vector<unsigned char> block(blockSize);
    for (;;) {
        const size_t n = std::fread(block.data(), 1, block.size(), stream);
        // A zero-byte read ends the loop: a read error fails the hash, while end of file succeeds,
        // so an empty file yields the hash of zero bytes.
        if (n == 0) {
            return std::ferror(stream) ? CALCULATE_HASH_FAILED : SUCCESSED;
        }
        // The stop test runs only after a non-empty read, so a stop that comes after the last
        // block was fed goes unseen and the result is SUCCESSED.
        if (context != nullptr && context->isStopRequested()) {
            return CANCELED;
        }
        if (!feed(block.data(), n)) {
            return CALCULATE_HASH_FAILED;
        }
        if (pauseMs > 0) {
            if (context != nullptr) {
                // With a context the pause waits on its done event, so a set event cuts the pause
                // short rather than holding the thread for the full time.
                context->doneEvent.wait(pauseMs);
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
            }
        }
    }
}

struct StreamCloser {
    void operator()(FILE* stream) const { closeFile(stream); }
};
using OwnedStream = std::unique_ptr<FILE, StreamCloser>;

OwnedStream openForHashing(const std::string& path) {
    OwnedStream stream(openFile(path, "rb"));
    if (stream) {
        // setvbuf must precede any read on the stream; the 1 MiB full buffer lets the 1 KiB reads
        // of the classic hashes mostly come from memory.
        std::setvbuf(stream.get(), nullptr, _IOFBF, kReadBufferSize);
    }
    return stream;
}

bool rewindStream(FILE* stream) {
    if (stream == nullptr || seekFile(stream, 0, SEEK_SET) != 0) {
        return false;
    }
    // Clearing drops an end-of-file or error flag left by a caller's earlier reads, so that
    // readBlocks' ferror test reports only errors of this pass.
    std::clearerr(stream);
    return true;
}

Result digestOfStream(FILE* stream, Digest& digest, DownloadContext* context, std::string& text) {
    if (!rewindStream(stream) || !digest.isValid()) {
        return CALCULATE_HASH_FAILED;
    }
    const Result result =
        readBlocks(stream, context, kClassicBlockSize, 0,
                   [&](const void* data, size_t n) { return digest.update(data, n); });
    if (result != SUCCESSED) {
        return result;
    }
    std::string hex;
    if (!digest.finalHex(hex)) {
        return CALCULATE_HASH_FAILED;
    }
    text = hex;
    return SUCCESSED;
}

// The path variant of a stream hash: its own read stream, closed on return.
Result hashOfFile(const std::string& path, DownloadContext* context, std::string& text,
                  Result (*hashOfStream)(FILE*, DownloadContext*, std::string&)) {
    OwnedStream stream = openForHashing(path);
    if (!stream) {
        return CALCULATE_HASH_FAILED;
    }
    return hashOfStream(stream.get(), context, text);
}

}  // namespace

Result md5OfFile(const std::string& path, DownloadContext* context, std::string& text) {
    return hashOfFile(path, context, text, &md5OfStream);
}

Result md5OfStream(FILE* stream, DownloadContext* context, std::string& text) {
    Digest digest(Digest::Algorithm::MD5);
    return digestOfStream(stream, digest, context, text);
}

Result sha1OfFile(const std::string& path, DownloadContext* context, std::string& text) {
    return hashOfFile(path, context, text, &sha1OfStream);
}

Result sha1OfStream(FILE* stream, DownloadContext* context, std::string& text) {
    // CSHA1 is passed where a Digest& is taken, so SHA-1 goes through the same rewind, block and
    // final-hex steps as MD5 and SHA-256.
    CSHA1 digest;
    return digestOfStream(stream, digest, context, text);
}

Result sha256OfFile(const std::string& path, DownloadContext* context, std::string& text) {
    return hashOfFile(path, context, text, &sha256OfStream);
}

Result sha256OfStream(FILE* stream, DownloadContext* context, std::string& text) {
    Digest digest(Digest::Algorithm::SHA256);
    return digestOfStream(stream, digest, context, text);
}

Result crc32OfStream(FILE* stream, DownloadContext* context, std::string& text) {
    if (!rewindStream(stream)) {
        return CALCULATE_HASH_FAILED;
    }
    // zlib's crc32 with a null buffer returns the starting value; each block's call takes the
    // running value back as its seed.
    uLong crc = crc32(0L, Z_NULL, 0);
    const Result result =
        readBlocks(stream, context, kClassicBlockSize, 0, [&](const void* data, size_t n) {
            crc = crc32(crc, static_cast<const Bytef*>(data), static_cast<uInt>(n));
            return true;
        });
    if (result != SUCCESSED) {
        return result;
    }
    char hex[9];
    // The mask keeps the low 32 bits when uLong is wider; zero padding gives 0x1a2b as "00001a2b",
    // and the 9 bytes hold 8 digits plus the terminator.
    std::snprintf(hex, sizeof(hex), "%08lx", static_cast<unsigned long>(crc & 0xFFFFFFFFUL));
    text = hex;
    return SUCCESSED;
}

Result crc32OfFile(const std::string& path, DownloadContext* context, std::string& text) {
    return hashOfFile(path, context, text, &crc32OfStream);
}

Result xxh3OfStream(FILE* stream, DownloadContext* context, std::string& text) {
    if (!rewindStream(stream)) {
        return CALCULATE_HASH_FAILED;
    }
    // XXH3_freeState frees the state on each return, including a failed reset and a cancelled
    // read.
    std::unique_ptr<XXH3_state_t, decltype(&XXH3_freeState)> state(XXH3_createState(),
                                                                   &XXH3_freeState);
    if (!state || XXH3_128bits_reset(state.get()) != XXH_OK) {
        return CALCULATE_HASH_FAILED;
    }
    const Result result =
        readBlocks(stream, context, kXxh3BlockSize, kXxh3PauseMs, [&](const void* data, size_t n) {
            return XXH3_128bits_update(state.get(), data, n) == XXH_OK;
        });
    if (result != SUCCESSED) {
        return result;
    }
    const XXH128_hash_t hash = XXH3_128bits_digest(state.get());
    text = xxh3HexText(hash.high64, hash.low64);
    return SUCCESSED;
}

Result xxh3OfFile(const std::string& path, DownloadContext* context, std::string& text) {
    return hashOfFile(path, context, text, &xxh3OfStream);
}

std::string xxh3HexText(uint64_t high64, uint64_t low64) {
    char hex[33];
    // The 33 bytes hold two 16-digit halves plus the terminator.
    std::snprintf(hex, sizeof(hex), "%016" PRIx64 "%016" PRIx64, high64, low64);
    return hex;
}

}  // namespace DOWNLOADER
