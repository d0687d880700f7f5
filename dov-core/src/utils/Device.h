// Device facts and identifiers of the core library, for the analytics
// records: the operating system, the first hardware address, the screen,
// processors and memory, GUID texts and unique ids. Safe from any thread;
// none logs.
#pragma once

#include <cstdint>
#include <string>

namespace n11 {

// The major version of the kernel library's file version. False (major
// unchanged) when it cannot be read or is below 10.
[[nodiscard]] bool GetKernelMajorVersion(uint32_t& major);

// "Microsoft Windows 10" or "Microsoft Windows 11" (build 22000 and above)
// for kernel version 10 and above; else by the reported version: 5.1 =>
// "Microsoft Windows XP", 6.1 => "... 7", 6.2 => "... 8", 6.3 => "... 8.1";
// anything else => "unknown OperatingSystem.".
[[nodiscard]] std::string GetOsName();

// The same decision as the version alone: "10", "11", "1" (for 5.1), "7",
// "8", "8.1", or "-1".
[[nodiscard]] std::string GetOsVersion();

// The first adapter's 6-byte hardware address, as "00-1A-2B-3C-4D-5E";
// empty when there is none or the adapters cannot be listed.
[[nodiscard]] std::string GetMacAddress();

// The primary screen as "<width>*<height>", e.g. "1920*1080".
[[nodiscard]] std::string GetScreenSize();

// The number of processors.
[[nodiscard]] uint32_t GetProcessorCount();

// The total physical memory in bytes; false (bytes unchanged) when the system
// does not say.
[[nodiscard]] bool GetTotalPhysicalMemory(uint64_t& bytes);

// A new GUID as "6B29FC40-CA47-4c1a-9B3E-1F3E5B7D9A0C": the third group in
// lower-case hex, the others upper-case. False (text unchanged) when no GUID
// can be made.
[[nodiscard]] bool CreateGuidText(std::string& text);

// The MD5 (32 lower-case hex digits) of a new GUID's text, "-" and the
// milliseconds since 1970-01-01 UTC. False (id unchanged) when no GUID can be
// made.
[[nodiscard]] bool CreateUniqueId(std::string& id);

}  // namespace n11
