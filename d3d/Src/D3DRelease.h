// Releasing a device object the device holds one reference to.
#pragma once

template <typename T> inline void appD3DRelease(T*& Object)
{
	if (Object) Object->Release();
	Object = nullptr;
}
