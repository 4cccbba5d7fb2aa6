// AEPlayerController: the local player's controller. Turns the input axes of
// its script-side class into the pawn's acceleration and the camera's look
// input, owns the player's camera, and takes its view from that camera.
#pragma once

#include "engine/Level/PlayerController.h"

class UInput;
class AEPawn;
class AEPlayerCam;
class AEPlayerInfo;
class UEGameSettings;
class USound;
class FCollisionElement;
class FLevelSceneNode;
struct FPawnExtrasContext;

// The input axes a player tick reads (script float properties of the
// controller's class, filled by the input bindings' "Axis" commands).
struct FPlayerAxes
{
	FLOAT BaseY = 0.f;  // forward (+) and back
	FLOAT Strafe = 0.f; // right (+) and left
	FLOAT Turn = 0.f;   // yaw, units per second
	FLOAT LookUp = 0.f; // pitch, units per second
	FLOAT MouseX = 0.f;
	FLOAT MouseY = 0.f;
	UBOOL bDuck = 0;
	UBOOL bJump = 0;
	UBOOL bPickUp = 0;
	UBOOL bFire = 0;
	UBOOL bCloseAction = 0;
	UBOOL bTorch = 0;
};

// The tag the content gives a thing the player can pick up, carry and throw.
inline constexpr const TCHAR* PickUpActorTag = TEXT("PickUp");

// Bits of AEPlayerController::MoveFlags.
enum EPlayerMoveFlags : DWORD
{
	// Either keeps the held trigger from firing again and the close action from starting.
	PMF_NoRepeatFireA = 0x1,
	PMF_NoRepeatFireB = 0x1000,
	PMF_MirrorCameraYaw = 0x8,
	// Script's mark for the frame, cleared by every tick.
	PMF_FrameMark = 0x100,
	PMF_MirrorCameraOffset = 0x8000,
	// The throw in hand is a charged one: its reach comes from the time held.
	PMF_ChargedThrow = 0x10000,
};

// Bits of AEPlayerController::PlayerViewFlags.
enum EPlayerCameraViewFlags : DWORD
{
	// The camera leaves the controller where it is.
	PVF_CameraKeepsLocation = 0x4,
};

// A gameplay object's claim on the player's view or control; the last entry of
// the list (sorted by priority, equal priorities in the order made) wins.
struct FControlRequest
{
	AActor* Requester = nullptr;
	// 0 the controller itself, 1 a gameplay object, 2 anything else.
	INT Priority = 0;
	INT Value = 0;
	INT Mode = 0;
	BYTE Flag = 0;
};

// A cached line of sight between two pawns, retraced once it is as old as its lifetime.
struct FTimedEntry
{
	APawn* PawnA = nullptr;
	APawn* PawnB = nullptr;
	AActor* HitActor = nullptr;
	FLOAT Age = 0.f;
	FLOAT Lifetime = 0.f;
};

enum
{
	// The controller's flag word: input is ignored; an interaction GUI is shown.
	PCF_IgnoreInput = 0x40,
	PCF_InteractionGUIShown = 0x20,
	// Script's marks for the frame: the first is cleared by every tick, the second stops repeat fire.
	PCF_FrameMark = 0x1,
	PCF_ScriptHold = 0x100,
	PLAYER_SPEED_HISTORY = 10,
	// Interaction types 1..8 (1 the hacking GUI), each with its GUI actor.
	INTERACTION_GUI_TYPES = 8,
	PCL_LevelStart = 0x100,
};

// Bits of AEPlayerController::MenuFlags, which the menus set: while the menus
// hold the player the game ignores his gameplay input; a page that takes typed
// text locks his key bindings (with bAcceptInput cleared).
enum EPlayerMenuFlags : DWORD
{
	PMENU_MenuHold = 0x1,
	PMENU_InputLocked = 0x2,
	// The menus also hand the game their cursor (MenuMouseX/Y), for screens the game draws itself.
	PMENU_MenuMouse = 0x4,
	// Set by the game; a loaded game starts with it clear.
	PMENU_ClearedOnLoad = 0x200,
};

// Bits of AEPlayerController::StatusFlags.
enum EPlayerStatusFlags : DWORD
{
	// NPCs count the player as one who can take aim at them; script clears it while he cannot.
	PCS_Targetable = 0x2000,
};

// Bits of AEPlayerController::AimFlags.
enum EPlayerAimFlags : DWORD
{
	PAIM_Valid = 0x1,
};

class AEPlayerController : public APlayerController
{
	DECLARE_CLASS(AEPlayerController, APlayerController, 0, Tessera)
	void StaticConstructor();

	AEPawn* PlayerPawn = nullptr;
	UObject* GameSettings = nullptr;
	DWORD MoveFlags = 0;
	DWORD ActionFlags = 0;
	AEPlayerCam* PlayerCam = nullptr;
	AEPlayerInfo* PlayerInfo = nullptr;
	DWORD PlayerViewFlags = 0;
	// The look and move input as the camera reads it: forward and strafe -1..1,
	// turn and look about -1..1 for a stick (look positive turns the view down),
	// the raw mouse axes only tested for non-zero; the sensitivity 0..200.
	FLOAT InputForward = 0.f;
	FLOAT InputStrafe = 0.f;
	FLOAT InputTurn = 0.f;
	FLOAT InputLookUp = 0.f;
	FLOAT InputMouseX = 0.f;
	FLOAT InputMouseY = 0.f;
	FLOAT LookSensitivity = 100.f;
	// The walking speed curve: ground speeds at fraction 0, at the break and at
	// 1 standing, at 0 and 1 crouched; the smoothed fraction 0..1.
	FLOAT SpeedFraction = 0.f;
	FLOAT WalkSpeedMin = 0.f;
	FLOAT WalkSpeedBreak = 0.f;
	FLOAT WalkSpeedMid = 0.f;
	FLOAT WalkSpeedMax = 0.f;
	FLOAT CrouchSpeedMin = 0.f;
	FLOAT CrouchSpeedMax = 0.f;
	AActor* InteractionGUIs[INTERACTION_GUI_TYPES] = {};
	BYTE ActiveInteractionGUI = 0;
	TArray<FControlRequest> ControlRequests;
	INT DefaultControlValue = 0;
	INT ControlValue = 0;
	INT ControlMode = 0;
	TArray<FTimedEntry> TimedEntries;
	INT IgnoreInputCount = 0;
	// Who holds the player from acting; bit 8 (PCL_LevelStart) while the level starts.
	DWORD ControlLockFlags = 0;
	FLOAT SpeedHistory[PLAYER_SPEED_HISTORY] = {};
	INT SpeedHistoryIndex = 0;
	// The fire input 0..1, the weapon slots and script's repeat-fire timer.
	FLOAT FireInput = 0.f;
	AActor* MainGun = nullptr;
	AActor* SecondaryWeapon = nullptr;
	AActor* CurrentWeapon = nullptr;
	FLOAT RepeatFireTime = 0.f;
	// A further thing script keeps in the hands that is never held ready to throw.
	AActor* NoThrowPoseItem = nullptr;
	// Script's: the player is waiting, so the standing pawn plays no idle fidget.
	INT bWaiting = 0;
	// The actor the head turns toward while it is in front.
	AActor* LookTarget = nullptr;
	// The head's gesture machine: the gesture played and the one script asks
	// for (0 follow, 1 look around, 2 pause, 3 hold, 4 one way, 5 sweep), the
	// wait before the head follows the view again, the step inside a gesture
	// and its time, and the direction the gestures hand to the head.
	FVector LookDirection;
	BYTE LookMode = 0;
	BYTE RequestedLookMode = 0;
	BYTE LookDelay = 0;
	BYTE LookStage = 0;
	FLOAT LookTimer = 0.f;
	// What the player says now and then when a shot of theirs hits the walls.
	USound* RemarkSound = nullptr;
	// Played on the controller when a radio conversation starts.
	USound* CommStartSound = nullptr;
	// The player's mission: statistics, goals, notes and data (a class of the game rules).
	UObject* MissionManager = nullptr;
	// --- What the menus hand the game ---------------------------------------------------------
	DWORD MenuFlags = 0;
	// Key presses reach the player's key bindings; false while a page locks his input.
	BYTE bAcceptInput = 1;
	// The key pad's page is open: the game takes the mouse clicks on the key pad.
	BYTE KeyPadOpenFlag = 0;
	// The menus' cursor in viewport pixels while PMENU_MenuMouse is set.
	FLOAT MenuMouseX = 0.f;
	FLOAT MenuMouseY = 0.f;
	// Either of the two hides the HUD's marks (the reticles) while the game shows something of its own.
	BYTE HudSuppressFlags[2] = {};
	// The actor of the player's heads-up display, none without one; the end of a mission resets it.
	AActor* HudActor = nullptr;
	// This controller stands for the co-operative partner another station drives:
	// its menus keep no profile of their own.
	BYTE bRemotePartner = 0;
	// Bit 0 mirrors the client's option bit once a profile is current.
	DWORD OptionFlags = 0;
	// --- What the controller's moves keep between frames -----------------------------------
	// The rappel rope: its anchor and swing points, which bones and tags anchor it, bit 0x1 to
	// take a new anchor, its actor and its display mode 0..5.
	FVector RopeAnchor;
	FVector RopeSwing;
	BYTE RopeType = 0;
	DWORD RopeFlags = 0;
	AActor* Rope = nullptr;
	INT RopeMode = 0;
	// What the rope swings to or is pulled in by: its height lowers the new anchor.
	AActor* RopeTarget = nullptr;
	// The remote-view device: the use input held, the actor it aims at.
	BYTE RVDUseInput = 0;
	AActor* RVDAimActor = nullptr;
	// The device's state, ticked while script has it active.
	class UERVD* RVD = nullptr;
	// Who the short-range attack strikes and what the break move breaks.
	AActor* AttackTarget = nullptr;
	AActor* BreakTarget = nullptr;
	// The level time of the last stop-and-stand.
	FLOAT LastStopTime = 0.f;
	// The obstacle vault's animations and the weight of the low one.
	FName VaultAnim;
	FName VaultAnimLow;
	FLOAT VaultBlend = 0.f;
	// The aimed throw: its launch velocity in the controller's frame, how long the input is held, its aim point.
	FVector ThrowVelocity;
	FLOAT ThrowChargeTime = 0.f;
	FVector ThrowTarget;
	// The edge stop's edge direction and input threshold (also the beam end's).
	FVector EdgeDirection;
	FLOAT EdgeInputThreshold = 0.f;
	// Extra reach while hanging from a ledge; the width measure 0..1 of the last split-jump search.
	FLOAT LedgeReachBonus = 0.f;
	FLOAT SplitJumpWidth = 0.f;
	// The kind of element beside the top of the ladder or pipe being climbed.
	INT ExitKind = 0;
	// What a crouched move stores.
	FVector CrouchMoveOffset;
	INT CrouchMoveValue = 0;
	// Where the last accepted vault lands (beyond the obstacle, or crouched on its top).
	FVector VaultLanding;
	// The built-in content's vault: the jump button as last seen, the move's phase
	// (0 none, 1 to the obstacle, 2 over or onto it) and its time in that phase.
	BYTE bJumpHeld = 0;
	BYTE VaultMovePhase = 0;
	FLOAT VaultMoveTime = 0.f;
	// The built-in content's other traversal moves: which one (ETraversalMove), its phase
	// (1 into the move, 2 holding on, 3 leaving it, 0 none), the time spent in the phase,
	// the value its offer carried, where the leaving ends and the physics it ends in.
	BYTE TraversalMove = 0;
	BYTE TraversalPhase = 0;
	BYTE TraversalEndPhysics = 0;
	BYTE bTraversalJumpHeld = 0;
	FLOAT TraversalTime = 0.f;
	INT TraversalValue = 0;
	FVector TraversalFrom;
	FVector TraversalTo;
	// The built-in content's carry and close action: their buttons as last seen, the
	// thrown thing still in flight, its place and velocity on the arc, and the time
	// gathered toward the arc's next step. The thrown thing is a stored reference, so
	// that its destruction clears it before the flight steps it again.
	BYTE bPickUpHeld = 0;
	BYTE bFireHeld = 0;
	BYTE bCloseActionHeld = 0;
	BYTE bTorchHeld = 0;
	BYTE bTorchOn = 0;
	AActor* ThrownObject = nullptr;
	FVector ThrownAt;
	FVector ThrownVelocity;
	FLOAT ThrownStepTime = 0.f;
	INT ThrownStepCount = 0;
	// What the NPCs read of the player's standing (EPlayerStatusFlags).
	DWORD StatusFlags = PCS_Targetable;
	// Script's: non-zero while the player looks along his weapon, and what his aim rests on;
	// a soldier reads both to tell whether it is exposed to him.
	DWORD ViewState = 0;
	AActor* AimTarget = nullptr;
	// Script's as well: bit 0 while AimPoint is where the aim rests on AimTarget.
	DWORD AimFlags = 0;
	FVector AimPoint;
	// --- What the 3D level map reads and writes -------------------------------------------------
	// The map's own inputs: whether the turn and look inputs turn its view, its zoom axis, and the
	// requests that its tick clears once it has read them.
	BYTE bMapLookEnabled = 1;
	FLOAT MapZoomAxis = 0.f;
	BYTE bMapZoomIn = 0;
	BYTE bMapZoomOut = 0;
	BYTE bMapToggleVisibility = 0;
	BYTE bMapNextRoom = 0;
	BYTE bMapPreviousRoom = 0;
	// The map holds the view and the input while it is open.
	BYTE bMapView = 0;
	BYTE bMapInput = 0;
	// Where the view was when the map opened, given back when it closes (zone -1: nothing saved).
	FRotator MapSavedRotation;
	INT MapSavedZone = -1;
	// --- The gadgets' state ----------------------------------------------------------------------
	// The vision mode the goggles are in; 5 wants no goggles frame on the HUD.
	BYTE VisionMode = 5;
	// The sticky cameras the player has placed and the one he looks through (-1: none).
	TArray<AActor*> StickyCameras;
	INT CurrentStickyCamera = -1;
	// In a networked co-operative game: the player looks through his partner's camera, and the
	// value the two controllers compare to tell that they look at one view.
	BYTE bViewsPartnerCamera = 0;
	INT SharedViewValue = 0;

	// The engine's player tick, then the controller's own steps: repeat fire,
	// the pawn's light, the frame's marks cleared, the locomotion step, the
	// cached sight lines age and the speed history takes the pawn's speed.
	UBOOL Tick(FLOAT DeltaSeconds, INT TickType) override;
	// The main gun in hand with its trigger held and nothing holding it: script fires again;
	// otherwise its timer starts over.
	void CheckRepeatFire(FLOAT DeltaSeconds);

	// The right arm's throw-ready pose (channel 15) for the thing in the pawn's
	// hands, by the thing's size class; faded out when the hands hold nothing
	// that can be thrown.
	void UpdateThrowPose();
	// The pose for a thing of that size: its size class (1 tiny .. 5 wide, held as small), else its radius.
	static FName ThrowPoseFor(AActor* Thing);
	// The hand tag a picked-up thing is attached at: its size class, else its radius (< 3 tiny).
	static FName PickUpTagFor(AActor* Thing);
	// The launch velocity of a throw from Hand toward the aim point (charged: by the
	// time held instead); Scatter is the unit vector the aim point is shaken along.
	FVector ComputeThrowVelocity(const FVector& Hand, const FVector& Scatter);
	void eventAttachObject(AActor* Thing, FName Tag);
	// Script sends Actor to State (the player's camera, by the map and by gameplay objects).
	void eventActorGotoState(AActor* Actor, FName State);
	// The close action: a breakable thing ahead sends the controller to
	// "s_BreakObject", else an attackable pawn beside or ahead to "s_ShortRangeAttack".
	UBOOL TryBreakOrAttack(const FVector& Forward, const FVector& Right);

	// --- Control requests ------------------------------------------------------------------
	FControlRequest* FindControlRequest(AActor* Requester);
	FControlRequest* FindOrAddControlRequest(AActor* Requester);
	void SetRequestMode(AActor* Requester, INT Mode);
	void SetRequestValue(AActor* Requester, INT Value);
	void SetRequestFlag(AActor* Requester, BYTE Flag);
	void RemoveControlRequest(AActor* Requester);
	// The last entry's mode and value become the controller's; nothing with an empty list.
	void ApplyTopControlRequest();

	// The nearest other character that passes the Flags' tests (see FindNearestPawn's
	// source for the bits), with its distance (-1 when none).
	APawn* FindNearestPawn(BYTE Flags, FLOAT MaxDistance, FLOAT MaxAngle, FLOAT& OutDistance);

	// --- Interaction GUI actors ---------------------------------------------------------------
	// The GUI actor of a type 1..8, spawned of Class on first use and hidden; none for other types.
	AActor* GetInteractionGUI(INT Type, UClass* Class);
	// Shows or hides the type's GUI actor and marks it (and what is attached to it) as this player's.
	void SetInteractionGUIVisible(INT Type, UBOOL bVisible, UBOOL bFlagsOnly);
	UBOOL HasInteractionGUI() const;

	// --- Services ----------------------------------------------------------------------------
	// Whether the scene draws this player's pawn for Viewer: a pawn hidden by the
	// action flags is still drawn for the other player of a local co-op game on
	// the other side of the split, else when the controller's word A allows it.
	UBOOL ShouldDrawPawn(AActor* Viewer);
	// While the pawn is drawn: the arc of the throw being aimed, else this frame of the rope.
	void RenderPawnExtras(FLevelSceneNode* Node, FPawnExtrasContext& Context, UBOOL bFlag) override;
	UBOOL IsCameraFollowing() const;
	// An actor worth looking at becomes the look target when there is none; forgotten, it is cleared.
	virtual void RememberActor(AActor* Other, UBOOL bRemember);
	// --- Head look --------------------------------------------------------------------------
	// Once a frame: the gesture script asked for starts, then the current one takes its step;
	// nothing while the pawn plays on its channel 18.
	void UpdateViewSequence(INT Profile);
	void UpdateLookMode();
	void UpdateLookPause();
	void UpdateLookDirection();
	void UpdateLookSweep();
	// The head toward the look target when it counts, else after a still spell along the view.
	void UpdateLookFollow(INT Profile);
	void LookAround();
	// The two timed looks the sweep and the look-around start with; true once both are over.
	UBOOL GlanceTwoWays(const FRotator& First, FLOAT FirstHold, const FRotator& Second, FLOAT SecondHold);
	// The head along LookDirection within the gestures' limits.
	void LookAlongDirection();
	FLOAT FrameTime() const;

	// The cached trace between the two pawns' eyes: the actor in the way, or none.
	AActor* GetTimedEntry(APawn* PawnA, APawn* PawnB);
	AActor* TracePawnEyes(APawn* PawnA, APawn* PawnB, INT TraceType);
	// Before the end-of-mission screen: the HUD actor's script starts over.
	void PrepareMissionEnd();
	// Nested: two begins need two ends before input returns.
	void BeginIgnoreInput();
	void EndIgnoreInput();
	// The rumble object starts over and every viewport's force feedback falls to nothing.
	void StopRumble();
	// Hands a code, its value and its text to the player's in-game menus; false when the
	// player has none to take them.
	UBOOL ForwardToInteraction(INT Code, INT Value, const TCHAR* Extra);
	// A lock-step game's event goes to the player's in-game menus as well.
	UBOOL ReceiveSyncEvent(INT Message, INT Kind, const BYTE* Payload) override;
	static INT FindTextInList(const TArray<FString>& List, const FString& Text);
	// A note (the localised text of a file, section and key) for the player's mission; nothing without a mission manager.
	void AddMissionNote(const FString& File, const FString& Section, const FString& Key);
	// Whether the point is within Radius of the pawn horizontally and not behind it along Direction.
	static UBOOL IsNearAndNotBehind(const FVector& Point, const APawn* Pawn, FLOAT Radius, const FVector& Direction);

	// The axes as the controller's class stores them (zero for axes it lacks).
	FPlayerAxes ReadAxes();
	// Input to the pawn: the view turned by the camera (or, without one, by the
	// turn and look axes), acceleration along the view's yaw (up to the pawn's
	// acceleration rate), the walking speed and the crouch button.
	void PlayerTick(FLOAT DeltaTime);
	// The view: the camera's when the player has one, else the pawn's eyes.
	void CalcView(AActor*& ViewActor, FVector& CameraLocation, FRotator& CameraRotation);
	// Starts the player input object of the controller's viewport.
	UInput* InitInputSystem();
	// What a possessed pawn needs: the pawn as the game's pawn, the camera
	// (spawned, its modes loaded, walking) and the player information.
	void SetupPlayer();
	// True when the camera's mode is a first-person view.
	UBOOL IsFirstPersonView() const;
	// --- The stick and the walking speed -------------------------------------------------
	const UEGameSettings* Settings() const;
	FLOAT GetInputMagnitude() const;
	UBOOL IsInputAbove(FLOAT Threshold) const;
	// The stick turned into the world by the view's yaw, against Direction; false inside the dead zone.
	UBOOL IsInputAlong(const FVector& Direction, FLOAT Threshold) const;
	FVector GetInputDirection() const;
	// Once per walking frame: the pawn's ground speed from the stick, its idle time, the walking camera.
	void UpdateWalkSpeed();
	// The torso twist and the crouched foot lock from the frame time; 0 without a pawn or mesh instance.
	INT UpdateLocomotion(FLOAT DeltaTime);
	// Script may slow the camera's look speed; without an answer it stays Speed.
	FLOAT eventReduceCameraSpeed(FLOAT Speed);
	// The engine's travel: the URL's options, then, with the items, the player's travel records.
	void WriteTravelData(FString& Out, UBOOL Items) override;

	// --- Traversal: special geometry in reach of the hands and the feet ---------------------
	// The tick's two scans; each hands the nearest element in reach to the grab of its kind.
	void CheckSpecialGeometry();
	void CheckFeetGeometry();
	// A pawn's offset in its yaw frame as a world point.
	FVector YawFramePoint(const FVector& Offset) const;
	// The hand scan's ledge: true when a Ledge or LedgeToLadder event was raised.
	UBOOL GrabLedge(FCollisionElement* Ledge, FCollisionElement* Second, const FVector& Hand, const FVector& Hand5, FLOAT Radius);
	void GrabFeetLedge(FCollisionElement* Ledge, const FVector& Feet);
	// The other grabs of the hands' scan (true when handled) and of the feet's.
	UBOOL GrabHandOverHand(FCollisionElement* Bar, FCollisionElement* Second, const FVector& Hand, FLOAT Radius);
	UBOOL GrabZipLine(FCollisionElement* Cable, FCollisionElement* Second, const FVector& Hand, FLOAT Radius);
	UBOOL GrabNarrowLadder(FCollisionElement* Ladder, FCollisionElement* Second, const FVector& Hand, FLOAT Radius);
	UBOOL GrabPipe(FCollisionElement* Pipe, FCollisionElement* Second, const FVector& Hand, FLOAT Radius);
	void GrabTopNarrowLadder(FCollisionElement* Ladder, const FVector& Feet);
	void GrabTopPipe(FCollisionElement* Pipe, const FVector& Feet);
	void GrabNarrowGap(FCollisionElement* Gap, const FVector& Feet);
	void GrabBeam(FCollisionElement* Beam, FCollisionElement* SecondBeam, const FVector& Feet);
	// The two ends of an element ordered by the side of Normal they lie on, seen from Point.
	static void OrderEnds(const FVector& Normal, const FVector& Point, FVector& First, FVector& Second);
	// --- Traversal: obstacles and probes ----------------------------------------------------
	// Prepares a vault over (or a climb onto) the ledge element in front; false changes nothing.
	UBOOL TestObstacleVault();
	void FindLedgeBelow(const FVector& Point, const FRotator& Facing, FVector& Spot, UBOOL bWide);
	// OutBehind 0 when D lies in front along Facing, 1 otherwise; OutDot the clamped cosine.
	static void IsInFront(const FVector& D, const FRotator& Facing, INT& OutBehind, FLOAT& OutDot);
	UBOOL IsOnBeam();
	UBOOL HasSideLedge(UBOOL bRight);
	UBOOL HasGeometryAboveHead();
	UBOOL IsInNarrowGap();
	// --- Traversal: jumps, drops and placements ----------------------------------------------
	void JumpOffBackward();
	UBOOL IsDeepDrop();
	void StopAndStand();
	void HaltPawn();
	UBOOL FindWideSpotAhead();
	UBOOL CanPassTo(UBOOL bCrouched, const FVector& Point, const FRotator& Facing);
	// True when the hands have reached the top of the pipe or ladder held.
	UBOOL PlaceOnClimbable(UBOOL bLadder);
	FLOAT GetMoveTimeLeft(FLOAT SpeedScale);
	UBOOL PrepareCrouchedMove(const FVector& Origin, const FRotator& Facing, const FVector& Offset, INT Value);
	UBOOL CanClimbToTarget();
	INT PickStandingSpot(const FVector& First, const FVector& Second);
	// --- Traversal: back to the wall and the split jump -------------------------------------
	// The back-to-wall placement: a wall ahead, behind, right or left (in that order).
	UBOOL FindWallToLean();
	UBOOL TryWallAt(const FVector& LocalOffset, const FVector& Extent);
	// True when the wall ends on that side (1 left, 2 right of Facing); EdgeDistance, when
	// asked, how far back (0 or less) the pawn's edge must move to line up with the end.
	UBOOL ProbeWallSide(const FVector& Point, const FRotator& Facing, BYTE Side, FLOAT* EdgeDistance = nullptr);
	UBOOL ValidateWallSpot(const FVector& Point, const FRotator& Facing, BYTE Side);
	UBOOL FindSplitJumpSpot(FRotator& Facing, FVector& Start, const FVector& LocalOffset);
	// --- Doors ------------------------------------------------------------------------------
	// The door animation of a phase for the pawn's posture on channel 0, mirrored for a door on the left.
	void PlayDoorAnim(FName Phase, FLOAT TweenTime, UBOOL bNoTween);
	// Drives the door animation's frame from the forward input; script hears when the door is open or let go.
	void UpdateDoorOpening(FLOAT Step);
	// An extent trace of trace type 1 from Start to End; true when nothing blocks it.
	UBOOL TraceFree(const FVector& End, const FVector& Start, const FVector& Extent, UBOOL bActors, FCheckResult* OutHit = nullptr);
	// Whether a box of Extent fits at Point (trace type 1).
	UBOOL PointFree(const FVector& Point, const FVector& Extent);
	// Raises a traversal event (location, rotation and, for some, an int) and answers what script said.
	UBOOL RaiseMoveEvent(const TCHAR* Event, const FVector& Location, const FRotator& Rotation);
	UBOOL RaiseMoveEvent(const TCHAR* Event, const FVector& Location, const FRotator& Rotation, INT Value);
	UBOOL RaiseFlagEvent(const TCHAR* Event);
	// What an accepted move hands its script state.
	void FillMoveRecord(const FVector& Target, const FRotator& TargetRotation);
	// The jump button's move: a vault onto or over the obstacle ahead, a split jump between two
	// walls, else the plain jump's start (a crouched pawn needs room to stand); 0 nothing, 1 onto,
	// 2 over, 3 the plain jump, 4 the split jump.
	INT StartJump();
	// Plays the vault a press of the jump button starts, as the move states of the game's
	// script would; true while it moves the pawn.
	UBOOL PlayVaultMove(FLOAT DeltaTime, UBOOL bJumpPressed);
	// The built-in answer to a traversal offer no script event takes: true when it starts the move.
	UBOOL OfferBuiltInMove(const TCHAR* Event, INT Value);
	// Starts playing Move (ETraversalMove) from the move record the accepted offer fills.
	void BeginTraversalMove(BYTE Move, INT Value);
	// One frame of the traversal move under way, from the frame's input; true while it holds the pawn.
	UBOOL PlayTraversalMove(FLOAT DeltaTime, UBOOL bJumpPressed, UBOOL bLetGo);
	// The pawn back on its feet: a named move of its posture's set at ground speed Value, or
	// its wait animation, or its turn while the yaw has still to go; the upper body may wait over it.
	void PlayStandAnim(UBOOL bPlayNamed, FLOAT Value, UBOOL bBlendUpper, FLOAT Rate, UBOOL bNoLean, UBOOL bAlternate);
	// The turn-in-place rate for the yaw still to turn.
	static FLOAT TurnInPlaceRate(INT YawLeft);
	// The edge stop: 0 ground ahead or no edge, else the side (1 or 2) the pawn stopped at an edge on.
	INT CheckEdgeStop();
	// The pick-able thing nearest the pawn within its reach, or none.
	AActor* FindPickUp() const;
	// The built-in content's carry: the pick-up button lifts the nearest pick-able thing,
	// which is then held at the throw's start and thrown along the shown arc by the next
	// press of either button; a thrown thing flies the arc's steps until it meets something.
	void PlayCarryMove(FLOAT DeltaTime, UBOOL bPickUpPressed, UBOOL bFirePressed);
	// The close action's button: breaks or strikes what lies ahead, and plays the state it chose.
	void PlayCloseAction(UBOOL bPressed);
	// The torch button: each press takes the pawn's torch out and lights it, or puts it out.
	void PlayTorchSwitch(UBOOL bPressed);
};

// Stores the controller's travel records for the next map; the game's rules install it,
// since the records hold the inventory and the mission, which live above the controller.
extern void (*GStorePlayerTravelRecords)(AEPlayerController* Controller, UBOOL bWithTravelData);

// The angular distance of two angles in rotation units, in degrees 0..180.
FLOAT appAngleDistanceDegrees(FLOAT A, FLOAT B);
