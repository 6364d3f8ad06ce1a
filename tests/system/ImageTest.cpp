#include "Owner.h"

#include <gtest/gtest.h>

TEST(Image, Loads)
{
    EXPECT_TRUE(cModule(LoadLibraryW(L"VornDiagnostics.dll")));
}
