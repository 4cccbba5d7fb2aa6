// AESpeechDispatcher: hands out a group of NPCs' conversation lines, so that
// a line is spoken once and only one NPC of the group talks at a time.
#pragma once

#include "engine/Level/Actor.h"

class APawn;

// A kind of talk a line serves; a line of the any kind serves every wish.
enum ESpeechKind : BYTE
{
	SPEECHKIND_First = 0,
	SPEECHKIND_Second = 1,
	SPEECHKIND_Any = 2,
};

enum ESpeechLineFlags : DWORD
{
	SPEECHLINE_Used = 0x1,
};

struct FSpeechLine
{
	// Name under which the level lists the conversation to play; None: an empty line.
	FName LineName;
	BYTE LineKind = 0;
	DWORD LineFlags = 0;
};

// What the dispatcher asks of the level and the speakers.
class FSpeechWorld
{
public:
	virtual ~FSpeechWorld() = default;
	// The conversation the level lists under Name (the last of several counts); null when none.
	virtual UObject* FindConversation(FName Name) = 0;
	// Drops the pawn's current interaction, if any.
	virtual void ResetInteraction(APawn* Pawn) = 0;
};

class AESpeechDispatcher : public AActor
{
	DECLARE_CLASS(AESpeechDispatcher, AActor, 0, Tessera)
	void StaticConstructor();

public:
	TArray<FSpeechLine> Lines;
	TArray<APawn*> Speakers;
	// Bit 0: active; an inactive dispatcher has no lines to give.
	DWORD DispatcherFlags = 0;

	UBOOL HasLine(BYTE& WantedKind) const;
	// Takes the first free line of the kind and writes its conversation to
	// Out (unchanged when the level lists none); the other speakers stop
	// what they were doing so only one of them talks. True when a line was taken.
	UBOOL TakeLine(FSpeechWorld& World, APawn* Excluded, BYTE& WantedKind, UObject*& Out);
	INT ReplaceActorReference(AActor* Old, AActor* New);
	void Serialize(FArchive& Ar) override;

	// The dispatcher of the level's actors that lists the pawn; null when none.
	static AESpeechDispatcher* FindFor(const TArray<AActor*>& Actors, const APawn* Pawn);
};
