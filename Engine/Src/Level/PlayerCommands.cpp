/*
 * Handles console commands that act on pawns: one plays an animation on a single actor's mesh, the
 * others switch inverse kinematics across a level. The animation is set directly on the actor and
 * its skeletal instance, while the switches reach each pawn as script events through SendSwitch.
 */
#include "engine/Level/PlayerCommands.h"

#include "ActorMeshAccess.h"

#include "engine/Level/Controller.h"
#include "engine/Level/Level.h"
#include "engine/Level/Pawn.h"
#include "engine/Anim/SkeletalMeshInstance.h"

#include "core/Base/CharFunctions.h"
#include "core/Base/Parse.h"

namespace
{
	// Bit 5 of the pawn's first flags byte marks the pawns whose human inverse kinematics the switch reaches.
	constexpr DWORD GHumanIKPawnBit = 0x20u;

	void SendSwitch(APawn* Pawn, const TCHAR* Event, UBOOL On)
	{
		struct FSwitchParms
		{
			UBOOL On;
		} Parms{On};
		Pawn->RaiseEvent(FName(Event), &Parms);
	}
}

UBOOL appExecPlayFace(UObject* Pawn, const TCHAR* Cmd)
{
	const TCHAR* Str = Cmd;
	if (!appParseCommand(&Str, TEXT("PLAYFACE"))) return 0;
	AActor* Actor = Cast<AActor>(Pawn);
	USkeletalMeshInstance* Instance = Actor ? appActorSkeletalInstance(Actor) : nullptr;
	// The command was recognised, so it counts as handled even with nothing to animate.
	if (!Instance) return 1;
	// These defaults stand for options the command leaves out.
	INT Channel = 0;
	FName Sequence(NAME_None), StartBone(NAME_None);
	FLOAT Tween = 0.f;
	appParseInt(Str, TEXT("CHANNEL="), Channel);
	appParseName(Str, TEXT("NAME="), Sequence);
	appParseName(Str, TEXT("STARTBONENAME="), StartBone);
	appParseFloat(Str, TEXT("TWEEN="), Tween);
	Actor->PlayAnim(Channel, Sequence, 1.0f, Tween, 0);
	Instance->UpdateAnimation(0.f);
	Instance->SetBlendParams(Channel, 1.0f, 0.f, 0.f, StartBone);
	return 1;
}

// The controller only supplies the level; the switches go to the pawns of all controllers in it.
// Several words may follow each other, and unknown ones are skipped.
void appExecPawnIKSwitches(UObject* Controller, const TCHAR* Cmd)
{
	AActor* Actor = Cast<AActor>(Controller);
	ULevel* Level = Actor ? Actor->Level : nullptr;
	if (!Level) return;
	const TCHAR* Str = Cmd;
	FString Word;
	while (appParseToken(&Str, Word, 0))
	{
		// NOHUMANIK leaves HumanOn at 0, so one event call below serves both directions.
		const UBOOL HumanOn = !appStricmp(*Word, TEXT("HUMANIK")), HumanOff = !appStricmp(*Word, TEXT("NOHUMANIK"));
		const UBOOL FlatOn = !appStricmp(*Word, TEXT("2DIK")), FlatOff = !appStricmp(*Word, TEXT("NO2DIK"));
		if (!HumanOn && !HumanOff && !FlatOn && !FlatOff) continue;
		for (INT i = 0; i < Level->Actors.Num(); ++i)
		{
			AController* Other = Cast<AController>(Level->Actors(i));
			APawn* Pawn = Other ? Other->Pawn : nullptr;
			if (!Pawn) continue;
			if (HumanOn || HumanOff)
			{
				if (Pawn->PawnFlags & GHumanIKPawnBit) SendSwitch(Pawn, TEXT("SetHumanIK"), HumanOn);
			}
			else SendSwitch(Pawn, TEXT("Force2DIK"), FlatOn);
		}
	}
}
