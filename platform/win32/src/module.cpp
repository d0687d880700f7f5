// Modules (the loaded ELF objects, keyed by their base address) and the
// resources that the build links into them.
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <climits>
#include <list>
#include <mutex>
#include <string>

#include "standin/machine.h"
#include "standin/text.h"
#include "windows.h"

namespace {

// One registered resource. module is the dladdr base of the registering object, and it is compared
// with HMODULE values. RegisterResource always sets typeIsId, so typeName stays empty for
// registered entries.
struct Resource {
    uintptr_t module;
    bool typeIsId;
    unsigned typeId;
    std::wstring typeName;  // lower case
    bool nameIsId;
    unsigned nameId;
    std::wstring name;  // lower case
    const void* data;
    DWORD size;
};

struct ResourceTable {
    std::mutex mutex;
    std::list<Resource> entries;  // a list keeps HRSRC pointers stable
};

// The table is allocated once and never freed, so it stays usable during static destruction.
ResourceTable& Resources() {
    static auto* table = new ResourceTable;
    return *table;
}

struct ModuleInfo {
    uintptr_t base = 0;
    std::string path;
};

// Passed to the dl_iterate_phdr callback through its void* argument.
struct FindContext {
    uintptr_t wanted = 0;  // 0: the main program
    bool found = false;
    ModuleInfo info;
};

// The base is the load bias plus the lowest PT_LOAD virtual address, or 0 when the object has no
// PT_LOAD. For example, bias 0x7f0000000000 with a lowest p_vaddr of 0 gives 0x7f0000000000.
// GetModuleHandleW returns this value, and FindModule matches on it.
uintptr_t ObjectBase(const dl_phdr_info* info) {
    uintptr_t lowest = UINTPTR_MAX;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        if (info->dlpi_phdr[i].p_type == PT_LOAD && info->dlpi_phdr[i].p_vaddr < lowest) {
            lowest = info->dlpi_phdr[i].p_vaddr;
        }
    }
    return lowest == UINTPTR_MAX ? 0 : info->dlpi_addr + lowest;
}

std::string ExecutablePath() {
    char buffer[PATH_MAX];
    // readlink does not add a terminator, so the string is built from the returned length. A
    // failure yields an empty path, which the GetModuleFileName functions report as
    // ERROR_MOD_NOT_FOUND.
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    return length > 0 ? std::string(buffer, static_cast<size_t>(length)) : std::string();
}

// The callback returns 1 to stop at the first match. The main program is the object with a null or
// empty name, and its path comes from /proc/self/exe. out is left untouched when nothing matches.
bool FindModule(uintptr_t wanted, ModuleInfo& out) {
    FindContext context;
    context.wanted = wanted;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) -> int {
            auto* ctx = static_cast<FindContext*>(data);
            const uintptr_t base = ObjectBase(info);
            const bool isMain = info->dlpi_name == nullptr || info->dlpi_name[0] == '\0';
            if ((ctx->wanted == 0 && isMain) || (ctx->wanted != 0 && base == ctx->wanted)) {
                ctx->found = true;
                ctx->info.base = base;
                ctx->info.path = isMain ? ExecutablePath() : std::string(info->dlpi_name);
                return 1;
            }
            return 0;
        },
        &context);
    if (context.found) {
        out = context.info;
    }
    return context.found;
}

// Copies with the Windows contract: the length without terminator, or nSize
// and ERROR_INSUFFICIENT_BUFFER when the text was cut.
template <class Char>
DWORD CopyOut(const std::basic_string<Char>& text, Char* buffer, DWORD nSize) {
    if (!buffer || nSize == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // For example, "abc" with nSize 4 fits and returns 3. With nSize 3 the buffer gets "ab", and
    // the call returns 3 with ERROR_INSUFFICIENT_BUFFER.
    if (text.size() + 1 <= nSize) {
        text.copy(buffer, text.size());
        buffer[text.size()] = 0;
        SetLastError(ERROR_SUCCESS);
        return static_cast<DWORD>(text.size());
    }
    text.copy(buffer, nSize - 1);
    buffer[nSize - 1] = 0;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return nSize;
}

// "#256" and MAKEINTRESOURCE(256) both name the id 256.
void ParseResourceName(LPCWSTR text, bool& isId, unsigned& id, std::wstring& name) {
    isId = false;
    id = 0;
    name.clear();
    // A pointer value that IS_INTRESOURCE accepts is itself the id, in its low word.
    if (IS_INTRESOURCE(text)) {
        isId = true;
        id = LOWORD(text);
        return;
    }
    std::wstring value(text);
    if (value.size() > 1 && value[0] == L'#') {
        unsigned parsed = 0;
        bool digits = true;
        for (size_t i = 1; i < value.size(); ++i) {
            // Stopping once parsed exceeds 0xFFFF prevents overflow on long digit runs. "#70000"
            // therefore falls through and becomes the name "#70000". A lone "#" is also kept as a
            // name.
            if (value[i] < L'0' || value[i] > L'9' || parsed > 0xFFFF) {
                digits = false;
                break;
            }
            parsed = parsed * 10 + static_cast<unsigned>(value[i] - L'0');
        }
        if (digits && parsed <= 0xFFFF) {
            isId = true;
            id = parsed;
            return;
        }
    }
    // Names are lower-cased ASCII on both registration and lookup, so matching ignores ASCII case.
    name = standin::AsciiLower(value);
}

}  // namespace

namespace standin {

// anchor may be any address inside the module; dladdr maps it to the module's base. Registration
// fails when the address is in no loaded object, when name is null, or when size does not fit in
// 32 bits. Only the data pointer is stored, so the bytes must stay valid for as long as lookups
// may happen.
bool RegisterResource(const void* anchor, unsigned type, const wchar_t* name, const void* data,
                      size_t size) {
    Dl_info info{};
    if (!dladdr(anchor, &info) || !name || size > UINT32_MAX) {
        return false;
    }
    Resource entry{};
    entry.module = reinterpret_cast<uintptr_t>(info.dli_fbase);
    entry.typeIsId = true;
    entry.typeId = type;
    ParseResourceName(name, entry.nameIsId, entry.nameId, entry.name);
    entry.data = data;
    entry.size = static_cast<DWORD>(size);
    ResourceTable& table = Resources();
    std::lock_guard<std::mutex> lock(table.mutex);
    // Entries are only appended, so HRSRC values handed out earlier stay valid.
    table.entries.push_back(entry);
    return true;
}

}  // namespace standin

extern "C" {

// A null name means the main program. Otherwise the name is compared, ignoring ASCII case, with
// the file part of each loaded object's path. The main program has an empty name, so no name ever
// matches it.
HMODULE WINAPI GetModuleHandleW(LPCWSTR lpModuleName) {
    ModuleInfo info;
    if (lpModuleName == nullptr) {
        if (FindModule(0, info)) {
            return reinterpret_cast<HMODULE>(info.base);
        }
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    struct Context {
        std::string wanted;
        uintptr_t base = 0;
    } context{standin::AsciiLower(standin::Utf8FromWide(lpModuleName))};
    dl_iterate_phdr(
        [](dl_phdr_info* phdr, size_t, void* data) -> int {
            auto* ctx = static_cast<Context*>(data);
            std::string path = phdr->dlpi_name ? phdr->dlpi_name : "";
            const auto slash = path.find_last_of('/');
            std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
            if (!file.empty() && standin::AsciiLower(file) == ctx->wanted) {
                ctx->base = ObjectBase(phdr);
                return 1;
            }
            return 0;
        },
        &context);
    // A matching object with no PT_LOAD also ends here, because its base is 0.
    if (context.base == 0) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<HMODULE>(context.base);
}

DWORD WINAPI GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize) {
    ModuleInfo info;
    if (!FindModule(reinterpret_cast<uintptr_t>(hModule), info) || info.path.empty()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    return CopyOut(standin::WideFromUtf8(info.path), lpFilename, nSize);
}

DWORD WINAPI GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize) {
    ModuleInfo info;
    if (!FindModule(reinterpret_cast<uintptr_t>(hModule), info) || info.path.empty()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    return CopyOut(info.path, lpFilename, nSize);
}

// A null module means the main program. typeSeen separates the two errors: a type with no matching
// name gives ERROR_RESOURCE_NAME_NOT_FOUND, and no entry of that type gives
// ERROR_RESOURCE_TYPE_NOT_FOUND.
HRSRC WINAPI FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType) {
    uintptr_t module = reinterpret_cast<uintptr_t>(hModule);
    if (module == 0) {
        ModuleInfo info;
        if (FindModule(0, info)) {
            module = info.base;
        }
    }
    bool nameIsId = false;
    unsigned nameId = 0;
    std::wstring name;
    bool typeIsId = false;
    unsigned typeId = 0;
    std::wstring typeName;
    if (!lpName || !lpType) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    ParseResourceName(lpName, nameIsId, nameId, name);
    ParseResourceName(lpType, typeIsId, typeId, typeName);
    bool typeSeen = false;
    ResourceTable& table = Resources();
    std::lock_guard<std::mutex> lock(table.mutex);
    for (Resource& entry : table.entries) {
        if (entry.module != module) {
            continue;
        }
        const bool typeMatches = entry.typeIsId == typeIsId &&
                                 (typeIsId ? entry.typeId == typeId : entry.typeName == typeName);
        if (!typeMatches) {
            continue;
        }
        typeSeen = true;
        const bool nameMatches =
            entry.nameIsId == nameIsId && (nameIsId ? entry.nameId == nameId : entry.name == name);
        if (nameMatches) {
            // The pointer outlives the lock because list elements never move and are never erased.
            return reinterpret_cast<HRSRC>(&entry);
        }
    }
    SetLastError(typeSeen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
}

HGLOBAL WINAPI LoadResource(HMODULE, HRSRC hResInfo) {
    if (!hResInfo) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // The module argument is ignored; the handle alone locates the registered bytes.
    return const_cast<void*>(reinterpret_cast<Resource*>(hResInfo)->data);
}

// LoadResource already returns the data address, so locking needs no further step.
LPVOID WINAPI LockResource(HGLOBAL hResData) { return hResData; }

DWORD WINAPI SizeofResource(HMODULE, HRSRC hResInfo) {
    if (!hResInfo) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return reinterpret_cast<Resource*>(hResInfo)->size;
}

}  // extern "C"
