// The stand-in machine: the one folder that holds every piece of state the
// Windows stand-ins keep (registry hives, window entries, mutex files, the
// common desktop, a Program Files folder, settings and journals).
//
// The folder is $HALVORIN_MACHINE, else ~/.local/state/halvorin-machine. It is
// created on first use. Tests point it at a fresh folder; every function here
// is safe to call from any thread.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>

namespace standin {

// The machine folder, created when missing.
std::filesystem::path MachineRoot();

// A sub-folder of the machine folder, created when missing ("registry" =>
// <root>/registry).
std::filesystem::path MachinePath(const std::string& relative);

// A machine setting ("ui_language", "connected", "free_space", ...), stored in
// <root>/settings.ini as key=value lines. Missing keys give fallback.
//   ui_language        GetUserDefaultUILanguage's id (decimal or 0x-hex)
//   connected          the network list's answer: 1 (default), 0, unavailable
//   wininet_connected  InternetGetConnectedState: 1 or 0 (default: as connected)
//   free_space         bytes free on every volume (GetDiskFreeSpaceExW)
//   url_opener         the program that opens web URLs (e.g. xdg-open); without
//                      it ShellExecute only journals them
//   ca_file            certificate authorities that every TLS client trusts
//                      besides the system's (tlstrust)
//   os_version         the Windows version "major.minor.build" (GetVersionExW,
//                      kernel32.dll's file version); default 10.0.19045
//   screen_size        "<width>x<height>" of the primary screen; default 1920x1080
//   processor_count    GetSystemInfo's processors (default: the online ones)
//   total_memory       GlobalMemoryStatusEx's physical bytes (default: the system's)
//   network_adapters   GetAdaptersAddresses' list, "<name>=<address>;..."
//                      (default: the system's interfaces)
//   guid_creation      CoCreateGuid: 1 (default) or 0 (it fails with E_FAIL)
std::string GetMachineSetting(const std::string& key, const std::string& fallback = {});

// Appends one line to the journal <root>/journal/<name>.log, flushed at once.
// Journals record what the stand-ins did on the product's behalf (broadcasts,
// shell executions) so tests can see it.
void AppendJournal(const std::string& name, const std::string& line);

// Registers an embedded resource for the module that contains `anchor` (any
// address inside that module). Called by generated code at load time.
bool RegisterResource(const void* anchor, unsigned type, const wchar_t* name, const void* data,
                      size_t size);

// --- for tests -------------------------------------------------------------

// Points the machine at another folder (created when missing) for the rest of
// the process, overriding $HALVORIN_MACHINE.
void SetMachineRootForTesting(const std::filesystem::path& root);
void SetMachineSettingForTesting(const std::string& key, const std::string& value);
// Every line of a journal, oldest first; empty when none was written.
std::string ReadJournalForTesting(const std::string& name);
// Receives every OutputDebugString text (null restores the default sink).
void SetDebugOutputSinkForTesting(std::function<void(const std::string&)> sink);

}  // namespace standin
