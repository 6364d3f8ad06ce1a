/*
 * Finds the slot in a loaded module's import table that holds a named function's address, and
 * swaps the pointer in it. The constructor and the destructor share Exchange, one to install the
 * substitute and the other to put the saved pointer back.
 */
#include "ImportPatch.h"

#include <cstring>
#include <stdexcept>
#include <string>

void** cImportPatch::FindSlot(HMODULE module, const char* name)
{
    const DWORD imports = ImageHeader(module).DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT].VirtualAddress;
    for (const auto* library = ImageAt<IMAGE_IMPORT_DESCRIPTOR>(module, imports); library->Name; ++library)
    {
        // The loader overwrites FirstThunk with addresses, so names are looked up in the parallel
        // OriginalFirstThunk; an index means the same function in both.
        const auto* names = ImageAt<ULONG_PTR>(module, library->OriginalFirstThunk);
        for (size_t i = 0; names[i]; ++i)
        {
            if (!IMAGE_SNAP_BY_ORDINAL(names[i]) &&
                std::strcmp(ImageAt<char>(module, names[i] + offsetof(IMAGE_IMPORT_BY_NAME, Name)), name) ==
                    0)
                return ImageAt<void*>(module, library->FirstThunk) + i;
        }
    }
    throw std::runtime_error(std::string("the module does not import ") + name);
}

void* cImportPatch::Exchange(void** slot, void* function)
{
    DWORD protection = 0;
    // The table's page may be read-only, so it is made writable for the swap and then gets its
    // earlier protection back.
    VirtualProtect(slot, sizeof(*slot), PAGE_READWRITE, &protection);
    void* previous = InterlockedExchangePointer(slot, function);
    VirtualProtect(slot, sizeof(*slot), protection, &protection);
    return previous;
}
