// The game's rules: the classes its login spawns, the login event as the
// level raises it, and what every map load reads.
#include "GameLoginFixture.h"

#include "core/Object/UnFunction.h"
#include "core/Object/UnProperty.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/System/ConfigCache.h"
#include "game/Pawns/EPawn.h"
#include "game/Pawns/EPlayerController.h"
#include "gameplay/Rules/TesseraGameInfo.h"

#include <cstddef>
#include <vector>

// Two objects are asked the same questions. One is made from the script class GHGameInfo and must
// name script classes. The other is made straight from the native class and must fall back to
// AEPlayerController and AEPawn.
TEST(TesseraGameInfoTest, TheGameSpawnsTheScriptSideControllerAndPawnElseItsNativeOnes)
{
	UClass* GameClass = gametest::ScriptClass(TEXT("GHGameInfo"));
	ASSERT_NE(GameClass, nullptr);
	ATesseraGameInfo* Game = ConstructObject<ATesseraGameInfo>(GameClass, GTransientPackage);
	ASSERT_NE(Game, nullptr);
	EXPECT_EQ(Game->GetPlayerControllerClass(), gametest::ScriptClass(TEXT("GHPlayerController")));
	EXPECT_EQ(Game->GetDefaultPawnClass(), gametest::ScriptClass(TEXT("GHPawn")));
	// Without a level there is no player start, and the login says so.
	FString Error;
	EXPECT_EQ(Game->Login(FString(), FString(), Error), nullptr);
	EXPECT_FALSE(Error.Len() == 0);

	ATesseraGameInfo* Plain = ConstructObject<ATesseraGameInfo>(ATesseraGameInfo::StaticClass(), GTransientPackage);
	ASSERT_NE(Plain, nullptr);
	EXPECT_EQ(Plain->GetPlayerControllerClass(), AEPlayerController::StaticClass());
	EXPECT_EQ(Plain->GetDefaultPawnClass(), AEPawn::StaticClass());
}

TEST(TesseraGameInfoTest, TheLoginEventIsBoundToTheRulesBodyWithTheLevelsParameterLayout)
{
	// Mirrors the parameter block of the login event. Size and offsets are compared with it below,
	// so the order and types of its fields matter, with the return value last.
	struct FLoginCall { FString Portal; FString Options; FString Error; APlayerController* ReturnValue; };
	UClass* GameClass = gametest::ScriptClass(TEXT("GHGameInfo"));
	ASSERT_NE(GameClass, nullptr);
	EXPECT_EQ(GameClass->GetSuperClass(), ATesseraGameInfo::StaticClass());
	UFunction* F = nullptr;
	// Walks only the fields GHGameInfo declares itself, so a Login found here is not one inherited
	// from its parent class. The name comparison ignores case.
	for (UField* Field = GameClass->Children; Field && !F; Field = Field->Next)
		if (Cast<UFunction>(Field) && appStricmp(Field->GetName(), TEXT("Login")) == 0) F = static_cast<UFunction*>(Field);
	ASSERT_NE(F, nullptr);
	EXPECT_TRUE(F->FunctionFlags & FUNC_Native);
	// The symbol is the address of a handler variable, not the handler itself, hence the
	// dereference in the comparison.
	FNativeHandler* Body = static_cast<FNativeHandler*>(appFindNativeSymbol(TEXT("intAGHGameInfoexecLogin"), 1));
	ASSERT_NE(Body, nullptr);
	EXPECT_EQ(F->NativeFunc, *Body);
	EXPECT_EQ(F->ParmsSize, sizeof(FLoginCall));
	EXPECT_EQ(F->ReturnValueOffset, offsetof(FLoginCall, ReturnValue));
	// Offsets are gathered in the order the function lists its properties, so a swapped pair of
	// parameters fails even if the total size is right.
	std::vector<INT> Offsets;
	for (UField* Field = F->Children; Field; Field = Field->Next)
		if (UProperty* P = Cast<UProperty>(Field)) Offsets.push_back(P->Offset);
	const std::vector<INT> Expected = {offsetof(FLoginCall, Portal), offsetof(FLoginCall, Options), offsetof(FLoginCall, Error),
		offsetof(FLoginCall, ReturnValue)};
	EXPECT_EQ(Offsets, Expected);
}

using TesseraGameInfoRoomTest = gametest::LoginRoomTest;

TEST_F(TesseraGameInfoRoomTest, EveryMapLoadReadsTheMeshRecyclingSwitch)
{
	ATesseraGameInfo* Rules = Cast<ATesseraGameInfo>(Game);
	ASSERT_NE(Rules, nullptr);
	FConfigCacheIni Cache;
	Cache.SystemIni = TEXT("RecyclingTest.ini");
	FConfigCache* Saved = GConfig;
	// Cache lives on this test's stack, so GConfig must be put back before the test returns. The
	// checks in the loop are EXPECTs for that reason: an ASSERT would leave early and skip the
	// restore.
	GConfig = &Cache;
	const struct { const TCHAR* Text; UBOOL bOn; } Cases[] = {
		{TEXT("[Init]\nUseSkelMeshRecycling=True\n"), 1},
		{TEXT("[Init]\nUseSkelMeshRecycling=False\n"), 0},
		{TEXT("[Init]\nUseSkelMeshRecycling=1\n"), 1},
		{TEXT("[Init]\n"), 0},
	};
	for (const auto& C : Cases)
	{
		if (FConfigFile* File = Cache.Find(TEXT("RecyclingTest.ini"), 1))
		{
			// Without this the last case, which has no key, could still find the value of the case
			// before it.
			File->Empty();
			File->ParseText(C.Text);
		}
		// Starts from the opposite state, so a PostBeginPlay that read nothing would fail. In the
		// last case the switch goes from on to off, which shows that a missing key turns it off
		// rather than leaving it alone.
		appSetSkelMeshRecycling(!C.bOn);
		Rules->PostBeginPlay();
		EXPECT_EQ(appIsSkelMeshRecycling(), C.bOn) << coretest::Narrow(C.Text);
	}
	GConfig = Saved;
	appSetSkelMeshRecycling(0);
}
