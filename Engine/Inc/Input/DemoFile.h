// The stored form of a time demo: a 4-byte start clock, then per frame a
// 4-byte frame time and 6-byte records (key or marker, action, 32-bit float
// value); the frame marker carries a 4-byte clock after it. Little-endian.
// The reader checks every record: an action outside the key actions, a
// marker with an action, or a file that stops inside a record ends playback
// with an error instead of dispatching garbage.
#pragma once

#include "core/Base/CoreTypes.h"
#include "core/Base/DynamicArray.h"

enum
{
	DEMO_DeviceEnd = 136,
	DEMO_FrameEnd = 137,
	DEMO_End = 138,
	DEMO_RECORD_SIZE = 6,
	// Larger demo files are refused: the reader holds the whole file.
	DEMO_MAX_FILE_SIZE = 256 * 1024 * 1024,
};

struct FDemoRecord
{
	BYTE Key = 0;
	BYTE Action = 0;
	FLOAT Value = 0.0f;
	// Only the frame marker has one.
	DWORD Clock = 0;
};

enum EDemoRead
{
	DEMOREAD_Record,  // a key or axis record
	DEMOREAD_Marker,  // a device or frame marker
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
	const TArray<BYTE>& GetBytes() const { return Bytes; }
	// Moves the written bytes out (a file writer flushes them this way).
	void TakeBytes(TArray<BYTE>& Out);

private:
	void WriteDword(DWORD V);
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

private:
	UBOOL Take(void* Out, INT Count);
	TArray<BYTE> Data;
	INT Position = 0;
	DWORD StartClock = 0;
};
