/*
 * Queues spoken lines for pawns and plays them as single lines or as exchanges between two voices.
 * RequestBark files a record as pending, Schedule makes it active once it may start and its sounds
 * are chosen, and Play carries it on until it ends. Update runs the last two on separate timers. A
 * higher code has priority over a lower one in both lists. The table entry of a code also holds
 * state shared by its speakers: the time it may next be used and the variant to play.
 */
#include "ai/Manager/Barks.h"

#include "ai/Controller/EAIController.h"
#include "ai/Events/AIEventPattern.h"
#include "ai/Perception/ReferenceWalk.h"
#include "core/Object/NativeMembers.h"
#include "engine/Audio/Sound.h"
#include "engine/Level/Pawn.h"

#include <cstddef>

FVector FBarkWorld::LocationOf(APawn* Pawn)
{
	return Pawn ? Pawn->Location : FVector(0.f, 0.f, 0.f);
}

INT FBarkWorld::AlertTypeOf(APawn* Pawn, INT Default)
{
	// Levels 0..5 speak in four sets: calm, wary, searching, alarmed.
	static constexpr INT TypeOfLevel[] = {0, 1, 1, 2, 3, 3};
	const AEAIController* C = Pawn ? Cast<AEAIController>(Pawn->Controller) : nullptr;
	const INT Level = C && C->Pattern ? C->Pattern->GetAlertLevel() : -1;
	if (Level < 0) return Default;
	// Levels above 5 speak like level 5.
	return TypeOfLevel[Level < 5 ? Level : 5];
}

UStruct* appBarkEntryStruct(UObject* Outer)
{
	// The voice struct is built first because the entry struct refers to it. Offsets follow the
	// C++ types by themselves, but kinds and array counts must be kept in step by hand.
	const FNativeMember VoiceMembers[] = {
		{TEXT("Single"), static_cast<INT>(offsetof(FBarkVoiceSet, Single)), NMK_Object, BARK_AlertTypes, USound::StaticClass()},
		{TEXT("Lines"), static_cast<INT>(offsetof(FBarkVoiceSet, Lines)), NMK_ObjectArray, BARK_AlertTypes, USound::StaticClass()},
	};
	UStruct* Voice = appMakeNativeMemberStruct(Outer, TEXT("BarkVoiceSet"), VoiceMembers, appNativeMemberCount(VoiceMembers),
		static_cast<INT>(sizeof(FBarkVoiceSet)));
	const FNativeMember EntryMembers[] = {
		{TEXT("Code"), static_cast<INT>(offsetof(FBarkEntry, Code)), NMK_Int},
		{TEXT("Redirect"), static_cast<INT>(offsetof(FBarkEntry, Redirect)), NMK_Int},
		{TEXT("Voices"), static_cast<INT>(offsetof(FBarkEntry, Voices)), NMK_Struct, BARK_VoiceSets, nullptr, Voice},
		{TEXT("Reserved"), static_cast<INT>(offsetof(FBarkEntry, Reserved)), NMK_Int},
		{TEXT("NextTime"), static_cast<INT>(offsetof(FBarkEntry, NextTime)), NMK_Float},
		{TEXT("Rotation"), static_cast<INT>(offsetof(FBarkEntry, Rotation)), NMK_Int},
	};
	return appMakeNativeMemberStruct(Outer, TEXT("BarkEntry"), EntryMembers, appNativeMemberCount(EntryMembers),
		static_cast<INT>(sizeof(FBarkEntry)));
}

// Returns a pointer into the table itself, so changes to the cooldown and rotation last. The first
// entry with the code wins.
FBarkEntry* FBarks::FindEntry(INT Code)
{
	if (!Table) return nullptr;
	for (INT i = 0; i < Table->Num(); ++i)
		if ((*Table)(i).Code == Code)
			return &(*Table)(i);
	return nullptr;
}

void FBarks::Update(FBarkWorld& World, FLOAT DeltaSeconds)
{
	ScheduleTimer += DeltaSeconds;
	PlayTimer += DeltaSeconds;
	if (ScheduleTimer > BARK_ScheduleInterval)
	{
		Schedule(World);
		ScheduleTimer = 0.f;
	}
	if (PlayTimer > BARK_PlayInterval)
	{
		// Play gets all the time gathered since its last run, not just this frame's.
		Play(World, PlayTimer);
		PlayTimer = 0.f;
	}
}

// Keeps at most one pending bark per speaker: a code 12 replaces a waiting 8, while a second 12 is
// dropped. Requests are also dropped for silenced speakers, unknown codes and codes still cooling
// down.
void FBarks::RequestBark(FBarkWorld& World, APawn* Speaker, BYTE Code, UBOOL bFlag, APawn* Partner, BYTE Mode, INT DefaultAlertType)
{
	if (!Speaker || !World.HasAudio() || World.IsSilenced(Speaker))
		return;
	FBarkRecord R;
	R.Speaker = Speaker;
	R.Partner = Partner;
	R.Code = Code;
	R.Mode = Mode;
	R.Flags = bFlag ? DWORD(BARKF_Requested) : 0u;
	// Fixed at the time of the request; a later change of alert does not alter the line.
	R.AlertType = World.AlertTypeOf(Speaker, DefaultAlertType);
	const FBarkEntry* Entry = FindEntry(Code);
	if (!Entry || World.LevelTime() < Entry->NextTime)
		return;
	R.Redirect = Entry->Redirect;
	for (INT i = 0; i < PendingBarks.Num(); ++i)
		if (PendingBarks(i).Speaker == Speaker)
		{
			if (Code <= PendingBarks(i).Code)
				return;
			PendingBarks.Remove(i);
			break;
		}
	PendingBarks.AddItem(R);
}

UBOOL FBarks::IsBarkQueued(const APawn* Speaker, BYTE Code) const
{
	for (const TArray<FBarkRecord>* List : {&PendingBarks, &ActiveBarks})
		for (INT i = 0; i < List->Num(); ++i)
			if ((*List)(i).Speaker == Speaker && (*List)(i).Code == Code)
				return true;
	return false;
}

UBOOL FBarks::IsInBark(const APawn* Pawn) const
{
	if (!Pawn)
		return false;
	for (INT i = 0; i < ActiveBarks.Num(); ++i)
		if (ActiveBarks(i).Speaker == Pawn || ActiveBarks(i).Partner == Pawn)
			return true;
	return false;
}

void FBarks::ClearBarks()
{
	// Only the records go; voices already playing are not stopped here.
	ActiveBarks.Empty();
	PendingBarks.Empty();
}

void FBarks::StopVoices(FBarkWorld& World, const FBarkRecord& R)
{
	if (R.Speaker)
		World.StopVoice(R.Speaker);
	if (R.Partner)
		World.StopVoice(R.Partner);
}

// Whether P may start over the barks already playing; displaced ones are dropped.
UBOOL FBarks::ResolveActive(FBarkWorld& World, const FBarkRecord& P)
{
	// First clears leading barks that involve the same speaker and have lower priority. The list
	// has its highest code in front, so the first record left is the one to beat.
	while (ActiveBarks.Num())
	{
		const FBarkRecord& H = ActiveBarks(0);
		const UBOOL bMine = H.Speaker == P.Speaker || H.Partner == P.Speaker;
		if (bMine && (P.Code > H.Code || (IsGroupCode(P.Code) && !IsGroupCode(H.Code))))
		{
			// H refers into the list, so its voices must be stopped before the record is removed.
			StopVoices(World, H);
			ActiveBarks.Remove(0);
			continue;
		}
		break;
	}
	if (!ActiveBarks.Num())
		return true;
	const FBarkRecord& H = ActiveBarks(0);
	// A group bark does not displace another, and a lower code gives way. Against a front code of
	// 30, a 20 is refused, while a 30 takes its place unless both are group codes.
	if ((IsGroupCode(P.Code) && IsGroupCode(H.Code)) || P.Code < H.Code)
		return false;
	if (H.TimeLeft > 0.f)
		StopVoices(World, H);
	ActiveBarks.Remove(0);
	return true;
}

UBOOL FBarks::MustWait(FBarkWorld& World, const FBarkRecord& P)
{
	if (!World.CanSpeak(P.Speaker) || IsInBark(P.Speaker))
		return true;
	// A group bark waits until no member of the group is in a bark.
	if (IsGroupCode(P.Code))
	{
		TArray<APawn*> Group;
		World.GroupMembers(P.Speaker, Group);
		for (INT i = 0; i < Group.Num(); ++i)
			if (IsInBark(Group(i)))
				return true;
	}
	return false;
}

APawn* FBarks::FindPartner(FBarkWorld& World, const FBarkRecord& P)
{
	if (!IsGroupCode(P.Code))
		return World.LinkedPartner(P.Speaker);
	TArray<APawn*> Group;
	World.GroupMembers(P.Speaker, Group);
	APawn* Best = nullptr;
	// Starting at the range limit makes it the cutoff: a member at that distance or beyond is not
	// chosen.
	FLOAT BestDistance = BARK_PartnerRange;
	const FVector From = World.LocationOf(P.Speaker);
	for (INT i = 0; i < Group.Num(); ++i)
	{
		APawn* M = Group(i);
		if (!M || M == P.Speaker || IsInBark(M) || !World.CanAnswerGroupBark(M) || !World.CanSpeak(M))
			continue;
		const FLOAT Distance = (World.LocationOf(M) - From).Size();
		if (Distance < BestDistance)
		{
			BestDistance = Distance;
			Best = M;
		}
	}
	return Best;
}

namespace
{
	// A voice index read from a pawn may be anything; the table has nine sets.
	INT ClampVoice(INT Index)
	{
		return Index < 0 ? 0 : Index >= BARK_VoiceSets ? BARK_VoiceSets - 1 : Index;
	}

	void FillFrom(const FBarkVoiceSet& Set, INT Alert, USound*& Single, TArray<USound*>& Lines)
	{
		// Fills only what is still empty, so the entry's own sounds win and a later fallback
		// closes the gaps.
		if (!Single)
			Single = Set.Single[Alert];
		if (!Lines.Num())
			Lines = Set.Lines[Alert];
	}
}

void FBarks::FillLines(FBarkWorld& World, FBarkRecord& P, const FBarkEntry& Entry)
{
	INT Alert = IsGroupCode(P.Code) ? 1 : P.AlertType;
	Alert = Alert < 0 ? 0 : Alert >= BARK_AlertTypes ? BARK_AlertTypes - 1 : Alert;
	const INT SpeakerVoice = ClampVoice(World.VoiceIndexOf(P.Speaker));
	FillFrom(Entry.Voices[SpeakerVoice], Alert, P.SpeakerLine, P.SpeakerLines);
	if (P.Partner)
	{
		INT PartnerVoice = World.VoiceIndexOf(P.Partner);
		const UBOOL bSpeakerHigh = World.HasHigherVoice(P.Speaker);
		// When just one of the two has the higher voice, the partner's set moves by one: index 3
		// becomes 4 beside a higher speaker. Clamping comes after the shift, so 0 stays 0 on the
		// way down.
		if (bSpeakerHigh != World.HasHigherVoice(P.Partner))
			PartnerVoice += bSpeakerHigh ? 1 : -1;
		FillFrom(Entry.Voices[ClampVoice(PartnerVoice)], Alert, P.PartnerLine, P.PartnerLines);
	}
}

void FBarks::Schedule(FBarkWorld& World)
{
	for (INT i = 0; i < PendingBarks.Num();)
	{
		// Works on a copy. A record that has to wait keeps its original request, and its partner
		// and lines are looked up afresh next time.
		FBarkRecord P = PendingBarks(i);
		if (!ResolveActive(World, P))
		{
			PendingBarks.Remove(i);
			continue;
		}
		if (MustWait(World, P))
		{
			++i;
			continue;
		}
		FBarkEntry* Entry = FindEntry(P.Code);
		if (!Entry)
		{
			PendingBarks.Remove(i);
			continue;
		}
		P.Partner = FindPartner(World, P);
		FillLines(World, P, *Entry);
		// These two redirect values are themselves codes of fallback entries.
		if (Entry->Redirect == 1 || Entry->Redirect == 2)
			if (const FBarkEntry* Fallback = FindEntry(Entry->Redirect))
				FillLines(World, P, *Fallback);
		UBOOL bFullLines = P.SpeakerLines.Num() > 0;
		for (INT k = 0; k < P.SpeakerLines.Num(); ++k)
			bFullLines &= P.SpeakerLines(k) != nullptr;
		UBOOL bTwoVoice = false;
		if (bFullLines && P.Partner)
		{
			// Without a single line the exchange is the only choice; otherwise it is taken when
			// the draw falls below 0.9.
			if (P.Mode == BARKMODE_Maybe)
				bTwoVoice = !P.SpeakerLine || World.Random() < 0.9f;
			else if (P.Mode == BARKMODE_Always)
				bTwoVoice = true;
		}
		if (!bTwoVoice && !P.SpeakerLine)
		{
			PendingBarks.Remove(i);
			continue;
		}
		const UBOOL bCools = IsGroupCode(P.Code) && P.Code != 25 && P.Code != 40;
		const FLOAT CoolDown = !bCools ? 0.f : bTwoVoice ? BARK_ExchangeCoolDown : BARK_SingleCoolDown;
		// The partner matters only for an exchange, so this waits until that has been decided.
		if (bTwoVoice && (!World.CanSpeak(P.Partner) || IsInBark(P.Partner)))
		{
			++i;
			continue;
		}
		const FLOAT Now = World.LevelTime();
		// Asked again because another bark with this code may have started since the request.
		if (Now < Entry->NextTime)
		{
			PendingBarks.Remove(i);
			continue;
		}
		Entry->NextTime = Now + CoolDown;
		if (bTwoVoice)
		{
			P.Flags |= BARKF_TwoVoice;
			P.Variant = Entry->Rotation;
			Entry->Rotation = (Entry->Rotation + 1) % 4;
		}
		// Placed before the first lower code, which keeps the highest in front and equals in order
		// of arrival.
		INT At = ActiveBarks.Num();
		for (INT k = 0; k < ActiveBarks.Num(); ++k)
			if (ActiveBarks(k).Code < P.Code)
			{
				At = k;
				break;
			}
		ActiveBarks.InsertItem(P, At);
		PendingBarks.Remove(i);
	}
}

// Returns false once the bark is over, and Play then removes it. A LineIndex of -1 means nothing
// has been played yet.
UBOOL FBarks::PlayOne(FBarkWorld& World, FBarkRecord& R, FLOAT Elapsed)
{
	R.TimeLeft -= Elapsed;
	if (!(R.Flags & BARKF_TwoVoice))
	{
		if (R.LineIndex == -1)
		{
			if (!World.CanSpeak(R.Speaker))
				return false;
			R.TimeLeft = World.PlayVoice(R.Speaker, R.SpeakerLine, BARK_VoiceChannel, R.SoundHandle);
			R.LineIndex = 0;
			return true;
		}
		if (World.IsVoicePlaying(R.Speaker, R.SpeakerLine))
			return true;
		World.StopTalking(R.Speaker);
		return false;
	}
	auto VoiceOf = [&R](INT Index) { return (Index & 1) ? R.Partner : R.Speaker; };
	auto LinesOf = [&R](INT Index) -> const TArray<USound*>& { return (Index & 1) ? R.PartnerLines : R.SpeakerLines; };
	UBOOL bGoOn = true;
	if (R.LineIndex == -1 || !World.IsVoicePlaying(VoiceOf(R.LineIndex), LinesOf(R.LineIndex)(R.LineIndex)))
	{
		++R.LineIndex;
		APawn* Voice = VoiceOf(R.LineIndex);
		const TArray<USound*>& Lines = LinesOf(R.LineIndex);
		if (R.LineIndex >= Lines.Num())
			bGoOn = false;
		else if (World.CanSpeak(Voice))
		{
			World.SetVoiceVariant(R.Variant);
			R.TimeLeft = World.PlayVoice(Voice, Lines(R.LineIndex), BARK_VoiceChannel, R.SoundHandle);
		}
		else
			bGoOn = false;
	}
	else
	{
		APawn* Current = VoiceOf(R.LineIndex);
		// The next voice is checked while the current one talks, so the exchange ends early if
		// nobody can answer.
		if (!World.CanSpeak(VoiceOf(R.LineIndex + 1)))
			bGoOn = false;
		else if (!World.CanSpeak(Current))
		{
			World.StopVoice(Current);
			bGoOn = false;
		}
	}
	if (!bGoOn)
	{
		World.StopTalking(R.Speaker);
		if (R.Partner)
			World.StopTalking(R.Partner);
	}
	return bGoOn;
}

void FBarks::Play(FBarkWorld& World, FLOAT Elapsed)
{
	// Without sound the running barks wait where they are.
	if (!World.HasAudio())
		return;
	for (INT i = 0; i < ActiveBarks.Num();)
	{
		if (PlayOne(World, ActiveBarks(i), Elapsed))
			++i;
		else
			ActiveBarks.Remove(i);
	}
}

void FBarks::WalkReferences(FArchive& Ar)
{
	// Records in both lists hold pawns and sounds by plain pointer, so a new object pointer in the
	// record needs a line here too.
	for (TArray<FBarkRecord>* List : {&PendingBarks, &ActiveBarks})
		for (INT i = 0; i < List->Num(); ++i)
		{
			FBarkRecord& R = (*List)(i);
			appWalkReference(Ar, R.Speaker);
			appWalkReference(Ar, R.Partner);
			appWalkReference(Ar, R.SpeakerLine);
			appWalkReference(Ar, R.PartnerLine);
			for (INT k = 0; k < R.SpeakerLines.Num(); ++k) appWalkReference(Ar, R.SpeakerLines(k));
			for (INT k = 0; k < R.PartnerLines.Num(); ++k) appWalkReference(Ar, R.PartnerLines(k));
		}
}
