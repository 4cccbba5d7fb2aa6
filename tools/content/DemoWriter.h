// The first time demo: the player walks from the start in room A over the
// step (crouching for a stretch of room A), along the corridor and off the
// ledge into room B, stops, and the
// demo ends with the record that asks the program to exit.
#pragma once

#include "engine/Input/DemoFile.h"

#include "core/Base/CoreTypes.h"
#include "core/Base/DynamicArray.h"
#include "core/Base/Strings.h"

namespace FirstDemo
{
	// Under the game tree's Data/Demos; played with "PLAYTIMEDEMO=..\Data\Demos\Courtyard.dem".
	inline constexpr const TCHAR* FileName = TEXT("Courtyard.dem");
	inline constexpr FLOAT FrameSeconds = 1.f / 30.f;
	// The forward key of the default bindings ("W=MoveForward").
	inline constexpr BYTE ForwardKey = 'W';
	inline constexpr INT WalkFrames = 150;
	inline constexpr INT RestFrames = 30;
	// The crouch key of the default bindings ("C=Duck"), held for a stretch of room A.
	inline constexpr BYTE CrouchKey = 'C';
	inline constexpr INT CrouchFrom = 20;
	inline constexpr INT CrouchTo = 50;
	// The demo clock starts at a fixed value and runs in whole milliseconds per frame.
	inline constexpr DWORD StartClock = 0;
}

// The demo's stored bytes (the same on every run).
TArray<BYTE> appBuildFirstDemo();

// A key event of a demo on top of the first demo's walk.
struct FDemoKeyEvent
{
	INT Frame;
	BYTE Key;
	BYTE Action;
};
// A frame's hold until a menu page is on top, at most MaxFrames frames; the
// frame's key events play once it is there.
struct FDemoPageWait
{
	INT Frame;
	const char* Page;
	DWORD MaxFrames;
	// A state the menus report instead of a page (then Page is not read).
	INT State = DEMOSTATE_None;
};
// Frames frames of the first demo's frame time, with these key events and no others,
// and the frames given held until their pages are up.
TArray<BYTE> appBuildKeyDemo(INT Frames, const FDemoKeyEvent* Events, INT EventCount, const FDemoPageWait* Waits = nullptr, INT WaitCount = 0);
// The first demo's walk over Frames frames (at least its own), with the further key events.
TArray<BYTE> appBuildWalkDemo(INT Frames, const FDemoKeyEvent* Extra, INT ExtraCount);
// Writes a demo's bytes as Data/Demos/<Name> of the game tree.
bool appWriteDemoFile(const FString& GameDir, const TCHAR* Name, const TArray<BYTE>& Bytes, FString& Error);
