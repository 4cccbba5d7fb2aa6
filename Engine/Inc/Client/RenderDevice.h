// The render device interface: the engine and every viewport hold one and ask
// it for frames, gamma and resource flushes. A device class that has no code
// of its own yet (the Direct3D device the ini names) is built as this class:
// it opens, draws nothing, and says so once in the log.
#pragma once

#include "core/Object/UnClass.h"
#include "core/Object/CoreClasses.h"

class URenderDevice : public USubsystem
{
	DECLARE_CLASS(URenderDevice, USubsystem, CLASS_Transient | CLASS_Config, Engine)

	// Opens the device; false when it cannot be used.
	virtual UBOOL Init();
	virtual void Exit() {}
	virtual void Flush(UBOOL AllowPrecache) { (void)AllowPrecache; }
	virtual void SetGamma() {}
	virtual void ResetGamma() {}
};

// How many times a device without code of its own was opened (tests).
INT appPlaceholderRenderDeviceOpens();
