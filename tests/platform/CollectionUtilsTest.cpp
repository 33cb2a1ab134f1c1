/*
 * Checks the null-tolerant collection helpers of CollectionUtils and the list helpers of
 * ListExtensions. A null shared pointer or raw pointer to a collection behaves as an empty
 * collection for the query helpers. ContainsAll and the enumerate helpers instead throw runtime
 * argument exceptions that name the offending parameter. ListExtensions treats a vector as a stack
 * whose top is the front, and its push and pop helpers ignore null lists and null elements. Each
 * test builds its own values, so the cases share no state.
 */
#include "platform/Utils/ListExtensions.h"
#include "platform/WinUtils/Utils/CollectionUtils.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using Veltrix::Utils::ListExtensions;
using Veltrix::WinUtils::Utils::CollectionUtils;

// IsEmpty accepts any container, maps included, as well as raw and shared pointers to one.
TEST(CollectionUtils, NullCollectionsCountAsEmpty)
{
    const std::shared_ptr<std::vector<int>> null;
    const std::vector<int>* nullPointer = nullptr;
    const std::vector<int> values{1, 2, 3};

    EXPECT_TRUE(CollectionUtils::IsEmpty(null));
    EXPECT_TRUE(CollectionUtils::IsEmpty(nullPointer));
    EXPECT_TRUE(CollectionUtils::IsEmpty(std::map<int, int>{}));
    EXPECT_FALSE(CollectionUtils::IsEmpty(values));
    EXPECT_FALSE(CollectionUtils::IsEmpty(&values));
    EXPECT_EQ(CollectionUtils::Count(null), 0u);
    EXPECT_EQ(CollectionUtils::Count(values), 3u);
    EXPECT_FALSE(CollectionUtils::Contains(null, 1));
    EXPECT_TRUE(CollectionUtils::Contains(values, 2));
    EXPECT_FALSE(CollectionUtils::Contains(values, 4));
}

// HasElements asks more than non-emptiness: a vector holding a null shared pointer fails even
// though its size is 2, while a plain int 0 counts, since only null pointers are rejected.
TEST(CollectionUtils, HasElementsWantsNoNullElement)
{
    const auto one = std::make_shared<int>(1);
    EXPECT_TRUE(CollectionUtils::HasElements(std::vector<std::shared_ptr<int>>{one, one}));
    EXPECT_FALSE(CollectionUtils::HasElements(std::vector<std::shared_ptr<int>>{one, nullptr}));
    EXPECT_FALSE(CollectionUtils::HasElements(std::vector<std::shared_ptr<int>>{}));
    EXPECT_FALSE(CollectionUtils::HasElements(std::shared_ptr<std::vector<int>>()));
    EXPECT_TRUE(CollectionUtils::HasElements(std::vector<int>{0}));
}

// ContainsAll(target, source) is true when every source value occurs in target, in any order and
// from any container type; an empty source is contained vacuously.
TEST(CollectionUtils, ContainsAll)
{
    const std::vector<int> target{1, 2, 3};
    EXPECT_TRUE(CollectionUtils::ContainsAll(target, target));
    EXPECT_TRUE(CollectionUtils::ContainsAll(target, std::set<int>{3, 1}));
    EXPECT_TRUE(CollectionUtils::ContainsAll(target, std::vector<int>{}));
    EXPECT_FALSE(CollectionUtils::ContainsAll(target, std::vector<int>{1, 4}));

    // A null target and a null source are told apart by the parameter name the exception carries,
    // and the message text is fixed.
    const std::shared_ptr<std::vector<int>> null;
    try {
        CollectionUtils::ContainsAll(null, target);
        FAIL();
    } catch (const Runtime::ArgumentNullException& e) {
        EXPECT_EQ(e.ParamName(), "targetCollection");
        EXPECT_STREQ(e.what(), "Collection must not be null.");
    }
    try {
        CollectionUtils::ContainsAll(target, null);
        FAIL();
    } catch (const Runtime::ArgumentNullException& e) {
        EXPECT_EQ(e.ParamName(), "sourceCollection");
    }
}

// The enumerate helpers walk the container in iteration order, so a std::set yields sorted values:
// index 0 is "a" and 2 is "c" whatever the insertion order. Index 3 of three elements, or any
// index of an empty vector, is out of range, while a null pointer is a null argument.
TEST(CollectionUtils, EnumerateElements)
{
    const std::set<std::string> names{"b", "a", "c"};
    EXPECT_EQ(CollectionUtils::EnumerateFirstElement(names), "a");
    EXPECT_EQ(CollectionUtils::EnumerateElementAtIndex(names, 2), "c");
    EXPECT_THROW(CollectionUtils::EnumerateElementAtIndex(names, 3), Runtime::ArgumentOutOfRangeException);
    EXPECT_THROW(CollectionUtils::EnumerateFirstElement(std::vector<int>{}), Runtime::ArgumentOutOfRangeException);
    try {
        CollectionUtils::EnumerateFirstElement(std::shared_ptr<std::vector<int>>());
        FAIL();
    } catch (const Runtime::ArgumentNullException& e) {
        EXPECT_EQ(e.ParamName(), "enumerable");
        EXPECT_STREQ(e.what(), "Enumerable must not be null.");
    }
}

// Pairs print as key=value in map order, between brackets and joined by comma and space. A null
// value prints as nothing after the equals sign, an empty map gives "[]", and a null map gives the
// empty string.
TEST(CollectionUtils, ToDebugString)
{
    EXPECT_EQ(CollectionUtils::ToDebugString(std::map<std::string, int>{{"a", 1}, {"b", 2}}), "[a=1, b=2]");
    EXPECT_EQ(CollectionUtils::ToDebugString(std::map<std::string, std::shared_ptr<int>>{{"a", nullptr}}), "[a=]");
    EXPECT_EQ(CollectionUtils::ToDebugString(std::map<int, int>{}), "[]");
    EXPECT_EQ(CollectionUtils::ToDebugString(std::shared_ptr<std::map<int, int>>()), "");
}

// Push inserts at index 0, so pushing a, b, c leaves c, b, a; PopFirst takes from the front,
// PopLast from the back, and both give nullopt once the list is empty.
TEST(ListExtensions, PushesAtTheFrontAndPopsFromEitherEnd)
{
    std::vector<std::string> list;
    ListExtensions::Push(list, std::string("a"));
    ListExtensions::Push(list, std::string("b"));
    ListExtensions::Push(list, std::string("c"));
    EXPECT_EQ(list, (std::vector<std::string>{"c", "b", "a"}));
    EXPECT_EQ(ListExtensions::PopFirst(list), "c");
    EXPECT_EQ(ListExtensions::PopLast(list), "a");
    EXPECT_EQ(ListExtensions::PopFirst(list), "b");
    EXPECT_EQ(ListExtensions::PopFirst(list), std::nullopt);
    EXPECT_EQ(ListExtensions::PopLast(list), std::nullopt);
}

// A null list takes a push without effect and pops as nullopt; pushing a null shared pointer into
// a real list adds nothing, so the first pop returns the only real element.
TEST(ListExtensions, NullListsAndElementsAreLeftAlone)
{
    std::shared_ptr<std::vector<int>> null;
    ListExtensions::Push(null, 1);
    EXPECT_EQ(ListExtensions::PopFirst(null), std::nullopt);
    EXPECT_EQ(ListExtensions::PopLast(null), std::nullopt);

    auto shared = std::make_shared<std::vector<std::shared_ptr<int>>>();
    ListExtensions::Push(shared, std::shared_ptr<int>());
    EXPECT_TRUE(shared->empty());
    ListExtensions::Push(shared, std::make_shared<int>(5));
    // PopFirst returns an optional shared pointer, hence the double dereference to reach 5.
    EXPECT_EQ(**ListExtensions::PopFirst(shared), 5);
}
