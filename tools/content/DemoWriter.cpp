// Each frame is stored as the input object reads it back: the frame time,
// the device events up to their marker, then the frame's key events up to
// the frame marker and its clock.
#include "DemoWriter.h"
#include "ContentTool.h"

#include "engine/Input/DemoFile.h"
#include "engine/Input/InputKeys.h"
#include "core/System/FileManager.h"
#include "core/Base/Archive.h"
#include "core/Base/OutputDevice.h"
#include "core/Base/CoreGlobals.h"

// Waits and Events need no sorting: both lists are searched in full for each frame, and entries of
// the same frame are written in list order. Entries outside 0 to Frames - 1 are left out without
// an error.
TArray<BYTE> appBuildKeyDemo(INT Frames, const FDemoKeyEvent* Events, INT EventCount, const FDemoPageWait* Waits, INT WaitCount)
{
	using namespace FirstDemo;
	FDemoWriter W;
	W.WriteHeader(StartClock);
	// Rounds to the nearest whole millisecond: a thirtieth of a second gives 33.
	const DWORD FrameMilliseconds = static_cast<DWORD>(FrameSeconds * 1000.f + 0.5f);
	for (INT Frame = 0; Frame < Frames; ++Frame)
	{
		W.WriteFrameDelta(FrameSeconds);
		W.WriteMarker(DEMO_DeviceEnd);
		// Waits are written before the frame's keys, so that the keys come only after the hold.
		for (INT i = 0; i < WaitCount; ++i)
		{
			if (Waits[i].Frame != Frame) continue;
			if (Waits[i].State != DEMOSTATE_None) W.WriteWaitState(Waits[i].State, Waits[i].MaxFrames);
			else W.WriteWaitPage(Waits[i].Page, Waits[i].MaxFrames);
		}
		for (INT i = 0; i < EventCount; ++i)
			if (Events[i].Frame == Frame) W.WriteRecord(Events[i].Key, Events[i].Action, 0.f);
		// The clock is that of the frame's end: 33 for frame 0, 66 for frame 1.
		W.WriteFrameEnd(StartClock + static_cast<DWORD>(Frame + 1) * FrameMilliseconds);
	}
	W.WriteEnd();
	TArray<BYTE> Bytes;
	W.TakeBytes(Bytes);
	return Bytes;
}

TArray<BYTE> appBuildWalkDemo(INT Frames, const FDemoKeyEvent* Extra, INT ExtraCount)
{
	using namespace FirstDemo;
	const INT WalkDemoFrames = WalkFrames + RestFrames;
	// A shorter length would cut off the walk, so it is raised to 150 + 30 = 180;
	// appBuildFirstDemo passes 0 to get just that.
	if (Frames < WalkDemoFrames) Frames = WalkDemoFrames;
	TArray<FDemoKeyEvent> Events;
	for (const FDemoKeyEvent& E : {FDemoKeyEvent{0, ForwardKey, KA_Press}, FDemoKeyEvent{CrouchFrom, CrouchKey, KA_Press},
		     FDemoKeyEvent{CrouchTo, CrouchKey, KA_Release}, FDemoKeyEvent{WalkFrames, ForwardKey, KA_Release}})
		Events.AddItem(E);
	// Further events follow the walk's own, also within a shared frame.
	for (INT i = 0; i < ExtraCount; ++i) Events.AddItem(Extra[i]);
	return appBuildKeyDemo(Frames, &Events(0), Events.Num());
}

TArray<BYTE> appBuildFirstDemo() { return appBuildWalkDemo(0, nullptr, 0); }

// Returns false with a message in Error on failure, and leaves Error untouched on success. Bytes
// must not be empty, as its first element is taken.
bool appWriteDemoFile(const FString& GameDir, const TCHAR* Name, const TArray<BYTE>& Bytes, FString& Error)
{
	const FString Folder = GameDir + TEXT("/Data/Demos");
	if (!GFileManager->MakeDirectory(*Folder, 1))
	{
		Error = FString::Printf(TEXT("%s could not be made"), *Folder);
		return false;
	}
	const FString Path = Folder + TEXT("/") + Name;
	FArchive* Ar = GFileManager->CreateFileWriter(*Path, FILEWRITE_Atomic, GNull);
	if (!Ar)
	{
		Error = FString::Printf(TEXT("%s could not be opened for writing"), *Path);
		return false;
	}
	Ar->Serialize(const_cast<BYTE*>(&Bytes(0)), Bytes.Num());
	// Close comes before the error check, so that an error met while closing counts too. The
	// archive is deleted whether or not the write succeeded.
	const UBOOL Written = Ar->Close() && !Ar->IsError();
	delete Ar;
	if (!Written)
	{
		Error = FString::Printf(TEXT("%s could not be written"), *Path);
		return false;
	}
	return true;
}

bool WriteFirstDemo(const FString& GameDir, FString& Error)
{
	return appWriteDemoFile(GameDir, FirstDemo::FileName, appBuildFirstDemo(), Error);
}
