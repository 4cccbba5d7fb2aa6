// The vent: offered only over a solid opening, to a player whose feet stand
// just below his reach, facing the vent's front, ranked by how he faces when
// he leaves, and never to a partner whose partner works the same duct.
#include "GameplayTestSupport.h"

#include "core/Object/NativeMembers.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/Pawn.h"
#include "gameplay/Interactions/VentInteraction.h"

// Checks when a vent interaction offers itself, by placing a vent, an interaction and a player in
// the room and asking IsReachable under tables of positions, states and options. The interaction
// starts unbound and takes its vent from the answer to the GetVent event, so the first question
// also does the binding. The fixture's objects are shared by the rows of a table and changed in
// place, so what one row sets stays until a later row overwrites it. Priority and VentFlags are
// results too, and are read only after the call that decides them.
class AVentTestVent : public AActor
{
	DECLARE_CLASS(AVentTestVent, AActor, 0, GameplayTest)
	void StaticConstructor()
	{
		// Each row ties a name to a field's offset and storage kind, so a row must change together
		// with its field: a BYTE, a DWORD stored as a four-byte integer, and an object pointer
		// with the class it may hold.
		const FNativeMember Members[] = {
			{TEXT("VentType"), CPP_PROPERTY_OFFSET(VentType), NMK_Byte},
			{TEXT("VentOptions"), CPP_PROPERTY_OFFSET(VentOptions), NMK_Int},
			{TEXT("LinkedVent"), CPP_PROPERTY_OFFSET(LinkedVent), NMK_Object, 1, AActor::StaticClass()},
		};
		appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
	}
	BYTE VentType = 0;
	DWORD VentOptions = 0;
	AActor* LinkedVent = nullptr;
};
IMPLEMENT_CLASS(AVentTestVent)

class AVentTestPlayer : public APlayerController
{
	DECLARE_CLASS(AVentTestPlayer, APlayerController, 0, GameplayTest)
	void StaticConstructor()
	{
		// The count of 3 must stay equal to the length of the VentReachHeights array, since the
		// row gives only the offset of its first element.
		const FNativeMember Members[] = {
			{TEXT("CurrentInteraction"), CPP_PROPERTY_OFFSET(CurrentInteraction), NMK_Object, 1, AActor::StaticClass()},
			{TEXT("VentReachHeights"), CPP_PROPERTY_OFFSET(VentReachHeights), NMK_Float, 3},
		};
		appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
	}
	AActor* CurrentInteraction = nullptr;
	FLOAT VentReachHeights[3] = {26.f, 120.f, 230.f};
};
IMPLEMENT_CLASS(AVentTestPlayer)

// Script's half binds the vent when asked.
class AVentTestUse : public AEVentInteraction
{
	DECLARE_CLASS(AVentTestUse, AEVentInteraction, 0, GameplayTest)
	AActor* ScriptVent = nullptr;
	// Counts the GetVent events, which lets a test prove that a bound vent is not asked for again.
	INT Asked = 0;
	void DeliverEvent(FName Event, void* Parms) override
	{
		(void)Parms;
		// Other events pass without counting or binding, so Asked stays a count of GetVent alone.
		if (Event != FName(TEXT("GetVent"))) return;
		++Asked;
		Vent = ScriptVent;
	}
};
IMPLEMENT_CLASS(AVentTestUse)

using gameplaytest::GameplayRoomTest;

class VentInteractionTest : public GameplayRoomTest
{
protected:
	void SetUp() override
	{
		GameplayRoomTest::SetUp();
		// The vent's opening sits just above the floor, its front facing +X.
		V = static_cast<AVentTestVent*>(Place(AVentTestVent::StaticClass(), FVector(0, 0, -75)));
		U = Use(V, FVector(0, 0, -75));
		C = PlayerAt(FVector(-30, 0, -60));
		U->UserController = C;
	}
	// Only ScriptVent is filled in; Vent stays null until the interaction asks for it.
	AVentTestUse* Use(AVentTestVent* Vent, const FVector& At)
	{
		AVentTestUse* I = static_cast<AVentTestUse*>(Place(AVentTestUse::StaticClass(), At));
		I->ScriptVent = Vent;
		return I;
	}
	AVentTestPlayer* PlayerAt(const FVector& At)
	{
		AVentTestPlayer* P = static_cast<AVentTestPlayer*>(Place(AVentTestPlayer::StaticClass(), At));
		P->Pawn = static_cast<APawn*>(Place(APawn::StaticClass(), At));
		// The height is a half height, so the feet are 40 below the pawn's location: a pawn at Z
		// -60 stands at -100, which is 25 below a vent at -75.
		P->Pawn->SetCollisionSize(20.f, 40.f, 1);
		// The links between pawn and controller are set by hand in both directions, as no login or
		// possession takes place here.
		P->Pawn->Controller = P;
		In(P, "s_PlayerWalking");
		return P;
	}
	// Puts a controller into a state that is nothing but a name: the new UState holds no code, so
	// the tests depend on the state's name alone.
	static void In(AController* P, const char* State)
	{
		P->CreateStateFrame();
		P->GetStateFrame()->StateNode =
			static_cast<UState*>(UObject::ConstructObject(UState::StaticClass(), GTransientPackage, FName(coretest::Wide(State).c_str())));
	}
	AVentTestVent* V = nullptr;
	AVentTestUse* U = nullptr;
	AVentTestPlayer* C = nullptr;
};

TEST_F(VentInteractionTest, APlayerIsOfferedTheVentOnlyWithHisFeetJustBelowHisReach)
{
	// This has to come before the first IsReachable, because that call binds the vent.
	ASSERT_EQ(U->Vent, nullptr);
	// The vent is 25 above the feet in every row, and the reach less that height must lie strictly
	// between 0 and 3. A reach of 26 leaves 1 and passes; 25 leaves 0 and 28 leaves 3, and both
	// ends are refused.
	const struct
	{
		const char* What;
		FLOAT Reach;
		FVector Pawn;
		const char* State;
		DWORD VentOptions;
		UBOOL bReachable;
	} Cases[] = {
		{"feet just below his reach", 26.f, FVector(-30, 0, -60), "s_PlayerWalking", 0, 1},
		{"beside a wall", 26.f, FVector(-30, 0, -60), "s_SideToWall", 0, 1},
		{"feet exactly his reach below", 25.f, FVector(-30, 0, -60), "s_PlayerWalking", 0, 0},
		{"feet exactly three under his reach", 28.f, FVector(-30, 0, -60), "s_PlayerWalking", 0, 0},
		{"behind the vent", 26.f, FVector(30, 0, -60), "s_PlayerWalking", 0, 0},
		{"a closed vent", 26.f, FVector(-30, 0, -60), "s_PlayerWalking", 0x1, 0},
		{"crouching in another state", 26.f, FVector(-30, 0, -60), "s_Crouch", 0, 0},
	};
	for (const auto& Case : Cases)
	{
		C->VentReachHeights[0] = Case.Reach;
		C->Pawn->Location = Case.Pawn;
		In(C, Case.State);
		V->VentOptions = Case.VentOptions;
		EXPECT_EQ(U->IsReachable(), Case.bReachable) << Case.What;
		if (Case.bReachable) EXPECT_EQ(U->Priority, VENT_EnterPriority) << Case.What;
	}
	EXPECT_EQ(U->Vent, V) << "script bound the vent";
	EXPECT_EQ(U->Asked, 1) << "and is asked only while it is unbound";
}

TEST_F(VentInteractionTest, AnOpeningWithoutASolidSurfaceOrOfAnUnknownTypeIsNeverOffered)
{
	// The last row repeats the first one's good position, so its type alone can be what refuses
	// it.
	const struct { const char* What; FVector At; BYTE Type; UBOOL bReachable; } Cases[] = {
		{"the floor under the opening", FVector(0, 0, -75), 0, 1},
		{"open air under the opening", FVector(0, 0, -20), 0, 0},
		{"a type the probes do not know", FVector(0, 0, -75), 7, 0},
	};
	for (const auto& Case : Cases)
	{
		U->SetLocation(Case.At);
		V->VentType = Case.Type;
		V->Location.Z = Case.At.Z;
		// The pawn moves with the vent to keep the height right: at -20 the pawn is at -5 and the
		// feet at -45, again 25 below and within the default reach of 26. Only the missing surface
		// differs.
		C->Pawn->Location = FVector(-30, 0, Case.At.Z + 15.f);
		EXPECT_EQ(U->IsReachable(), Case.bReachable) << Case.What;
	}
}

TEST_F(VentInteractionTest, LeavingTheDuctRanksTheVentByHowThePlayerFaces)
{
	In(C, "s_Vent");
	// A yaw of 32768 is half of the 65536 units in a full turn. The last row has the first one's
	// yaw, yet being too far away it does not get the higher priority.
	const struct { const char* What; FVector Pawn; INT Yaw; UBOOL bReachable; INT Priority; } Cases[] = {
		{"facing along the vent", FVector(-20, 0, -60), 0, 1, VENT_AlongPriority},
		{"facing against it", FVector(-20, 0, -60), 32768, 1, VENT_EnterPriority},
		{"too far from the vent", FVector(-40, 0, -60), 0, 0, VENT_EnterPriority},
	};
	for (const auto& Case : Cases)
	{
		C->Pawn->Location = Case.Pawn;
		C->Pawn->Rotation = FRotator(0, Case.Yaw, 0);
		EXPECT_EQ(U->IsReachable(), Case.bReachable) << Case.What;
		EXPECT_EQ(U->Priority, Case.Priority) << Case.What;
	}
	// The flag follows the player's state at each start: s_Vent sets it, and the second start,
	// from walking, must clear what the first one left.
	U->InitInteract(C, 0);
	EXPECT_TRUE(U->VentFlags & VF_FromInside);
	In(C, "s_PlayerWalking");
	U->InitInteract(C, 0);
	EXPECT_FALSE(U->VentFlags & VF_FromInside);
}

TEST_F(VentInteractionTest, PartnersAreNeverInTheSameDuct)
{
	Info->MapFlags |= LIMAP_CoopMap;
	AVentTestVent* FarEnd = static_cast<AVentTestVent*>(Place(AVentTestVent::StaticClass(), FVector(60, 60, -75)));
	AVentTestVent* Elsewhere = static_cast<AVentTestVent*>(Place(AVentTestVent::StaticClass(), FVector(60, -60, -75)));
	AVentTestPlayer* Partner = PlayerAt(FVector(60, 60, -60));
	In(Partner, "s_Vent");
	const struct { const char* What; AVentTestVent* PartnersVent; AActor* ItsFarEnd; UBOOL bReachable; } Cases[] = {
		{"the partner works another duct", Elsewhere, nullptr, 1},
		{"the partner works this duct's far end", FarEnd, V, 0},
		{"the partner works this very opening", V, nullptr, 0},
	};
	for (const auto& Case : Cases)
	{
		AVentTestUse* Theirs = Use(Case.PartnersVent, Case.PartnersVent->Location);
		// V's own LinkedVent is null in all rows, so in the second row the shared duct can be
		// found only through the link from the partner's vent to V.
		Case.PartnersVent->LinkedVent = Case.ItsFarEnd;
		Partner->CurrentInteraction = Theirs;
		// An earlier row's accepted start may have set this, which would spoil the null check
		// after a refused one.
		C->CurrentInteraction = nullptr;
		EXPECT_EQ(U->IsReachable(), Case.bReachable) << Case.What;
		U->InitInteract(C, 0);
		if (!Case.bReachable) EXPECT_EQ(C->CurrentInteraction, nullptr) << Case.What << ": a start is refused as well";
	}
}
