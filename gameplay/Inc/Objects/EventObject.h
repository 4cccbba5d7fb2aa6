// AEvent: a gameplay object that exists to carry object events and three
// texts for script; entries its designer left without a code answer code 12.
#pragma once

#include "core/Base/Strings.h"
#include "gameplay/Objects/EGameplayObject.h"

// The code an event object's uncoded entries answer to.
inline constexpr BYTE EVENT_DefaultCode = 12;

class AEvent : public AEGameplayObject
{
	DECLARE_CLASS(AEvent, AEGameplayObject, 0, TesseraGameplay)
	void StaticConstructor();

	FString EventText1;
	FString EventText2;
	FString EventText3;

	void PostLoad() override;
	// What loading gives the entries: code 0 becomes the default code.
	void CodeUncodedEvents();
};
