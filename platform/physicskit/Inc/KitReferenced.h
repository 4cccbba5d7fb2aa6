// The base of every kit object that is shared: a reference count starting at
// one for the creator, a serial number unique among the objects of the run,
// and the object's name, which the world archive keeps.
#pragma once

#include <cstdint>
#include <string>

// The next serial: they start at 10^9 and count up, so while they keep ten
// digits a serial followed by other digits never reads as another serial.
uint64_t KitNextSerial();

class KitReferenced
{
public:
	KitReferenced() = default;
	KitReferenced(const KitReferenced&) = delete;
	KitReferenced& operator=(const KitReferenced&) = delete;

	void AddReference() const { ++ReferenceCount; }
	// Deletes the object when the last reference goes.
	void RemoveReference() const
	{
		if (--ReferenceCount == 0) delete this;
	}
	int GetReferenceCount() const { return ReferenceCount; }
	// Unique among the kit's objects, in creation order.
	uint64_t GetSerial() const { return Serial; }

	const std::string& GetName() const { return Name; }
	void SetName(const std::string& InName) { Name = InName; }

protected:
	virtual ~KitReferenced() = default;

private:
	mutable int ReferenceCount = 1;
	const uint64_t Serial = KitNextSerial();
	std::string Name;
};

// Holds one reference for its lifetime.
template <class T> class KitRef
{
public:
	KitRef() = default;
	// Adopts the creator's reference.
	static KitRef Adopt(T* Object)
	{
		KitRef R;
		R.Pointer = Object;
		return R;
	}
	explicit KitRef(T* Object) : Pointer(Object)
	{
		if (Pointer) Pointer->AddReference();
	}
	KitRef(const KitRef& O) : KitRef(O.Pointer) {}
	KitRef(KitRef&& O) noexcept : Pointer(O.Pointer) { O.Pointer = nullptr; }
	KitRef& operator=(KitRef O) noexcept
	{
		T* Old = Pointer;
		Pointer = O.Pointer;
		O.Pointer = Old;
		return *this;
	}
	~KitRef()
	{
		if (Pointer) Pointer->RemoveReference();
	}
	T* Get() const { return Pointer; }
	T* operator->() const { return Pointer; }
	T& operator*() const { return *Pointer; }
	explicit operator bool() const { return Pointer != nullptr; }

private:
	T* Pointer = nullptr;
};
