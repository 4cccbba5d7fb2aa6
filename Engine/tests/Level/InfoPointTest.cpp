// Info points keep their links clean: a point that goes leaves no link to it
// in the level's other points, which drop their empty links on the way. In
// the editor a point shows the icon of its kind and an edit marks the points
// it links to as focus points.
#include "LevelPlayerFixture.h"

#include "engine/Level/InfoPoint.h"
#include "engine/Render/Texture.h"
#include "core/Base/CoreGlobals.h"

#include <map>
#include <string>
#include <vector>

using namespace playertest;

namespace
{
	using InfoPointTest = LevelPlayerTest;

	FInfoPointLink LinkTo(AEInfoPoint* Point, INT Value) { return FInfoPointLink{Point, Value}; }

	// The icons the editor's engine package holds, all but the flare's; they go with the test.
	class InfoPointEditorTest : public LevelPlayerTest
	{
	protected:
		void SetUp() override
		{
			LevelPlayerTest::SetUp();
			UPackage* Engine = UObject::CreatePackage(nullptr, TEXT("Engine"));
			for (const TCHAR* Name : {TEXT("ic_AI_focus"), TEXT("ic_AI_search"), TEXT("ic_AI_patrol"), TEXT("IPoint")})
				Icons[enginetest::Narrow(FString(Name))] =
					static_cast<UTexture*>(UObject::ConstructObject(UTexture::StaticClass(), Engine, FName(Name)));
			SavedEditor = GIsEditor;
			GIsEditor = 1;
		}
		void TearDown() override
		{
			GIsEditor = SavedEditor;
			for (auto& Icon : Icons) delete Icon.second;
			LevelPlayerTest::TearDown();
		}
		std::map<std::string, UTexture*> Icons;
		UBOOL SavedEditor = 0;
	};

	std::vector<INT> LinkValues(const AEInfoPoint* Point)
	{
		std::vector<INT> Out;
		for (const FInfoPointLink& L : Point->Links) Out.push_back(L.Value);
		return Out;
	}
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

TEST_F(InfoPointEditorTest, APointShowsTheIconOfItsFirstKind)
{
	struct FCase
	{
		const char* What;
		DWORD Flags, Flags2;
		const char* Icon; // none: no texture of that name is loaded
	};
	const FCase Cases[] = {
		{"a plain point", 0, 0, "IPoint"},
		{"focus and search: focus first", IPF_FocusPoint | IPF_SearchPoint, 0, "ic_AI_focus"},
		{"search before patrol", IPF_SearchPoint, IPF2_PatrolPoint, "ic_AI_search"},
		{"patrol before flare", IPF_FlarePoint, IPF2_PatrolPoint, "ic_AI_patrol"},
		{"a flare point whose icon is not loaded", IPF_FlarePoint, 0, nullptr},
	};
	AEInfoPoint* Point = Add<AEInfoPoint>();
	for (const FCase& C : Cases)
	{
		Point->PointFlags = C.Flags;
		Point->PointFlags2 = C.Flags2;
		Point->ActorMaterial = Icons["IPoint"];
		Point->OnPropertiesChanged();
		EXPECT_EQ(C.Icon ? static_cast<UMaterial*>(Icons[C.Icon]) : nullptr, Point->ActorMaterial) << C.What;
	}
}

TEST_F(InfoPointEditorTest, AnEditMarksLinkedPointsAsFocusPointsOnceEach)
{
	// A -> B -> C -> A loops; B -> D, where D is already a focus point whose
	// own link to E is therefore never followed; F links to A but is not linked.
	AEInfoPoint* A = Add<AEInfoPoint>();
	AEInfoPoint* B = Add<AEInfoPoint>();
	AEInfoPoint* C = Add<AEInfoPoint>();
	AEInfoPoint* D = Add<AEInfoPoint>();
	AEInfoPoint* E = Add<AEInfoPoint>();
	AEInfoPoint* F = Add<AEInfoPoint>();
	A->PointFlags = IPF_SearchPoint;
	A->Links.AddItem(LinkTo(nullptr, 0));
	A->Links.AddItem(LinkTo(B, 1));
	B->Links.AddItem(LinkTo(C, 2));
	B->Links.AddItem(LinkTo(D, 3));
	C->Links.AddItem(LinkTo(A, 4));
	C->PointFlags2 = IPF2_PatrolPoint;
	D->PointFlags = IPF_FocusPoint;
	D->Links.AddItem(LinkTo(E, 5));
	F->Links.AddItem(LinkTo(A, 6));
	A->OnPropertiesChanged();
	for (AEInfoPoint* Marked : {A, B, C})
	{
		EXPECT_TRUE(Marked->PointFlags & IPF_FocusPoint);
		EXPECT_EQ(Icons["ic_AI_focus"], Marked->ActorMaterial) << "a marked point shows it at once";
	}
	EXPECT_TRUE(A->PointFlags & IPF_SearchPoint) << "a mark adds to a point's kinds";
	EXPECT_TRUE(C->PointFlags2 & IPF2_PatrolPoint);
	EXPECT_EQ(nullptr, D->ActorMaterial) << "a point already marked is not touched again";
	EXPECT_FALSE(E->PointFlags & IPF_FocusPoint) << "nor are its links followed";
	EXPECT_FALSE(F->PointFlags & IPF_FocusPoint) << "a mark follows links, never back against them";
	EXPECT_EQ((std::vector<INT>{0, 1}), LinkValues(A)) << "an edit removes no links";
}

TEST_F(InfoPointEditorTest, AChangeInPlayLeavesThePointsAsPlaced)
{
	AEInfoPoint* A = Add<AEInfoPoint>();
	AEInfoPoint* B = Add<AEInfoPoint>();
	A->Links.AddItem(LinkTo(B, 1));
	GIsEditor = 0;
	A->OnPropertiesChanged();
	EXPECT_FALSE(B->PointFlags & IPF_FocusPoint);
	EXPECT_EQ(nullptr, A->ActorMaterial);
}

TEST_F(InfoPointEditorTest, TheEditorDropsGoneLinksAsAPointLoads)
{
	AEInfoPoint* A = Add<AEInfoPoint>();
	AEInfoPoint* B = Add<AEInfoPoint>();
	const auto Fill = [&] {
		A->Links.Empty();
		for (INT i = 0; i < 5; ++i) A->Links.AddItem(LinkTo(i % 2 ? nullptr : B, i));
	};
	Fill();
	A->PostLoad();
	EXPECT_EQ((std::vector<INT>{0, 2, 4}), LinkValues(A)) << "the others keep their order";
	GIsEditor = 0;
	Fill();
	A->PostLoad();
	EXPECT_EQ((std::vector<INT>{0, 1, 2, 3, 4}), LinkValues(A)) << "the game loads the links as they are";
}
