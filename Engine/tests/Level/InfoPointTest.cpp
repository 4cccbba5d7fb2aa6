// Info points keep their links clean: a point that goes leaves no link to it
// in the level's other points, which drop their empty links on the way.
#include "LevelPlayerFixture.h"

#include "engine/Level/InfoPoint.h"

using namespace playertest;

namespace
{
	using InfoPointTest = LevelPlayerTest;

	FInfoPointLink LinkTo(AEInfoPoint* Point, INT Value) { return FInfoPointLink{Point, Value}; }
}

TEST_F(InfoPointTest, ADestroyedPointLeavesNoLinkBehindAndEmptyLinksGoWithIt)
{
	AEInfoPoint* A = Add<AEInfoPoint>();
	AEInfoPoint* B = Add<AEInfoPoint>();
	AEInfoPoint* C = Add<AEInfoPoint>();
	ASSERT_TRUE(A->HasFlag2(AF2_IsInfoPoint)) << "every info point carries the kind bit";
	A->Links.AddItem(LinkTo(B, 1));
	A->Links.AddItem(LinkTo(nullptr, 2));
	A->Links.AddItem(LinkTo(C, 3));
	A->Links.AddItem(LinkTo(B, 4));
	C->Links.AddItem(LinkTo(B, 5));
	C->Links.AddItem(LinkTo(A, 6));
	ASSERT_TRUE(Level->DestroyActor(B));
	// The others keep their order.
	ASSERT_EQ(1, A->Links.Num());
	EXPECT_EQ(C, A->Links(0).Point);
	EXPECT_EQ(3, A->Links(0).Value);
	ASSERT_EQ(1, C->Links.Num());
	EXPECT_EQ(A, C->Links(0).Point);
	EXPECT_EQ(6, C->Links(0).Value);
}
