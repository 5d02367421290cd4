#include "framework/container/IOCContainer.h"

#include <gmock/gmock.h>

namespace {

using Faltrix::IOCContainer;

TEST(IOCContainer, KeepsEntriesApartByTypeAndName)
{
    IOCContainer container;
    const auto number = std::make_shared<int>(7);
    container.registerInstance(L"a", number);
    EXPECT_FALSE(container.isRegistered<int>(L"A"));
    EXPECT_FALSE(container.isRegistered<double>(L"a"));

    container.registerInstance(L"a", std::make_shared<double>());
    const auto factory = container.findFactory<int>(L"a");
    ASSERT_TRUE(factory);
    EXPECT_EQ(factory->createInstance(), number);
    EXPECT_EQ(factory->getType(), typeid(int));
    EXPECT_EQ(factory->getName(), L"a");
    EXPECT_EQ(container.resolve<int>(L"a"), number);
    EXPECT_FALSE(container.resolve<int>(L"A"));
    EXPECT_FALSE(container.resolve<char>(L"a"));

    container.unregister<int>(L"a");
    container.unregister<int>(L"a");
    container.unregister<char>(L"a");
    EXPECT_FALSE(container.isRegistered<int>(L"a"));
    EXPECT_TRUE(container.isRegistered<double>(L"a"));
}

TEST(IOCContainer, ReleasesAnInstanceWhenItIsReplacedOrTheContainerGoes)
{
    const auto first = std::make_shared<int>();
    const auto second = std::make_shared<int>();
    {
        IOCContainer container;
        container.registerInstance(L"a", first);
        container.registerInstance(L"a", second);
        EXPECT_EQ(first.use_count(), 1);
        EXPECT_EQ(second.use_count(), 2);
    }
    EXPECT_EQ(second.use_count(), 1);
}

} // namespace
