/*
 * Forwards the engine's player calls to the replicated NetPlayerInput that the Input handle names.
 * GetInput looks that object up afresh on every call, so no pointer to it is kept between frames
 * and a deleted object is simply no longer found. Without an input object the senders do nothing
 * and the value getters return 0. What is sent here passes through NetPlayerInput's recording
 * checks, except the player index, which is a plain field.
 */
#include "netbridge/Bridge/NetworkPlayer.h"

#include "core/Base/OutputDevice.h"
#include "core/Object/UnClass.h"
#include "netbridge/Bridge/LockStepPlay.h"
#include "netbridge/Bridge/NetPlayerInput.h"
#include "netbridge/Bridge/UnZanthe.h"
#include "replication/Replica/ObjectStore.h"
#include "replication/Replica/ReplicaProtocol.h"
#include "replication/Replica/SyncObject.h"

IMPLEMENT_CLASS(UNetworkPlayer)

using GameNet::NetPlayerInput;


NetPlayerInput* UNetworkPlayer::GetInput() const
{
	Replication::ReplicaProtocol* Protocol = GameNet::UnZanthe::GetProtocol();
	// A handle value of 0 means that no input object has been assigned.
	if (!Protocol || Input.GetValue() == 0) return nullptr;
	// The dynamic_cast turns a handle that names an object of another type into null.
	return dynamic_cast<NetPlayerInput*>(Replication::SyncObject::Find(Protocol->GetStore(), Input));
}

UBOOL UNetworkPlayer::IsMasterCopy()
{
	NetPlayerInput* In = GetInput();
	// GetInput returns an object only when the protocol exists, so the && also guards the
	// GetProtocol() dereference.
	return In && In->IsADuplicationMaster(GameNet::UnZanthe::GetProtocol()->GetStore().GetLocalStation());
}

UBOOL UNetworkPlayer::SendButtonState(INT Key, UBOOL Down)
{
	// Passes on KeyEvent's result, which is false on every path, so the caller gets 0 whether or
	// not an input object exists.
	if (NetPlayerInput* In = GetInput()) return In->KeyEvent(static_cast<GameNet::uint32>(Key), Down != 0);
	return 0;
}

void UNetworkPlayer::SendImmediateEvent(INT Key, INT Action, FLOAT Value)
{
	GameNet::NetMouseInput Event;
	// Key and action travel as one byte each: 200 arrives unchanged, but 257 would arrive as 1.
	Event.Key = static_cast<BYTE>(Key);
	Event.State = static_cast<BYTE>(Action);
	Event.Delta = Value;
	if (NetPlayerInput* In = GetInput()) In->RecordMouseEvent(Event);
}

void UNetworkPlayer::SendQueuedKey(INT Key, INT Action)
{
	GameNet::NetKeyboardInput Event;
	Event.Key = static_cast<BYTE>(Key);
	Event.State = static_cast<BYTE>(Action);
	if (NetPlayerInput* In = GetInput()) In->RecordKeyEvent(Event);
}

void UNetworkPlayer::SendAxis(INT Key, FLOAT Value)
{
	if (NetPlayerInput* In = GetInput()) In->SetAxis(static_cast<GameNet::uint32>(Key), Value);
}

void UNetworkPlayer::SetStreamingFlag(UBOOL Busy)
{
	if (NetPlayerInput* In = GetInput()) In->SetStreaming(Busy ? 1u : 0u);
}

void UNetworkPlayer::SetValues(FLOAT A, FLOAT B)
{
	if (NetPlayerInput* In = GetInput())
	{
		In->SetMasking(A);
		In->SetNonMasking(B);
	}
}

void UNetworkPlayer::GetValues(FLOAT& A, FLOAT& B)
{
	NetPlayerInput* In = GetInput();
	A = In ? In->GetMasking() : 0.0f;
	B = In ? In->GetNonMasking() : 0.0f;
}

UBOOL UNetworkPlayer::IsSessionActive()
{
	GameNet::LockStepPlay* Play = GameNet::UnZanthe::GetLockStepPlay();
	// True only with all three at once: an input object, a lock-step play and a running simulation
	// in it.
	return GetInput() && Play && Play->GetSimulation();
}

INT UNetworkPlayer::GetPlayerIndex()
{
	NetPlayerInput* In = GetInput();
	return In ? In->playerIndex : 0;
}

void UNetworkPlayer::SetPlayerIndex(INT Index)
{
	// Written straight to the object without a step stamp or MayRecord check. UnZanthe::Tick
	// passes over inputs whose index is negative.
	if (NetPlayerInput* In = GetInput()) In->playerIndex = Index;
}

FLOAT UNetworkPlayer::GetAxisValue(INT Key)
{
	NetPlayerInput* In = GetInput();
	return In ? In->GetAxis(static_cast<GameNet::uint32>(Key)) : 0.0f;
}

FLOAT UNetworkPlayer::GetPressedValue(INT Key)
{
	NetPlayerInput* In = GetInput();
	return In ? In->IsKeyDown(static_cast<GameNet::uint32>(Key), true) : 0.0f;
}

FLOAT UNetworkPlayer::GetReleasedValue(INT Key)
{
	NetPlayerInput* In = GetInput();
	return In ? In->IsKeyDown(static_cast<GameNet::uint32>(Key), false) : 0.0f;
}

void UNetworkPlayer::ClearButtonWords()
{
	if (NetPlayerInput* In = GetInput()) In->ResetButtons();
}

UBOOL UNetworkPlayer::NextQueuedKey(INT& Key, INT& Action)
{
	NetPlayerInput* In = GetInput();
	GameNet::NetKeyboardInput Event;
	// The && order matters, as In is tested before it is used. When 0 is returned, Key and Action
	// keep the caller's values.
	if (!In || !In->TakeNextKeyEvent(Event)) return 0;
	Key = Event.Key;
	Action = Event.State;
	return 1;
}

UBOOL UNetworkPlayer::NextImmediateEvent(INT& Key, INT& Action, FLOAT& Value)
{
	NetPlayerInput* In = GetInput();
	GameNet::NetMouseInput Event;
	if (!In || !In->TakeNextMouseEvent(Event)) return 0;
	Key = Event.Key;
	Action = Event.State;
	Value = Event.Delta;
	return 1;
}
