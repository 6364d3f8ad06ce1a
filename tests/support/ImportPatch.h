#pragma once

#include <windows.h>

template <typename T>
T* ImageAt(HMODULE module, ULONG_PTR offset)
{
    return reinterpret_cast<T*>(reinterpret_cast<char*>(module) + offset);
}

inline const IMAGE_OPTIONAL_HEADER& ImageHeader(HMODULE module)
{
    return ImageAt<IMAGE_NT_HEADERS>(module, ImageAt<IMAGE_DOS_HEADER>(module, 0)->e_lfanew)->OptionalHeader;
}

// Redirects one module's calls of an imported function for as long as it lives: how a test makes Windows
// fail, or tell a different time, without a seam in the product. The substitute reaches the real function
// through RealFunction.
class cImportPatch
{
public:
    template <typename Function>
    cImportPatch(const char* name, Function* substitute, HMODULE module = GetModuleHandleW(nullptr))
        : m_slot(FindSlot(module, name)), m_saved(Exchange(m_slot, reinterpret_cast<void*>(substitute)))
    {
    }
    ~cImportPatch() { Exchange(m_slot, m_saved); }
    cImportPatch(const cImportPatch&) = delete;
    cImportPatch& operator=(const cImportPatch&) = delete;

private:
    static void** FindSlot(HMODULE module, const char* name);
    static void* Exchange(void** slot, void* function);

    void** m_slot;
    void* m_saved;
};

template <typename Function>
Function* RealFunction(const wchar_t* library, const char* name)
{
    return reinterpret_cast<Function*>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(library), name)));
}
