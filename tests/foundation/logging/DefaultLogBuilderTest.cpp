#include "foundation/logging/DefaultLogBuilder.h"

#include "foundation/logging/etw/ETWLogging.h"
#include "foundation/logging/file/Logging.h"
#include "foundation/registry/RegKey.h"
#include "standins/machine/FileLog.h"
#include "standins/machine/Registry.h"
#include "tests/support/ResourceUsage.h"

#include <gmock/gmock.h>

namespace {

using namespace ETWLogging;

CDefaultLogBuilder& builder = CDefaultLogBuilder::Instance();

std::string KindBuilt(int mechanism, Faltrix::CRegKey* config = nullptr)
{
    CLoggingIf* built = nullptr;
    EXPECT_TRUE(builder.Build(nullptr, nullptr, nullptr, mechanism, &built, config));
    const std::unique_ptr<CLoggingIf> logger(built);
    return dynamic_cast<CLogging*>(built) ? "file" : dynamic_cast<CETWLogging*>(built) ? "ETW" : "none";
}

TEST(DefaultLogBuilder, BuildsTheFileLoggerOnlyWhenAskedTo)
{
    EXPECT_EQ(KindBuilt(0), "ETW");
    EXPECT_EQ(KindBuilt(1), "file");
    Standin::SetNumber(L"SOFTWARE\\Velcor\\Logging", L"Logging Mechanism", 1);
    EXPECT_EQ(KindBuilt(0), "ETW") << "a plain value";
    Standin::SetLoggingMechanism(2);
    EXPECT_EQ(KindBuilt(0), "ETW");
    EXPECT_EQ(KindBuilt(1), "file");
    Standin::SetLoggingMechanism(1);
    EXPECT_EQ(KindBuilt(2), "file");

    Faltrix::CRegKey config;
    ASSERT_EQ(config.Create(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Velcor\\Own"), 0u);
    EXPECT_EQ(KindBuilt(0, &config), "ETW");
    config.SetDWORDValue(L"Logging Mechanism", 1);
    EXPECT_EQ(KindBuilt(0, &config), "file");
}

TEST(DefaultLogBuilder, RefusesEmptyNamesAndAnUnknownApplication)
{
    CLoggingIf* logger = nullptr;
    for (const int mechanism : {0, 1}) {
        EXPECT_FALSE(builder.Build(L"", nullptr, nullptr, mechanism, &logger, nullptr));
        EXPECT_FALSE(builder.Build(nullptr, nullptr, L"", mechanism, &logger, nullptr));
    }
    EXPECT_FALSE(builder.BuildEx(L"Unknown", nullptr, nullptr, nullptr, 0, &logger, nullptr));
    EXPECT_EQ(logger, nullptr);
}

TEST(DefaultLogBuilder, HandsOverOneReferenceAndNeverReplacesALogger)
{
    CLoggingIf* logger = nullptr;
    ASSERT_TRUE(builder.Build(nullptr, nullptr, nullptr, 1, &logger, nullptr));
    const CLoggingIf* first = logger;
    EXPECT_FALSE(builder.Build(nullptr, nullptr, nullptr, 1, &logger, nullptr));
    EXPECT_EQ(logger, first);

    const size_t handles = Testing::OpenHandleCount();
    EXPECT_EQ(logger->AddRef(), 2u);
    EXPECT_EQ(logger->Release(), 1u);
    EXPECT_EQ(logger->Release(), 0u);
    EXPECT_EQ(Testing::OpenHandleCount(), handles - 1) << "the logger's mutex";
}

} // namespace
