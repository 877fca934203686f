#pragma once
// A test that exists only in the child process its parent test starts (with another screen, say).
// It is registered only when the child's environment variable is set, so test discovery never
// lists it, where it would show as skipped on every run; it runs only by its parent's command
// line (--gtest_filter=Suite.Name), under the name given here.

#include <QtGlobal>
#include <gtest/gtest.h>

template <typename TTest>
bool RegisterChildProcessTest(const char* ASuite, const char* AName, const char* AVariable, const char* AFile,
                              int ALine)
{
    if (qEnvironmentVariableIsEmpty(AVariable)) return false;
    ::testing::RegisterTest(ASuite, AName, nullptr, nullptr, AFile, ALine,
                            []() -> TTest* { return new TTest; });
    return true;
}

// CHILD_PROCESS_TEST(Suite, Name, "VARIABLE") { body } in place of TEST(Suite, Name) { body }.
#define CHILD_PROCESS_TEST(ASuite, AName, AVariable)                                                         \
    class ASuite##_##AName##_ChildProcessTest : public ::testing::Test                                       \
    {                                                                                                        \
    public:                                                                                                  \
        void TestBody() override;                                                                            \
    };                                                                                                       \
    [[maybe_unused]] const bool ASuite##_##AName##_Registered =                                              \
        RegisterChildProcessTest<ASuite##_##AName##_ChildProcessTest>(#ASuite, #AName, AVariable, __FILE__,  \
                                                                      __LINE__);                             \
    void ASuite##_##AName##_ChildProcessTest::TestBody()
