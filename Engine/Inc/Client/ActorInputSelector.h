// The local players of one viewport: per player an id, an index, flags, the
// player controller and its input object. Split-screen and co-operative code
// select the current player through it.
#pragma once

#include "core/Base/CoreTypes.h"
#include "core/Base/DynamicArray.h"

class UObject;
class UViewport;

enum { VIEWPORT_PLAYER_Active = 0x2 };

struct FViewportPlayer
{
	BYTE Id = 0;
	BYTE Index = 0;
	BYTE Flags = 0;
	UObject* Controller = nullptr;
	UObject* Input = nullptr;
};

class FActorInputSelector
{
public:
	// Camera switch: 1 with the switch CAM, else -1.
	FActorInputSelector(UViewport* InOwner, INT InCameraSwitch);
	~FActorInputSelector();
	FActorInputSelector(const FActorInputSelector&) = delete;
	FActorInputSelector& operator=(const FActorInputSelector&) = delete;

	BYTE Num() const { return static_cast<BYTE>(Entries.Num()); }
	BYTE AddEntry();
	UObject* GetController(BYTE i) const;
	UObject* GetFirstController() const { return GetController(0); }
	UObject* GetInput(BYTE i) const;
	UObject* GetActiveController(BYTE i, UBOOL RequireActive) const;
	UObject* FindController(BYTE Id) const;
	UObject* FindInput(BYTE Id) const;
	UObject* FindControllerByInput(UObject* Input) const;
	UObject* FindInputByController(UObject* Controller) const;
	// 255 past the end.
	BYTE GetEntryId(BYTE i) const;
	BYTE GetEntryFlags(BYTE i) const;
	void SetController(BYTE i, UObject* Controller);
	void SetControllerActive(BYTE i, UObject* Controller, UBOOL Active);
	void SetControllerWithId(BYTE i, UObject* Controller, BYTE Id);
	void SetInput(BYTE i, UObject* Input);
	void MarkActive(BYTE i, BYTE Index);
	// The viewport's Input, Actor and size become the entry's; false without a controller.
	UBOOL SelectPlayer(BYTE i);
	UBOOL SelectActivePlayer(BYTE i, UBOOL RequireActive);
	UBOOL SelectDefault(UBOOL Second);
	UBOOL SelectById(BYTE Id);

	INT GetCameraSwitch() const { return CameraSwitch; }
	UViewport* GetOwner() const { return Owner; }

	static void* operator new(SIZE_T Size);
	static void operator delete(void* Memory);

private:
	const FViewportPlayer* Entry(BYTE i) const { return i < Entries.Num() ? Entries(i) : nullptr; }
	FViewportPlayer* Entry(BYTE i) { return i < Entries.Num() ? Entries(i) : nullptr; }

	TArray<FViewportPlayer*> Entries;
	UViewport* Owner;
	INT CameraSwitch;
};
