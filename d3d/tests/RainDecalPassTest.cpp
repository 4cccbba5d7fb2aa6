// A surface's rain decals on the recording device: how many of the list draw
// and in which groups, where the list is cut, which links are followed, the
// fade, and the decals the pass refuses.
#include "D3DDeviceFixture.h"

#include "engine/Render/MaterialPassCallback.h"
#include "engine/Render/MeshBuiltinMaterials.h"
#include "engine/Render/RainDecals.h"
#include "engine/Scene/SceneLight.h"
#include "engine/Session/UnEngine.h"

#include <cmath>
#include <limits>
#include <vector>

using namespace d3d9;

namespace
{
	enum { RingSize = 32, FirstValue = 100 };

	// Kind k draws with value FirstValue + k, so a draw's values name its decals.
	struct FTestOwner : FRainDecalOwner
	{
		FRainDecal Records[RingSize];
		DWORD Generation = 7;
		INT WriteOffset = 0;
		FRainDecalMark Marks[RingSize];
		FRainDecalMarkTable Tables[RingSize];

		FTestOwner()
		{
			for (INT k = 0; k < RingSize; ++k)
			{
				Marks[k] = { 0, static_cast<FLOAT>(FirstValue + k), 2.f };
				Tables[k] = { &Marks[k], 1 };
			}
		}
		FRainDecalRing GetRainDecalRing() override { return { Records, RingSize, Generation, WriteOffset }; }
		const FRainDecalMarkTable* GetRainDecalMarkTables(INT& Count) override
		{
			Count = RingSize;
			return Tables;
		}
		// Records 0..Count-1 as one list from record 0, all live and not fading until Now + 10.
		void Chain(INT Count, DOUBLE Now)
		{
			for (INT i = 0; i < Count; ++i)
			{
				Records[i] = FRainDecal();
				Records[i].Kind = i;
				Records[i].Flags = static_cast<BYTE>(i + 1);
				Records[i].Expiry = Now + 20.0;
				Records[i].FadeStart = Now + 10.0;
				Records[i].Link = i + 1 < Count ? appRainDecalLink(Generation, i + 1) : 0;
			}
		}
	};

	// What the shared material showed at each draw.
	struct FPlacesCallback : d3dtest::FTriangleCallback
	{
		std::vector<FRainDecalPlaces> Seen;
		explicit FPlacesCallback(const void* Data = nullptr) : d3dtest::FTriangleCallback(1, Data) {}
		void Draw(FRenderInterface* RI) override
		{
			Seen.push_back(appRainDecalMaterial()->DecalPlaces);
			d3dtest::FTriangleCallback::Draw(RI);
		}
	};

	class RainDecalPassTest : public d3dtest::DeviceLevelTest
	{
	protected:
		void SetUp() override
		{
			d3dtest::DeviceLevelTest::SetUp();
			ASSERT_TRUE(Open(32, 32));
			PlaceSharedTextures({ { 0, MakeTexture() }, { 1, MakeTexture() } });
			ResetPlaces();
		}
		void ResetPlaces()
		{
			Now = appFrameSeconds();
			// Left-overs of an earlier draw, which empty places must not show.
			FRainDecalPlaces& Places = appRainDecalMaterial()->DecalPlaces;
			Places.Bits = 0x03;
			for (INT p = 0; p < FRainDecalPlaces::NUM; ++p)
			{
				Places.Value[p] = 55.f;
				Places.Fade[p] = 0.75f;
				Places.Flags[p] = 9;
			}
		}
		void Draw(FPlacesCallback& Callback, FRainDecal* First, INT PassMode = 0)
		{
			FD3DRenderInterface* RI = BeginWithStream(Stream);
			RI->PassMode = PassMode;
			RI->DrawRainDecals(&Owner, &Callback, First, nullptr);
			RI->PassMode = 0;
			End(RI);
		}
		// The decal each place of a draw showed (by its value), -1 for an empty place.
		static std::vector<INT> DecalsOf(const FRainDecalPlaces& P)
		{
			std::vector<INT> Out;
			for (INT p = 0; p < FRainDecalPlaces::NUM; ++p) Out.push_back(P.Value[p] == 0.f ? -1 : static_cast<INT>(P.Value[p]) - FirstValue);
			return Out;
		}

		d3dtest::FZeroTriangle Stream{24};
		FTestOwner Owner;
		DOUBLE Now = 0.0;
	};
}

TEST_F(RainDecalPassTest, TwentyFiveLiveDecalsDrawTwentyInGroupsOfFourAndTheListIsCutAtTheTwentieth)
{
	Owner.Chain(25, Now);
	FPlacesCallback Callback;
	Draw(Callback, &Owner.Records[0]);
	ASSERT_EQ(Callback.Seen.size(), 5u);
	const std::vector<INT> Expected[5] = { { 19, 18, 17, 16 }, { 15, 14, 13, 12 }, { 11, 10, 9, 8 }, { 7, 6, 5, 4 }, { 3, 2, 1, 0 } };
	for (INT d = 0; d < 5; ++d)
	{
		SCOPED_TRACE(d);
		EXPECT_EQ(DecalsOf(Callback.Seen[d]), Expected[d]);
		EXPECT_EQ(Callback.Seen[d].Flags[0], Expected[d][0] + 1);
		EXPECT_EQ(Callback.Seen[d].Bits, 0);
	}
	EXPECT_EQ(Owner.Records[19].Link, 0u);
	EXPECT_NE(Owner.Records[18].Link, 0u);
	EXPECT_NE(Owner.Records[20].Link, 0u);
	// All but the newest four are told to fade out from now; the newest keep their times.
	for (INT i = 0; i < 20; ++i)
	{
		SCOPED_TRACE(i);
		EXPECT_DOUBLE_EQ(Owner.Records[i].FadeStart, i < 4 ? Now + 10.0 : Now);
		EXPECT_DOUBLE_EQ(Owner.Records[i].Expiry, i < 4 ? Now + 20.0 : Now + 2.0);
	}
	EXPECT_DOUBLE_EQ(Owner.Records[20].FadeStart, Now + 10.0);
}

TEST_F(RainDecalPassTest, TheListEndsAtAnExpiredDecalAndAShortGroupDrawsFirstWithItsEmptyPlacesCleared)
{
	const struct
	{
		const char* Name;
		INT Chained;
		INT ExpiredAt;
		std::vector<std::vector<INT>> Draws;
	} Cases[] = {
		{ "expired third", 6, 2, { { 1, 0, -1, -1 } } },
		{ "expired head", 6, 0, {} },
		{ "six live", 6, -1, { { 5, 4, -1, -1 }, { 3, 2, 1, 0 } } },
		{ "four live", 4, -1, { { 3, 2, 1, 0 } } },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		ResetPlaces();
		Owner.Chain(C.Chained, Now);
		if (C.ExpiredAt >= 0) Owner.Records[C.ExpiredAt].Expiry = Now;
		FPlacesCallback Callback;
		Draw(Callback, &Owner.Records[0]);
		ASSERT_EQ(Callback.Seen.size(), C.Draws.size());
		for (size_t d = 0; d < C.Draws.size(); ++d)
		{
			EXPECT_EQ(DecalsOf(Callback.Seen[d]), C.Draws[d]) << d;
			for (INT p = 0; p < FRainDecalPlaces::NUM; ++p)
				if (C.Draws[d][p] < 0)
				{
					EXPECT_EQ(Callback.Seen[d].Fade[p], 0.f);
					EXPECT_EQ(Callback.Seen[d].Flags[p], 0);
				}
		}
		// No more than four never fade early.
		if (C.Chained <= 4) EXPECT_DOUBLE_EQ(Owner.Records[C.Chained - 1].FadeStart, Now + 10.0);
	}
}

TEST_F(RainDecalPassTest, ALinkIsFollowedOnlyIntoTheCurrentPassOfTheRingOrThePartOfThePreviousNotYetWrittenOver)
{
	FTestOwner& O = Owner;
	O.Generation = 5;
	O.WriteOffset = 3;
	const FRainDecalRing Ring = O.GetRainDecalRing();
	const struct
	{
		const char* Name;
		DWORD Link;
		INT Expected;
	} Cases[] = {
		{ "current generation", appRainDecalLink(5, 1), 1 },
		{ "current generation, first slot", appRainDecalLink(5, 0), 0 },
		{ "previous, not yet overwritten", appRainDecalLink(4, 3), 3 },
		{ "previous, overwritten", appRainDecalLink(4, 2), -1 },
		{ "two generations old", appRainDecalLink(3, 10), -1 },
		{ "next generation", appRainDecalLink(6, 10), -1 },
		{ "beyond the ring", appRainDecalLink(5, RingSize), -1 },
		{ "cleared", 0u, -1 },
		{ "offset part empty", 5u << 16, -1 },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		FRainDecal* Got = appFollowRainDecalLink(Ring, C.Link);
		EXPECT_EQ(Got, C.Expected < 0 ? nullptr : &O.Records[C.Expected]);
	}
	// The generation wraps with the link's sixteen bits.
	const FRainDecalRing Wrapped = { O.Records, RingSize, 0x10000u, 0 };
	EXPECT_EQ(appFollowRainDecalLink(Wrapped, appRainDecalLink(0xFFFFu, 4)), &O.Records[4]);

	// In the pass a stale link ends the list.
	O.Chain(4, Now);
	O.Records[1].Link = appRainDecalLink(4, 2);
	FPlacesCallback Callback;
	Draw(Callback, &O.Records[0]);
	ASSERT_EQ(Callback.Seen.size(), 1u);
	EXPECT_EQ(DecalsOf(Callback.Seen[0]), (std::vector<INT>{ 1, 0, -1, -1 }));
}

TEST_F(RainDecalPassTest, NothingDrawsInAPassModeOrOverAPrimitiveThatSkipsDecals)
{
	Owner.Chain(3, Now);
	FPrimitiveLightInfo Skipping;
	Skipping.SkipRainDecals = 1;
	FPrimitiveLightInfo Plain;
	const struct
	{
		const char* Name;
		const void* Lights;
		INT PassMode;
		size_t Draws;
	} Cases[] = {
		{ "plain", &Plain, 0, 1 },
		{ "no light info", nullptr, 0, 1 },
		{ "skip flag", &Skipping, 0, 0 },
		{ "pass mode", &Plain, 1, 0 },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		const size_t Before = Observer().Draws().size();
		FPlacesCallback Callback(C.Lights);
		Draw(Callback, &Owner.Records[0], C.PassMode);
		EXPECT_EQ(Callback.Seen.size(), C.Draws);
		EXPECT_EQ(Observer().Draws().size() - Before, C.Draws);
	}
}

TEST_F(RainDecalPassTest, AFadingDecalLosesHalfItsStrengthEachSecondAndNoMore)
{
	const struct
	{
		DOUBLE SinceStart;
		FLOAT Fade;
	} Cases[] = { { -0.5, 1.f }, { 0.0, 1.f }, { 0.5, 0.75f }, { 1.0, 0.5f }, { 2.0, 0.f }, { 3.0, 0.f } };
	for (const auto& C : Cases)
	{
		FRainDecal Decal;
		Decal.FadeStart = 40.0;
		EXPECT_FLOAT_EQ(appRainDecalFade(Decal, 40.0 + C.SinceStart), C.Fade) << C.SinceStart;
	}
	// Drawn: a decal that started fading a second ago shows half, one still to fade shows whole.
	Owner.Chain(2, Now);
	Owner.Records[1].FadeStart = Now - 1.0;
	FPlacesCallback Callback;
	Draw(Callback, &Owner.Records[0]);
	ASSERT_EQ(Callback.Seen.size(), 1u);
	EXPECT_FLOAT_EQ(Callback.Seen[0].Fade[0], 0.5f);
	EXPECT_FLOAT_EQ(Callback.Seen[0].Fade[1], 1.f);
	// The clock moves on: the same decal is fainter at the next draw.
	appAdvanceFrameSeconds(0.5);
	FPlacesCallback Later;
	Draw(Later, &Owner.Records[0]);
	ASSERT_EQ(Later.Seen.size(), 1u);
	EXPECT_FLOAT_EQ(Later.Seen[0].Fade[0], 0.25f);
}

TEST_F(RainDecalPassTest, TheRowsAreScaledIntoTheMarkAndTheSurfaceKeyPicksTheEntry)
{
	FRainDecal Decal;
	const FLOAT Rows[3][4] = { { 4.f, 8.f, 0.f, 2.f }, { 0.f, 4.f, 12.f, -2.f }, { 1.f, 2.f, 3.f, 4.f } };
	for (INT r = 0; r < 3; ++r)
		for (INT c = 0; c < 4; ++c) Decal.Rows[r][c] = Rows[r][c];
	FRainDecalMark Mark{ 0, 1.f, 4.f };
	FLOAT Out[3][4];
	appRainDecalVertexRows(Decal, Mark, Out);
	const FLOAT Expected[3][4] = { { 1.f, 2.f, 0.f, 0.875f }, { 0.f, 1.f, 3.f, -0.125f }, { 1.f, 2.f, 3.f, 4.f } };
	for (INT r = 0; r < 3; ++r)
		for (INT c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(Out[r][c], Expected[r][c]) << r << "," << c;

	const FRainDecalMark WithZero[] = { { 3, 1.f, 1.f }, { 0, 2.f, 1.f }, { 0, 3.f, 1.f }, { 5, 4.f, 1.f } };
	const FRainDecalMark WithoutZero[] = { { 3, 1.f, 1.f }, { 4, 2.f, 1.f } };
	const struct
	{
		FRainDecalMarkTable Table;
		BYTE Key;
		FLOAT Value;
	} Cases[] = {
		{ { WithZero, 4 }, 5, 4.f },
		{ { WithZero, 4 }, 3, 1.f },
		{ { WithZero, 4 }, 9, 3.f },
		{ { WithoutZero, 2 }, 9, 1.f },
		{ { WithoutZero, 2 }, 4, 2.f },
	};
	for (const auto& C : Cases)
	{
		const FRainDecalMark* Got = appFindRainDecalMark(C.Table, C.Key);
		ASSERT_NE(Got, nullptr);
		EXPECT_EQ(Got->Value, C.Value) << INT(C.Key);
	}
	EXPECT_EQ(appFindRainDecalMark(FRainDecalMarkTable{ WithZero, 0 }, 3), nullptr);
	EXPECT_EQ(appFindRainDecalMark(FRainDecalMarkTable{ nullptr, 4 }, 3), nullptr);
}

// A decal whose kind has no table, or whose mark has no extent, is passed over
// without ending the list: the decals after it still draw.
TEST_F(RainDecalPassTest, ADecalOfAnUnknownKindOrWithoutExtentIsPassedOver)
{
	Owner.Chain(7, Now);
	Owner.Records[1].Kind = RingSize;
	Owner.Records[2].Kind = -1;
	Owner.Marks[3].Scale = 0.f;
	Owner.Marks[4].Scale = -2.f;
	Owner.Marks[5].Scale = std::numeric_limits<FLOAT>::quiet_NaN();
	FPlacesCallback Callback;
	Draw(Callback, &Owner.Records[0]);
	ASSERT_EQ(Callback.Seen.size(), 1u);
	EXPECT_EQ(DecalsOf(Callback.Seen[0]), (std::vector<INT>{ 6, 0, -1, -1 }));
	for (INT p = 0; p < 2; ++p) EXPECT_TRUE(std::isfinite(Callback.Seen[0].Fade[p]));

	// A list that closes on itself with nothing drawable ends after one round of the ring.
	ResetPlaces();
	Owner.Chain(2, Now);
	Owner.Records[0].Kind = Owner.Records[1].Kind = -1;
	Owner.Records[1].Link = appRainDecalLink(Owner.Generation, 0);
	FPlacesCallback Looping;
	Draw(Looping, &Owner.Records[0]);
	EXPECT_TRUE(Looping.Seen.empty());
}
