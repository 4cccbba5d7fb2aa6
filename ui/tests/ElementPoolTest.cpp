/*
 * Checks where new takes the memory of pooled UI objects from and when that memory is given back.
 * Reserve adds a block and switches the pool on; while it is on, objects of the reserved size fill
 * the newest block, and the allocator serves the rest. A delete counts down in the block the
 * object came from, whether the pool is on or off, and the block goes with its last object. The
 * pools are shared by all tests, so each test must empty and switch off what it used.
 */
#include "UiTestSupport.h"

#include "ui/ElementPool.h"
#include "ui/Page.h"

#include <limits>

namespace tarsk::test {
namespace {

class ElementPoolTest : public ::testing::Test {
protected:
	void TearDown() override
	{
		GetPool(PoolClass::Area).SetActive(false);
		GetPool(PoolClass::TextInstance).SetActive(false);
		EXPECT_EQ(GetPool(PoolClass::Area).BlockCount(), 0u) << "a test left objects in a block";
	}
	// Looks at the newest block only, so an object in an older block gives false, as does a pool
	// without blocks.
	static bool InBlock(const void* object, const ElementPool& pool)
	{
		const PoolBlock* block = pool.NewestBlock();
		return block && block->Holds(object);
	}
};

TEST_F(ElementPoolTest, ABlockHandsOutItsReservationThenTheAllocatorTakesOver)
{
	ElementPool& pool = GetPool(PoolClass::Area);
	ASSERT_TRUE(pool.Reserve(2, PoolObjectSize(PoolClass::Area)));
	EXPECT_TRUE(pool.IsActive());
	Area* a = new Area;
	Area* b = new Area;
	Area* c = new Area;
	EXPECT_TRUE(InBlock(a, pool));
	EXPECT_TRUE(InBlock(b, pool));
	EXPECT_FALSE(InBlock(c, pool));
	EXPECT_EQ(pool.NewestBlock()->handedOut, 2);
	// Switching off affects new objects only: the deletes below still find their way to the block.
	pool.SetActive(false);
	delete a;
	EXPECT_EQ(pool.BlockCount(), 1u);
	delete b;
	EXPECT_EQ(pool.BlockCount(), 0u) << "the block goes once its last object is back";
	delete c;
}

TEST_F(ElementPoolTest, ReservationsThatCannotBeMadeAreRefused)
{
	ElementPool& pool = GetPool(PoolClass::Area);
	EXPECT_TRUE(pool.Reserve(0, sizeof(Area)));
	EXPECT_EQ(pool.BlockCount(), 0u);
	EXPECT_FALSE(pool.IsActive()) << "a count of 0 leaves the pool as it was";
	// The product of count and size does not fit in a size_t, so it must be refused before it can
	// wrap to a small block.
	EXPECT_FALSE(pool.Reserve(std::numeric_limits<uint32_t>::max(), std::numeric_limits<std::size_t>::max() / 2));
	EXPECT_FALSE(pool.Reserve(0x80000000u, 1)) << "more objects than the live count can hold";
	EXPECT_FALSE(pool.Reserve(1, 0));
	EXPECT_EQ(pool.BlockCount(), 0u);
	EXPECT_FALSE(pool.IsActive());
}

TEST_F(ElementPoolTest, ObjectsOfAnotherSizeAndObjectsMadeWhileOffComeFromTheAllocator)
{
	ElementPool& pool = GetPool(PoolClass::Area);
	// A page has a pool of its own; a class derived from Area without one is bigger than an area.
	struct Bigger : Area {
		// Makes the size asked for differ from the reserved one, which keeps the object out of the
		// block.
		char extra[64] = {};
	};
	ASSERT_TRUE(pool.Reserve(4, sizeof(Area)));
	Area* bigger = new Bigger;
	EXPECT_FALSE(InBlock(bigger, pool));
	pool.SetActive(false);
	Area* late = new Area;
	EXPECT_FALSE(InBlock(late, pool));
	EXPECT_EQ(pool.NewestBlock()->handedOut, 0);
	delete bigger;
	delete late;
	// Nothing came from the block, so nothing will give it back: release it by hand.
	pool.SetActive(true);
	// The block's four places are all still unused, so switching on again fills them without
	// another Reserve.
	Area* objects[4];
	for (Area*& area : objects)
		area = new Area;
	for (Area* area : objects)
		delete area;
	EXPECT_EQ(pool.BlockCount(), 0u);
}

TEST_F(ElementPoolTest, PackagesReleasedOutOfLoadingOrderGiveEachBlockBack)
{
	ElementPool& pool = GetPool(PoolClass::TextInstance);
	const std::size_t size = PoolObjectSize(PoolClass::TextInstance);
	ASSERT_TRUE(pool.Reserve(3, size));
	TextInstance* first[3] = {new TextInstance, new TextInstance, new TextInstance};
	ASSERT_TRUE(pool.Reserve(1, size));
	auto* second = new TextInstance;
	pool.SetActive(false);
	EXPECT_EQ(pool.BlockCount(), 2u);
	// The older package goes first: its objects count down in their own block.
	for (TextInstance* text : first)
		delete text;
	EXPECT_EQ(pool.BlockCount(), 1u);
	EXPECT_TRUE(InBlock(second, pool));
	delete second;
	EXPECT_EQ(pool.BlockCount(), 0u);
}

TEST_F(ElementPoolTest, TheFileOrderOfTheClassesIsKept)
{
	// The values themselves are pinned, so a class added or removed in between shifts a later
	// number and fails here.
	EXPECT_EQ(static_cast<int>(PoolClass::Material), 0);
	EXPECT_EQ(static_cast<int>(PoolClass::Area), 1);
	EXPECT_EQ(static_cast<int>(PoolClass::Element), 6);
	EXPECT_EQ(static_cast<int>(PoolClass::PositionElement), 10);
	EXPECT_EQ(static_cast<int>(PoolClass::ImageInstance), 15);
	EXPECT_EQ(static_cast<int>(PoolClass::PlaceholderInstance), 21);
	EXPECT_EQ(static_cast<int>(PoolClass::GotoFrameAction), 27);
	EXPECT_EQ(static_cast<int>(PoolClass::KeyFrameList), 35);
	EXPECT_EQ(PoolObjectSize(PoolClass::Page), sizeof(Page));
}

} // namespace
} // namespace tarsk::test
