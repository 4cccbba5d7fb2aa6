// The script natives of AEWeapon.
#include "gameplay/Inventory/EWeapon.h"

#include "../GameplayNatives.h"

// The natives here share one order: read the parameters as the script passes them, end the list
// with P_FINISH, then resolve Self. The script stream is thus consumed even when Self yields no
// weapon and the call does nothing.
static void intAEWeaponexecFire(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	if (AEWeapon* W = GameplayNativeSelf<AEWeapon>(Self, Stack)) (void)W->Fire();
}
// The number ties this function to the script's native declaration, so both must change together.
IMPLEMENT_NATIVE_FUNCTION(intAEWeaponexecFire, 1050)

static void intAEWeaponexecAltFire(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	if (AEWeapon* W = GameplayNativeSelf<AEWeapon>(Self, Stack)) W->AltFire();
}
IMPLEMENT_NATIVE_FUNCTION(intAEWeaponexecAltFire, 1051)

static void intAEWeaponexecAddAmmo(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// The reads advance through the script stream, so their order must stay Kind, Clips, Rounds.
	P_GET(BYTE, Kind)
	P_GET(INT, Clips)
	P_GET(INT, Rounds)
	P_FINISH
	if (AEWeapon* W = GameplayNativeSelf<AEWeapon>(Self, Stack)) W->AddAmmo(Kind, Clips, Rounds);
}
IMPLEMENT_NATIVE_FUNCTION(intAEWeaponexecAddAmmo, 1052)

static void intAEWeaponexecFillClip(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	if (AEWeapon* W = GameplayNativeSelf<AEWeapon>(Self, Stack)) W->FillClip();
}
IMPLEMENT_NATIVE_FUNCTION(intAEWeaponexecFillClip, 1053)

static void intAEWeaponexecHandleWeaponEvent(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// The flag arrives as an INT and is reduced to 0 or 1 for the call.
	P_GET(BYTE, Kind)
	P_GET(INT, bOn)
	P_FINISH
	if (AEWeapon* W = GameplayNativeSelf<AEWeapon>(Self, Stack)) W->HandleWeaponEvent(Kind, bOn != 0);
}
IMPLEMENT_NATIVE_FUNCTION(intAEWeaponexecHandleWeaponEvent, 1054)

static void intAEWeaponexecUpdateMuzzleFlash(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	if (AEWeapon* W = GameplayNativeSelf<AEWeapon>(Self, Stack)) W->UpdateMuzzleFlash();
}
IMPLEMENT_NATIVE_FUNCTION(intAEWeaponexecUpdateMuzzleFlash, 1055)

static void intAEWeaponexecIsSeenByPlayer(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	const AEWeapon* W = GameplayNativeSelf<AEWeapon>(Self, Stack);
	// The result is written on every path, so a null weapon answers 0 rather than leaving the
	// caller's value unset.
	P_RESULT(INT, W && W->IsSeenByPlayer() ? 1 : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intAEWeaponexecIsSeenByPlayer, 1056)
