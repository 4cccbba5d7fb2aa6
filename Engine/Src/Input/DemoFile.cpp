#include "engine/Input/DemoFile.h"
#include "engine/Input/InputKeys.h"

#include <cstring>

namespace
{
	DWORD FloatBits(FLOAT V)
	{
		DWORD Bits;
		std::memcpy(&Bits, &V, 4);
		return Bits;
	}
	FLOAT BitsFloat(DWORD Bits)
	{
		FLOAT V;
		std::memcpy(&V, &Bits, 4);
		return V;
	}
	DWORD LoadDword(const BYTE* P)
	{
		return DWORD(P[0]) | (DWORD(P[1]) << 8) | (DWORD(P[2]) << 16) | (DWORD(P[3]) << 24);
	}
}

void FDemoWriter::WriteDword(DWORD V)
{
	const INT At = Bytes.Add(4);
	for (INT i = 0; i < 4; ++i) Bytes(At + i) = static_cast<BYTE>(V >> (8 * i));
}

void FDemoWriter::WriteFrameDelta(FLOAT Delta)
{
	WriteDword(FloatBits(Delta));
}

void FDemoWriter::WriteRecord(BYTE Key, BYTE Action, FLOAT Value)
{
	Bytes.AddItem(Key);
	Bytes.AddItem(Action);
	WriteDword(FloatBits(Value));
}

void FDemoWriter::WriteFrameEnd(DWORD Clock)
{
	WriteMarker(DEMO_FrameEnd);
	WriteDword(Clock);
}

const char* appDemoStateName(INT State)
{
	switch (State)
	{
	case DEMOSTATE_PartnerReady: return "PartnerReady";
	case DEMOSTATE_RoomListed: return "RoomListed";
	default: return nullptr;
	}
}

INT appFindDemoState(const char* Name)
{
	for (INT State = DEMOSTATE_PartnerReady; State <= DEMOSTATE_RoomListed; ++State)
		if (Name && std::strcmp(Name, appDemoStateName(State)) == 0) return State;
	return DEMOSTATE_None;
}

void FDemoWriter::WriteWait(BYTE Kind, const char* Name, DWORD MaxFrames)
{
	const size_t Length = Name ? std::strlen(Name) : 0;
	Bytes.AddItem(Kind);
	Bytes.AddItem(static_cast<BYTE>(Length));
	WriteDword(MaxFrames);
	for (size_t i = 0; i < Length; ++i) Bytes.AddItem(static_cast<BYTE>(Name[i]));
}

void FDemoWriter::TakeBytes(TArray<BYTE>& Out)
{
	Out = Bytes;
	Bytes.Empty();
}

UBOOL FDemoReader::Open(const BYTE* InData, INT Count)
{
	Data.Empty();
	Position = 0;
	StartClock = 0;
	if (!InData || Count < 4 || Count > DEMO_MAX_FILE_SIZE) return 0;
	Data.Add(Count);
	std::memcpy(&Data(0), InData, static_cast<size_t>(Count));
	StartClock = LoadDword(&Data(0));
	Position = 4;
	return 1;
}

UBOOL FDemoReader::Take(void* Out, INT Count)
{
	if (Count < 0 || Position > Data.Num() - Count) return 0;
	std::memcpy(Out, &Data(Position), static_cast<size_t>(Count));
	Position += Count;
	return 1;
}

EDemoRead FDemoReader::ReadFrameDelta(FLOAT& Delta)
{
	const INT Left = Data.Num() - Position;
	// The recorder ends a file with the end record where the next frame time
	// would stand; no real frame is this short (a frame holds at least its two
	// markers), so six bytes left that form the end record are the end.
	if (Left <= 0) return DEMOREAD_End;
	if (Left == DEMO_RECORD_SIZE && Data(Position) == DEMO_End)
	{
		Position += DEMO_RECORD_SIZE;
		return DEMOREAD_End;
	}
	BYTE Raw[4];
	if (!Take(Raw, 4)) return DEMOREAD_Bad;
	Delta = BitsFloat(LoadDword(Raw));
	// A negative or non-finite frame time would run the game clock backwards.
	if (!(Delta >= 0.0f && Delta <= 3600.0f)) return DEMOREAD_Bad;
	return DEMOREAD_Record;
}

EDemoRead FDemoReader::ReadRecord(FDemoRecord& Record)
{
	BYTE Raw[DEMO_RECORD_SIZE];
	if (!Take(Raw, DEMO_RECORD_SIZE)) return DEMOREAD_Bad;
	Record.Key = Raw[0];
	Record.Action = Raw[1];
	Record.Value = BitsFloat(LoadDword(Raw + 2));
	Record.Clock = 0;
	Record.Page[0] = 0;
	Record.WaitFrames = 0;
	Record.State = DEMOSTATE_None;
	Error = nullptr;
	switch (Record.Key)
	{
	case DEMO_DeviceEnd:
	case DEMO_End:
		return Record.Action == KA_None ? (Record.Key == DEMO_End ? DEMOREAD_End : DEMOREAD_Marker) : DEMOREAD_Bad;
	case DEMO_FrameEnd:
	{
		if (Record.Action != KA_None) return DEMOREAD_Bad;
		BYTE Clock[4];
		if (!Take(Clock, 4)) return DEMOREAD_Bad;
		Record.Clock = LoadDword(Clock);
		return DEMOREAD_Marker;
	}
	case DEMO_WaitPage:
	case DEMO_WaitState:
		return ReadWait(Raw, Record);
	default:
		break;
	}
	if (Record.Action < KA_Press || Record.Action > KA_Axis) return DEMOREAD_Bad;
	if (Record.Value != Record.Value) return DEMOREAD_Bad;
	return DEMOREAD_Record;
}

EDemoRead FDemoReader::ReadWait(const BYTE* Raw, FDemoRecord& Record)
{
	// The length and the letters come from the file: a name too long, empty,
	// cut short or holding other letters, or a bound of no frames, is damage.
	const INT Length = Record.Action;
	Record.WaitFrames = LoadDword(Raw + 2);
	Record.Value = 0.0f;
	if (Length < 1 || Length > DEMO_MAX_PAGE_NAME || Record.WaitFrames == 0) return DEMOREAD_Bad;
	if (!Take(Record.Page, Length)) return DEMOREAD_Bad;
	Record.Page[Length] = 0;
	for (INT i = 0; i < Length; ++i)
	{
		const char C = Record.Page[i];
		if (!((C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || (C >= '0' && C <= '9') || C == '_')) return DEMOREAD_Bad;
	}
	Record.Action = KA_None;
	if (Record.Key == DEMO_WaitState)
	{
		// A newer demo's state this program cannot answer would only run out its bound.
		Record.State = appFindDemoState(Record.Page);
		if (Record.State == DEMOSTATE_None)
		{
			Error = TEXT("a wait for a state no menu reports");
			return DEMOREAD_Bad;
		}
	}
	return DEMOREAD_Marker;
}
