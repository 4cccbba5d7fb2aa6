// The pattern base's event filter: how an AI event raises an NPC's alert
// level, when it counts as a reaction, how bursts of events are recorded and
// when the group patterns the NPC belongs to are stopped.
#include "patterns/Base/BasePattern.h"

#include "ai/Controller/EAIController.h"
#include "ai/Emotion/Emotion.h"
#include "ai/Manager/EAIManager.h"
#include "core/Base/OutputDevice.h"
#include "core/Object/NativeMembers.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Level/LevelInfo.h"
#include "game/Pawns/EPawn.h"

#include <algorithm>

// Turns each AI event into changes of the NPC's alert level and of the event itself. FilterAIEvent
// first records bursts, then takes either the alarm path or the graded path by code and distance,
// and ends with the group stop, the scene check and the alert callbacks. LastReactionTime links
// one event to the next: Accept writes it, and GetReactionDelay and DelayRanOut read it to hold
// back repeats. The event is edited in place, so later steps test the rewritten code.
IMPLEMENT_CLASS(ABasePattern)

FName TESSERAAI_GetOpenDoorType;
FName TESSERAAI_LookForPlayer;

namespace
{
	const UBOOL GBasePatternInstalled = appInstallStaticClassAccessor(TEXT("ABasePattern"), &ABasePattern::StaticClass);

	constexpr FLOAT BurstGapSeconds = 3.f;
	constexpr FLOAT NearEventDistance = 200.f;
	// A disturbed pattern ignores far notices this soon after its last reaction.
	constexpr FLOAT NoticeQuietSeconds = 2.f;
	// The level info's first mode bit: the codes 60 and 61 count only while it is set.
	constexpr DWORD LevelModeBit = 0x1;
	// Actor flag of a subject the NPC finds disturbing to see, with the pawn's downed bit.
	constexpr DWORD DisturbingSubjectBit = 0x8000;

	// These codes alert the NPC at any distance and without a reaction delay.
	UBOOL IsAlarmCode(BYTE Code)
	{
		switch (Code)
		{
		case 114: case 116: case 117: case 119: case 120: case 121: case 122: case 123:
		case 126: case 127: case 148: case 186: case 187:
			return 1;
		default:
			return 0;
		}
	}

	UBOOL InRange(INT Code, INT Low, INT High) { return Code >= Low && Code <= High; }

	void RaiseTo(BYTE& Level, BYTE AtLeast) { Level = std::max(Level, AtLeast); }
	// Stops at 255, because a wrapped byte would drop a fully alert NPC to level 0.
	void RaiseBy1(BYTE& Level) { if (Level < 255) ++Level; }

	// The face the NPC shows: emotion Id at full intensity, blended in over 0.2 s, freshly picked.
	void ShowEmotion(APawn* Pawn, BYTE Id, FLOAT Duration)
	{
		const AEPawn* Body = Cast<AEPawn>(Pawn);
		if (UEEmotion* Emotion = Body ? Cast<UEEmotion>(Body->Emotion) : nullptr) Emotion->SetEmotion(Id, 255, 0.f, 0.2f, Duration, 1, NAME_None);
	}

	constexpr BYTE TouchedCode = 126;

	UBOOL LevelModeOn(const AActor* A)
	{
		return A->LevelInfo && (A->LevelInfo->LevelFlags & LevelModeBit);
	}
}

void RegisterTesseraAINames()
{
	if (TESSERAAI_GetOpenDoorType == NAME_None) TESSERAAI_GetOpenDoorType = FName(TEXT("GetOpenDoorType"));
	if (TESSERAAI_LookForPlayer == NAME_None) TESSERAAI_LookForPlayer = FName(TEXT("LookForPlayer"));
}

void ABasePattern::StaticConstructor()
{
	const FNativeMember Members[] = {
		{TEXT("ActivityCode"), CPP_PROPERTY_OFFSET(ActivityCode), NMK_Int},
		{TEXT("LastReactionTime"), CPP_PROPERTY_OFFSET(LastReactionTime), NMK_Float},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
	// A negative time means no reaction yet, for which GetReactionDelay answers zero.
	LastReactionTime = -1.f;
}

// A suspicious event adds 2 s to the delay of the code it carries in ValueA: carrying 57, it waits
// 2 + 5 = 7 s.
FLOAT ABasePattern::GetReactionDelay(const FAIEvent& Event) const
{
	if (LastReactionTime < 0.f) return 0.f;
	FLOAT Delay = 0.f;
	INT Key = Event.Code;
	if (Event.Code == PEV_Suspicious)
	{
		Delay = 2.f;
		Key = Event.ValueA;
	}
	switch (Key)
	{
	case 57: case 87: case 89: Delay += 5.f; break;
	case 58: case 90: case 91: Delay += 5.5f; break;
	case 59: case 72: Delay += 7.f; break;
	case 60: case 61: if (LevelModeOn(this)) Delay += 5.f; break;
	case 101: case 108: Delay += 4.f; break;
	default: break;
	}
	return Delay;
}

UBOOL ABasePattern::DelayRanOut(const FAIEvent& Event) const
{
	// The comparison is strict: after a reaction at 10 s, code 57 is still refused at 15 s and
	// passes just after.
	return GetReactionDelay(Event) < GetTime() - LastReactionTime;
}

void ABasePattern::Accept(FAIEvent& Event)
{
	LastReactionTime = GetTime();
	Event.MarkFlags |= PEB_Reacted;
}

void ABasePattern::FilterAIEvent(FAIEvent& E)
{
	const FLOAT Now = GetTime();
	E.MarkFlags &= ~PEB_Reacted;

	if (E.ExtraFlags & PEB_CountsForBursts)
	{
		E.SinceLastEvent = Now - LastEventTime;
		LastEventTime = Now;
		// The gap runs from the previous counted event, not from the start of the burst: events at
		// 10, 12 and 14.5 s make a burst of three, and one at 18 s starts again at 1.
		if (E.SinceLastEvent < BurstGapSeconds)
		{
			++EventBurstCount;
			if (E.Subject) EventBurstLocations.AddItem(E.Subject->Location);
			if (EventBurstLocations.Num() > MaxBurstLocations) EventBurstLocations.Remove(0);
		}
		else
		{
			EventBurstCount = 1;
			EventBurstLocations.Empty();
			if (E.Subject) EventBurstLocations.AddItem(E.Subject->Location);
		}
	}

	// Without a controller the burst is still recorded, but no alert level changes.
	if (!Controller) return;
	const UBOOL bWasAlerted = IsAlerted();
	const BYTE LevelBefore = AlertLevel;
	UBOOL bKeepGroup = 0;
	APawn* Pawn = Controller->Pawn;

	if ((PatternFlags & PTF_Combat) || IsAlarmCode(E.Code))
	{
		RaiseTo(AlertLevel, PatternAlertedLevel);
		E.FilterWord = 3;
		if (E.Code == TouchedCode)
			ShowEmotion(Pawn, EMO_Touched, 2.f);
		else
			ShowEmotion(Pawn, EMO_Startled, 1.5f);
	}
	else
	{
		// Kept apart because E.Code may be rewritten below.
		const INT Code = E.Code;
		if (InRange(Code, 56, 127))
		{
			if (AEPawn* Seen = Cast<AEPawn>(E.Subject))
				if ((Seen->ActorFlags2 & DisturbingSubjectBit) && (Seen->PawnFlagsA & PAFA_DownedLoop)) AlertFlags |= PAF_Disturbed;
			// Without a pawn the distance equals the limit, so the event counts as far.
			const FLOAT Distance = Pawn ? (Pawn->Location - E.Location).Size() : NearEventDistance;
			if (Distance < NearEventDistance)
			{
				// Tested before the level is raised; the other way round, an NPC not yet alerted
				// would have to wait out the delay too.
				if (AlertLevel < PatternAlertedLevel || DelayRanOut(E)) Accept(E);
				RaiseTo(AlertLevel, PatternAlertedLevel);
				ShowEmotion(Pawn, EMO_Startled, 1.5f);
			}
			else
			{
				const UBOOL bDisturbed = (AlertFlags & PAF_Disturbed) != 0;
				if (AlertLevel == 0 && !bDisturbed && InRange(Code, 57, 63))
				{
					// The original code survives in ValueA and PatternByte. The reaction clock
					// starts here, but the event is not marked as reacted and the level stays 0.
					E.ValueA = Code;
					E.PatternByte = static_cast<BYTE>(Code);
					E.Code = PEV_FirstNotice;
					LastReactionTime = Now;
				}
				else if (AlertLevel == 0 && bDisturbed && Now - LastReactionTime < NoticeQuietSeconds && InRange(Code, 57, 63))
					E.Code = AIEVENT_Void0;
				else if (Code == 57 || Code == 58 || Code == 70 || Code == 72 || Code == 87 || Code == 89 || Code == 90)
				{
					if (DelayRanOut(E)) { Accept(E); RaiseBy1(AlertLevel); }
				}
				else if ((Code == 60 || Code == 61) && LevelModeOn(this))
				{
					if (DelayRanOut(E)) { Accept(E); RaiseBy1(AlertLevel); }
					else if (AlertLevel == 0) bKeepGroup = 1;
				}
				else if (Code == 101)
				{
					// Code 101 alerts even when the delay refuses it; code 108 below alerts only
					// once its delay has run out.
					RaiseTo(AlertLevel, PatternAlertedLevel);
					if (DelayRanOut(E)) { Accept(E); RaiseBy1(AlertLevel); }
				}
				else if (Code == 59 || Code == 91 || Code == 108)
				{
					if (DelayRanOut(E))
					{
						if (Code == 108) RaiseTo(AlertLevel, PatternAlertedLevel);
						Accept(E);
						RaiseBy1(AlertLevel);
					}
				}
				else if (Code == 93 || Code == 97 || Code == 104 || Code == 105 || Code == 109 || Code == 112 || Code == 113 ||
					Code == 115 || Code == 118)
				{
					RaiseTo(AlertLevel, PatternAlertedLevel);
					Accept(E);
				}
				else
				{
					RaiseBy1(AlertLevel);
					Accept(E);
				}
			}
			// Cuts back the single steps above, which may pass the maximum by one.
			AlertLevel = std::min(AlertLevel, PatternMaxAlertLevel);
		}
		if (E.Code < 160 || E.Code > 185) AlertFlags |= PAF_Disturbed;
	}

	// A first notice leaves the group patterns running. So does alarm code 148, which lies outside
	// both ranges.
	if (E.Code != PEV_FirstNotice && !bKeepGroup && (InRange(E.Code, 56, 127) || E.Code >= 186)) StopGroupPatterns(E);

	// Restored before the level is compared below, so a scene-driven pawn triggers no alert
	// callback through this event. The reaction time and the flags keep their changes.
	if (IsSceneDriven(Pawn)) AlertLevel = LevelBefore;
	if (IsAlerted() && !bWasAlerted) LogStateChange(TEXT("is alerted"));
	else if (LevelBefore == 0 && AlertLevel > 0) LogStateChange(TEXT("notices something"));

	if (IsAlerted())
	{
		// OnAlerted runs only on the change to alerted, while the face is renewed by every event
		// that finds or leaves the NPC alerted.
		if (!bWasAlerted) OnAlerted(&E);
		ShowEmotion(Pawn, EMO_Alerted, -1.f);
	}

	// Comes last because the group stop above must still see the first-notice code.
	if (Pawn && (Controller->ActivityFlags & AAF_DrivenElsewhere) && E.Code == PEV_FirstNotice) E.Code = AIEVENT_Void0;
}

void ABasePattern::StopGroupPatterns(const FAIEvent& Event)
{
	(void)Event;
	// Takes the NPC's goals and those of its fellow members out of each other group pattern it
	// belongs to, then raises that pattern's StopPattern event.
	StopPatternsWith(Controller);
}

void ABasePattern::Destroy()
{
	EventBurstLocations.Empty();
	AEPattern::Destroy();
}
