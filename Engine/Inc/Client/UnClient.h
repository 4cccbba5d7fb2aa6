// The client: the viewport manager of the engine. It owns the viewports,
// forwards flushes and gamma changes to their render devices and names the
// current viewport. A platform's client derives from it.
#pragma once

#include "core/Object/UnClass.h"
#include "core/Base/DynamicArray.h"

class UEngine;
class UViewport;

class UClient : public UObject
{
	DECLARE_CLASS(UClient, UObject, CLASS_Transient | CLASS_Config, Engine)

	UEngine* Engine = nullptr;
	TArray<UViewport*> Viewports;

	// Attaches the client to its engine; the platform's client opens what it needs.
	virtual void Init(UEngine* InEngine);
	// Every viewport's render device flushes its resources.
	virtual void Flush(UBOOL AllowPrecache);
	virtual void ApplyGamma();
	virtual void ResetGamma();
	// The viewport the client takes as current when none has the current flag.
	virtual UViewport* ChooseCurrentViewport();
	// The first viewport, or none.
	UViewport* GetFirstViewport() const { return Viewports.Num() ? Viewports(0) : nullptr; }

	void Destroy() override;
	void Serialize(FArchive& Ar) override;
};
