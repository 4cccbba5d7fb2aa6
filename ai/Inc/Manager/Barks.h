// FBarks: NPCs' short voice lines. Requests wait (one per speaker, the
// strongest kept) until the speaker and, for an exchange, a partner are free
// to talk; each bark code then keeps quiet for a while so the same remark is
// not heard over and over. Scheduling and playing run a few times a second,
// not every frame.
#pragma once

#include "core/Base/DynamicArray.h"
#include "core/Math/Vector.h"

class APawn;
class FArchive;
class UObject;
class UStruct;
class USound;

constexpr INT BARK_VoiceSets = 9;
constexpr INT BARK_AlertTypes = 4;
constexpr INT BARK_VoiceChannel = 9;
constexpr FLOAT BARK_ScheduleInterval = 0.2f;
constexpr FLOAT BARK_PlayInterval = 0.15f;
constexpr FLOAT BARK_ExchangeCoolDown = 25.f;
constexpr FLOAT BARK_SingleCoolDown = 9.f;
constexpr FLOAT BARK_PartnerRange = 800.f;
// A soldier setting out to search; a group code, so it keeps its cool-down.
constexpr BYTE BARK_SearchBegins = 30;

enum EBarkMode : BYTE
{
	BARKMODE_Maybe = 0,  // a partner answers nine times in ten
	BARKMODE_Alone = 1,
	BARKMODE_Always = 2,
};

enum EBarkFlags : DWORD
{
	BARKF_Requested = 0x4,
	BARKF_TwoVoice = 0x8,
};

struct FBarkVoiceSet
{
	USound* Single[BARK_AlertTypes] = {};
	TArray<USound*> Lines[BARK_AlertTypes];
};

struct FBarkEntry
{
	INT Code = 0;
	INT Redirect = 0;
	FBarkVoiceSet Voices[BARK_VoiceSets];
	INT Reserved = 0;
	FLOAT NextTime = 0.f;
	INT Rotation = 0;
};

// The reflected form of a bark table entry inside Outer (made once), so that
// the level information that holds the table stores it with the map.
UStruct* appBarkEntryStruct(UObject* Outer);

struct FBarkRecord
{
	APawn* Speaker = nullptr;
	APawn* Partner = nullptr;
	BYTE Code = 0;
	INT LineIndex = -1;
	FLOAT TimeLeft = 0.f;
	INT Redirect = 0;
	BYTE Mode = 0;
	INT SoundHandle = -1;
	DWORD Flags = 0;
	INT AlertType = 0;
	INT Variant = 0;
	USound* SpeakerLine = nullptr;
	TArray<USound*> SpeakerLines;
	USound* PartnerLine = nullptr;
	TArray<USound*> PartnerLines;
};

// What the bark manager asks of the level, its pawns and the voices.
class FBarkWorld
{
public:
	virtual ~FBarkWorld() = default;
	virtual UBOOL HasAudio() = 0;
	virtual FLOAT LevelTime() = 0;
	// A pawn that must not bark now (its barks are switched off).
	virtual UBOOL IsSilenced(APawn* Pawn) { (void)Pawn; return false; }
	// The line set a pawn's pattern asks for; Default without a pattern.
	virtual INT AlertTypeOf(APawn* Pawn, INT Default);
	// Not unconscious, not dying, and with a controller that is not held.
	virtual UBOOL CanSpeak(APawn* Pawn) = 0;
	virtual void GroupMembers(APawn* Pawn, TArray<APawn*>& Out) { (void)Pawn; Out.Empty(); }
	// Whether a group member's pattern lets it answer a group bark.
	virtual UBOOL CanAnswerGroupBark(APawn* Pawn) { (void)Pawn; return true; }
	// The partner the speaker's pattern links it with, if it may talk.
	virtual APawn* LinkedPartner(APawn* Speaker) { (void)Speaker; return nullptr; }
	virtual INT VoiceIndexOf(APawn* Pawn) { (void)Pawn; return 0; }
	// The pawn's voice kind; a partner of the other kind uses the next voice set.
	virtual UBOOL HasHigherVoice(APawn* Pawn) { (void)Pawn; return false; }
	virtual FVector LocationOf(APawn* Pawn);
	// Uniform in [0, 1), from the level's seeded generator.
	virtual FLOAT Random() = 0;
	// Plays a line on the pawn's voice; returns its length in seconds.
	virtual FLOAT PlayVoice(APawn* Pawn, USound* Line, INT Channel, INT& Handle) = 0;
	virtual UBOOL IsVoicePlaying(APawn* Pawn, USound* Line) = 0;
	virtual void SetVoiceVariant(INT Variant) { (void)Variant; }
	virtual void StopVoice(APawn* Pawn) = 0;
	// Clears the pawn's talking mark once its bark is over.
	virtual void StopTalking(APawn* Pawn) { (void)Pawn; }
};

class FBarks
{
public:
	TArray<FBarkRecord> ActiveBarks;
	TArray<FBarkRecord> PendingBarks;
	FLOAT ScheduleTimer = 0.f;
	FLOAT PlayTimer = 0.f;
	// The level information's table: one entry per bark code; entries 1 and 2
	// also lend their lines to others. Without one no bark is ever queued.
	TArray<FBarkEntry>* Table = nullptr;

	static UBOOL IsGroupCode(INT Code) { return Code >= 18 && Code <= 41; }

	void Update(FBarkWorld& World, FLOAT DeltaSeconds);
	void RequestBark(FBarkWorld& World, APawn* Speaker, BYTE Code, UBOOL bFlag, APawn* Partner, BYTE Mode, INT DefaultAlertType);
	UBOOL IsBarkQueued(const APawn* Speaker, BYTE Code) const;
	UBOOL IsInBark(const APawn* Pawn) const;
	void ClearBarks();
	void Schedule(FBarkWorld& World);
	void Play(FBarkWorld& World, FLOAT Elapsed);
	FBarkEntry* FindEntry(INT Code);
	void WalkReferences(FArchive& Ar);

private:
	UBOOL ResolveActive(FBarkWorld& World, const FBarkRecord& P);
	UBOOL MustWait(FBarkWorld& World, const FBarkRecord& P);
	APawn* FindPartner(FBarkWorld& World, const FBarkRecord& P);
	void FillLines(FBarkWorld& World, FBarkRecord& P, const FBarkEntry& Entry);
	void StopVoices(FBarkWorld& World, const FBarkRecord& R);
	// Advances one active bark; false when it is over.
	UBOOL PlayOne(FBarkWorld& World, FBarkRecord& R, FLOAT Elapsed);
};
