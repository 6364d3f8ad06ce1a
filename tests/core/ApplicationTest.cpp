#include "Application.h"
#include "CoreFixture.h"

#include <future>

namespace
{
TEST(Application, HasOneCoreBetweenAttachAndDetachOnly)
{
    CVornDiagnosticsDLL app;
    EXPECT_EQ(app.GetCore(), nullptr);
    app.OnDllMain(GetModuleHandleW(nullptr), DLL_PROCESS_ATTACH, nullptr);

    std::vector<std::future<Core*>> firstCalls;
    for (int i = 0; i < 8; ++i)
        firstCalls.push_back(std::async(std::launch::async, [&] { return app.GetCore(); }));
    for (auto& call : firstCalls)
        EXPECT_THAT(call.get(), testing::AllOf(testing::NotNull(), app.GetCore()));

    app.OnDllMain(GetModuleHandleW(nullptr), DLL_PROCESS_DETACH, nullptr);
    EXPECT_EQ(app.GetCore(), nullptr);
}

TEST_F(Handlers, AReplyCutShortAnywhereWritesNothing)
{
    const auto check = [&]<typename View, typename Record>(uint32_t (Core::*handler)(const View&, Record*),
                                                           const Bytes& reply) {
        for (size_t size = 0; size <= reply.size() + 1; ++size)
        {
            Record record{};
            const uint32_t result =
                (core.*handler)(View(MakeSharedBuffer(Resized(reply, size), SBT_RECEIVED)), &record);
            const Record untouched{};
            EXPECT_EQ(result, size < reply.size() ? VORN_FAILURE : VORN_SUCCESS) << size;
            EXPECT_EQ(std::memcmp(&record, &untouched, sizeof(record)) == 0, size < reply.size());
        }
    };
    check(&Core::ProcessVersionResponse, sVersionReply());
    check(&Core::ProcessTimestampResponse, sTimestampReply());
    check(&Core::ProcessStatusSnapshotResponse, sStatusReply{.state = 7});
    check(&Core::ProcessCMStateInfoResponse, sCallManagerReply());
    check(&Core::ProcessEVDOStateResponse, sEVDOStateReply());
}

TEST(Application, ACoreWithoutItsTablesDecodesNothing)
{
    Core core(GetModuleHandleW(L"kernel32"));
    EXPECT_TRUE(core.Initialize());
    DiagTimestamp time = 0;
    const sDiagBuffer reply(MakeSharedBuffer(Bytes(sTimestampReply()), SBT_RECEIVED));
    EXPECT_EQ(core.ProcessTimestampResponse(reply, &time), VORN_FAILURE);
}
} // namespace
