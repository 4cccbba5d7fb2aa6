// The game-flow object: sequences what happens around maps outside the
// script world. FGameFlowBase is the interface (25 operations in slot order)
// with its empty hooks; FGameFlow is the one instance the entry creates.
#pragma once

#include "core/Base/CoreTypes.h"

#include <string>
#include <vector>

class FFileManager;
class FGameFlowEngine;
class FEngineInput;
class URenderDevice;
class UViewport;

class FGameFlowBase
{
public:
	FGameFlowBase();
	FGameFlowBase(const FGameFlowBase&) = delete;
	FGameFlowBase& operator=(const FGameFlowBase&) = delete;
	// Frees the two strings and the array.
	virtual ~FGameFlowBase();
	// Notes whether the core's file manager exists and answers it.
	virtual FFileManager* Init();
	virtual void Reset(UBOOL Full);
	// Keeps the engine and, when its client has one, the first viewport.
	virtual void SetEngine(FGameFlowEngine* InEngine);
	virtual void FlowHookA(INT) {}
	// The step machine: State = S unless S is 0; CommandText = Text when given.
	virtual void OnEvent(INT S, const TCHAR* Text);
	// Name, skippable, flag A, two values the engine ignores, flag B.
	virtual INT PlayVideo(const TCHAR*, UBOOL, UBOOL, INT, INT, UBOOL) { return 0; }
	virtual INT PlayVideoSkippable(const TCHAR*, UBOOL, INT) { return 0; }
	virtual INT ShowImage(const TCHAR*, INT, INT, INT) { return 0; }
	virtual INT FlowHookB(INT, INT, INT) { return 0; }
	virtual INT FlowHookC() { return 0; }
	virtual INT FlowHookD() { return 0; }
	virtual void FlowHookE() = 0;
	virtual void FlowHookF() = 0;
	virtual INT FlowHookG() = 0;
	virtual INT FlowHookH(INT, INT) { return 0; }
	virtual UBOOL IsSkipRequested() { return 0; }
	virtual void ClearSkipKeys() {}
	// The first viewport of the engine's client, else the one kept by SetEngine.
	virtual UViewport* GetViewport();
	// The input object of GetViewport; none without a viewport.
	virtual FEngineInput* GetInput();
	virtual void MapLoadStep(INT) {}
	virtual void SaveLoadStep(INT) {}
	virtual void FlowHookI() = 0;
	virtual void FlowHookJ() = 0;
	virtual void FlowHookK() = 0;

	FGameFlowEngine* GetEngine() const { return Engine; }
	INT GetState() const { return State; }
	UBOOL HasFileManager() const { return bHasFileManager; }
	UBOOL IsLoadScreenMode() const { return LoadingSave; }
	const std::u16string& GetCommandText() const { return CommandText; }

protected:
	FGameFlowEngine* Engine = nullptr;
	URenderDevice* RenderDevice = nullptr;
	UViewport* FirstViewport = nullptr;
	INT State = 0;
	INT StepValue = 0;
	// The game variables of the current level: {property, value}.
	std::vector<std::pair<void*, INT>> GameVariables;
	std::u16string CommandText;
	std::u16string MapText;
	UBOOL LoadingSave = 0;
	UBOOL IntroPlayed = 0;
	UBOOL ResetMapVariables = 1;
	UBOOL SameMap = 0;
	UBOOL bHasFileManager = 0;
	DOUBLE LastInputTime = 0.0;
	INT LoadScreenFrames = 0;
	// Enter, Escape, Space and Alt seen down (the first word is not used).
	INT SkipKeys[5] = {};
};

class FGameFlow : public FGameFlowBase
{
public:
	FGameFlow();
	void Reset(UBOOL Full) override;
	void FlowHookE() override {}
	void FlowHookF() override {}
	INT FlowHookG() override { return 1; }
	void ClearSkipKeys() override;
	void FlowHookI() override {}
	void FlowHookJ() override {}
	void FlowHookK() override {}

	// Allocated with the tag "FGameFlow".
	static void* operator new(size_t Size);
	static void operator delete(void* Ptr);

private:
	INT ExtraWords[4] = {};
};

// The program's game-flow object (made by the program entry), or none.
extern FGameFlowBase* GEngineGameFlow;
