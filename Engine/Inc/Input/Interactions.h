// Interactions: small objects that see key events, typed keys, the frame's
// tick, messages and drawing before or after the player's own controller.
// The interaction master keeps the global list; every viewport keeps a local
// one. The master dispatches each notification over a fresh copy of a list,
// so an interaction added or removed during a dispatch does not disturb it.
#pragma once

#include "engine/Client/PlayerInterfaces.h"

#include "core/Base/DynamicArray.h"
#include "core/Base/Strings.h"
#include "core/Object/UnClass.h"
#include "core/Object/CoreClasses.h"

class UClient;
class UViewport;
class UInteractionMaster;

class UInteractions : public UObject
{
	DECLARE_CLASS(UInteractions, UObject, 0, Engine)
};

class UInteraction : public UInteractions
{
	DECLARE_CLASS(UInteraction, UInteractions, 0, Engine)

	DWORD InteractionFlags = 0;
	UViewport* Viewport = nullptr;
	UInteractionMaster* Master = nullptr;

	// The interaction's own viewport, else the first viewport of the master's client.
	UViewport* EffectiveViewport() const;

	// What the script side of an interaction answers; the base takes nothing.
	virtual UBOOL KeyType(BYTE& Key) { (void)Key; return 0; }
	virtual UBOOL KeyEvent(BYTE& Key, BYTE& Action, FLOAT Delta) { (void)Key; (void)Action; (void)Delta; return 0; }
	virtual void Tick(FLOAT DeltaTime) { (void)DeltaTime; }
	virtual void PreRender(UObject* Canvas) { (void)Canvas; }
	virtual void PostRender(UObject* Canvas) { (void)Canvas; }
	virtual void Message(const TCHAR* Text, FLOAT Life) { (void)Text; (void)Life; }
	// The event "Initialized".
	virtual void Initialized() {}

	// Natives.
	void Initialize();
	UBOOL ConsoleCommand(const TCHAR* Command);
	// The canvas position (X, Y in pixels, Z the depth) of a world location as
	// the effective viewport's player sees it; the camera arguments start the
	// controller's view calculation in place of its own location and rotation.
	FVector WorldToScreen(const FVector& Location, const FVector* CameraLocation = nullptr, const FRotator* CameraRotation = nullptr);
	// The unit direction from the camera through a canvas position.
	FVector ScreenToWorld(const FVector& CanvasPosition, const FVector* CameraLocation = nullptr, const FRotator* CameraRotation = nullptr);
	// The far world point under a canvas position, with the camera location;
	// answers the view actor. Without a viewport or controller every answer is zero.
	UObject* ScreenToWorldPoint(const FVector& CanvasPosition, FVector& WorldPoint, FVector& CameraLocation);
};

// The typing interaction; editing and history are script behaviour.
class UConsole : public UInteraction
{
	DECLARE_CLASS(UConsole, UInteraction, CLASS_Config, Engine)
	BYTE ScriptBytes[24] = {};
	FString TypedLine;
	FString LineHistory[16];
	INT ScriptWord = 0;
	void Destroy() override;
};

class UInteractionMaster : public UInteractions, public FEngineInteractionMaster
{
	DECLARE_CLASS(UInteractionMaster, UInteractions, CLASS_Transient, Engine)

	UClient* Client = nullptr;
	INT ScriptValue = 0;
	UObject* ConsoleInteraction = nullptr;
	TArray<UInteraction*> GlobalInteractions;

	// Its console and global interactions survive every collection with it.
	void Serialize(FArchive& Ar) override;

	// --- Dispatch (the engine's calls) ---------------------------------------------
	UBOOL KeyType(BYTE Key);
	UBOOL KeyEvent(BYTE Key, BYTE Action, FLOAT Delta, UViewport* Viewport);
	void Tick(FLOAT DeltaTime);
	void PreRender(UViewport* Viewport) override;
	void PostRender(UViewport* Viewport) override;
	void Message(const TCHAR* Text, FLOAT Life);

	// --- The script events: each walks the list it is given ---------------------------
	virtual UBOOL ProcessKeyType(TArray<UInteraction*> List, BYTE& Key);
	virtual UBOOL ProcessKeyEvent(TArray<UInteraction*> List, BYTE& Key, BYTE& Action, FLOAT Delta);
	virtual void ProcessMessage(const TCHAR* Text, FLOAT Life, TArray<UInteraction*> List);
	virtual void ProcessTick(TArray<UInteraction*> List, FLOAT DeltaTime);
	virtual void ProcessPreRender(TArray<UInteraction*> List, UObject* Canvas);
	virtual void ProcessPostRender(TArray<UInteraction*> List, UObject* Canvas);

	// --- Natives -------------------------------------------------------------------
	void Travel(const TCHAR* URL);
	// Runs a command for an interaction with Ar as output (see the .cpp for lock-step).
	UBOOL ExecCommand(const TCHAR* Command, FOutputDevice& Ar);

	// --- The client's interface ------------------------------------------------------
	void SetClient(UObject* InClient) override;
	UBOOL Key(UViewport* Viewport, INT KeyCode) override;
	UBOOL InputEvent(UViewport* Viewport, INT KeyCode, INT Action, FLOAT Delta) override;
	void Message(UViewport* Viewport, const TCHAR* Text, FLOAT Time) override;
	UObject* AddInteraction(const TCHAR* ClassName, UViewport* Viewport) override;
	void RemoveInteraction(UObject* Interaction) override;
	UObject* GetConsole() override { return ConsoleInteraction; }

	void Destroy() override;
};

// The script natives of the interaction classes bound by name: the address of
// the handler that "int" + class + "exec" + name stands for, or none.
void* appFindInteractionNativeSymbol(const TCHAR* Symbol);
