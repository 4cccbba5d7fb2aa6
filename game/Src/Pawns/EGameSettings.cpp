/*
 * Registers the movement and grab tuning values with the class by name and then gives each one its
 * default. Every entry is a float, and limits for similar grabs follow the same pattern: a facing
 * cosine, a reach and a window of vertical speed.
 */
#include "game/Pawns/EGameSettings.h"

#include "core/Package/StaticClassRegistry.h"
#include "../Rules/GameNativeMembers.h"

IMPLEMENT_CLASS(UEGameSettings)

namespace
{
	const UBOOL GEGameSettingsInstalled = appInstallStaticClassAccessor(TEXT("UEGameSettings"), &UEGameSettings::StaticClass);
}

void UEGameSettings::StaticConstructor()
{
	const FGameMember Members[] = {
		{GAME_MEMBER(InputDeadZone), GMK_Float}, {GAME_MEMBER(InputWalkThreshold), GMK_Float},
		{GAME_MEMBER(InputFullThreshold), GMK_Float}, {GAME_MEMBER(SpeedBias), GMK_Float},
		{GAME_MEMBER(JumpGrabMaxVz), GMK_Float}, {GAME_MEMBER(JumpGrabMinVz), GMK_Float}, {GAME_MEMBER(LedgeFacingMaxDot), GMK_Float},
		{GAME_MEMBER(LedgeGrabMaxDist2), GMK_Float}, {GAME_MEMBER(LedgeEndMargin), GMK_Float}, {GAME_MEMBER(PipeStrafeRight), GMK_Float},
		{GAME_MEMBER(PipeStrafeLeft), GMK_Float}, {GAME_MEMBER(JumpOffSpeed), GMK_Float}, {GAME_MEMBER(MinMoveSpeed), GMK_Float},
		{GAME_MEMBER(RungSpacing), GMK_Float},
		{GAME_MEMBER(LadderFacingMaxDot), GMK_Float}, {GAME_MEMBER(LadderGrabMaxDist), GMK_Float}, {GAME_MEMBER(LadderJumpMaxVz), GMK_Float},
		{GAME_MEMBER(LadderJumpMinVz), GMK_Float}, {GAME_MEMBER(TopLadderFacingMinDot), GMK_Float}, {GAME_MEMBER(PipeFacingMaxDot), GMK_Float},
		{GAME_MEMBER(PipeGrabMaxDist), GMK_Float}, {GAME_MEMBER(PipeJumpMaxVz), GMK_Float}, {GAME_MEMBER(PipeJumpMinVz), GMK_Float},
		{GAME_MEMBER(GapFacingMinDot), GMK_Float}, {GAME_MEMBER(HOHEndMargin), GMK_Float}, {GAME_MEMBER(HOHJumpMaxVz), GMK_Float},
		{GAME_MEMBER(HOHJumpMinVz), GMK_Float}, {GAME_MEMBER(HOHGrabMaxDist2), GMK_Float}, {GAME_MEMBER(HOHFeetUpEndMargin), GMK_Float},
		{GAME_MEMBER(HOHFeetUpHeight), GMK_Float}, {GAME_MEMBER(ZipGrabMaxDist2), GMK_Float}, {GAME_MEMBER(ZipGrabMaxVz), GMK_Float},
		{GAME_MEMBER(ZipGrabMinVz), GMK_Float},
	};
	// Registration describes the fields only; their defaults are assigned after it.
	appRegisterGameMembers(GetClass(), Members, appGameMemberCount(Members));
	InputDeadZone = 0.2f;
	InputWalkThreshold = 0.5f;
	InputFullThreshold = 0.9f;
	SpeedBias = 0.5f;
	// A jump catches a ledge on its way up or a little after its top; the pawn
	// must look at the wall within about 45 degrees and be within 60 units.
	JumpGrabMaxVz = 300.f;
	// Upward speed is positive, so the window runs from rising at 300 to falling at 600.
	JumpGrabMinVz = -600.f;
	LedgeFacingMaxDot = -0.7f;
	LedgeGrabMaxDist2 = 3600.f;
	LedgeEndMargin = 40.f;
	PipeStrafeRight = 0.5f;
	PipeStrafeLeft = -0.5f;
	JumpOffSpeed = 300.f;
	MinMoveSpeed = 100.f;
	RungSpacing = 10.f;
	LadderFacingMaxDot = -0.7f;
	// A plain distance. The fields ending in Dist2 hold squares, so 60 here and 3600 there are the
	// same reach.
	LadderGrabMaxDist = 60.0f;
	LadderJumpMaxVz = 400.0f;
	LadderJumpMinVz = -600.0f;
	// The sign is the opposite of LadderFacingMaxDot: a minimum of 0.7 keeps two directions within
	// about 45 degrees of each other, while a maximum of -0.7 keeps them about opposed.
	TopLadderFacingMinDot = 0.7f;
	PipeFacingMaxDot = -0.7f;
	PipeGrabMaxDist = 60.0f;
	PipeJumpMaxVz = 400.0f;
	PipeJumpMinVz = -600.0f;
	GapFacingMinDot = 0.7f;
	HOHEndMargin = 30.0f;
	// With an upper limit of 0 this window leaves out rising speeds, unlike the ledge, ladder,
	// pipe and zip windows.
	HOHJumpMaxVz = 0.0f;
	HOHJumpMinVz = -600.0f;
	HOHGrabMaxDist2 = 3600.0f;
	HOHFeetUpEndMargin = 50.0f;
	HOHFeetUpHeight = 30.0f;
	ZipGrabMaxDist2 = 3600.0f;
	ZipGrabMaxVz = 300.0f;
	ZipGrabMinVz = -600.0f;
}
