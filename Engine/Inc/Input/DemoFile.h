// The stored form of a time demo: a 4-byte start clock, then per frame a
// 4-byte frame time and 6-byte records (key or marker, action, 32-bit float
// value); the frame marker carries a 4-byte clock after it. Little-endian.
// The reader checks every record: an action outside the key actions, a
// marker with an action, or a file that stops inside a record ends playback
// with an error instead of dispatching garbage.
// A wait record holds the playback until a named menu page is on top, so a
// demo can follow a game that answers in its own time (a partner's session):
// its action byte is the name's length, its value the most frames it waits
// (a whole number), and the name's letters follow it. A state wait has the
// same form and holds until the menus report a state of the session by its
// name (the partner ready, a room listed); a name the reader does not know is
// damage, so a demo never waits for something no menu can answer.
#pragma once

#include "core/Base/CoreTypes.h"
#include "core/Base/DynamicArray.h"

enum
{
	DEMO_DeviceEnd = 136,
	DEMO_FrameEnd = 137,
	DEMO_End = 138,
	DEMO_WaitPage = 139,
	DEMO_WaitState = 140,
	// A page name's longest length; its letters are ASCII letters, digits and '_'.
	DEMO_MAX_PAGE_NAME = 63,
	DEMO_RECORD_SIZE = 6,
	// Larger demo files are refused: the reader holds the whole file.
	DEMO_MAX_FILE_SIZE = 256 * 1024 * 1024,
};

// The states a demo can wait for; the stored name of each is its text below.
enum EDemoState
{
	DEMOSTATE_None = 0,
	// On the host's lobby: the partner is in the session and ready.
	DEMOSTATE_PartnerReady = 1,
	// On the room list: a room is listed and can be joined.
	DEMOSTATE_RoomListed = 2,
};
// "PartnerReady", "RoomListed"; null for any other number.
const char* appDemoStateName(INT State);
// The state of that stored name, DEMOSTATE_None when none is.
INT appFindDemoState(const char* Name);

struct FDemoRecord
{
	BYTE Key = 0;
	BYTE Action = 0;
	FLOAT Value = 0.0f;
	// Only the frame marker has one.
	DWORD Clock = 0;
	// Only the wait records have them: the page or the state's name awaited, and
	// the most frames it waits; the state wait also its number.
	char Page[DEMO_MAX_PAGE_NAME + 1] = {};
	DWORD WaitFrames = 0;
	INT State = DEMOSTATE_None;
};

enum EDemoRead
{
	DEMOREAD_Record,  // a key or axis record
	DEMOREAD_Marker,  // a device or frame marker, or a wait record
	DEMOREAD_End,     // the end record, or the end of the file where a frame would start
	DEMOREAD_Bad,     // damaged: playback stops
};

class FDemoWriter
{
public:
	void WriteHeader(DWORD Clock) { WriteDword(Clock); }
	void WriteFrameDelta(FLOAT Delta);
	void WriteRecord(BYTE Key, BYTE Action, FLOAT Value);
	void WriteMarker(BYTE Marker) { WriteRecord(Marker, 0, 0.0f); }
	void WriteFrameEnd(DWORD Clock);
	void WriteEnd() { WriteMarker(DEMO_End); }
	// Name must be a valid page name (see the reader) and MaxFrames at least 1.
	void WriteWaitPage(const char* Name, DWORD MaxFrames) { WriteWait(DEMO_WaitPage, Name, MaxFrames); }
	// State must be one of the states above and MaxFrames at least 1.
	void WriteWaitState(INT State, DWORD MaxFrames) { WriteWait(DEMO_WaitState, appDemoStateName(State), MaxFrames); }
	const TArray<BYTE>& GetBytes() const { return Bytes; }
	// Moves the written bytes out (a file writer flushes them this way).
	void TakeBytes(TArray<BYTE>& Out);

private:
	void WriteDword(DWORD V);
	void WriteWait(BYTE Kind, const char* Name, DWORD MaxFrames);
	TArray<BYTE> Bytes;
};

class FDemoReader
{
public:
	FDemoReader() = default;
	// Takes the file's bytes; false when not even the header is there.
	UBOOL Open(const BYTE* Data, INT Count);
	DWORD GetStartClock() const { return StartClock; }
	// The frame time before a frame's records. DEMOREAD_End when only the end
	// record (or nothing) is left, so a recorder's end marker is reached.
	EDemoRead ReadFrameDelta(FLOAT& Delta);
	EDemoRead ReadRecord(FDemoRecord& Record);
	UBOOL AtEnd() const { return Position >= Data.Num(); }
	INT GetPosition() const { return Position; }
	// Why the last record was refused, when the reader can tell more than "damaged"; else null.
	const TCHAR* GetError() const { return Error; }

private:
	UBOOL Take(void* Out, INT Count);
	EDemoRead ReadWait(const BYTE* Raw, FDemoRecord& Record);
	const TCHAR* Error = nullptr;
	TArray<BYTE> Data;
	INT Position = 0;
	DWORD StartClock = 0;
};
