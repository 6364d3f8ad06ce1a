/*
 * Tests the owning wrapper, the text conversions and the application base class. The owner test
 * uses RecordClose as its closing function; it appends to the shared vector closed, which shows
 * both what was closed and in what order.
 */
#include "Owner.h"
#include "Text.h"
#include "WinApp.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
std::vector<int*> closed;

void RecordClose(int* resource)
{
    closed.push_back(resource);
}

TEST(Owner, ClosesEachResourceExactlyOnceAndNeverTheEmptyValue)
{
    using cTracked = cOwner<int*, RecordClose, -1>;
    int first = 0, second = 0, released = 0;
    {
        cTracked a(&first);
        cTracked b(std::move(a));
        *a.Put() = &second;
        EXPECT_TRUE(closed.empty());
        // Here b still owns first and a has received second through Put, so the move closes first.
        // At the end of the scope b closes second, while the emptied a adds nothing.
        b = std::move(a);
        EXPECT_EQ(closed, std::vector{&first});
        EXPECT_EQ(cTracked(&released).Release(), &released);
        // The cast value is -1, the wrapper's third template argument, so it counts as empty and
        // is not recorded.
        EXPECT_FALSE(cTracked(static_cast<int*>(INVALID_HANDLE_VALUE)));
    }
    EXPECT_EQ(closed, (std::vector{&first, &second}));
}

TEST(Text, ConvertsWholeViewsInTheGivenCodePage)
{
    using namespace std::string_literals;
    // Byte 0x96 is the en dash in code page 1252. The s suffix keeps the embedded null, so all
    // four characters must survive.
    EXPECT_EQ(ToWide("a\x96\0z"s, 1252), L"a\u2013\0z"s);
    EXPECT_EQ(ToNarrow(L"\u2013", CP_UTF8), "\xE2\x80\x93");
    EXPECT_EQ(ToWide("", CP_UTF8), L"");
    EXPECT_EQ(ToWide("abc", 12345), L"");
}

TEST(Text, FormatsByTheWindowsRulesAtAnyLength)
{
    // In this wide format %s takes a wide string and %hs a narrow one; the h in %04hX keeps the
    // low 16 bits of -2.
    EXPECT_EQ(Format(L"%s %hs %I64d 0x%04hX", L"wide", "narrow", INT64_MIN, -2),
              L"wide narrow -9223372036854775808 0xFFFE");
    const std::wstring text(5000, L'x');
    EXPECT_EQ(Format(L"[%s]", text.c_str()), L'[' + text + L']');
}

TEST(WinApp, RunsItsHooksForTheProcessOnlyAndLetsNoExceptionOut)
{
    struct : CWinApp
    {
        BOOL InitInstance() override { throw std::bad_alloc(); }
        int ExitInstance() override
        {
            exits.push_back(IsProcessTerminating());
            return 0;
        }
        std::vector<bool> exits;
    } app;
    const HMODULE module = GetModuleHandleW(nullptr);

    EXPECT_FALSE(app.OnDllMain(module, DLL_PROCESS_ATTACH, nullptr));
    EXPECT_EQ(app.GetInstanceHandle(), module);
    // InitInstance would throw if it ran here, so TRUE shows that a thread attach skips it.
    EXPECT_TRUE(app.OnDllMain(module, DLL_THREAD_ATTACH, nullptr));
    app.OnDllMain(module, DLL_THREAD_DETACH, nullptr);
    app.OnDllMain(module, DLL_PROCESS_DETACH, nullptr);
    // A non-null last argument means that the process is ending, a null one that the DLL is being
    // unloaded; hence false, then true.
    app.OnDllMain(module, DLL_PROCESS_DETACH, &app);
    EXPECT_EQ(app.exits, (std::vector{false, true}));
}
} // namespace
