#pragma once
// Shared UI objects (fonts, handlers, listeners, hooks) count their holders.
// A new object has no holder; whoever keeps it calls AddRef. Operations that
// "take over" an object (AddEventHandler, AddListener, ...) add the receiver's
// reference and release the caller's, so the caller must hold one first.
#include <cstdint>

namespace tarsk {

class RefCounted {
public:
	virtual ~RefCounted() = default;
	void AddRef() { ++refCount_; }
	// The last holder letting go deletes the object.
	void Release()
	{
		if (refCount_ < 2)
			delete this;
		else
			--refCount_;
	}
	uint32_t GetRefCount() const { return refCount_; }

protected:
	RefCounted() = default;
	RefCounted(const RefCounted&) = delete;
	RefCounted& operator=(const RefCounted&) = delete;

private:
	uint32_t refCount_ = 0;
};

// A handler-like object that can be switched off without being removed.
class SharedHook : public RefCounted {
public:
	bool IsEnabled() const { return enabled_ != 0; }
	void SetEnabled(bool enabled) { enabled_ = enabled ? 1 : 0; }

private:
	uint8_t enabled_ = 1;
};

} // namespace tarsk
