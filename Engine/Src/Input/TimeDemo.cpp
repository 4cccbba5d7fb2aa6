// Time demos of the input object: recording every input event and frame
// time, playing them back in place of live input, measuring the frame rate
// and writing the result sheets.
#include "engine/Input/UnInput.h"
#include "engine/Input/InputSeams.h"

#include "engine/Client/ActorInputSelector.h"
#include "engine/Client/RenderDevice.h"
#include "engine/Client/UnViewport.h"

#include "core/Base/Archive.h"
#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"
#include "core/Base/Parse.h"
#include "core/System/Clock.h"
#include "core/System/FileManager.h"
#include "core/System/Folders.h"
#include "core/System/PlatformTables.h"
#include "core/System/StartUp.h"
#include "core/System/TextFiles.h"
#include "platform/win32/Win32Layer.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{
	DWORD GDemoClock = 0;
	// The input object whose demo files are open.
	const UInput* GDemoHolder = nullptr;

	DWORD RealMilliseconds()
	{
		return static_cast<DWORD>(std::fmod(appSeconds() * 1000.0, 4294967296.0));
	}

	void WriteBytes(FArchive& Ar, const TArray<BYTE>& Bytes)
	{
		if (Bytes.Num()) Ar.Serialize(const_cast<BYTE*>(&Bytes(0)), Bytes.Num());
	}

	void WriteAnsi(FArchive& Ar, const FString& Text)
	{
		std::string Bytes;
		for (INT i = 0; i < Text.Len(); ++i)
			Bytes.push_back(static_cast<char>(Text[i] < 256 ? Text[i] : '?'));
		if (!Bytes.empty()) Ar.Serialize(Bytes.data(), static_cast<INT>(Bytes.size()));
	}

	// Writes one record's bytes at once so that the file matches what a crash leaves.
	void WriteDemo(FArchive* Ar, const FDemoWriter& W)
	{
		if (Ar) WriteBytes(*Ar, W.GetBytes());
	}
}

DWORD appDemoClock()
{
	return GDemoClock;
}

void FTimeDemoStats::AddFrame(DOUBLE FrameSeconds)
{
	++Frames;
	Seconds += FrameSeconds;
	if (FrameSeconds > Slowest) Slowest = FrameSeconds;
}

DOUBLE FTimeDemoStats::FramesPerSecond() const
{
	return Seconds > 0.0 ? Frames / Seconds : 0.0;
}

FString FTimeDemoStats::Summary() const
{
	return FString::Printf(TEXT("Time demo: %i frames drawn in %.3f seconds, %.2f frames per second, slowest frame %.2f ms"),
		Frames, Seconds, FramesPerSecond(), Slowest * 1000.0);
}

void UInput::StartTimeDemo(const TCHAR* CmdLine)
{
	if (!CmdLine) return;
	// Every local player's input is asked; a second writer would cut the
	// first one's file and interleave its records, a second reader would
	// fight over the demo clock.
	if (GDemoHolder && GDemoHolder != this)
	{
		GLog->Log(TEXT("Time demo: another player's input already holds the demo files"));
		return;
	}
	FString Name;
	if (appParseString(CmdLine, TEXT("RECORDTIMEDEMO="), Name))
	{
		if (Engine) Engine->SetShowFPS();
		DemoWriter = GFileManager ? GFileManager->CreateFileWriter(*Name, FILEWRITE_None, GNull) : nullptr;
		if (DemoWriter)
		{
			// The demo clock starts where the recording does: left at 0 until
			// the first frame's end, the second frame would last the machine
			// clock's whole reading.
			const DWORD Start = RealMilliseconds();
			FDemoWriter W;
			W.WriteHeader(Start);
			WriteDemo(DemoWriter, W);
			GDemoClock = Start;
			appSetTimeFunction(&appDemoClock);
		}
	}
	if (appParseString(CmdLine, TEXT("PLAYTIMEDEMO="), Name))
	{
		if (Engine) Engine->SetShowFPS();
		FArchive* Reader = GFileManager ? GFileManager->CreateFileReader(*Name, 0, GNull) : nullptr;
		if (Reader)
		{
			const INT Size = Reader->TotalSize();
			TArray<BYTE> Bytes;
			if (Size > 0 && Size <= DEMO_MAX_FILE_SIZE)
			{
				Bytes.Add(Size);
				Reader->Serialize(&Bytes(0), Size);
			}
			const UBOOL Failed = Reader->IsError();
			delete Reader;
			FDemoReader* Demo = new FDemoReader;
			if (!Failed && Bytes.Num() && Demo->Open(&Bytes(0), Bytes.Num()))
			{
				DemoReader = Demo;
				DemoStats = FTimeDemoStats();
				StatsPending = 1;
				GDemoClock = Demo->GetStartClock();
				WaitFramesLeft = WaitedMilliseconds = 0;
				DemoWaited = 0;
				appSetTimeFunction(&appDemoClock);
			}
			else
			{
				GLog->Logf(TEXT("Time demo %s is damaged or empty; it is not played"), *Name);
				delete Demo;
			}
		}
	}
	if (DemoWriter || DemoReader) GDemoHolder = this;
	if (DemoReader && appParseParam(CmdLine, TEXT("DUMPGRAPH")))
	{
		DumpGraph = 1;
		GraphSamples.Empty(INPUT_GRAPH_RESERVE);
	}
}

void UInput::SerializeFrameDelta(FLOAT& FrameDelta)
{
	// With both files open the recorded time is played and written again, so
	// both files stay aligned record for record.
	if (DemoReader && IsWaitingForPage()) FrameDelta = LastDemoDelta;
	else if (DemoReader)
	{
		FLOAT Recorded = FrameDelta;
		const EDemoRead R = DemoReader->ReadFrameDelta(Recorded);
		if (R == DEMOREAD_Record) FrameDelta = LastDemoDelta = Recorded;
		else EndPlayback();
	}
	if (DemoWriter)
	{
		FDemoWriter W;
		W.WriteFrameDelta(FrameDelta);
		WriteDemo(DemoWriter, W);
	}
}

UBOOL UInput::RecordDemoEvent(INT Key, INT InAction, FLOAT Value)
{
	const UBOOL ExitKey = InAction == KA_Press && (Key == KEY_Escape || Key == KEY_JoyExit);
	if (DemoWriter)
	{
		FDemoWriter W;
		W.WriteRecord(static_cast<BYTE>(Key), static_cast<BYTE>(InAction), Value);
		WriteDemo(DemoWriter, W);
		if (ExitKey) appRequestExit(0);
		return 0;
	}
	if (DemoReader)
	{
		if (ExitKey) appRequestExit(0);
		return Replaying ? 0 : 1;
	}
	return 0;
}

UBOOL UInput::RecordAxisEvent(INT Key, FLOAT Value, FLOAT Time)
{
	(void)Time;
	if (DemoWriter)
	{
		FDemoWriter W;
		W.WriteRecord(static_cast<BYTE>(Key), KA_Axis, Value);
		WriteDemo(DemoWriter, W);
		return 0;
	}
	if (DemoReader) return Replaying ? 0 : 1;
	return 0;
}

void UInput::EndPlayback()
{
	delete DemoReader;
	DemoReader = nullptr;
	if (!DemoWriter) ReleaseTimeDemo();
	appRequestExit(0);
}

void UInput::ReleaseTimeDemo()
{
	if (GDemoHolder == this) GDemoHolder = nullptr;
}

void UInput::DispatchRecord(const FDemoRecord& Record, UBOOL AxesToInputAxis)
{
	// In a lock-step game the demo stands for this station's player at its
	// devices, whichever input holds the files: its records go to that
	// player's input and into the shared input the way the viewport passes
	// live events, so that every station plays them at the same step. Played
	// at once they would move the player on this station only.
	FActorInputSelector* Players = Viewport ? Viewport->LocalPlayers : nullptr;
	const INT Own = FindOwnPlayerEntry();
	UInput* Target = Own >= 0 ? Cast<UInput>(Players->GetInput(static_cast<BYTE>(Own))) : this;
	INT Selected = -1;
	if (Own >= 0)
		for (BYTE i = 0; i < Players->Num(); ++i)
			if (Players->GetInput(i) == Viewport->Input) Selected = i;
	if (Own >= 0 && Own != Selected) Players->SelectPlayer(static_cast<BYTE>(Own));
	const INT WasLockStep = Target->LockStepInput;
	if (Own >= 0) Target->LockStepInput = 1;
	Replaying = 1;
	if (AxesToInputAxis && Record.Action == KA_Axis) Target->InputAxis(Record.Key, Record.Value, 0.0f);
	else Target->EngineInputEvent(Record.Key, Record.Action, Record.Value);
	Replaying = 0;
	Target->LockStepInput = WasLockStep;
	if (Own >= 0 && Own != Selected && Selected >= 0) Players->SelectPlayer(static_cast<BYTE>(Selected));
}

INT UInput::FindOwnPlayerEntry() const
{
	FActorInputSelector* Players = Viewport ? Viewport->LocalPlayers : nullptr;
	if (!Players || !Engine || !Engine->IsLockStepGame()) return -1;
	for (BYTE i = 0; i < Players->Num(); ++i)
	{
		UInput* In = Cast<UInput>(Players->GetInput(i));
		if (In && In->PlayerInput && In->PlayerInput->IsMasterCopy()) return i;
	}
	return -1;
}

void UInput::ApplyEveryPlayersSharedInput()
{
	// The viewport asks its players' inputs in an order of the station's role
	// and stops at the first that plays a demo: each station would apply the
	// players' input in an order of its own, and one holding the demo would
	// leave its partner's unplayed. The list order is the same on every station.
	FActorInputSelector* Players = Viewport ? Viewport->LocalPlayers : nullptr;
	if (!Players || !InLockStepGame())
	{
		ApplySharedInput();
		return;
	}
	const QWORD Pass = FrameCounter() + 1;
	for (BYTE i = 0; i < Players->Num(); ++i)
		if (UInput* In = Cast<UInput>(Players->GetInput(i)); In && In->SharedInputFrame != Pass)
		{
			In->SharedInputFrame = Pass;
			In->ApplySharedInput();
		}
}

UBOOL UInput::ReplayDeviceEvents(UBOOL KeepDevices)
{
	if (!KeepDevices) ApplyEveryPlayersSharedInput();
	if (!DemoReader || KeepDevices) return 0;
	// A waiting demo is inside a frame's key records: the device records come after them.
	if (IsWaitingForPage()) return 1;
	for (;;)
	{
		FDemoRecord Record;
		const EDemoRead R = DemoReader->ReadRecord(Record);
		if (R == DEMOREAD_Marker && Record.Key == DEMO_DeviceEnd) return 1;
		if (R != DEMOREAD_Record)
		{
			// The end record, a damaged record, or a frame marker out of place.
			if (R != DEMOREAD_End) LogDamagedRecord();
			EndPlayback();
			return 1;
		}
		DispatchRecord(Record, 1);
		if (!DemoReader) return 1;
	}
}

UBOOL UInput::ReplayFrameEvents()
{
	if (DemoWriter)
	{
		FDemoWriter W;
		W.WriteMarker(DEMO_DeviceEnd);
		WriteDemo(DemoWriter, W);
	}
	if (!DemoReader) return 1;
	if (IsWaitingForPage() && !PassWait()) return 1;
	for (;;)
	{
		FDemoRecord Record;
		const EDemoRead R = DemoReader->ReadRecord(Record);
		if (R == DEMOREAD_Marker && (Record.Key == DEMO_WaitPage || Record.Key == DEMO_WaitState))
		{
			WaitPage = FString(Record.Page);
			WaitState = Record.State;
			WaitFramesLeft = Record.WaitFrames;
			DemoWaited = 1;
			if (PassWait()) continue;
			return 1;
		}
		if (R == DEMOREAD_Marker && Record.Key == DEMO_FrameEnd)
		{
			// The clock never runs back over the frames a wait took.
			GDemoClock = Record.Clock + WaitedMilliseconds;
			return 1;
		}
		// The device step did not run this frame (the viewport read no input,
		// e.g. before its window opened): its records play here instead.
		if (R == DEMOREAD_Marker && Record.Key == DEMO_DeviceEnd) continue;
		if (R != DEMOREAD_Record)
		{
			if (R != DEMOREAD_End) LogDamagedRecord();
			EndPlayback();
			return 1;
		}
		DispatchRecord(Record, 0);
		if (!DemoReader) return 1;
	}
}

void UInput::LogDamagedRecord()
{
	const TCHAR* Why = DemoReader ? DemoReader->GetError() : nullptr;
	if (Why) GLog->Logf(TEXT("Time demo: %s ends the playback"), Why);
	else GLog->Log(TEXT("Time demo: a damaged record ends the playback"));
}

UBOOL UInput::PassWait()
{
	FEngineMenuInteraction* Menus = Viewport ? appInterfaceOf<FEngineMenuInteraction>(Viewport->MenuInteraction) : nullptr;
	const UBOOL Reached = Menus && (WaitState != DEMOSTATE_None ? Menus->IsMenuStateReached(WaitState) : Menus->IsPageOnTop(*WaitPage));
	if (Reached)
	{
		WaitFramesLeft = 0;
		return 1;
	}
	if (--WaitFramesLeft == 0)
	{
		// A page that never comes would hold the game for good; the log says which.
		if (WaitState != DEMOSTATE_None) GLog->Logf(TEXT("Time demo: the menus did not report %s in time; the playback ends"), *WaitPage);
		else GLog->Logf(TEXT("Time demo: %s did not come on top in time; the playback ends"), *WaitPage);
		EndPlayback();
		return 0;
	}
	// The waited frame runs on the demo clock like a played one.
	const DWORD Step = static_cast<DWORD>(LastDemoDelta * 1000.0f + 0.5f);
	GDemoClock += Step;
	WaitedMilliseconds += Step;
	return 0;
}

void UInput::TimeDemoStep(DOUBLE Time)
{
	(void)Time;
	if (DemoWriter)
	{
		GDemoClock = DemoReader ? GDemoClock : RealMilliseconds();
		FDemoWriter W;
		W.WriteFrameEnd(GDemoClock);
		WriteDemo(DemoWriter, W);
	}
	// Playing: the frame marker's clock was taken when the frame's records were read.
	MeasureFrame(appSeconds());
}

void UInput::MeasureFrame(DOUBLE Now)
{
	// The very first reading has no frame before it whose length it could give.
	const UBOOL HadReading = HaveLastReading;
	if (!HaveLastReading)
	{
		LastReading = Now;
		HaveLastReading = 1;
	}
	const UBOOL Drawn = FrameDrawn;
	FrameDrawn = 0;
	if (ShouldMeasureFrame() && FrameCounter() > INPUT_MEASURE_AFTER)
	{
		FrameDeltas[FrameDeltaIndex] = Now - LastReading;
		// A pass that drew nothing is no frame of the figures, however long it took.
		if (Drawn && HadReading) DemoStats.AddFrame(FrameDeltas[FrameDeltaIndex]);
		if (FrameDeltaIndex == 9)
		{
			DOUBLE Sum = 0.0;
			for (DOUBLE D : FrameDeltas) Sum += D;
			const DOUBLE Average = Sum * 0.1;
			if (!(Average > MinAverage)) MinAverage = Average;
			if (!(Average < MaxAverage)) MaxAverage = Average;
			++AverageCount;
			SumAverages += Average;
			FrameDeltaIndex = 0;
			if (DumpGraph) GraphSamples.AddItem(Average);
		}
		else ++FrameDeltaIndex;
	}
	LastReading = Now;
}

void UInput::CountPlaybackFrame()
{
	if (!DemoReader) return;
	FrameDrawn = 1;
	if (PlaybackFrames < INPUT_MEASURE_AFTER) ++PlaybackFrames;
}

void UInput::ReportTimeDemoStats()
{
	if (!StatsPending) return;
	StatsPending = 0;
	const FString Line = DemoStats.Summary();
	if (GLog) GLog->Log(*Line);
	// Whoever ran the demo reads the figures where it ran, without the log.
	std::fputs((plat::ToUtf8(*Line) + "\n").c_str(), stdout);
	std::fflush(stdout);
}

UBOOL UInput::ShouldMeasureFrame()
{
	if (!DemoReader || !Viewport || !Viewport->Actor) return 0;
	FInputController* C = Controller();
	if (C && (C->GetInputFlags() & ICF_NoMeasure)) return 0;
	// Frames that draw nothing, or stall while the device builds its shaders,
	// say nothing about the machine's speed.
	URenderDevice* Device = Viewport->RenderDevice;
	if (!Device || Device->IsCachingShaders()) return 0;
	return PlaybackFrames >= INPUT_MEASURE_AFTER;
}

void UInput::WriteTimeDemoResults(const TCHAR* Folder)
{
	if (DemoWriter)
	{
		appRestoreTimeFunction();
		FDemoWriter W;
		W.WriteEnd();
		WriteDemo(DemoWriter, W);
		DemoWriter->Close();
		delete DemoWriter;
		DemoWriter = nullptr;
	}
	if (DemoReader)
	{
		appRestoreTimeFunction();
		delete DemoReader;
		DemoReader = nullptr;
	}
	ReleaseTimeDemo();
	ReportTimeDemoStats();
	if (!GFileManager) return;
	// The sheets go to the user's own data folder, never over a read-only file.
	TCHAR Local[1024] = {};
	if (!Folder)
	{
		if (!appGetLocalDataFolder(Local, 1024)) return;
		Folder = Local;
	}
	const FString Base = FString(Folder) + TEXT("/");
	if (SumAverages > 0.0)
	{
		// The sheet grows a line per run; it is written anew whole, so that a run cut
		// short never leaves a torn sheet.
		const FString Sheet = Base + TEXT("TimeDemoResult.xls");
		TArray<BYTE> Lines;
		const UBOOL Existed = GFileManager->FileSize(*Sheet) >= 0;
		if (!Existed || appLoadFileToArray(Lines, *Sheet, GFileManager))
			if (FArchive* Ar = GFileManager->CreateFileWriter(*Sheet, FILEWRITE_Atomic, GNull))
			{
				WriteBytes(*Ar, Lines);
				if (!Lines.Num()) WriteAnsi(*Ar, TEXT("AVERAGE FPS\tMIN  FPS\tMAX  FPS\tTimeStamp\r\n\r\n"));
				WriteAnsi(*Ar, FString::Printf(TEXT("%f\t%f\t%f\t%s\r\n"), AverageCount / SumAverages, 1.0 / MaxAverage,
					1.0 / MinAverage, appTimestamp()));
				Ar->Close();
				delete Ar;
			}
	}
	if (DumpGraph)
	{
		if (FArchive* Ar = GFileManager->CreateFileWriter(*(Base + TEXT("TimeDemoGraph.xls")), FILEWRITE_Atomic, GNull))
		{
			for (INT i = 0; i < GraphSamples.Num(); ++i) WriteAnsi(*Ar, FString::Printf(TEXT("%f\r\n"), 1.0 / GraphSamples(i)));
			Ar->Close();
			delete Ar;
		}
	}
}
