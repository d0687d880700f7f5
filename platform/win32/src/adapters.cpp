// Network adapters and their hardware addresses.
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <sys/socket.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "standin/machine.h"
#include "windows.h"
// After windows.h, as on Windows.
#include "winsock2.h"
#include "iphlpapi.h"

namespace {

// A name and its hardware-address bytes. An empty address means the adapter has none: the loopback
// adapter, or a setting entry such as "lo=".
struct Adapter {
    std::string name;
    std::vector<BYTE> address;
};

// "00-1A-2B-3C-4D-5E" or "00:1a:2b:3c:4d:5e" => its bytes; at most
// MAX_ADAPTER_ADDRESS_LENGTH of them.
std::vector<BYTE> ParseAddress(const std::string& text) {
    // Each piece between '-' or ':' separators is read as hex by strtoul and cut to a BYTE. For
    // example, "00-1A-2B" gives 0x00, 0x1A, 0x2B. A piece that is not hex, or an empty one as in
    // "00--1A", gives 0. Empty text gives no bytes.
    std::vector<BYTE> bytes;
    size_t start = 0;
    while (start < text.size() && bytes.size() < MAX_ADAPTER_ADDRESS_LENGTH) {
        size_t end = text.find_first_of("-:", start);
        if (end == std::string::npos) {
            end = text.size();
        }
        bytes.push_back(
            static_cast<BYTE>(std::strtoul(text.substr(start, end - start).c_str(), nullptr, 16)));
        // Stepping past the separator ends the loop on a trailing separator. For example, "00-"
        // stops once start reaches 3, the text's size.
        start = end + 1;
    }
    return bytes;
}

// The "network_adapters" setting: "lo=;eth0=00-1A-2B-3C-4D-5E".
std::vector<Adapter> SettingAdapters(const std::string& setting) {
    std::vector<Adapter> adapters;
    size_t start = 0;
    // The loop uses <= so that the piece after the last ';' is visited. Empty pieces (";;" or a
    // trailing ';') are skipped by the entry check below. Trace of "lo=;eth0=00-1A": "lo" with no
    // bytes, then "eth0" with 0x00 0x1A, and start ends at size + 1.
    while (start <= setting.size()) {
        size_t end = setting.find(';', start);
        if (end == std::string::npos) {
            end = setting.size();
        }
        const std::string entry = setting.substr(start, end - start);
        const size_t equals = entry.find('=');
        if (!entry.empty()) {
            Adapter adapter;
            // An entry without '=' keeps all of its text as the name (substr up to npos) and gets
            // no address.
            adapter.name = entry.substr(0, equals);
            if (equals != std::string::npos) {
                adapter.address = ParseAddress(entry.substr(equals + 1));
            }
            adapters.push_back(adapter);
        }
        start = end + 1;
    }
    return adapters;
}

// The system's interfaces with their link-layer addresses, in its order.
std::vector<Adapter> SystemAdapters() {
    std::vector<Adapter> adapters;
    ifaddrs* list = nullptr;
    // When the list cannot be read, no adapters are returned, and GetAdaptersAddresses answers
    // ERROR_NO_DATA.
    if (::getifaddrs(&list) != 0) {
        return adapters;
    }
    for (ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        // Only AF_PACKET entries, which carry the link-layer address, become adapters.
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_PACKET) {
            continue;
        }
        Adapter adapter;
        adapter.name = entry->ifa_name;
        // Windows' loopback adapter has no hardware address.
        if ((entry->ifa_flags & IFF_LOOPBACK) == 0) {
            const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
            // The address length is clamped so that the copy into PhysicalAddress cannot exceed
            // its MAX_ADAPTER_ADDRESS_LENGTH bytes.
            const size_t length = link->sll_halen < MAX_ADAPTER_ADDRESS_LENGTH
                                      ? link->sll_halen
                                      : MAX_ADAPTER_ADDRESS_LENGTH;
            adapter.address.assign(link->sll_addr, link->sll_addr + length);
        }
        adapters.push_back(adapter);
    }
    ::freeifaddrs(list);
    return adapters;
}

}  // namespace

extern "C" {

// The family, flags and reserved arguments are ignored. Callers follow the Windows two-call
// pattern. The first call passes no buffer, or one that is too small, and gets
// ERROR_BUFFER_OVERFLOW with the needed size. The second call fills the buffer. A non-empty
// "network_adapters" setting replaces the system's interfaces.
ULONG WINAPI GetAdaptersAddresses(ULONG, ULONG, PVOID, PIP_ADAPTER_ADDRESSES AdapterAddresses,
                                  PULONG SizePointer) {
    if (SizePointer == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    const std::string setting = standin::GetMachineSetting("network_adapters");
    const std::vector<Adapter> adapters =
        setting.empty() ? SystemAdapters() : SettingAdapters(setting);
    if (adapters.empty()) {
        return ERROR_NO_DATA;
    }

    // As on Windows, the records and their texts share the caller's buffer.
    size_t needed = 0;
    for (const Adapter& adapter : adapters) {
        // Each adapter takes one record followed by its NUL-terminated name, rounded up to the
        // record's alignment (a power of two). For example, with alignment 8, "eth0" adds the
        // record size plus 5, rounded up to a multiple of 8. Since the running total is always
        // aligned, every record starts aligned.
        needed += sizeof(IP_ADAPTER_ADDRESSES) + adapter.name.size() + 1;
        needed =
            (needed + alignof(IP_ADAPTER_ADDRESSES) - 1) & ~(alignof(IP_ADAPTER_ADDRESSES) - 1);
    }
    if (AdapterAddresses == nullptr || *SizePointer < needed) {
        *SizePointer = static_cast<ULONG>(needed);
        return ERROR_BUFFER_OVERFLOW;
    }

    auto* cursor = reinterpret_cast<unsigned char*>(AdapterAddresses);
    IP_ADAPTER_ADDRESSES* previous = nullptr;
    for (const Adapter& adapter : adapters) {
        auto* record = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(cursor);
        // Zeroing leaves every unset field at 0, including the last record's Next, which ends the
        // list.
        std::memset(record, 0, sizeof(*record));
        record->u.s.Length = sizeof(IP_ADAPTER_ADDRESSES);
        // The name is placed directly after its record, inside the caller's buffer.
        char* name = reinterpret_cast<char*>(record + 1);
        std::memcpy(name, adapter.name.c_str(), adapter.name.size() + 1);
        record->AdapterName = name;
        if (!adapter.address.empty()) {  // the loopback adapter has none (and no data())
            std::memcpy(record->PhysicalAddress, adapter.address.data(), adapter.address.size());
        }
        record->PhysicalAddressLength = static_cast<ULONG>(adapter.address.size());
        if (previous != nullptr) {
            previous->Next = record;
        }
        previous = record;
        // The size used here must match the calculation of needed above, or the cursor would pass
        // the end of the checked buffer.
        size_t used = sizeof(IP_ADAPTER_ADDRESSES) + adapter.name.size() + 1;
        used = (used + alignof(IP_ADAPTER_ADDRESSES) - 1) & ~(alignof(IP_ADAPTER_ADDRESSES) - 1);
        cursor += used;
    }
    return ERROR_SUCCESS;
}

}  // extern "C"
