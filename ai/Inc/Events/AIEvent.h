// The AI event record: what an NPC is told happened. Copied by value into the
// AI manager's queues and handed to the behaviour patterns; the first byte is
// the code, the rest is read only as far as the code defines it.
#pragma once

#include "core/Math/Vector.h"

class AActor;
class AEAIController;

// The codes the native side treats specially; the others pass through by value
// (0..128 shared stimuli, 129..255 personal events).
enum EAIEventCode : BYTE
{
	AIEVENT_Void0 = 0,
	AIEVENT_Code57 = 57,
	AIEVENT_Code58 = 58,
	AIEVENT_Suspicious = 70,
	AIEVENT_AwarenessLow = 72,
	AIEVENT_GroupMemberDown = 86,
	AIEVENT_Code87 = 87,
	AIEVENT_Code89 = 89,
	AIEVENT_AwarenessMedium = 90,
	AIEVENT_Code91 = 91,
	AIEVENT_AwarenessHigh = 101,
	AIEVENT_DownedPawn = 111,
	AIEVENT_Code120 = 120,
	AIEVENT_Code121 = 121,
	AIEVENT_AwarenessFull = 122,
	AIEVENT_AwarenessClose = 123,
	AIEVENT_Code126 = 126,
	AIEVENT_Void = 129,
	// A soldier tells the squad mate holding the enemy which sides the two go round by; ValueA says how.
	AIEVENT_Code140 = 140,
	// A soldier calls its squad mates on the same enemy to it; Subject is the caller.
	AIEVENT_Code141 = 141,
	// The controller's walk found its destination taken; Subject is what stands there.
	AIEVENT_Code170 = 170,
	AIEVENT_GoalSucceeded = 177,
	AIEVENT_GoalFailed = 178,
	// A still NPC stands in another's way; Subject is the pawn it blocks.
	AIEVENT_Code180 = 180,
	AIEVENT_EnemySpotted = 187,
};

// The highest code still delivered as a shared stimulus.
constexpr BYTE AIEVENT_LastStimulus = 128;

struct FAIEvent
{
	BYTE Code = 0;
	INT Param = 0;
	FVector Location{0.f, 0.f, 0.f};
	FVector SecondLocation{0.f, 0.f, 0.f};
	FVector Direction{0.f, 0.f, 0.f};
	// Kept from the older request when a pattern's queue merges two.
	FVector KeptLocation{0.f, 0.f, 0.f};
	AActor* Subject = nullptr;
	AActor* Other = nullptr;
	INT Reserved1[2] = {};
	FLOAT Time = 0.f;
	AEAIController* Receiver = nullptr;
	DWORD EventFlags = 0;
	INT ValueA = 0;
	INT ValueB = 0;
	BYTE PatternByte = 0;
	INT Reserved2 = 0;
	INT Value = 0;
	INT Tag = 0;
	DWORD ExtraFlags = 0;
	// A pattern's queue: bit 0x1 kept from the older request when two merge.
	DWORD MergeFlags = 0;
	// A pattern's queue: bit 0x1 makes a group request go to the front when it merges, and later group requests queue behind it.
	DWORD StickyFlags = 0;
	// For an interrupt request (code 153), the code the request really has.
	BYTE RealCode = 0;
	// The pawn that reported the event; a pattern's queue keeps it only on its front request.
	AActor* Reporter = nullptr;
	BYTE AwarenessLevel = 0;
	DWORD MarkFlags = 0;
	INT FilterWord = 0;
	FLOAT SinceLastEvent = 0.f;
};
