/*
 * Lets the player input code query and feed the running game engine through one shared adapter
 * object, which attaching points at an engine and installs, and detaching takes out again.
 */
#include "engine/Session/GameEngineInput.h"
#include "engine/Scene/LevelSceneRender.h"
#include "engine/Session/GameEngine.h"
#include "engine/Game/PlayerInputLink.h"
#include "engine/Input/InputSeams.h"

namespace
{
	class FGameEngineInput final : public FInputEngine
	{
	public:
		// Not owned; most overrides dereference it unchecked, so it must be set whenever input
		// calls arrive.
		UGameEngine* Engine = nullptr;

		QWORD GetFrameCounter() override { return GFrameCounter; }
		DOUBLE GetEngineTime() override { return Engine->GetCurrentTime(); }
		UBOOL IsCoopGame() override { return Engine->IsCoopGame(); }
		UBOOL IsLockStepGame() override { return Engine->IsLockStepGame(); }
		// A time demo shows the frame rate while it plays.
		void SetShowFPS() override { appShowFrameRate(1); }
		INT GetSessionRole() override { return Engine->SessionRole; }
		UBOOL InputEvent(UViewport* Viewport, INT Key, INT Action, FLOAT Delta) override
		{
			return Engine->InputEvent(Viewport, Key, Action, Delta);
		}
	};

	FGameEngineInput GGameEngineInput;
}

void appAttachGameEngineInput(UGameEngine* Engine)
{
	if (!Engine) return;
	// Set before the adapter is installed, so no call finds a null engine.
	GGameEngineInput.Engine = Engine;
	appSetPlayerInputEngine(&GGameEngineInput);
}

void appDetachGameEngineInput(UGameEngine* Engine)
{
	// If B attached after A, detaching A changes nothing and B keeps its input.
	if (!Engine || GGameEngineInput.Engine != Engine) return;
	// An input engine installed by other code since then stays in place.
	if (appGetPlayerInputEngine() == &GGameEngineInput) appSetPlayerInputEngine(nullptr);
	GGameEngineInput.Engine = nullptr;
}
