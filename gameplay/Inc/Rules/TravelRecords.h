// The player's state carried from one map to the next as short text records,
// one a line: a keyword, then KEY=value pairs. The engine's travel step has the
// controller write them into GTravelData (UTF-16 with its terminating zero);
// the next level's start hands the login options to each controller, which
// reads them back into its new pawn. The text is outside data: it may come
// from a stale buffer, so every value is checked before it makes an actor.
#pragma once

#include "core/Base/DynamicArray.h"
#include "core/Base/Strings.h"

class AEPlayerController;
class FOutputDevice;

// The records of the last travel, owned by the process.
extern TArray<BYTE> GTravelData;

// The most statistic entries one STAT record adds: a count read from the text
// is never a loop bound of its own (an ITEM's units are bounded by the stack limit).
inline constexpr INT TRAVEL_MaxStatEntries = 1000;
// The longest SAVEGAME= value a controller passes on.
inline constexpr INT TRAVEL_MaxSaveNameChars = 1024;

// The records of the controller's pawn, inventory, level and mission, in the
// fixed order: HEALTH, ALARM, the slots' records, SELECTEDITEM, GAMEVAR, STAT, PREVMAPTIME.
void appWriteTravelRecords(AEPlayerController* Controller, FOutputDevice& Out);
FString appTravelRecordsText(AEPlayerController* Controller);
// Reads the text's records into the controller's pawn; stops at the first empty line.
void appReadTravelRecords(AEPlayerController* Controller, const TCHAR* Text);

// GTravelData as text: the bytes must be whole characters ending with the zero;
// anything else is refused (false, Error says why) and Text is left empty.
UBOOL appDecodeTravelData(const TArray<BYTE>& Data, FString& Text, FString& Error);
void appEncodeTravelData(const FString& Text, TArray<BYTE>& Data);

// The controller's part of a travel: with the flag the records replace GTravelData
// (the URL options themselves are the engine controller's "PLAYERNAME=" and "TRAVELDATA=").
void appStoreTravelRecords(AEPlayerController* Controller, UBOOL bWithTravelData);

// What a controller did with its login options.
enum ETravelOptionsResult : BYTE
{
	TOR_MultiMap = 0,
	TOR_LoadSave = 1,
	TOR_SaveRefused = 2,
	TOR_ReadRecords = 3,
	TOR_NoRecords = 4,
	TOR_BadRecords = 5,
};
// The controller's part of a login: a save name loads that save; else travel data
// replaces the pawn's inventory with the records; else script adds the
// multi-map information.
ETravelOptionsResult appHandleTravelOptions(AEPlayerController* Controller, const TCHAR* Options);
// A save name that can go between the quotes of a LOADGAME command: no quote,
// no control character, no more than TRAVEL_MaxSaveNameChars characters.
UBOOL appIsSafeSaveName(const FString& Name);
