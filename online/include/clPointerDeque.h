// Owning double-ended queue of heap objects; its destructor deletes them.
#pragma once

#include "online/ExtAlloc.h"

template <class T>
class clPointerDeque : public ExtAlloc::deque<T*>, public virtual ExtAlloc::OverrideAllocOperators
{
public:
	clPointerDeque() = default;
	clPointerDeque(const clPointerDeque&) = delete;
	clPointerDeque& operator=(const clPointerDeque&) = delete;

	virtual ~clPointerDeque()
	{
		for (T* Element : *this)
			delete Element;
		ExtAlloc::deque<T*>::clear();
	}
};
