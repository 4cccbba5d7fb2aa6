#pragma once
// Per-class pools: a package reader reserves one block per class for the number
// of records its file announces, so a package's records lie together and go
// back in one release.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarsk {

// The classes in the order the counts stand in a binary package.
enum class PoolClass : int {
	Material = 0,
	Area, Page, ButtonArea, CheckBoxArea, CursorArea,
	Element, InteractiveElement, CheckBoxControl, RadioButtonControl,
	PositionElement, RectElement, TextElement, ImageKeyState, RectShapeElement,
	ImageInstance, TextInstance, RectShapeInstance,
	EditBoxInstance, ListInstance, SliderInstance,
	PlaceholderInstance,
	AreaInstance, AutonomousAreaInstance, ButtonInstance, CheckBoxInstance, RadioButtonInstance,
	GotoFrameAction, StopAction, ContinueAction, PushPageAction, PopPageAction,
	ActionEventHandler,
	KeyFrame,
	ActionList,
	KeyFrameList,
};
constexpr int kPoolClassCount = 36;

struct PoolBlock {
	unsigned char* first = nullptr;
	unsigned char* next = nullptr;
	int32_t handedOut = 0;
	int32_t capacity = 0;
	std::size_t objectSize = 0;

	bool Holds(const void* object) const;
	bool Full() const { return handedOut >= capacity || next >= first + objectSize * static_cast<std::size_t>(capacity); }
};

class ElementPool {
public:
	ElementPool() = default;
	ElementPool(const ElementPool&) = delete;
	ElementPool& operator=(const ElementPool&) = delete;
	~ElementPool();

	// A block for count objects of objectSize bytes; switches the pool on.
	// A count of 0 does nothing; a count whose byte size overflows, or an
	// allocation that fails, is refused (false) and leaves the pool as it was.
	bool Reserve(uint32_t count, std::size_t objectSize, const char16_t* tag = nullptr);
	void SetActive(bool active) { active_ = active; }
	bool IsActive() const { return active_; }

	// From the newest block while the pool is on, the object is of the block's
	// size and the block has room; from the library allocator otherwise.
	void* Allocate(std::size_t size);
	// Counts an object down in the block it came from (freeing an emptied
	// block); anything from no block goes back to the library allocator.
	void Release(void* object);

	// Frees blocks nothing was taken from (a package that announced more than it made).
	void DropUnusedBlocks();
	std::size_t BlockCount() const { return blocks_.size(); }
	const PoolBlock* NewestBlock() const { return blocks_.empty() ? nullptr : &blocks_.back(); }

private:
	std::vector<PoolBlock> blocks_;
	bool active_ = false;
};

ElementPool& GetPool(PoolClass poolClass);
// The size of one object of a library class (0 for the host's materials).
std::size_t PoolObjectSize(PoolClass poolClass);

} // namespace tarsk

// A pooled class takes its memory from the pool of its class.
#define TARSK_POOLED(cls)                                                                          \
	static void* operator new(std::size_t size) noexcept                                           \
	{                                                                                              \
		return ::tarsk::GetPool(::tarsk::PoolClass::cls).Allocate(size);                           \
	}                                                                                              \
	static void operator delete(void* object) noexcept                                             \
	{                                                                                              \
		::tarsk::GetPool(::tarsk::PoolClass::cls).Release(object);                                 \
	}
