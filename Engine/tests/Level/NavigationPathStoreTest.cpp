// Built paths read back from a map package: the navigation points' chain, the
// level information's first point, every point's reach specs and the routes
// over them are what was stored; a damaged path list is refused with an error
// naming its point while the other points keep their specs.
#include "../Session/TestMapFixture.h"
#include "engine/Level/NavigationPoint.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/ReachPath.h"
#include "core/Object/PropertyTag.h"
#include "core/Package/StaticClassRegistry.h"
#include "CoreTestSupport.h"
#include "PackageFuzzSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace
{
	using maptest::FTestMap;

	constexpr INT Side = 4;
	constexpr FLOAT Spacing = 256.f;

	using FRouteCosts = std::map<std::pair<std::string, std::string>, INT>;

	// A walker fitting the standing specs of the grid.
	APawn* MakeWalker(ALevelInfo* Info)
	{
		APawn* Pawn = static_cast<APawn*>(UObject::ConstructObject(APawn::StaticClass(), GTransientPackage));
		Pawn->LevelInfo = Info;
		Pawn->CollisionRadius = 34.f;
		Pawn->CollisionHeight = 78.f;
		Pawn->MaxFallSpeed = 1200.f;
		Pawn->PawnFlags |= PF_CanWalk;
		return Pawn;
	}

	std::vector<ANavigationPoint*> Chain(ALevelInfo* Info)
	{
		std::vector<ANavigationPoint*> Points;
		for (ANavigationPoint* N = Info ? Info->FirstNavPoint : nullptr; N && Points.size() < 1000; N = N->NextNavPoint) Points.push_back(N);
		return Points;
	}

	FRouteCosts RouteCosts(ALevelInfo* Info)
	{
		FRouteCosts Costs;
		APawn* Walker = MakeWalker(Info);
		const std::vector<ANavigationPoint*> Points = Chain(Info);
		for (ANavigationPoint* From : Points)
			for (ANavigationPoint* To : Points)
				if (From != To) Costs[{maptest::Narrow(From->GetName()), maptest::Narrow(To->GetName())}] = Walker->RouteCostBetween(From, To);
		delete Walker;
		return Costs;
	}

	class NavigationPathStoreTest : public maptest::LoadMapTest
	{
	protected:
		void SetUp() override
		{
			maptest::LoadMapTest::SetUp();
			Into = UObject::CreatePackage(nullptr, TEXT("NavigationPathRead"));
			Into->AddToRootSet();
			FTestMap Map(TEXT("NavigationPathMap"));
			BuildGrid(Map);
			Stored = RouteCosts(Map.Info);
			for (ANavigationPoint* N : Chain(Map.Info))
			{
				StoredChain.push_back(maptest::Narrow(N->GetName()));
				StoredWithSpecs += N->OutPaths.Num() > 0;
			}
			const std::string File = Dir / "NavigationPathMap.gh3";
			ASSERT_TRUE(appSavePackage(Map.Package, Map.Level, 0, maptest::Wide(File).c_str()));
			appResetPackageLoaders(Map.Package);
			for (INT i = Map.Level->Actors.Num() - 1; i >= 0; --i) delete Map.Level->Actors(i);
			Map.Level->Actors.Empty();
			delete Map.Level;
			const std::string Read = coretest::ReadFile(File);
			Bytes.assign(Read.begin(), Read.end());
		}

		// A grid of path nodes in one chain, with reach specs between
		// neighbours of seeded lengths, some one way, a few crouch-high, some
		// missing, and entry costs on some points: many routes differ.
		void BuildGrid(FTestMap& Map)
		{
			std::mt19937 Random(7u);
			std::uniform_int_distribution<INT> Extra(0, 300), Fixed(0, 120), Roll(0, 9);
			std::vector<APathNode*> Nodes;
			for (INT y = 0; y < Side; ++y)
				for (INT x = 0; x < Side; ++x)
				{
					APathNode* N = Map.Add<APathNode>(maptest::StaticBit);
					N->Location = FVector(x * Spacing, y * Spacing, 40.f);
					N->FixedCost = Roll(Random) < 3 ? Fixed(Random) : 0;
					if (Nodes.empty()) Map.Info->FirstNavPoint = N;
					else Nodes.back()->NextNavPoint = N;
					Nodes.push_back(N);
				}
			auto Link = [&](APathNode* From, APathNode* To)
			{
				UReachSpec* S = static_cast<UReachSpec*>(UObject::ConstructObject(UReachSpec::StaticClass(), Map.Package));
				S->Start = From;
				S->End = To;
				S->Distance = static_cast<INT>(Spacing) + Extra(Random);
				S->CollisionRadius = 36;
				S->CollisionHeight = Roll(Random) < 2 ? 50 : 88;
				S->ReachFlags = R_WALK;
				From->OutPaths.AddItem(S);
			};
			for (INT y = 0; y < Side; ++y)
				for (INT x = 0; x < Side; ++x)
				{
					APathNode* N = Nodes[y * Side + x];
					for (APathNode* M : {x + 1 < Side ? Nodes[y * Side + x + 1] : nullptr, y + 1 < Side ? Nodes[(y + 1) * Side + x] : nullptr})
					{
						if (!M) continue;
						const INT Kind = Roll(Random);
						if (Kind == 0) continue;
						if (Kind != 1) Link(N, M);
						if (Kind != 2) Link(M, N);
					}
				}
		}

		// The start of the first element of the first point's stored path list.
		INT FirstPathReference(ULinkerLoad& Linker, FString& PointExport) const
		{
			INT OutPaths = -1;
			for (INT i = 0; i < Linker.NameMap.Num(); ++i)
				if (Linker.NameMap(i) == FName(TEXT("OutPaths"))) OutPaths = i;
			// Names below 64 are stored in one byte, which is what the search looks for.
			if (OutPaths < 0 || OutPaths >= 64) return -1;
			for (INT e = 0; e < Linker.ExportMap.Num(); ++e)
			{
				ANavigationPoint* Point = Cast<ANavigationPoint>(Linker.ExportMap(e).Object);
				if (!Point || Point->OutPaths.Num() == 0) continue;
				const INT Start = Linker.ExportMap(e).SerialOffset, End = Start + Linker.ExportMap(e).SerialSize;
				for (INT At = Start; At + 1 < End; ++At)
				{
					if (Bytes[At] != OutPaths || (Bytes[At + 1] & PROPTAG_TYPE_MASK) != PROPTAG_Array) continue;
					BYTE Info = 0;
					INT Size = 0, Index = 0;
					const INT Used = appDecodeCommonTagShape(&Bytes[At + 1], End - At - 1, Info, Size, Index);
					const INT Value = At + 1 + Used;
					if (!Used || Bytes[Value] != Point->OutPaths.Num()) continue;
					PointExport = Linker.ExportFullName(e);
					return Value + 1;
				}
			}
			return -1;
		}

		void ReadMap(const std::vector<uint8_t>& Data, const std::function<void(ULinkerLoad&, TArray<UObject*>&)>& Use)
		{
			EXPECT_TRUE(appReadPackageInMemory(Into, TEXT("NavigationPathMap.gh3"), Data.data(), Data.size(), Use));
		}

		static ALevelInfo* FindInfo(TArray<UObject*>& Made)
		{
			for (UObject* Object : Made)
				if (ALevelInfo* Found = Cast<ALevelInfo>(Object)) return Found;
			return nullptr;
		}

		coretest::TempDir Dir;
		enginetest::FEngineEnvironment Env{maptest::LoadMapIni};
		UPackage* Into = nullptr;
		std::vector<uint8_t> Bytes;
		FRouteCosts Stored;
		std::vector<std::string> StoredChain;
		INT StoredWithSpecs = 0;
	};
}

TEST_F(NavigationPathStoreTest, AStoredMapReadsBackItsPointChainItsReachSpecsAndTheSameRoutes)
{
	// A map names its specs' class by path: the class table must give the real one, not a stand-in
	// of another identity whose objects every path list would drop as mistyped.
	EXPECT_EQ(UReachSpec::StaticClass(), appGetStaticClass(TEXT("UReachSpec")));
	ASSERT_EQ(StoredChain.size(), static_cast<size_t>(Side * Side));
	INT Reached = 0;
	for (const auto& [Pair, Cost] : Stored) Reached += Cost > 0;
	ASSERT_GT(Reached, Side * Side) << "the grid's routes must be worth comparing";
	ReadMap(Bytes, [&](ULinkerLoad& Linker, TArray<UObject*>& Made)
	{
		EXPECT_EQ(FString(), Linker.LastErrorKey);
		ALevelInfo* Info = FindInfo(Made);
		ASSERT_NE(nullptr, Info);
		std::vector<std::string> ReadChain;
		for (ANavigationPoint* N : Chain(Info))
		{
			ReadChain.push_back(maptest::Narrow(N->GetName()));
			for (UReachSpec* S : N->OutPaths)
			{
				ASSERT_NE(nullptr, S) << ReadChain.back();
				EXPECT_EQ(N, S->Start);
				EXPECT_NE(nullptr, S->End);
				EXPECT_EQ(36, S->CollisionRadius);
				EXPECT_EQ(R_WALK, S->ReachFlags);
			}
		}
		EXPECT_EQ(StoredChain, ReadChain);
		EXPECT_EQ(Stored, RouteCosts(Info));
	});
}

TEST_F(NavigationPathStoreTest, APathListNamingASpecPastTheObjectTablesIsRefusedAndTheOtherPointsKeepTheirSpecs)
{
	INT Reference = -1;
	FString PointExport;
	ReadMap(Bytes, [&](ULinkerLoad& Linker, TArray<UObject*>&) { Reference = FirstPathReference(Linker, PointExport); });
	ASSERT_GT(Reference, 0);
	std::vector<uint8_t> Damaged = Bytes;
	// One byte, below the compact index's continuation bit: index 63.
	ASSERT_LT(Damaged[Reference], 0x40);
	Damaged[Reference] = 0x3F;
	ReadMap(Damaged, [&](ULinkerLoad& Linker, TArray<UObject*>& Made)
	{
		EXPECT_EQ(FString(TEXT("BinaryFormat")), Linker.LastErrorKey);
		EXPECT_NE(nullptr, appStrstr(appGetLastRecordedError(), *PointExport)) << maptest::Narrow(appGetLastRecordedError());
		INT WithSpecs = 0;
		for (UObject* Object : Made)
			if (ANavigationPoint* Point = Cast<ANavigationPoint>(Object))
			{
				WithSpecs += Point->OutPaths.Num() > 0;
				for (UReachSpec* S : Point->OutPaths)
					if (S) EXPECT_EQ(Point, S->Start);
			}
		EXPECT_GE(WithSpecs, StoredWithSpecs - 1);
		// The search over what was read still ends, whatever the damaged point lost.
		ALevelInfo* Info = FindInfo(Made);
		ASSERT_NE(nullptr, Info);
		EXPECT_FALSE(RouteCosts(Info).empty());
	});
}
