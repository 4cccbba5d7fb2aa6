/*
 * Switches a zone between stored states after a delay. RequestState picks a state by key and
 * records its values and due time; ApplyPendingSwitch, called from both Tick and UpdateWetness,
 * copies them into SwitchValues once that time has passed. SwitchTime holds MAXINT while nothing
 * is due. The remaining code registers members, picks the icon texture, raises the fog event and
 * finds the zone number used for occlusion.
 */
#include "game/Zones/EZoneInfo.h"

#include "../Rules/GameNativeMembers.h"
#include "core/Base/CharFunctions.h"
#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"
#include "core/Base/SafeArith.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Render/Texture.h"
#include "engine/Session/UnEngine.h"

#include <cstddef>

IMPLEMENT_CLASS(AEZoneInfo)

namespace
{
	const UBOOL GEZoneInfoInstalled = appInstallStaticClassAccessor(TEXT("AEZoneInfo"), &AEZoneInfo::StaticClass);
}

void AEZoneInfo::StaticConstructor()
{
	const FGameMember StateMembers[] = {
		{TEXT("Key"), static_cast<INT>(offsetof(FZoneState, Key)), GMK_Int},
		{TEXT("Values"), static_cast<INT>(offsetof(FZoneState, Values)), GMK_Int, 4},
		{TEXT("Delay"), static_cast<INT>(offsetof(FZoneState, Delay)), GMK_Float},
		{TEXT("ScriptValue"), static_cast<INT>(offsetof(FZoneState, ScriptValue)), GMK_Int},
		{TEXT("EventName"), static_cast<INT>(offsetof(FZoneState, EventName)), GMK_Name},
		{TEXT("EventLabel"), static_cast<INT>(offsetof(FZoneState, EventLabel)), GMK_Name},
		{TEXT("ScriptWords"), static_cast<INT>(offsetof(FZoneState, ScriptWords)), GMK_Int, 2},
	};
	// Must exist before the member table below, whose ZoneStates row uses it to describe the
	// array's elements.
	UStruct* State = appMakeGameStruct(GetClass(), TEXT("ZoneState"), StateMembers, appGameMemberCount(StateMembers), static_cast<INT>(sizeof(FZoneState)));
	// The states go with the zone into maps and saved games: a zone loaded
	// without them would take no request, and one saved mid-switch would lose its pending values.
	const FGameMember Members[] = {
		{GAME_MEMBER(ZoneStates), NMK_StructArray, 1, nullptr, State},
		{GAME_MEMBER(CurrentState), GMK_Int},
		{GAME_MEMBER(SwitchTime), GMK_Int},
		{GAME_MEMBER(IconFlags), GMK_Int},
		{GAME_MEMBER(SwitchValues), GMK_Int, 4},
		{GAME_MEMBER(AmbientSounds), GMK_Object, 4},
		{GAME_MEMBER(AmbienceVolume), GMK_Float},
	};
	appRegisterGameMembers(GetClass(), Members, appGameMemberCount(Members));
}

void AEZoneInfo::eventSetDistanceFog(const FSetDistanceFogParms& Parms)
{
	// The script may write into its parameters; the caller's values stay as they were.
	FSetDistanceFogParms Copy = Parms;
	RaiseEvent(FName(TEXT("SetDistanceFog")), &Copy);
}

const TCHAR* AEZoneInfo::IconName() const
{
	// The start flag wins when both flags are set.
	if (IconFlags & ZIF_StartZone) return TEXT("Engine.S_ZoneInfoStart");
	if (IconFlags & ZIF_StopZone) return TEXT("Engine.S_ZoneInfoStop");
	return TEXT("Engine.S_ZoneInfo");
}

void AEZoneInfo::OnPropertiesChanged()
{
	AZoneInfo::OnPropertiesChanged();
	const TCHAR* Name = IconName();
	// The lookup wants the bare object name, so "Engine.S_ZoneInfo" is searched as "S_ZoneInfo" in
	// any package.
	const TCHAR* Dot = appStrchr(Name, '.');
	Texture = ::FindObject<UTexture>(ANY_PACKAGE, Dot ? Dot + 1 : Name);
}

void AEZoneInfo::RequestState(const FStateRequest* Request)
{
	if (!Request || ZoneStates.Num() == 0) return;
	INT Found = INDEX_NONE;
	// The search ends at the first match, so a later state with a duplicate key is never chosen.
	for (INT i = 0; i < ZoneStates.Num() && Found == INDEX_NONE; ++i)
		if (ZoneStates(i).Key == Request->Key) Found = i;
	if (Found == INDEX_NONE) return;
	// The editor gets only this selection, with no timer, values or event. In play, a new request
	// replaces one still pending, since there is a single CurrentState and SwitchTime.
	CurrentState = Found;
	if (GIsEditor) return;
	FZoneState& State = ZoneStates(Found);
	// A delay that would run past the clock's range leaves the switch pending for good.
	SwitchTime = appTruncToInt(appFrameSeconds() + static_cast<DOUBLE>(State.Delay));
	// A zero in the request means "keep the present value". Request {5, 0, 0, 7} over SwitchValues
	// {1, 2, 0, 4} stores {5, 2, 0, 7}.
	for (INT i = 0; i < 4; ++i) State.Values[i] = Request->Values[i] != 0 ? Request->Values[i] : SwitchValues[i];
	// The event goes out at the time of the request, not when the delayed switch happens.
	if (State.EventName != NAME_None && State.EventLabel != NAME_None && LevelInfo)
		LevelInfo->SendPatternLabel(State.EventName, State.EventLabel, nullptr);
}

void AEZoneInfo::UpdateWetness(FLOAT DeltaSeconds)
{
	AZoneInfo::UpdateWetness(DeltaSeconds);
	ApplyPendingSwitch();
}

UBOOL AEZoneInfo::Tick(FLOAT DeltaSeconds, INT TickType)
{
	const UBOOL bTicked = AZoneInfo::Tick(DeltaSeconds, TickType);
	ApplyPendingSwitch();
	return bTicked;
}

void AEZoneInfo::ApplyPendingSwitch()
{
	const FZoneState* State = StateAt(CurrentState);
	// Due times are whole seconds: a request at 100.6 with a delay of 2.5 stores 103, and the
	// first call after 103.0 performs the switch.
	if (!State || SwitchTime == MAXINT || !(appFrameSeconds() > static_cast<DOUBLE>(SwitchTime))) return;
	// Cleared so that the other caller, or the next frame, does not apply the same switch again.
	SwitchTime = MAXINT;
	for (INT i = 0; i < 4; ++i)
		if (State->Values[i] != 0) SwitchValues[i] = State->Values[i];
}

INT AEZoneInfo::GetOcclusionZoneNumber()
{
	if (Level)
		for (INT i = 0; i < Level->Actors.Num(); ++i)
		{
			// The first actor whose grouping contains this zone decides. If it lists zones
			// numbered 4 and 7, both answer 4; a zone in no grouping answers its own number.
			const TArray<AActor*>* Zones = Level->Actors(i) ? Level->Actors(i)->GetGroupedZones() : nullptr;
			if (!Zones || Zones->FindItemIndex(this) == INDEX_NONE) continue;
			// The grouping's first zone names the group.
			const AActor* First = (*Zones)(0);
			return First ? First->Region.ZoneNumber : 0;
		}
	return Region.ZoneNumber;
}
