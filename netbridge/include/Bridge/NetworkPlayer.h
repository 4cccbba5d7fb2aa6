// A lock-step player's input as the engine's input objects see it: an
// engine object that speaks for one of the bridge's PlayerInput objects,
// records the local player's buttons, axes and events into it and plays
// every player's back after each step. It names its PlayerInput by handle,
// so an input the session has let go of answers as no input at all.
#pragma once

#include "core/Object/UnObject.h"
#include "core/Object/UnClass.h"
#include "engine/Input/InputSeams.h"
#include "replication/Replica/ROHandle.h"

namespace GameNet {
class NetPlayerInput;
}

class UNetworkPlayer : public UObject, public FSharedInput
{
	DECLARE_CLASS(UNetworkPlayer, UObject, CLASS_Transient, Engine)

	Replication::ROHandle Input;

	// The PlayerInput it speaks for, while the session holds it.
	GameNet::NetPlayerInput* GetInput() const;

	UBOOL IsMasterCopy() override;
	UBOOL SendButtonState(INT Key, UBOOL Down) override;
	void SendImmediateEvent(INT Key, INT Action, FLOAT Value) override;
	void SendQueuedKey(INT Key, INT Action) override;
	void SendAxis(INT Key, FLOAT Value) override;
	void SetStreamingFlag(UBOOL Busy) override;
	void SetValues(FLOAT A, FLOAT B) override;
	void GetValues(FLOAT& A, FLOAT& B) override;

	UBOOL IsSessionActive() override;
	INT GetPlayerIndex() override;
	void SetPlayerIndex(INT Index) override;
	FLOAT GetAxisValue(INT Key) override;
	FLOAT GetPressedValue(INT Key) override;
	FLOAT GetReleasedValue(INT Key) override;
	void ClearButtonWords() override;
	UBOOL NextQueuedKey(INT& Key, INT& Action) override;
	UBOOL NextImmediateEvent(INT& Key, INT& Action, FLOAT& Value) override;
};
