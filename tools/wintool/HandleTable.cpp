/*
 * Counts the handles one process holds by asking ntdll's NtQuerySystemInformation for the extended
 * system handle table, then scanning every entry for that process id. The two structs mirror the
 * layout the query writes into a byte buffer, and the buffer is grown until the whole table fits.
 */
#include "HandleTable.h"

#include <algorithm>
#include <vector>

namespace {

struct THandleEntry { // SYSTEM_HANDLE_TABLE_ENTRY_INFO_EX
    void* Object;
    ULONG_PTR UniqueProcessId;
    ULONG_PTR HandleValue;
    ULONG GrantedAccess;
    USHORT CreatorBackTraceIndex;
    USHORT ObjectTypeIndex;
    ULONG HandleAttributes;
    ULONG Reserved;
};
struct THandleTable { // SYSTEM_HANDLE_INFORMATION_EX
    ULONG_PTR NumberOfHandles;
    ULONG_PTR Reserved;
    // The query writes NumberOfHandles entries from here on; the [1] only fixes where the first
    // one starts.
    THandleEntry Handles[1];
};
constexpr ULONG SystemExtendedHandleInformation = 64;
constexpr LONG STATUS_INFO_LENGTH_MISMATCH = static_cast<LONG>(0xC0000004);

} // namespace

long long CountHandles(DWORD pid) {
    using TQuery = LONG(WINAPI*)(ULONG, void*, ULONG, ULONG*);
    auto query = reinterpret_cast<TQuery>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
    if (!query) return -1;
    std::vector<unsigned char> buffer(1 << 20);
    LONG status;
    ULONG needed = 0;
    // Starting at 1 MiB, each length mismatch grows the buffer to double or to the reported need,
    // whichever is larger (1 MiB with 3 MiB needed becomes 3 MiB); growth stops at 256 MiB.
    while ((status = query(SystemExtendedHandleInformation, buffer.data(),
                           static_cast<ULONG>(buffer.size()), &needed)) ==
               STATUS_INFO_LENGTH_MISMATCH &&
           buffer.size() < (256u << 20))
        buffer.resize(std::max<size_t>(buffer.size() * 2, needed));
    // A negative status, including a mismatch left at the size cap, means the table was not read.
    if (status < 0) return -1;
    const auto* table = reinterpret_cast<const THandleTable*>(buffer.data());
    long long count = 0;
    for (ULONG_PTR i = 0; i < table->NumberOfHandles; ++i)
        if (table->Handles[i].UniqueProcessId == pid) ++count;
    return count;
}
