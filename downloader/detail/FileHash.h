// Hashes of a whole file, by path or by an open stream, as lower-case hex text.
//
// Every function reads the file to its end in blocks and, when a context is
// given, tests its done event and the caller's stop event before each block:
// either set ends the hash with CANCELED. The path variants open the file for
// reading and close it again; the stream variants seek the stream to 0 and
// leave it at the end, never closing it. Failures: CALCULATE_HASH_FAILED (the
// file or stream is missing, a read fails, the hash library fails), CANCELED.
// text is written only on success.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "downloader/DownloaderTypes.h"

namespace DOWNLOADER {

struct DownloadContext;

// MD5 (RFC 1321): 32 hex digits.
[[nodiscard]] Result md5OfFile(const std::string& path, DownloadContext* context,
                               std::string& text);
[[nodiscard]] Result md5OfStream(FILE* stream, DownloadContext* context, std::string& text);
// CRC-32 as zlib computes it: always 8 hex digits ("%08x").
[[nodiscard]] Result crc32OfFile(const std::string& path, DownloadContext* context,
                                 std::string& text);
[[nodiscard]] Result crc32OfStream(FILE* stream, DownloadContext* context, std::string& text);
// SHA-1: 40 hex digits.
[[nodiscard]] Result sha1OfFile(const std::string& path, DownloadContext* context,
                                std::string& text);
[[nodiscard]] Result sha1OfStream(FILE* stream, DownloadContext* context, std::string& text);
// SHA-256: 64 hex digits.
[[nodiscard]] Result sha256OfFile(const std::string& path, DownloadContext* context,
                                  std::string& text);
[[nodiscard]] Result sha256OfStream(FILE* stream, DownloadContext* context, std::string& text);
// XXH3-128 without a seed, read in 1 MiB blocks with a 2 ms pause after each,
// which bounds its share of the disk: 32 hex digits (see xxh3HexText).
[[nodiscard]] Result xxh3OfFile(const std::string& path, DownloadContext* context,
                                std::string& text);
[[nodiscard]] Result xxh3OfStream(FILE* stream, DownloadContext* context, std::string& text);

// The high 64 bits, then the low 64 bits, each as 16 hex digits:
// (0x1, 0xab) => "0000000000000001" "00000000000000ab".
std::string xxh3HexText(uint64_t high64, uint64_t low64);

}  // namespace DOWNLOADER
